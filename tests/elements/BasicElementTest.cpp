// The basic element library: ids, adding, saving the details, deleting subtrees, finding,
// insert mode, and taking an element into the element editor.
#include "platform/ui/RadioGroup.h"
#include "elements/TF_BAMBKEY.h"
#include "elements/Tfm_Edt_PavrelElenment.h"
#include "elements/Tfm_Find.h"
#include "platform/ui/Tfm_Input.h"
#include "elements/Tfm_KeyEdt.h"
#include "tests/elements/DesignTest.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using designtest::DesignTest;
using Editor = Tfm_Edt_PavrelElenment;

// Drives the real forms with mouse and key events and then checks the tables behind them. Modal
// dialogs block the click that opens them, so their answers are queued as zero timers before that
// click.
class BasicElementTest : public DesignTest {
protected:
    db::Connection& c() { return mod->db->MainConnection; }

    // A row of the tree: id, parent, isDir, type, caption.
    void row(int id, int parent, int isDir, int type, const QString& caption) {
        // The caption is pasted into the SQL text, so it must not hold a quote. theOrder is left
        // out, and ids are fixed by the caller so that tests can name rows by number. A failed
        // assertion here ends only this helper, not the test that called it.
        ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("insert into EMR_BASICELEMENTTREE (id, ParentID, isDir,"
                                                          " BasicElementTypeID, caption) values (%1, %2, %3, %4, '%5')")
                                               .arg(id)
                                               .arg(parent)
                                               .arg(isDir)
                                               .arg(type)
                                               .arg(caption)}));
    }
    // Seven rows: 一般情况(症状(咳嗽性质),体温) and 专科(病人姓名,空目录). There is one element of each type 1, 2 and
    // 3, and 空目录 is a directory without children. Many expected ids, counts and positions below
    // rest on exactly this tree, so a new row here changes them.
    void library() {
        row(1, -1, 1, -1, QStringLiteral("一般情况"));
        row(2, 1, 1, -1, QStringLiteral("症状"));
        row(3, 2, 0, 1, QStringLiteral("咳嗽性质"));
        row(4, 1, 0, 2, QStringLiteral("体温"));
        row(5, -1, 1, -1, QStringLiteral("专科"));
        row(6, 5, 0, 3, QStringLiteral("病人姓名"));
        row(7, 5, 1, -1, QStringLiteral("空目录"));
        // The options go in with idx 1 before idx 0, so a reader that ignored idx and kept
        // insertion order would show them the wrong way round.
        ASSERT_TRUE(fixtures::runSql(
            c(), {QStringLiteral("insert into EMR_BASICSELECTELEMENTITEMLIST (BasicSelectElementID, idx, itemtext)"
                                 " values (3, 1, '干咳'), (3, 0, '咳痰')"),
                  QStringLiteral("update EMR_BASICELEMENTTREE set IsMultiSelect = 1 where id = 3"),
                  QStringLiteral("update EMR_BASICELEMENTTREE set infofiled = '姓名' where id = 6"),
                  QStringLiteral("insert into EMR_BASICINPUTELEMENTINFO (BasicInputElementID, DefaultValue)"
                                 " values (4, '36.5')")}));
    }
    int count(const QString& sql) { return fixtures::scalar(c(), sql).toInt(); }

    // Returns the first node with the caption, or null. Captions within a test's tree have to
    // differ for this to name one node.
    static QTreeWidgetItem* node(Editor& form, const QString& caption) {
        for (QTreeWidgetItem* n : Tfm_Find::AllNodes(form.Tree))
            if (n->text(0) == caption) return n;
        return nullptr;
    }
    static void select(Editor& form, const QString& caption) {
        QTreeWidgetItem* n = node(form, caption);
        ASSERT_NE(n, nullptr) << qPrintable(caption);
        // An item under a collapsed parent has no visible rectangle, so every ancestor is opened
        // before the click position is worked out.
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
        // visualItemRect is in viewport coordinates; an item scrolled out of view would put the
        // click outside the viewport.
        form.Tree->scrollToItem(n);
        QTest::mouseClick(form.Tree->viewport(), Qt::LeftButton, {}, form.Tree->visualItemRect(n).center());
        // Proves the click landed on the node, so that later checks do not run against another
        // selection.
        ASSERT_EQ(form.Tree->currentItem(), n);
    }
    // Clicks `opener` and, in the library it opens, inserts the element of that caption;
    // true when the library came up in insert mode.
    static bool pick(QAbstractButton* opener, const QString& caption) {
        // Captured by reference below, which works because the library runs modally: the timer
        // fires inside click(opener), while this frame is still alive. It stays false when no
        // library comes up.
        bool seen = false;
        QTimer::singleShot(0, [&seen, caption] {
            auto* library = qobject_cast<Editor*>(QApplication::activeModalWidget());
            if (!library) return;
            // Read before the insert click, since accepting the element closes the library and
            // hides its buttons.
            seen = library->InsertButton->isVisible();
            select(*library, caption);
            click(library->InsertButton);
        });
        click(opener);
        return seen;
    }
    // The shape of the tree: "caption(child,child)" per root.
    static QString shape(QTreeWidgetItem* n) {
        // Works from the leaves up: 咳嗽性质 gives its bare caption, 症状 gives 症状(咳嗽性质), and an empty
        // directory looks the same as an element.
        QStringList kids;
        for (int i = 0; i < n->childCount(); ++i) kids << shape(n->child(i));
        return kids.isEmpty() ? n->text(0) : n->text(0) + QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Roots are joined by a space and children by a comma, so one string compares captions,
    // nesting and order at once.
    static QString shape(Editor& form) {
        QStringList roots;
        for (int i = 0; i < form.Tree->topLevelItemCount(); ++i) roots << shape(form.Tree->topLevelItem(i));
        return roots.join(QLatin1Char(' '));
    }
    // Answers the name box that the next command opens; names the caption it had.
    void answerName(const QString& name, QString* caption = nullptr) {
        // Must be called before the click that opens the box. When no Tfm_Input is up as the timer
        // fires, nothing is typed and *caption keeps its old value, which lets a test tell that no
        // name was asked. The caption pointer must outlive the timer.
        QTimer::singleShot(0, [name, caption] {
            auto* box = qobject_cast<Tfm_Input*>(QApplication::activeModalWidget());
            if (!box) return;
            if (caption) *caption = box->windowTitle();
            type(box->Edit1, name);
            click(box->suiButton1);
        });
    }
    // "增 加", then the entry of its menu.
    void add(Editor& form, QAction* entry, const QString& name, QString* caption = nullptr) {
        click(form.AddButton);
        ASSERT_TRUE(form.AddMenu->isVisible());
        // Queued only after the menu is open, right before the entry is clicked. A zero timer
        // fires at the next turn of an event loop, and one that fired too early would find no name
        // box and leave the real one unanswered.
        answerName(name, caption);
        // Clicks the spot where the menu draws the entry instead of triggering the action, so the
        // entry must be shown and enabled.
        QTest::mouseClick(form.AddMenu, Qt::LeftButton, {}, form.AddMenu->actionGeometry(entry).center());
    }
};

