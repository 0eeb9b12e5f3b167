/*
 * Drives the patient list page as a user would and records what it sends to the main window. SetUp
 * loads the ward through the open connection and only then moves the database object into the data
 * module; open builds the page on top of both. TearDown goes the opposite way, page before module,
 * because the page works on the module's data. The input helpers send key and mouse events, so the
 * page's own handlers run.
 */
#include "tests/patients/PatientListTest.h"

#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"
#include "patients/DateBox.h"
#include "patients/PatientCardModel.h"
#include "tests/fixtures/Typing.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pattest {

bool MessageRecorder::event(QEvent* e) {
    // Other events go to QObject, so just window messages are recorded.
    if (e->type() != ui::WindowMessage::eventType()) return QObject::event(e);
    auto* m = static_cast<ui::WindowMessage*>(e);
    messages << Message{m->message(), m->wParam(), m->lParam(), DMod ? DMod->ZhuYuanNo : QString()};
    return true;
}

void PatientListTest::SetUp() {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before dbo is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(loadWard(dbo->MainConnection));
    mod = dataModule(std::move(dbo), !pg());
}

void PatientListTest::TearDown() {
    page.reset();
    mod.reset();
    EngineTest::TearDown();
}

Tfm_BrList* PatientListTest::open(BrListOptions options) {
    // The old page goes first, so two pages never exist side by side.
    page.reset();
    page = std::make_unique<Tfm_BrList>(nullptr, &mainWindow, std::move(options));
    page->resize(1100, 700);
    page->show();
    return page.get();
}

QStringList PatientListTest::keys() const {
    QStringList k;
    for (const TRoomDate& c : page->Cards()) k << key(c.ZhuYuanNo, c.RuYuanCount);
    return k;
}

QString PatientListTest::countLabel() const { return page->findChild<QLabel*>(QStringLiteral("Label11"))->text(); }

void PatientListTest::type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    fixtures::typeText(edit, text);
}

bool PatientListTest::choose(QComboBox* box, const QString& text) {
    const int target = box->findText(text);
    EXPECT_GE(target, 0) << qPrintable(text);
    box->setFocus();
    // Moves one key press at a time. With target -1 the loop is skipped, and an index that does
    // not move ends it.
    while (target >= 0 && box->currentIndex() != target) {
        const int before = box->currentIndex();
        QTest::keyClick(box, before < target ? Qt::Key_Down : Qt::Key_Up);
        if (box->currentIndex() == before) break;   // the form took the choice back
    }
    return box->currentIndex() == target;
}

void PatientListTest::typeDate(const char* name, const QString& text) { type(child<DateBox>(name)->edit(), text); }

void PatientListTest::click(const char* buttonName) { QTest::mouseClick(child<QPushButton>(buttonName), Qt::LeftButton); }

}  // namespace pattest
