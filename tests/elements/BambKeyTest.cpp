// The key properties dialog: a new key's defaults, loading a stored key, editing one in
// place, the data field and its code, the separator choice, cancelling, a failed store,
// and the painter on a recorded picture.
#include "platform/ui/RadioGroup.h"
#include "elements/TF_BAMBKEY.h"
#include "elements/Wmfcanvasworkaround.h"
#include "platform/ui/MessageBoxHook.h"
#include "document/TElementKey.h"
#include "tests/elements/DesignTest.h"
#include "tests/elements/KeyItems.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPicture>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>

namespace {

using namespace designtest;

// Each dialog works on the one page in view and on the key tables, so the tests check both sides:
// the rows written and the item put into the text. The page lives as long as the test, and items
// of earlier dialogs stay on it unless it is cleared.
class BambKeyTest : public DesignTest {
protected:
    db::Connection& c() { return mod->db->MainConnection; }
    void sql(const QStringList& statements) { ASSERT_TRUE(fixtures::runSql(c(), statements)); }
    // A stored key and its values.
    void storedKey(const QString& no, const QString& kind, const QString& define, const QString& separator,
                   const QString& format, int must, const QStringList& values) {
        // %1 serves for both the number and the name, so K1 is named 选择K1. The five texts go in
        // together and must follows in its own call, taking %6 as the place left. Quotes are not
        // escaped, so the texts must hold none.
        sql({QStringLiteral("insert into EMR_KEY (KeyNo, KNAME, KeyKind, definestr, sperotstr, inputmod, bemuset)"
                            " values ('%1', '选择%1', '%2', '%3', '%4', '%5', %6)")
                 .arg(no, kind, define, separator, format)
                 .arg(must)});
        for (const QString& v : values)
            sql({QStringLiteral("insert into Emr_Keyvalues (KeyNo, KeyValues) values ('%1', '%2')").arg(no, v)});
    }
    // "前" then the key's item, the caret right after it, then "后".
    void pageWithItem(const QString& text, const QString& tag) {
        QTextCursor cur = view.textCursor();
        view.document()->insertText(cur, QStringLiteral("前"), 0);
        // Style 1 and the tag make this run a key item; the plain text on either side uses style
        // 0.
        view.document()->insertText(cur, text, 1, tag);
        const int after = cur.position();
        view.document()->insertText(cur, QStringLiteral("后"), 0);
        // The position was taken before 后 went in, so the caret ends right behind the item, which
        // is where the dialog finds the key to edit.
        cur.setPosition(after);
        view.setTextCursor(cur);
    }
    static QStringList options(const TF_BAMBKEY& form) {
        QStringList out;
        for (int i = 0; i < form.View->topLevelItemCount(); ++i) out << form.View->topLevelItem(i)->text(0);
        return out;
    }
    // Drops the text and style before the second # and splits the tag: 无#1#pavrelelement|K1||,|2|
    // gives pavrelelement, K1, an empty code, a comma, 2 and an empty format.
    static QStringList tagParts(const QString& item) { return item.section(QLatin1Char('#'), 2).split(QLatin1Char('|')); }
    // Gives an empty string unless the table holds exactly one key, so a leftover or missing row
    // fails the checks that follow.
    QString onlyKeyNo() {
        const QStringList rows = keyRows(c());
        return rows.size() == 1 ? rows.first().section(QLatin1Char('|'), 0, 0) : QString();
    }

    richtext::PageView view;
};

TEST_P(BambKeyTest, ANewKeyConfirmedUntouched) {
    TF_BAMBKEY form(nullptr, QString(), &view);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("关键字属性"));
    EXPECT_EQ(form.Pages->tabText(0), QStringLiteral("常规属性"));
    EXPECT_EQ(form.Pages->tabText(1), QStringLiteral("备选项"));
    EXPECT_FALSE(form.Pages->widget(1)->isEnabled());
    EXPECT_FALSE(form.name->isVisible());
    EXPECT_EQ(form.type->count(), 6);
    EXPECT_EQ(form.type->currentIndex(), -1);
    EXPECT_TRUE(form.select->Button(0)->isChecked());
    EXPECT_TRUE(form.must->Button(0)->isChecked());
    EXPECT_EQ(form.must->ItemText(0), QStringLiteral("忽略"));
    EXPECT_EQ(form.defaultname->currentText(), QStringLiteral(" /"));
    EXPECT_EQ(form.split->currentText(), QString());
    EXPECT_EQ(form.dateformat->currentIndex(), -1);
    EXPECT_EQ(form.dateformat->count(), 9);
    EXPECT_EQ(form.field->currentIndex(), -1);
    EXPECT_GE(form.field->findText(QStringLiteral("姓名")), 0);
    EXPECT_GE(form.field->findText(QStringLiteral("住院号")), 0);
    keep(form.grab().toImage(), "bambkey-new");