TEST_P(BasicElementTest, NextIdTakesTheLargestIdOfTheDigitPlusOne) {
    struct Case {
        QList<int> ids;
        int next;
    };
    // The digit is 1 here. In {1, 12, 3} the largest id beginning with 1 is 12, giving 13. {2000,
    // 2001} and {5} have no such id, so numbering starts at 1. In {1, 19, 20, 35} the candidate 19
    // + 1 = 20 is taken, so the result is the largest id of all plus one, 36.
    const Case cases[] = {
        {{}, 1},
        {{1000, 1500}, 1501},
        {{2000, 2001}, 1},
        {{5}, 1},
        {{1, 12, 3}, 13},
        {{1, 19, 20}, 21},         // 20 is taken: the largest id plus one
        {{1, 19, 20, 35}, 36},
    };
    for (const Case& k : cases) {
        // Each case starts from an empty table; rows left by the case before would change the
        // maximum.
        ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("delete from EMR_BASICELEMENTTREE")}));
        for (int id : k.ids) row(id, -1, 1, -1, QStringLiteral("目录%1").arg(id));
        // For the empty list the index is -1, and QList::value then gives 0 instead of reading out
        // of range.
        EXPECT_EQ(Editor::NextElementId(), k.next) << k.ids.size() << " ids, last " << k.ids.value(k.ids.size() - 1);
    }
}

