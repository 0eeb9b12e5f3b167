// The quick keyword set-up: the split, the kind, the stored key and values, the inserted
// item, cancelling and a failed store.
#include "elements/Tfm_QuickSetKey.h"
#include "tests/elements/DesignTest.h"
#include "tests/elements/KeyItems.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>

namespace {

using namespace designtest;

// Gives each test a page view and access to the main connection. A dialog made by open() holds a
// pointer to view, so what a test does in the dialog can be read back from the database rows and
// from the view's text and items.
class QuickSetKeyTest : public DesignTest {
protected:
    db::Connection& c() { return mod->db->MainConnection; }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // The dialog as the designer opens it on a selection.
    std::unique_ptr<Tfm_QuickSetKey> open(const QString& text) {
        auto form = std::make_unique<Tfm_QuickSetKey>(nullptr, QString(), &view);
        form->name->setText(text);
        form->show();
        return form;
    }
    // Takes the key number from the first field of the row text, which is joined with |. It
    // answers an empty string when there are no rows or more than one, so a missing or doubled key
    // fails the number check that follows.
    QString onlyKeyNo() {
        const QStringList rows = keyRows(c());
        return rows.size() == 1 ? rows.first().section(QLatin1Char('|'), 0, 0) : QString();
    }

    richtext::PageView view;
};

TEST_P(QuickSetKeyTest, TheSplitOfTheText) {
    struct Case {
        const char* text;
        const char* chars;
        QStringList lines;
        QStringList defaults;
    };
    // Blank lines inside the text are kept, but one at its end is dropped: "a、、b" gives three
    // lines with an empty middle, while "a、b、" gives two. The defaults are the same lines followed
    // by the whole unsplit text, so one can also pick everything as typed. Blanks count as part of
    // the separator, and those it does not cover stay in the value, as in "无 ".
    const Case cases[] = {
        {"a、b、c", "、", {"a", "b", "c"}, {"a", "b", "c", "a、b、c"}},
        {"a、、b", "、", {"a", "", "b"}, {"a", "", "b", "a、、b"}},
        {"a、b、", "、", {"a", "b"}, {"a", "b", "a、b、"}},
        {"有 , 无 ", " , ", {"有", "无 "}, {"有", "无 ", "有 , 无 "}},
        {"a、b", "", {"a、b"}, {"a、b", "a、b"}},
    };
    for (const Case& k : cases) {
        auto form = open(QString::fromUtf8(k.text));
        // Until a separator is typed the list offers three fixed entries; the split then replaces
        // them.
        EXPECT_EQ(items(form->defaultname), (QStringList{QStringLiteral(" /"), QStringLiteral(" 无"), QStringLiteral("正常")}));
        // The x makes the next entry a real change of text, even in the case whose separator is
        // empty.
        type(form->suiEdit1, QStringLiteral("x"));
        if (QString::fromUtf8(k.chars).isEmpty()) {
            type(form->suiEdit1, QString());
        } else {
            type(form->suiEdit1, QString::fromUtf8(k.chars));
        }
        EXPECT_EQ(form->suiEdit1->text(), QString::fromUtf8(k.chars)) << k.text;
        EXPECT_EQ(form->ValueLines(), k.lines) << k.text;
        EXPECT_EQ(items(form->defaultname), k.defaults) << k.text;
    }
}

TEST_P(QuickSetKeyTest, KindsValuesAndTheInsertedItem) {
    struct Case {
        int type;     // -1: none chosen
        bool multiple;
        const char* kind;
        bool values;
    };
    // 多选 only matters for type 0, where it turns kind 1 into 2. With no type chosen the key is
    // still stored, as kind 0, but without value rows.
    const Case cases[] = {
        {0, false, "1", true},
        {0, true, "2", true},
        {1, true, "5", true},   // 固定选项 stays 5 with 多选
        {1, false, "5", true},
        {-1, false, "0", false},
    };
    for (const Case& k : cases) {
        // onlyKeyNo() needs a single row, so the key of the previous case has to go first, along
        // with its values.
        ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("delete from EMR_KEY"), QStringLiteral("delete from Emr_Keyvalues")}));
        view.document()->clear();
        auto form = open(QStringLiteral("有、无、不详"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("快速设置关键字"));
        EXPECT_EQ(form->Pages->tabText(0), QStringLiteral("常规属性"));
        type(form->suiEdit1, QStringLiteral("、"));
        form->type->setCurrentIndex(k.type);
        click(k.multiple ? form->MultiButton : form->SingleButton);
        if (k.multiple) {
            EXPECT_EQ(form->split->currentText(), QStringLiteral("、"));
        }
        // After the split the list holds 有, 无, 不详 and the whole text, so index 1 picks 无. That is
        // the default expected in the row and the text of the inserted item.
        form->defaultname->setCurrentIndex(1);
        click(form->bu_ok);
        ASSERT_EQ(form->result(), QDialog::Accepted) << k.kind;
        const QString no = onlyKeyNo();
        ASSERT_TRUE(isKeyNumber(no)) << k.kind;
        // Read back from the form because the cases with a single choice do not fix its value; the
        // row and the inserted item must both carry the same one.
        const QString separator = form->split->currentText();
        EXPECT_EQ(keyRows(c()), QStringList{no + QStringLiteral("|有、无、不详|") + QString::fromLatin1(k.kind) +
                                            QStringLiteral("|无|") + separator + QStringLiteral("|~|0")})
            << k.kind;
        EXPECT_EQ(keyValues(c(), no),
                  k.values ? (QStringList{QStringLiteral("有"), QStringLiteral("无"), QStringLiteral("不详")}) : QStringList())
            << k.kind;
        EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("无#1#pavrelelement|") + no + QStringLiteral("| |") +
                                              separator + QLatin1Char('|') + QString::fromLatin1(k.kind) +
                                              QStringLiteral("| ")})
            << k.kind;
    }
}