    click(form.bu_ok);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString no = onlyKeyNo();
    EXPECT_TRUE(isKeyNumber(no)) << qPrintable(no);
    // The row reads number, name, kind, default, separator, format, must-fill. An unchosen kind is
    // stored as 0, and the default keeps its leading space here but loses it on the page.
    EXPECT_EQ(keyRows(c()), QStringList{no + QStringLiteral("||0| /|||0")});
    EXPECT_EQ(keyValues(c(), no), QStringList());
    EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("/#1#pavrelelement|") + no + QStringLiteral("|||0|")});
    EXPECT_EQ(view.currentTextStyle(), 1);
}

TEST_P(BambKeyTest, AMultipleChoiceKeyEditedInPlace) {
    // 咳痰 is stored twice; the list shows it once, and confirming writes three values back.
    storedKey(QStringLiteral("K1"), QStringLiteral("2"), QStringLiteral("无"), QStringLiteral(","), QString(), 1,
              {QStringLiteral("咳痰"), QStringLiteral("干咳"), QStringLiteral("咳痰"), QStringLiteral("胸痛")});
    storedKey(QStringLiteral("K9"), QStringLiteral("0"), QStringLiteral("别的"), QString(), QString(), 0, {});
    pageWithItem(QStringLiteral("无"), QStringLiteral("pavrelelement|K1||,|2|"));

    TF_BAMBKEY form(nullptr, QStringLiteral("K1"), &view);
    form.show();
    EXPECT_EQ(form.name->text(), QStringLiteral("选择K1"));
    EXPECT_EQ(form.type->currentText(), QStringLiteral("有备选项"));
    // Kinds 1 and 2 share the type entry 有备选项; kind 2 is told by the second choice button.
    EXPECT_TRUE(form.select->Button(1)->isChecked());
    EXPECT_EQ(form.split->currentText(), QStringLiteral(","));
    EXPECT_TRUE(form.must->Button(1)->isChecked());
    EXPECT_EQ(options(form), (QStringList{QStringLiteral("咳痰"), QStringLiteral("干咳"), QStringLiteral("胸痛")}));
    // The caret stands behind an item whose tag names K1, so the dialog takes that item as the one
    // to replace instead of inserting another.
    EXPECT_TRUE(form.EditedItem().isValid());
    keep(form.grab().toImage(), "bambkey-edit");

    click(form.bu_ok);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // K1 is gone; the same key stands under a new number, the other key untouched.
    const QStringList rows = keyRows(c());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.contains(QStringLiteral("K9|选择K9|0|别的|||0")));
    QString no;
    for (const QString& r : rows)
        if (!r.startsWith(QStringLiteral("K9"))) no = r.section(QLatin1Char('|'), 0, 0);
    EXPECT_TRUE(isKeyNumber(no));
    EXPECT_TRUE(rows.contains(no + QStringLiteral("|选择K1|2|无|,||1")));
    EXPECT_EQ(keyValues(c(), no), (QStringList{QStringLiteral("咳痰"), QStringLiteral("干咳"), QStringLiteral("胸痛")}));
    // The values under the old number have to go with its row, or they would be left without a
    // key.
    EXPECT_EQ(keyValues(c(), QStringLiteral("K1")), QStringList());
    // One element, where the old one was.
    EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("无#1#pavrelelement|") + no + QStringLiteral("||,|2|")});
    EXPECT_EQ(bodyText(view), QStringLiteral("前无后"));
}