TEST_P(BasicElementTest, AddingWritesTheRowAndShowsTheNodeFirstAmongSiblings) {
    // The second argument selects the mode: false edits the library, true offers its nodes for
    // insertion.
    Editor form(nullptr, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("简单元素编辑器"));
    EXPECT_EQ(form.Tree->topLevelItemCount(), 0);
    QStringList entries;
    for (QAction* a : form.AddMenu->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("增加目录"), QStringLiteral("增加子目录"), QStringLiteral("增加选择类元素"),
                                    QStringLiteral("增加输入框类元素"), QStringLiteral("增加病人信息类元素")}));

    QString caption;
    add(form, form.AddDirAction, QStringLiteral("检查"), &caption);
    EXPECT_EQ(caption, QStringLiteral("新建目录"));
    // The first id in an empty table is 1. The parent check and the running id in the loop below
    // build on it.
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select id from EMR_BASICELEMENTTREE where caption = '检查'")).toInt(), 1);
    ASSERT_NE(form.Tree->currentItem(), nullptr);
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("检查"));
    EXPECT_EQ(form.Pages->currentIndex(), Editor::DirPage);
    EXPECT_EQ(form.DirLabel->text(), QStringLiteral("目录:检查"));

    struct Step {
        QAction* entry;
        const char* name;
        const char* caption;
        int isDir, type;
    };
    // Each entry has its own name box title and its own isDir and type pair; a directory carries
    // type -1.
    const Step steps[] = {
        {form.AddSelectAction, "咳嗽", "新建选择元素", 0, 1},
        {form.AddInputAction, "体温", "新建填空元素", 0, 2},
        {form.AddPatientAction, "姓名", "新建病人信息类元素", 0, 3},
        {form.AddSubDirAction, "化验", "新建子目录", 1, -1},
    };
    // Counts along with the editor's numbering: 检查 is 1, then 咳嗽 2, 体温 3, 姓名 4 and 化验 5.
    int id = 1;
    for (const Step& s : steps) {
        // An add leaves the new node selected, so the directory is chosen again; otherwise the
        // next entry would be asked for below an element, where nothing is added.
        select(form, QStringLiteral("检查"));
        add(form, s.entry, QString::fromUtf8(s.name), &caption);
        ++id;
        EXPECT_EQ(caption, QString::fromUtf8(s.caption));
        db::Query q;
        ASSERT_EQ(mod->db->Query(q, QStringLiteral("select * from EMR_BASICELEMENTTREE where id = ?"), true, {id}), 1) << s.name;
        EXPECT_EQ(q.field("caption").toString(), QString::fromUtf8(s.name));
        EXPECT_EQ(q.field("ParentID").toInt(), 1);
        EXPECT_EQ(q.field("isDir").toInt(), s.isDir);
        EXPECT_EQ(q.field("BasicElementTypeID").toInt(), s.type);
        // The newest sibling takes order 0 and the ones already there move up by one.
        EXPECT_EQ(q.field("theOrder").toInt(), 0);
        EXPECT_EQ(form.Tree->currentItem()->text(0), QString::fromUtf8(s.name));
    }
    // Each node went in ahead of the earlier ones, so the children stand in the reverse order of
    // the steps.
    EXPECT_EQ(shape(form), QStringLiteral("检查(化验,姓名,体温,咳嗽)"));
    // 咳嗽 was added first with order 0 and pushed back by three later siblings, hence 3.
    EXPECT_EQ(count(QStringLiteral("select theOrder from EMR_BASICELEMENTTREE where caption = '咳嗽'")), 3);
    // Adding writes only the tree row; the option and default tables stay empty until details are
    // saved.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICSELECTELEMENTITEMLIST")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICINPUTELEMENTINFO")), 0);

    // Below an element nothing is added and no name is asked.
    select(form, QStringLiteral("体温"));
    // AddDirAction is left out because it makes a root and does not need a directory as parent.
    for (QAction* entry : {form.AddSubDirAction, form.AddSelectAction, form.AddInputAction, form.AddPatientAction}) {
        // Emptied first because answerName writes the title only when a box appears; still empty
        // afterwards means no box came up.
        caption.clear();
        add(form, entry, QStringLiteral("不该有"), &caption);
        // Lets the unused answer timer run out now. Left pending, it could type this name into a
        // later box.
        QTest::qWait(1);
        EXPECT_TRUE(caption.isEmpty());
    }
    // 检查 and its four children; none of the refused adds left a row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICELEMENTTREE")), 5);

    // A root directory comes last; a taken name is refused by the name box.
    add(form, form.AddDirAction, QStringLiteral("专科"));
    // The last node clicked was 体温, inside 检查, yet the new directory is a root.
    EXPECT_EQ(shape(form), QStringLiteral("检查(化验,姓名,体温,咳嗽) 专科"));
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("专科"));

    // The same tree comes back on loading.
    Editor again(nullptr, false);
    // Loading does not follow theOrder: 咳嗽 has order 3 but comes first because its id 2 is the
    // lowest among the siblings.
    EXPECT_EQ(shape(again), QStringLiteral("检查(咳嗽,体温,姓名,化验) 专科"));   // in id order
}

