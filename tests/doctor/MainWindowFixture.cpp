/*
 * Prepares the ground on which the main window tests stand: a loaded user, an emptied set of
 * record tables, a chosen patient and, on request, the window itself. Choosing a patient only sets
 * fields of dmod, which the windows read, so no widget is touched by it. The remaining helpers add
 * and open records or turn the tree and the patient panel into plain strings for comparison.
 */
#include "tests/doctor/MainWindowFixture.h"

#include "doctor/PatientPanel.h"
#include "doctor/PatientRecordTree.h"
#include "editor/Tfm_Edit.h"
#include "tests/fixtures/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace doctortest {

void MainWindowFixture::SetUp() {
    DoctorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    // Saving a record reads the side-car skeleton beside the program.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/doc.xml"), folder + QStringLiteral("/data/doc.xml")));
    // Emptied so that a test sees only the records it adds itself.
    run({QStringLiteral("delete from EMR_BGBLB"), QStringLiteral("delete from EMR_NURSEHULI"),
         QStringLiteral("delete from Emr_BlGSNew"), QStringLiteral("delete from Emr_TwdDate")});
    // Time and object address together keep the name apart from that of other test processes
    // running at once. It goes into the environment before any window is opened.
    socketName = QStringLiteral("emr-barcode-test-") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                 QLatin1Char('-') + QString::number(qintptr(this), 16);
    qputenv("EMR_BARCODE_SOCKET", socketName.toUtf8());
}

void MainWindowFixture::TearDown() {
    // The window goes first, while the database and dmod that it uses still exist; the base class
    // clears up after it.
    window.reset();
    qunsetenv("EMR_BARCODE_SOCKET");
    DoctorTest::TearDown();
}

void MainWindowFixture::open() {
    window = std::make_unique<NotingMain>(nullptr);
    // Set between construction and show(), so the choice already holds when showing the window
    // starts its work.
    window->runsLoaders = realLoaders;
    window->show();
}

void MainWindowFixture::choose(const QString& zyh, const QString& name) {
    dmod->ZhuYuanNo = zyh;
    dmod->PeopleName = name;
    dmod->RuYuanCount = QStringLiteral("1");
    dmod->GuiDang = false;
}

QString MainWindowFixture::addRecord(const QString& item, const QString& name) {
    run({QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount, GSBH, CJRQ) values (?, ?, ?, 1, 0, ?)")},
        {item, name, QStringLiteral("2024000101"), QDateTime::currentDateTime()});
    // The highest BH is taken as that of the row just inserted, which holds as long as the numbers
    // rise and nobody else writes to the table.
    return value(QStringLiteral("select max(BH) from EMR_BGBLB"));
}

QStringList MainWindowFixture::treeTexts() const {
    QStringList texts;
    for (QTreeWidgetItemIterator it(window->RecordTree->TreeView1); *it; ++it) texts << (*it)->text(0);
    return texts;
}

Tfm_EditSub* MainWindowFixture::openRecordOfFirstStay(const QString& item, const QString& name) {
    // The stay must match the number and admission that addRecord writes, otherwise the record
    // would belong to a patient who is not chosen.
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    dmod->Sex = QStringLiteral("男");
    const QString bh = addRecord(item, name);
    dmod->RecordPageOpen = true;
    window->Editor()->OpenRecord(bh, false);
    return window->Editor()->ActivePage();
}

QString MainWindowFixture::selectedTreeText() const {
    const QTreeWidgetItem* current = window->RecordTree->TreeView1->currentItem();
    return current ? current->text(0) : QString();
}

// Column 1 holds the values. A cell never filled has no item and reads as empty text.
QString MainWindowFixture::panelValue(int row) const {
    const QTableWidgetItem* item = window->spnl1->advstrngrd1->item(row, 1);
    return item ? item->text() : QString();
}

}  // namespace doctortest