// Loads one key per case without showing or confirming the dialog, so the dialogs write nothing
// and the page stays empty throughout.
TEST_P(BambKeyTest, StoredKeysOpenAsStored) {
    struct Case {
        const char* no;
        const char* kind;
        const char* define;
        const char* separator;
        const char* format;
        int must;
        QStringList values;
        int typeIndex;   // -1: none
        int choice;
        const char* field;
        QStringList options;
    };
    // The type index is not the kind number: kinds 1 and 2 share index 1, so kind 3 gives 2 and
    // kind 6 gives 5. Kind 7 matches no entry and gives -1. A3X names a column that does not
    // exist, so its field stays empty while the type is still set.
    const Case cases[] = {
        {"A0", "0", "正常", "", "", 0, {}, 0, 0, "", {}},
        {"A1", "1", " /", "-", "", 1, {QStringLiteral("有"), QStringLiteral("无")}, 1, 0, "",
         {QStringLiteral("有"), QStringLiteral("无")}},
        {"A3", "3", "", "", "", 0, {QStringLiteral("姓名")}, 2, 0, "姓名", {}},
        {"A3X", "3", "", "", "", 0, {QStringLiteral("不存在的列")}, 2, 0, "", {}},
        {"A4", "4", "", "", "年-月-日", 1, {}, 3, 0, "", {}},
        {"A5", "5", "x", "、", "", 0, {QStringLiteral("甲"), QStringLiteral("乙")}, 4, 0, "",
         {QStringLiteral("甲"), QStringLiteral("乙")}},
        {"A6", "6", "", "", "", 0, {}, 5, 0, "", {}},
        {"A7", "7", "", "", "", 0, {}, -1, 0, "", {}},
    };
    for (const Case& k : cases) {
        storedKey(QString::fromLatin1(k.no), QString::fromLatin1(k.kind), QString::fromUtf8(k.define),
                  QString::fromUtf8(k.separator), QString::fromUtf8(k.format), k.must, k.values);
        TF_BAMBKEY form(nullptr, QString::fromLatin1(k.no), &view);
        EXPECT_EQ(form.type->currentIndex(), k.typeIndex) << k.no;
        EXPECT_TRUE(form.select->Button(k.choice)->isChecked()) << k.no;
        EXPECT_TRUE(form.must->Button(k.must)->isChecked()) << k.no;
        EXPECT_EQ(form.defaultname->currentText(), QString::fromUtf8(k.define)) << k.no;
        EXPECT_EQ(form.split->currentText(), QString::fromUtf8(k.separator)) << k.no;
        EXPECT_EQ(form.dateformat->currentText(), QString::fromUtf8(k.format)) << k.no;
        EXPECT_EQ(form.field->currentText(), QString::fromUtf8(k.field)) << k.no;
        EXPECT_EQ(options(form), k.options) << k.no;
        // Not at the caret: the item goes in as a new one.
        EXPECT_FALSE(form.EditedItem().isValid()) << k.no;
    }

    // A number without a row: an empty free-input key.
    TF_BAMBKEY none(nullptr, QStringLiteral("NOPE"), &view);
    // Unlike a new key, which starts with the default " /" and no type, an unknown number gives an
    // empty default and the first type, and no error box.
    EXPECT_EQ(none.type->currentText(), QStringLiteral("自由输入"));
    EXPECT_EQ(none.defaultname->currentText(), QString());
    EXPECT_EQ(none.split->currentText(), QString());
    EXPECT_EQ(none.dateformat->currentIndex(), -1);
    EXPECT_TRUE(none.must->Button(0)->isChecked());
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('\n')));
}

TEST_P(BambKeyTest, TheDataFieldGivesItsCodeAnUnknownOneNone) {
    // A known field: its name stored, its Wubi code in the tag.
    {
        TF_BAMBKEY form(nullptr, QString(), &view);
        form.show();
        form.type->setCurrentIndex(2);
        form.field->setCurrentText(QStringLiteral("姓名"));
        ASSERT_EQ(form.field->currentText(), QStringLiteral("姓名"));
        click(form.bu_ok);
        const QString no = onlyKeyNo();
        EXPECT_EQ(keyValues(c(), no), QStringList{QStringLiteral("姓名")});
        const QString code = mod->GetWubiCode(QStringLiteral("姓名"));
        EXPECT_FALSE(code.isEmpty());
        EXPECT_EQ(tagParts(keyItems(view).value(0)),
                  (QStringList{QStringLiteral("pavrelelement"), no, code, QString(), QStringLiteral("3"), QString()}));
    }
    // Both tables and the page are emptied, since onlyKeyNo needs a single key and the item list
    // must start afresh.
    sql({QStringLiteral("delete from EMR_KEY"), QStringLiteral("delete from Emr_Keyvalues")});
    view.document()->clear();
    // A stored field that is no column: confirmed, it stores an empty name and code.
    storedKey(QStringLiteral("F1"), QStringLiteral("3"), QStringLiteral("某"), QString(), QString(), 0,
              {QStringLiteral("旧列")});
    // The tag starts with the code xx, so its absence after confirming proves that the code was
    // worked out again and not carried over.
    pageWithItem(QStringLiteral("某"), QStringLiteral("pavrelelement|F1|xx||3|"));
    TF_BAMBKEY form(nullptr, QStringLiteral("F1"), &view);
    form.show();
    EXPECT_EQ(form.field->currentIndex(), -1);
    click(form.bu_ok);
    const QString no = onlyKeyNo();
    EXPECT_EQ(keyValues(c(), no), QStringList{QString()});
    EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("某#1#pavrelelement|") + no + QStringLiteral("|||3|")});
}