TEST_P(BasicElementTest, AFailedAddShowsNoNodeAndLeavesNoRow) {
    library();
    Editor form(nullptr, false);
    form.show();
    // Numbering the siblings fails, so the whole add is undone.
    ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("alter table EMR_BASICELEMENTTREE drop column theOrder")}));
    // 专科 already has two children, so there are siblings to number. The form loaded its tree
    // before the column was dropped.
    select(form, QStringLiteral("专科"));
    const QString before = shape(form);
    add(form, form.AddInputAction, QStringLiteral("脉搏"));
    EXPECT_EQ(shape(form), before);
    // The row must be gone although only the numbering was made to fail: insert and numbering
    // stand or fall together.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICELEMENTTREE where caption = '脉搏'")), 0);
    // The failure has to be reported in some box, and the next check makes sure that it is not the
    // success message.
    EXPECT_FALSE(boxes->shown().isEmpty());
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("提示：|保存成功")));
}

TEST_P(BasicElementTest, ShowingAndSavingTheDetails) {
    library();
    Editor form(nullptr, false);
    form.show();
    EXPECT_EQ(shape(form), QStringLiteral("一般情况(症状(咳嗽性质),体温) 专科(病人姓名,空目录)"));
    form.Tree->expandAll();
    EXPECT_FALSE(form.InsertButton->isVisible());
    EXPECT_TRUE(form.SaveButton->isVisible());

    // Options in idx order, multiple choice.
    select(form, QStringLiteral("咳嗽性质"));
    EXPECT_EQ(form.Pages->currentIndex(), Editor::SelectPage);
    EXPECT_EQ(form.OptionMemo->toPlainText(), QStringLiteral("咳痰\n干咳"));
    EXPECT_TRUE(form.ChoiceGroup->Button(1)->isChecked());
    keep(form.grab().toImage(), "basic-element-editor");
    // The blank middle line is deliberate. It is kept as an option with empty text, so idx equals
    // the line number: 0 阵发, 1 empty, 2 夜间.
    type(form.OptionMemo, QStringLiteral("阵发\n\n夜间"));
    click(form.ChoiceGroup->Button(0));
    click(form.SaveButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|保存成功")});
    db::Query q;
    // Three rows and not five: saving replaces the element's two old options instead of adding to
    // them.
    ASSERT_EQ(mod->db->Query(q,
                             QStringLiteral("select idx, itemtext from EMR_BASICSELECTELEMENTITEMLIST"
                                            " where BasicSelectElementID = 3 order by idx"),
                             true),
              3);
    QStringList rows;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        rows << q.field("idx").toString() + QLatin1Char(':') + q.field("itemtext").toString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0:阵发"), QStringLiteral("1:"), QStringLiteral("2:夜间")}));
    EXPECT_EQ(count(QStringLiteral("select IsMultiSelect from EMR_BASICELEMENTTREE where id = 3")), 0);

    // A new input element's default makes its row and shows again.
    select(form, QStringLiteral("一般情况"));
    // Boxes pile up in the record, so it is cleared to let the next comparison see only what
    // follows.
    boxes->clear();
    add(form, form.AddInputAction, QStringLiteral("脉搏"));
    EXPECT_EQ(form.Pages->currentIndex(), Editor::InputPage);
    EXPECT_TRUE(form.DefaultEdit->text().isEmpty());
    type(form.DefaultEdit, QStringLiteral("80次/分"));
    click(form.SaveButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|保存成功")});
    // Moving to another element and back shows that the default is read for the selected node and
    // is not just text left in the edit.
    select(form, QStringLiteral("体温"));
    EXPECT_EQ(form.DefaultEdit->text(), QStringLiteral("36.5"));
    select(form, QStringLiteral("脉搏"));
    EXPECT_EQ(form.DefaultEdit->text(), QStringLiteral("80次/分"));
    type(form.DefaultEdit, QStringLiteral("72次/分"));
    click(form.SaveButton);
    // One row for 体温 and one for 脉搏: the second save of 脉搏 changed its row instead of adding
    // another.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICINPUTELEMENTINFO")), 2);
    // The editor chose the id of 脉搏, so its row is found through the caption.
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select DefaultValue from EMR_BASICINPUTELEMENTINFO b join"
                                                   " EMR_BASICELEMENTTREE t on t.id = b.BasicInputElementID"
                                                   " where t.caption = '脉搏'"))
                  .toString(),
              QStringLiteral("72次/分"));

    // The patient field.
    select(form, QStringLiteral("病人姓名"));
    EXPECT_EQ(form.Pages->currentIndex(), Editor::PatientPage);
    EXPECT_EQ(form.PatientFieldList->currentText(), QStringLiteral("姓名"));
    form.PatientFieldList->setFocus();
    // Home moves the closed combo box to its first entry, as a user at the keyboard would.
    QTest::keyClick(form.PatientFieldList, Qt::Key_Home);
    const QString first = form.PatientFieldList->currentText();
    EXPECT_EQ(first, QStringLiteral("住院号"));
    click(form.SaveButton);
    // The field's text is stored, not its position in the list.
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select infofiled from EMR_BASICELEMENTTREE where id = 6")).toString(),
              first);

    // A directory with children saves nothing and says nothing; an empty one says saved.
    boxes->clear();
    select(form, QStringLiteral("一般情况"));
    click(form.SaveButton);
    EXPECT_TRUE(boxes->shown().isEmpty());
    select(form, QStringLiteral("空目录"));
    EXPECT_EQ(form.DirLabel->text(), QStringLiteral("目录:空目录"));
    click(form.SaveButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|保存成功")});

    // Renaming trims.
    answerName(QStringLiteral("  无内容  "));
    // Acts on the selected node, still 空目录 with id 7. The tree, the label and the table must all
    // show the trimmed name.
    click(form.RenameButton);
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("无内容"));
    EXPECT_EQ(form.DirLabel->text(), QStringLiteral("目录:无内容"));
    EXPECT_EQ(fixtures::scalar(c(), QStringLiteral("select caption from EMR_BASICELEMENTTREE where id = 7")).toString(),
              QStringLiteral("无内容"));
}