TEST_P(QuickSetKeyTest, ADefaultStoredAsTypedAndInsertedTrimmed) {
    QTextCursor cur = view.textCursor();
    view.document()->insertText(cur, QStringLiteral("既往：有无"), 0);
    // The cursor was a copy, so it is handed back to put the caret behind the text just inserted.
    // The item then lands at the end: 既往：有无 becomes 既往：有无无.
    view.setTextCursor(cur);
    auto form = open(QStringLiteral("有无"));
    form->type->setCurrentIndex(0);
    type(form->defaultname, QStringLiteral(" 无"));
    // Values typed by hand count, empty lines too.
    type(form->SelLines, QStringLiteral("有\n\n无"));
    click(form->bu_ok);
    const QString no = onlyKeyNo();
    // Field 3, counted from 0, is the default. It keeps the leading blank here, while the item in
    // the text below starts with 无 alone.
    EXPECT_EQ(keyRows(c()).value(0).section(QLatin1Char('|'), 3, 3), QStringLiteral(" 无"));
    EXPECT_EQ(keyValues(c(), no), (QStringList{QStringLiteral("有"), QString(), QStringLiteral("无")}));
    EXPECT_EQ(bodyText(view), QStringLiteral("既往：有无无"));
    EXPECT_EQ(keyItems(view).value(0).section(QLatin1Char('#'), 0, 1), QStringLiteral("无#1"));
    EXPECT_EQ(view.currentTextStyle(), 1);
}

TEST_P(QuickSetKeyTest, CancelAndAFailedStoreLeaveNoRows) {
    {
        auto form = open(QStringLiteral("a、b"));
        type(form->suiEdit1, QStringLiteral("、"));
        form->type->setCurrentIndex(0);
        click(form->bu_cancale);
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    EXPECT_EQ(keyRows(c()), QStringList());
    EXPECT_EQ(bodyText(view), QString());

    // A value that cannot be written takes its key with it; the dialog stays open.
    ASSERT_TRUE(fixtures::runSql(
        c(), {QStringLiteral("drop table Emr_Keyvalues"),
              QStringLiteral("create table Emr_Keyvalues (KeyNo varchar(32), KeyValues varchar(200), row_id integer,"
                             " check (KeyValues <> 'b'))")}));
    // The table refuses only b, the second line, so a may already be written when the store fails.
    // The count of zero below shows that no value stays behind without its key.
    auto form = open(QStringLiteral("a、b"));
    type(form->suiEdit1, QStringLiteral("、"));
    form->type->setCurrentIndex(0);
    click(form->bu_ok);
    EXPECT_TRUE(form->isVisible());
    // A dialog that was never closed also has a result other than Accepted, so this check needs
    // the visibility check beside it.
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(keyRows(c()), QStringList());
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select count(*) from Emr_Keyvalues")).toInt(), 0);
    EXPECT_EQ(bodyText(view), QString());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("数据库错误"));
}

EMR_BOTH_ENGINES(QuickSetKeyTest);

}  // namespace