TEST_P(BambKeyTest, ChoicesOfTheUser) {
    TF_BAMBKEY form(nullptr, QString(), &view);
    form.show();
    // 多选 picks the first separator; 单选 leaves it.
    click(form.select->Button(1));
    EXPECT_EQ(form.split->currentText(), QStringLiteral("、"));
    form.split->setCurrentText(QStringLiteral("-"));
    click(form.select->Button(0));
    EXPECT_EQ(form.split->currentText(), QStringLiteral("-"));
    // A time key with its format, must-fill, a typed default (trimmed on the page only).
    form.type->setCurrentIndex(3);
    form.dateformat->setCurrentText(QStringLiteral("年-月-日"));
    click(form.must->Button(1));
    type(form.defaultname, QStringLiteral("  今天 "));
    click(form.bu_ok);
    const QString no = onlyKeyNo();
    // The row keeps the spaces around 今天 while the item's text has lost them. The separator typed
    // earlier is stored with the time key too, in the row and in the tag.
    EXPECT_EQ(keyRows(c()), QStringList{no + QStringLiteral("||4|  今天 |-|年-月-日|1")});
    EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("今天#1#pavrelelement|") + no + QStringLiteral("||-|4|年-月-日")});

    // Every kind item gives its number; 有备选项 by the choice.
    const int numbers[] = {0, 1, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        TF_BAMBKEY k(nullptr, QString(), &view);
        k.type->setCurrentIndex(i);
        EXPECT_EQ(k.KindNo(), numbers[i]) << i;
    }
    TF_BAMBKEY multi(nullptr, QString(), &view);
    multi.type->setCurrentIndex(1);
    multi.select->SetItemIndex(1);
    EXPECT_EQ(multi.KindNo(), 2);
}

TEST_P(BambKeyTest, CancelAndAFailedStoreChangeNothing) {
    storedKey(QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("有"), QString(), QString(), 0,
              {QStringLiteral("有"), QStringLiteral("无")});
    pageWithItem(QStringLiteral("有"), QStringLiteral("pavrelelement|K1|||1|"));
    // Rows are compared with this snapshot after both attempts, so a key rewritten under a new
    // number would show.
    const QStringList before = keyRows(c());
    {
        TF_BAMBKEY form(nullptr, QStringLiteral("K1"), &view);
        form.show();
        click(form.bu_cancale);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(keyRows(c()), before);
    EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("有#1#pavrelelement|K1|||1|")});

    // The values cannot be written: the old key and its item stay, the dialog stays open.
    sql({QStringLiteral("drop table Emr_Keyvalues"),
         QStringLiteral("create table Emr_Keyvalues (KeyNo varchar(32), KeyValues varchar(200), row_id integer,"
                        " check (length(KeyNo) < 10))"),
         QStringLiteral("insert into Emr_Keyvalues (KeyNo, KeyValues, row_id) values ('K1', '有', 1), ('K1', '无', 2)")});
    // Confirming writes the values under a new key number, which is too long for the table's check
    // of fewer than ten characters; the seeded K1 has two and passes.
    TF_BAMBKEY form(nullptr, QStringLiteral("K1"), &view);
    form.show();
    click(form.bu_ok);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Neither a new key row nor the removal of the old one may remain when the values are refused:
    // the store succeeds as a whole or leaves the tables as they were.
    EXPECT_EQ(keyRows(c()), before);
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select count(*) from Emr_Keyvalues")).toInt(), 2);
    EXPECT_EQ(keyItems(view), QStringList{QStringLiteral("有#1#pavrelelement|K1|||1|")});
    // A single box for the failure, not one per value of the key.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("数据库错误"));
}

// Looks at twenty numbers made in quick succession: the format is checked on each before
// duplicates are removed, and a repeated number would leave fewer than twenty.
TEST_P(BambKeyTest, KeyNumbersAreNewUpperCaseHex) {
    QStringList numbers;
    for (int i = 0; i < 20; ++i) numbers << TElementKey::NewKeyNo();
    for (const QString& n : numbers) EXPECT_TRUE(isKeyNumber(n)) << qPrintable(n);
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 20);
}

TEST(MetafileCanvas, RecordsWhatIsPainted) {
    QPicture picture;
    {
        // The canvas is held in a block of its own: destroying the painter ends the recording, and
        // the picture is read after that.
        std::unique_ptr<QPainter> canvas = CreateMetafileCanvas(picture);
        ASSERT_TRUE(canvas->isActive());
        canvas->drawRect(QRect(10, 10, 40, 20));
    }
    EXPECT_EQ(picture.boundingRect().topLeft(), QPoint(10, 10));
    EXPECT_GT(picture.size(), 0u);
}

// Runs the fixture's tests on both database engines; the canvas test needs no database and stands
// outside it.
EMR_BOTH_ENGINES(BambKeyTest);

}  // namespace