TEST_P(BasicElementTest, DeletingADirectoryRemovesEveryDescendant) {
    library();
    Editor form(nullptr, false);
    form.show();
    select(form, QStringLiteral("一般情况"));
    // Answers No to the question, so the click must change nothing.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    click(form.DeleteButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|确定删除一般情况?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICELEMENTTREE")), 7);

    // A failing statement undoes the whole delete.
    boxes->setAnswerer(nullptr);
    // With the table renamed, a statement on the input defaults fails partway through the delete.
    // The option rows are counted as well, since a delete without a rollback could already have
    // removed them.
    ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("alter table EMR_BASICINPUTELEMENTINFO rename to keep_info")}));
    click(form.DeleteButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICELEMENTTREE")), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICSELECTELEMENTITEMLIST")), 2);
    EXPECT_EQ(shape(form), QStringLiteral("一般情况(症状(咳嗽性质),体温) 专科(病人姓名,空目录)"));
    // The table gets its name back before the retry, which needs it, as does the last count.
    ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("alter table keep_info rename to EMR_BASICINPUTELEMENTINFO")}));

    // This time ids 1 to 4 go, including 咳嗽性质 two levels down, and 7 - 4 = 3 rows stay. The
    // options of 3 and the default of 4 live in other tables and must go too.
    click(form.DeleteButton);
    EXPECT_EQ(shape(form), QStringLiteral("专科(病人姓名,空目录)"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICELEMENTTREE")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICELEMENTTREE where id in (1, 2, 3, 4)")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICSELECTELEMENTITEMLIST")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BASICINPUTELEMENTINFO")), 0);
}

