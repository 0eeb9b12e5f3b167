/*
 * Sets up the patient record tree together with its editor window for one inpatient stay, and
 * gives tests the means to fill the record tables, find and click nodes, and read the whole tree
 * as one text. SetUp empties the record and template tables, puts the patient into the shared dmod
 * and only then creates the windows. Dialogs go through a runner that notes their class names and
 * answers in the user's place.
 */
#include "tests/doctor/RecordTreeFixture.h"

#include "doctor/PatientRecordTree.h"
#include "editor/Tfm_Edit.h"
#include "platform/richtext/CommandDialogs.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace doctortest {

void RecordTreeFixture::SetUp() {
    DoctorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    // The record pages read the side-car skeleton beside the program.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("data")));
    // The copy fails when its folder is missing, hence the mkpath before it.
    ASSERT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/doc.xml"), folder + QStringLiteral("/data/doc.xml")));
    run({QStringLiteral("delete from EMR_BGBLB"), QStringLiteral("delete from EMR_NURSEHULI"),
         QStringLiteral("delete from Emr_BlGSNew"), QStringLiteral("delete from Emr_KbMbSet"),
         QStringLiteral("delete from Emr_TwdDate")});
    dmod->ZhuYuanNo = kStay;
    dmod->PeopleName = QStringLiteral("陈建国");
    dmod->RuYuanCount = QStringLiteral("1");
    dmod->Sex = QStringLiteral("男");
    dmod->GuiDang = false;
    // Without an answerer each dialog counts as cancelled. The answerer is looked up at every
    // dialog, so a test may set or change it after SetUp.
    richtext::CommandDialogs::setDialogRunner([this](QDialog& dialog) {
        dialogsRun << QString::fromLatin1(dialog.metaObject()->className());
        return answerer_ ? answerer_(dialog) : int(QDialog::Rejected);
    });
    editor = std::make_unique<Tfm_Edit>(nullptr, nullptr);
    tree = std::make_unique<PatientRecordTree>();
    tree->SetRecordWindow(editor.get());
    tree->resize(300, 500);
    tree->show();
}

// The tree was handed a bare pointer to the editor, so it goes first. The runner captures this
// fixture and must be removed before the fixture dies.
void RecordTreeFixture::TearDown() {
    tree.reset();
    editor.reset();
    richtext::CommandDialogs::setDialogRunner({});
    DoctorTest::TearDown();
}

void RecordTreeFixture::answerDialogs(std::function<int(QDialog&)> answerer) { answerer_ = std::move(answerer); }

// Takes the largest key as that of the row just inserted, which holds as long as keys grow. The
// key column is GSBH in Emr_BlGSNew and BH in the other tables.
QString RecordTreeFixture::lastKey(const QString& table) {
    return value(QStringLiteral("select max(%1) from %2").arg(table == QLatin1String("Emr_BlGSNew") ? "GSBH" : "BH", table));
}

// The record's date is counted back from now, so daysAgo 2 means this time two days ago.
QString RecordTreeFixture::addRecord(const QString& item, const QString& name, int ruyuancount, int daysAgo) {
    run({QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount, GSBH, CJRQ) values (?, ?, ?, ?, 0, ?)")},
        {item, name, kStay, ruyuancount, QDateTime::currentDateTime().addDays(-daysAgo)});
    return lastKey(QStringLiteral("EMR_BGBLB"));
}

QString RecordTreeFixture::addNursingRecord(const QString& item, const QString& name) {
    run({QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount) values (?, ?, ?, 1)")},
        {item, name, kStay});
    return lastKey(QStringLiteral("EMR_NURSEHULI"));
}

// An empty bz is stored as NULL, not as an empty text. The body is made from the name, so a test
// can tell which template was used.
QString RecordTreeFixture::addTemplate(const QString& item, const QString& name, const QString& bz) {
    run({QStringLiteral("insert into Emr_BlGSNew (kind, GsMc, YWHDNO, IsSingle, BZ, GsRL, XML) values (0, ?, ?, 0, ?, ?, ?)")},
        {name, item, bz.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(bz),
         QByteArray("body of ") + name.toUtf8(), QByteArray("<xml/>")});
    return lastKey(QStringLiteral("Emr_BlGSNew"));
}

namespace {

// Writes a node as text, image number in brackets and children in braces: a node A with image 2
// and children C and B becomes A[2]{B;C}.
QString nodeText(const QTreeWidgetItem* node) {
    QString text = node->text(0);
    const QVariant image = node->data(0, PatientRecordTree::ImageRole);
    if (image.isValid()) text += QLatin1Char('[') + QString::number(image.toInt()) + QLatin1Char(']');
    if (node->childCount() == 0) return text;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i) children << nodeText(node->child(i));
    // The document query fixes no order within one kind of row.
    children.sort();
    return text + QLatin1Char('{') + children.join(QLatin1Char(';')) + QLatin1Char('}');
}

}  // namespace

// The roots keep the order of the tree; only children are sorted.
QString RecordTreeFixture::treeText() const {
    QStringList roots;
    for (int i = 0; i < tree->TreeView1->topLevelItemCount(); ++i) roots << nodeText(tree->TreeView1->topLevelItem(i));
    return roots.join(QLatin1Char(';'));
}

// Searches all levels for the exact text and returns the first match. A missing node fails the
// test with the whole tree in the message and gives nullptr, which callers must check.
QTreeWidgetItem* RecordTreeFixture::node(const QString& text) const {
    const auto found = tree->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_FALSE(found.isEmpty()) << "no node " << qPrintable(text) << " in " << qPrintable(treeText());
    return found.isEmpty() ? nullptr : found.first();
}

void RecordTreeFixture::select(const QString& text) const {
    if (QTreeWidgetItem* n = node(text)) tree->TreeView1->setCurrentItem(n);
}

}  // namespace doctortest

namespace doctortest {

void RecordTreeFixture::click(const QString& text, Qt::MouseButton button) const {
    QTreeWidgetItem* n = node(text);
    if (!n) return;
    // The item's rectangle is in viewport coordinates, so an item scrolled out of sight would be
    // clicked outside the viewport. Scrolling to it also opens its collapsed parents.
    tree->TreeView1->scrollToItem(n);
    QTest::mouseClick(tree->TreeView1->viewport(), button, {}, tree->TreeView1->visualItemRect(n).center());
}

}  // namespace doctortest
