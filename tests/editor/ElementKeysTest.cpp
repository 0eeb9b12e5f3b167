// The element key commands of the editor support object: inserting a key, editing the key
// under the caret (nothing without a key tag), and making one from the selected text.
#include "elements/TF_BAMBKEY.h"
#include "editor/CEmr.h"
#include "elements/Tfm_QuickSetKey.h"
#include "tests/elements/DesignTest.h"
#include "tests/elements/KeyItems.h"
#include "tests/fixtures/ModalAnswer.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace {

using namespace designtest;

// Runs the element key commands of a CEmr against a page view held in memory and checks what they
// leave in the page and the database. A test places the caret or a selection, installs a
// ModalAnswer that plays the user, and only then calls the command, because the form is filled in
// and closed while that call is still running. Afterwards the items are read back as
// text#style#tag, so a key shows up as "37.0#1#pavrelelement|...".
class ElementKeysTest : public DesignTest {
protected:
    db::Connection& c() { return mod->db->MainConnection; }
    // The page "前<text>后" with the caret after <text>, tagged as given.
    void page(const QString& text, const QString& tag) {
        QTextCursor cur = view.textCursor();
        view.document()->insertText(cur, QStringLiteral("前"), 0);
        view.document()->insertText(cur, text, tag.isEmpty() ? 0 : 1, tag);
        // Saved here because the next insertion moves the cursor on. With "36.5" the text fills
        // positions 1 to 4, so the caret goes back to 5, just before 后.
        const int after = cur.position();
        view.document()->insertText(cur, QStringLiteral("后"), 0);
        cur.setPosition(after);
        view.setTextCursor(cur);
    }

    CEmr emr{CEmr::Options::RecordsOffice()};
    richtext::PageView view;
};

TEST_P(ElementKeysTest, InsertOpensANewKey) {
    // The question mark cannot be mistaken for the empty key number a new key has, so the later
    // comparison also fails if the callback did not run.
    QString keyNo = QStringLiteral("?");
    fixtures::ModalAnswer answer("TF_BAMBKEY", [&](QWidget* w) {
        auto* form = static_cast<TF_BAMBKEY*>(w);
        keyNo = form->keyno;
        // The tag stores the index plus one: index 5 here gives the 6 in "|||6|", and index 0 in
        // the quick set test gives 1.
        form->type->setCurrentIndex(5);   // 医院名称
        form->bu_ok->click();
    });
    page(QString(), QString());
    EXPECT_TRUE(emr.InsertElementKey(view));
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_EQ(keyNo, QString());
    const QStringList items = keyItems(view);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().endsWith(QStringLiteral("|||6|"))) << qPrintable(items.first());
    EXPECT_EQ(bodyText(view), QStringLiteral("前/后"));
}

TEST_P(ElementKeysTest, EditOpensOnlyOnAKeyItem) {
    // K1 has a real row so that its disappearance can be checked at the end.
    ASSERT_TRUE(fixtures::runSql(
        c(), {QStringLiteral("insert into EMR_KEY (KeyNo, KNAME, KeyKind, definestr, sperotstr, inputmod, bemuset)"
                             " values ('K1', '体温', '0', '36.5', '', '', 0)")}));
    QStringList opened;
    fixtures::ModalAnswer answer("TF_BAMBKEY", [&](QWidget* w) {
        auto* form = static_cast<TF_BAMBKEY*>(w);
        opened << form->keyno;
        form->defaultname->setCurrentText(QStringLiteral("37.0"));
        form->bu_ok->click();
    });
    // Plain text, a tag of another kind: nothing opens.
    page(QStringLiteral("文字"), QString());
    EXPECT_FALSE(emr.EditElementKey(view));
    // page() inserts at the view's cursor, so without clearing, the earlier text would stay beside
    // the new one.
    view.document()->clear();
    page(QStringLiteral("元素"), QStringLiteral("6F1C2D"));
    EXPECT_FALSE(emr.EditElementKey(view));
    // Gives the event loop time to show a form that was opened late, before the count of zero is
    // trusted.
    QTest::qWait(30);
    EXPECT_EQ(answer.handled(), 0);

    view.document()->clear();
    page(QStringLiteral("36.5"), QStringLiteral("pavrelelement|K1|||0|"));
    EXPECT_TRUE(emr.EditElementKey(view));
    // One entry covers all three calls: the first two added nothing, and the third passed on K1
    // from the tag.
    EXPECT_EQ(opened, QStringList{QStringLiteral("K1")});
    const QStringList items = keyItems(view);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().startsWith(QStringLiteral("37.0#1#pavrelelement|"))) << qPrintable(items.first());
    // Confirming an edit gives the key another number: K1 leaves the tag, and its row leaves
    // EMR_KEY.
    EXPECT_FALSE(items.first().contains(QStringLiteral("|K1|")));
    EXPECT_EQ(bodyText(view), QStringLiteral("前37.0后"));
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select count(*) from EMR_KEY where KeyNo = 'K1'")).toInt(), 0);
}

TEST_P(ElementKeysTest, QuickSetTurnsTheSelectionIntoAKey) {
    QTextCursor cur = view.textCursor();
    view.document()->insertText(cur, QStringLiteral("神志：清楚、模糊。"), 0);
    // 神志： takes positions 0 to 2, so 3 to 8 selects the five characters 清楚、模糊.
    cur.setPosition(3);
    cur.setPosition(8, QTextCursor::KeepAnchor);
    view.setTextCursor(cur);
    ASSERT_EQ(view.selectedText(), QStringLiteral("清楚、模糊"));
    QString preset;
    fixtures::ModalAnswer answer("Tfm_QuickSetKey", [&](QWidget* w) {
        auto* form = static_cast<Tfm_QuickSetKey*>(w);
        preset = form->name->text();
        // Cutting at this mark gives the values 清楚 and 模糊; choice 0 below is the first, which
        // replaces the whole selection.
        form->suiEdit1->setText(QStringLiteral("、"));
        form->type->setCurrentIndex(0);
        form->defaultname->setCurrentIndex(0);
        form->bu_ok->click();
    });
    EXPECT_TRUE(emr.QuickSetKeyword(view, view.selectedText()));
    EXPECT_EQ(preset, QStringLiteral("清楚、模糊"));
    EXPECT_EQ(bodyText(view), QStringLiteral("神志：清楚。"));
    const QStringList items = keyItems(view);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().startsWith(QStringLiteral("清楚#1#pavrelelement|")));
    EXPECT_TRUE(items.first().endsWith(QStringLiteral("| ||1| ")));
    // Cut at the bars, part 0 is "清楚#1#pavrelelement" and part 1 the new key's number, which leads
    // to its stored values.
    const QString no = items.first().section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(keyValues(c(), no), (QStringList{QStringLiteral("清楚"), QStringLiteral("模糊")}));
}

EMR_BOTH_ENGINES(ElementKeysTest);

}  // namespace