TEST_P(BasicElementTest, FindWalksFromMatchToMatch) {
    library();
    Editor form(nullptr, false);
    form.show();
    click(form.FindButton);
    // The find window does not block the editor, so the test can switch between the two.
    ASSERT_TRUE(form.Find->isVisible());
    EXPECT_EQ(form.Find->windowTitle(), QStringLiteral("查找"));

    // Blanks alone count as no search text.
    type(form.Find->Edit, QStringLiteral("  "));
    click(form.Find->FindButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|请输入查找内容！")});

    boxes->clear();
    type(form.Find->Edit, QStringLiteral("情"));   // 一般情况, then nothing else holds it
    click(form.Find->FindButton);
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("一般情况"));
    type(form.Find->Edit, QStringLiteral("病人"));
    click(form.Find->FindButton);
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("病人姓名"));
    // Zero-based position in the walk over all nodes, parents before children: 一般情况 0, 症状 1, 咳嗽性质
    // 2, 体温 3, 专科 4, 病人姓名 5.
    EXPECT_EQ(form.Find->FoundIndex, 5);
    type(form.Find->Edit, QStringLiteral("咳"));   // only above the selected node
    click(form.Find->FindButton);
    // 咳嗽性质 stands at 2, before the selected 5. The search runs forward only and does not wrap, so
    // it reports the end and leaves the selection alone.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|数据已到最后！")});
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("病人姓名"));

    boxes->clear();
    // Selecting a node by hand moves the starting point back, so the next search covers the nodes
    // after 一般情况.
    select(form, QStringLiteral("一般情况"));
    type(form.Find->Edit, QStringLiteral("目录"));
    click(form.Find->FindButton);
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("空目录"));
    select(form, QStringLiteral("一般情况"));
    type(form.Find->Edit, QStringLiteral("症"));
    click(form.Find->FindButton);
    EXPECT_EQ(form.Tree->currentItem()->text(0), QStringLiteral("症状"));
    // The search goes on after the current match, so the same node is not found twice.
    click(form.Find->FindButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|数据已到最后！")});

    click(form.Find->CancelButton);
    EXPECT_FALSE(form.Find->isVisible());
    click(form.FindButton);
    // Closing the editor must take an open find window with it.
    click(form.CancelButton);
    EXPECT_FALSE(form.Find->isVisible());
}

TEST_P(BasicElementTest, InsertModeHandsBackAChildlessNode) {
    library();
    Editor form(nullptr, true);
    form.show();
    EXPECT_TRUE(form.InsertButton->isVisible());
    EXPECT_TRUE(form.CloseButton->isVisible());
    EXPECT_FALSE(form.SaveButton->isVisible());
    EXPECT_FALSE(form.CancelButton->isVisible());
    EXPECT_EQ(form.InsertButton->text(), QStringLiteral("插   入"));

    // 专科 has children, so the insert is refused: the dialog stays open and nothing is chosen.
    select(form, QStringLiteral("专科"));
    click(form.InsertButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ChosenElement, nullptr);
    // What counts is having no children, not being an element: this directory is accepted and
    // handed back with isDir 1.
    select(form, QStringLiteral("空目录"));
    click(form.InsertButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_NE(form.ChosenElement, nullptr);
    EXPECT_EQ(form.ChosenElement->id, QStringLiteral("7"));
    EXPECT_EQ(form.ChosenElement->isDir, 1);
}

TEST_P(BasicElementTest, AnElementTakenInTheElementEditor) {
    library();
    struct Case {
        const char* element;
        int kind;
        QString options;
        QString define;
        int choice;
    };
    // Only 体温 has a stored default, 36.5; the others show "/". 咳嗽性质 is the one marked multiple
    // choice, so only it expects button 1.
    const Case cases[] = {
        {"咳嗽性质", Tfm_KeyEdt::Options, QStringLiteral("咳痰\n干咳"), QStringLiteral("/"), 1},
        {"体温", Tfm_KeyEdt::FreeInput, QString(), QStringLiteral("36.5"), 0},
        {"病人姓名", Tfm_KeyEdt::DataField, QString(), QStringLiteral("/"), 0},
        {"空目录", Tfm_KeyEdt::TimeData, QString(), QStringLiteral("/"), 0},   // the kind stays
    };
    for (const Case& k : cases) {
        Tfm_KeyEdt form(nullptr, nullptr);
        form.show();
        // Kind and choice are set beforehand so that a value left untouched would show. 空目录 must
        // keep this kind, yet its choice still goes back to button 0.
        click(form.Kind->Button(Tfm_KeyEdt::TimeData));
        click(form.ChoiceGroup->Button(1));
        EXPECT_TRUE(form.LibraryButton->isEnabled());
        EXPECT_TRUE(pick(form.LibraryButton, QString::fromUtf8(k.element))) << k.element;
        EXPECT_EQ(form.Kind->ItemIndex(), k.kind) << k.element;
        EXPECT_EQ(form.OptionMemo->toPlainText(), k.options) << k.element;
        EXPECT_EQ(form.DefineBox->currentText(), k.define) << k.element;
        EXPECT_TRUE(form.ChoiceGroup->Button(k.choice)->isChecked()) << k.element;
    }

    // Taken and confirmed, the element carries the library's options.
    Tfm_KeyEdt form(nullptr, nullptr);
    form.show();
    // Takes the element by id, without going through the library dialog.
    form.TakeBasicElement(QStringLiteral("3"));
    click(form.OkButton);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.EditedKey->kind, QStringLiteral("有备选项"));
    // The memo's lines become list entries in the same order, and IsMutile follows the multiple
    // choice mark of row 3.
    EXPECT_EQ(form.EditedKey->datevalue, (QStringList{QStringLiteral("咳痰"), QStringLiteral("干咳")}));
    EXPECT_TRUE(form.EditedKey->IsMutile);
}

TEST_P(BasicElementTest, AnElementTakenInTheKeyDialog) {
    library();
    struct Case {
        const char* element;
        const char* name;
        int typeIndex;
        QStringList options;
        const char* define;
        int choice;
    };
    // The same four nodes, but this dialog also takes over the name, lists the options as tree
    // items and shows the missing default as " /" with a leading space.
    const Case cases[] = {
        {"咳嗽性质", "咳嗽性质", 1, {QStringLiteral("咳痰"), QStringLiteral("干咳")}, " /", 1},
        {"体温", "体温", 0, {}, "36.5", 0},
        {"病人姓名", "病人姓名", 2, {}, " /", 0},
        {"空目录", "空目录", 3, {}, " /", 0},   // the kind stays
    };
    for (const Case& k : cases) {
        TF_BAMBKEY form(nullptr, QString(), nullptr);
        form.show();
        form.type->setCurrentIndex(3);
        // A field is chosen beforehand, so the -1 expected for 病人姓名 can only come from taking the
        // element, even though its row names the field 姓名.
        form.field->setCurrentIndex(0);
        click(form.select->Button(1));
        EXPECT_TRUE(pick(form.suiButton1, QString::fromUtf8(k.element))) << k.element;
        EXPECT_EQ(form.name->text(), QString::fromUtf8(k.name)) << k.element;
        EXPECT_EQ(form.type->currentIndex(), k.typeIndex) << k.element;
        QStringList options;
        for (int i = 0; i < form.View->topLevelItemCount(); ++i) options << form.View->topLevelItem(i)->text(0);
        EXPECT_EQ(options, k.options) << k.element;
        EXPECT_EQ(form.defaultname->currentText(), QString::fromUtf8(k.define)) << k.element;
        EXPECT_TRUE(form.select->Button(k.choice)->isChecked()) << k.element;
        // A patient-information element chooses no field.
        if (k.typeIndex == 2) {
            EXPECT_EQ(form.field->currentIndex(), -1);
        }
    }
    // An id without a row changes nothing.
    TF_BAMBKEY form(nullptr, QString(), nullptr);
    form.FillFromBasicElement(QStringLiteral("999"));
    // Still the state of a fresh dialog: no type chosen and an empty name.
    EXPECT_EQ(form.type->currentIndex(), -1);
    EXPECT_EQ(form.name->text(), QString());
}

// TEST_P bodies run only through an instantiation. The SQL in these tests therefore has to work on
// every engine the suite is run with.
EMR_BOTH_ENGINES(BasicElementTest);

}  // namespace
