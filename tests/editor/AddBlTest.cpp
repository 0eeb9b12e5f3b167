// "添加病历": the template tree and lists, the filters, preview, and what OK checks,
// counts and tells the main window; on both engines.
#include "core/EmrMessages.h"
#include "platform/ui/RadioGroup.h"
#include "editor/CEmr.h"
#include "editor/Tfm_AddBl.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/WindowMessage.h"
#include "tests/document/DocTestBase.h"
#include "tests/editor/TemplateChosenProbe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

using namespace doctest;

// One seeded row of Emr_BlGSNew. The QVariant fields can hold null as well as a number, because
// the tests pin how a null is read, and a null is not read the same way in each list.
struct Template {
    const char* name;
    // 0 is a standard template, 1 a department's, 2 a personal one. Null is left out of the
    // frequent list and the name search but counts as 0 under the standard nodes.
    QVariant kind;
    const char* item;     // business item id
    // The stored value runs against the name: 0 or null means one copy per stay, 1 allows several.
    // The grid shows 是 for 1 and 否 for the rest.
    QVariant isSingle;
    // 0 or null suits any sex, 1 is male, 2 is female.
    QVariant sex;
    // Orders the lists, highest first. Null counts as 0, so the template seeded without a count
    // comes last in the frequent list.
    QVariant useCount;
    // Department name, compared with the user's department for templates of kind 1; it is empty
    // for the other kinds.
    const char* specialist;
    // Decides who sees a template of kind 2 in the doctor's lists: these show the user's own and
    // leave out another user's.
    const char* owner;
};

// Items: 1 入院记录, 3 再次入院记录, 10 首次病程记录, 11 日常病程记录, 40 出院记录.
const Template kTemplates[] = {
    {"入院记录甲", 0, "1", 0, 0, 5, "", "管理员"},
    {"日常病程", 0, "11", 1, 0, 9, "", "管理员"},
    {"妇科入院", 0, "3", 0, 2, 2, "", "管理员"},
    {"内科首程", 1, "10", 0, 0, 3, "内科", "管理员"},
    {"外科首程", 1, "10", 0, 0, 7, "外科", "管理员"},
    {"我的出院", 2, "40", 0, 1, QVariant(), "", "张明"},
    {"他人出院", 2, "40", 0, 0, 3, "", "李华"},
    {"无类别入院", QVariant(), "1", 0, 0, 8, "", "管理员"},
    {"未定入院", 0, "1", QVariant(), QVariant(), 1, "", "管理员"},
    {"一般护理", 2, "50", 0, 0, 0, "", "李华"},
};

// Seeds one user, one patient and a fixed set of templates, then drives the real form with mouse
// and key events. The expected lists depend on the exact counts, kinds and owners seeded here, so
// a new template row can change the result of several tests.
class AddBlTest : public EngineDocTest {
protected:
    // Runs after the base set-up and puts no rows when the engine is not ready.
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        // These values tie the user to the seeded rows: the name to the owner of personal
        // templates, KBBH to kbno in the department's set, and ksmc to SpecialistName.
        mod->person.XM = QStringLiteral("张明");
        mod->person.KBBH = QStringLiteral("1");
        mod->person.ksmc = QStringLiteral("内科");
        // The stay number and count must equal those in the patient row below and in the records
        // the tests add, or the check for an existing record would find nothing.
        mod->ZhuYuanNo = QStringLiteral("Z001");
        mod->RuYuanCount = QStringLiteral("1");
        putRow("EMR_DOC_EMR_INFO", {{"ZhuYuanNo", "Z001"}, {"RuYuanCount", 1}, {"PeopleName", QStringLiteral("陈建国")},
                                    {"Sex", QStringLiteral("男")}, {"TagReciveUnitID", "1"}});
        // One document is reused for all templates: it is emptied and refilled on each pass, so
        // each stored body reads as the template's name followed by 正文. The web templates further
        // down store whatever the last pass left in it.
        richtext::Document body;
        QTextCursor c(body.part(richtext::Part::Body));
        for (const Template& t : kTemplates) {
            body.part(richtext::Part::Body)->clear();
            // Takes a fresh cursor on the emptied part, so the text goes in at its start.
            c = QTextCursor(body.part(richtext::Part::Body));
            body.insertText(c, QString::fromUtf8(t.name) + QStringLiteral("正文"), 0);
            // putRow gives back the new row's number, kept by template name so that the tests need
            // not assume any number.
            gsbh[QString::fromUtf8(t.name)] =
                putRow("Emr_BlGSNew", {{"GsMc", QString::fromUtf8(t.name)}, {"kind", t.kind}, {"YWHDNO", t.item},
                                       {"IsSingle", t.isSingle}, {"SexFiter", t.sex}, {"usecount", t.useCount},
                                       {"SpecialistName", t.specialist}, {"Zhxgr", QString::fromUtf8(t.owner)},
                                       {"GsRL", zlibBody(body)}, {"iszip", 1}});
        }
        // The department's set, added out of name order; another department's set.
        for (const char* name : {"我的出院", "妇科入院", "外科首程"})
            putRow("Emr_KbMbSet", {{"kbno", "1"}, {"mbno", gsbh[QString::fromUtf8(name)]}});
        // 日常病程 belongs to department 2 here, so it must not turn up under the plan node of a user
        // from department 1.
        putRow("Emr_KbMbSet", {{"kbno", "2"}, {"mbno", gsbh[QStringLiteral("日常病程")]}});
        // A web template of each of two departments.
        for (const auto& [name, department, sex] :
             {std::tuple{"网上入院", "内科", 0}, std::tuple{"网上妇科", "妇科", 2}})
            webGsbh[QString::fromUtf8(name)] =
                putRow("Emr_WebBlGSNew", {{"GsMc", QString::fromUtf8(name)}, {"kind", 0}, {"YWHDNO", "1"},
                                          {"IsSingle", 0}, {"SexFiter", sex}, {"usecount", 4},
                                          {"SpecialistName", QString::fromUtf8(department)}, {"GsRL", zlibBody(body)}});
    }

    // Reads the names in the order shown, so comparing the result also checks the sorting. Each
    // row needs an item in column 0.
    static QStringList names(const Tfm_AddBl& form) {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r) out << form.DBGridEh1->item(r, 0)->text();
        return out;
    }
    // For checks where the order is not part of what is tested; both sides are sorted before they
    // are compared.
    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }
    // The columns read by the tests are 1 for several copies allowed, 2 for sex and 5 for the use
    // count.
    static QStringList column(const Tfm_AddBl& form, int c) {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r) out << form.DBGridEh1->item(r, c)->text();
        return out;
    }

    // Walks down from the top level, matching one caption per step and taking the first sibling
    // that fits. It returns null as soon as a step is missing, and also for an empty path.
    static QTreeWidgetItem* node(QTreeWidget* tree, const QStringList& path) {
        QTreeWidgetItem* found = nullptr;
        for (const QString& step : path) {
            QTreeWidgetItem* next = nullptr;
            const int n = found ? found->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* child = found ? found->child(i) : tree->topLevelItem(i);
                if (child->text(0) == step) next = child;
            }
            if (!next) return nullptr;
            found = next;
        }
        return found;
    }

    // Clicks a node as the user does, opening its parents first.
    static void clickNode(QTreeWidget* tree, const QStringList& path) {
        QTreeWidgetItem* n = node(tree, path);
        // A failed ASSERT leaves this helper only, not the test that called it, so later checks in
        // that test still run and may fail as well.
        ASSERT_NE(n, nullptr) << qPrintable(path.join(QLatin1Char('/')));
        // An item under a closed parent has no visible rectangle, so the parents are opened and
        // the item scrolled into view before its centre is worked out.
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(n);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
    }

    // Selects a row by its name, taking the first match. With twice set, a double click follows
    // the single one, which the form treats as OK.
    static void clickRow(Tfm_AddBl& form, const QString& name, bool twice = false) {
        const int r = names(form).indexOf(name);
        ASSERT_GE(r, 0) << qPrintable(name);
        QTableWidget* grid = form.DBGridEh1;
        // The grid is not scrolled first, so the row must already lie within the visible part for
        // the click to reach it.
        const QPoint at = grid->visualItemRect(grid->item(r, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        if (twice) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    // Clicks the middle of a column title. The header works in viewport coordinates, so the point
    // is the section's position plus half its width.
    static void clickTitle(Tfm_AddBl& form, int column) {
        QHeaderView* header = form.DBGridEh1->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Clicks 8 pixels from the left edge, on the indicator. The widget can be wider than its
    // label, and a click at its centre could then miss the part that reacts.
    static void clickBox(QAbstractButton* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    // Replaces the search text. The new text is sent as an input method commit, because Chinese
    // characters have no key of their own to click. The tests read the list straight afterwards,
    // so the search follows the edit without a button.
    static void typeSearch(Tfm_AddBl& form, const QString& text) {
        form.Edit1->selectAll();
        QTest::keyClick(form.Edit1, Qt::Key_Delete);
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(form.Edit1, &event);
    }

    // Reads the count from the database rather than from the form, with null as 0. The table name
    // is put into the text because it cannot be bound as a value; the row number is bound.
    int useCount(const QString& table, const QString& number) {
        return value(QStringLiteral("select coalesce(usecount, 0) from %1 where gsbh = ?").arg(table), {number.toInt()})
            .toInt();
    }

    // Shows the form without running a modal loop, so the test keeps control and can read result()
    // after each click. The probe is a fixture member and so outlives the form that holds its
    // address.
    std::unique_ptr<Tfm_AddBl> open(const Tfm_AddBl::Options& options = Tfm_AddBl::Options::Doctor()) {
        auto form = std::make_unique<Tfm_AddBl>(nullptr, &probe, options);
        form->show();
        return form;
    }

    // Row numbers by template name, kept apart for the local and web tables because the same
    // number can occur in both.
    QMap<QString, QString> gsbh, webGsbh;
    // Stands in for the main window and records the business item it is told about.
    TemplateChosenProbe probe;
};

TEST_P(AddBlTest, OpensWithTheLocalTreeAndItsChoices) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("添加病历"));
    QStringList roots;
    for (int i = 0; i < form->TreeView1->topLevelItemCount(); ++i) roots << form->TreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, (QStringList{"医生方案模板", "常用模板", "标准模板", "专科模板", "个人模板"}));
    QTreeWidgetItem* item = node(form->TreeView1, {"标准模板", "病程记录", "日常病程记录"});
    ASSERT_NE(item, nullptr);
    // The node carries the business item id in DataRole; the category lists depend on this id, not
    // on the caption.
    EXPECT_EQ(item->data(0, CEmr::DataRole).toString(), QStringLiteral("11"));
    EXPECT_EQ(form->AdvComboBox1->itemText(0), QStringLiteral("内科"));
    EXPECT_EQ(form->AdvComboBox1->itemText(1), QStringLiteral("全部科室"));
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    EXPECT_TRUE(form->CheckBox1->isChecked() && form->CheckBox2->isChecked() && form->CheckBox3->isChecked());
    EXPECT_FALSE(form->chk->isChecked());
    EXPECT_TRUE(form->SRichViewEdit1->isHidden());
    // Opening selects no node, so the grid stays empty until one is clicked or a search is typed.
    EXPECT_EQ(form->DBGridEh1->rowCount(), 0);

    // The department combo rebuilds the tree without the plan root.
    form->AdvComboBox1->activated(1);
    EXPECT_EQ(form->TreeView1->topLevelItem(0)->text(0), QStringLiteral("常用模板"));
    // Five roots less the plan root leaves four.
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 4);
}

TEST_P(AddBlTest, FrequentListsWhatTheUserMayUseMostUsedFirst) {
    auto form = open();
    clickNode(form->TreeView1, {"常用模板"});
    // Null KIND matches no group; another department's and another user's templates stay out.
    EXPECT_EQ(names(*form), (QStringList{"日常病程", "入院记录甲", "内科首程", "妇科入院", "未定入院", "我的出院"}));
    // Only 日常病程 is seeded with 1; the null flag of 未定入院 shows 否 like a 0.
    EXPECT_EQ(column(*form, 1), (QStringList{"是", "否", "否", "否", "否", "否"}));
    // A sex never set reads as any sex.
    EXPECT_EQ(column(*form, 2), (QStringList{"通用", "通用", "通用", "女", "通用", "男"}));
    EXPECT_EQ(column(*form, 5).first(), QStringLiteral("9"));
    // A new personal template, never used, counts 0.
    EXPECT_EQ(column(*form, 5).last(), QStringLiteral("0"));
}

TEST_P(AddBlTest, NameAndSexFiltersNarrowTheSearch) {
    auto form = open();
    typeSearch(*form, QStringLiteral("入院"));
    // The first search after opening is ordered by use.
    EXPECT_EQ(names(*form), (QStringList{"入院记录甲", "妇科入院", "未定入院"}));
    clickBox(form->CheckBox3);   // 女性模板 off
    // Only the first search has a fixed order here, so from now on lists of several names are
    // compared sorted.
    EXPECT_EQ(sorted(names(*form)), sorted({"入院记录甲", "未定入院"}));
    clickBox(form->CheckBox1);   // 通用模板 off: a sex never set counts as 通用
    EXPECT_TRUE(names(*form).isEmpty());
    clickBox(form->CheckBox3);
    // 通用模板 is still off at this point and stays off for the rest of the test, so only templates
    // marked for one sex can appear.
    EXPECT_EQ(names(*form), QStringList{"妇科入院"});
    typeSearch(*form, QStringLiteral("出院"));
    EXPECT_EQ(names(*form), QStringList{"我的出院"});   // not another user's
    clickBox(form->CheckBox2);   // 男性模板 off
    EXPECT_TRUE(names(*form).isEmpty());

    // "模板查询" refuses an empty text and keeps the list.
    typeSearch(*form, QStringLiteral("  "));
    // Taken after the blanks are typed, so the comparison below covers the button click alone.
    const QStringList before = names(*form);
    boxes->clear();
    QTest::mouseClick(form->suiButton7, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"模板名称不能为空！"});
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("提示"));
    EXPECT_EQ(names(*form), before);
}

TEST_P(AddBlTest, PlanAndCategoryNodesListTheirTemplates) {
    auto form = open();
    // The box stays off for the whole test, so 妇科入院 appearing under the category nodes shows that
    // those ignore it too.
    clickBox(form->CheckBox3);   // the set ignores the sex boxes
    clickNode(form->TreeView1, {"医生方案模板"});
    // The order is that in which the rows were added to the set. 外科首程 is listed although it
    // belongs to another department, since the set alone decides.
    EXPECT_EQ(names(*form), (QStringList{"我的出院", "妇科入院", "外科首程"}));
    // A standard template's null KIND counts as 0 here; most used first.
    clickNode(form->TreeView1, {"标准模板", "入院记录"});
    EXPECT_EQ(names(*form), (QStringList{"无类别入院", "入院记录甲", "妇科入院", "未定入院"}));
    // The category lists leave the count column blank even though their order, 8, 5, 2, 1, comes
    // from the counts.
    EXPECT_EQ(column(*form, 5), (QStringList{"", "", "", ""}));
    clickNode(form->TreeView1, {"标准模板", "入院记录", "再次入院记录"});
    // The group node covers items 1 and 3; its child narrows the list to item 3.
    EXPECT_EQ(names(*form), QStringList{"妇科入院"});
    clickNode(form->TreeView1, {"专科模板"});
    EXPECT_EQ(names(*form), QStringList{"内科首程"});
    clickNode(form->TreeView1, {"个人模板", "出院记录"});
    EXPECT_EQ(names(*form), QStringList{"我的出院"});
}

TEST_P(AddBlTest, TitleClicksSortAscendingDescendingAscending) {
    auto form = open();
    clickNode(form->TreeView1, {"常用模板"});
    clickTitle(*form, 0);
    const QStringList ascending = names(*form);
    QStringList expected = ascending;
    // Locale-aware order is what the form must match; plain code point order would place Chinese
    // names differently.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    EXPECT_EQ(ascending, expected);
    clickTitle(*form, 0);
    QStringList descending = ascending;
    // Reversing gives the exact descending order only because no two names in the list are equal.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(names(*form), descending);
    clickTitle(*form, 0);
    EXPECT_EQ(names(*form), ascending);
    // One sort state for every column: this click sorts descending; counts compare as numbers.
    clickTitle(*form, 5);
    EXPECT_EQ(column(*form, 5), (QStringList{"9", "5", "3", "2", "1", "0"}));
}

TEST_P(AddBlTest, OkCountsTellsTheMainWindowAndAnswersTheTemplate) {
    auto form = open();
    clickNode(form->TreeView1, {"常用模板"});
    clickRow(*form, QStringLiteral("入院记录甲"));
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->ChosenGsbh, gsbh["入院记录甲"]);
    EXPECT_EQ(form->ChosenYwhdno, QStringLiteral("1"));
    EXPECT_EQ(probe.chosen, QStringList{"1"});   // the business item, not the template
    // Seeded with 5, so one accepted use makes 6.
    EXPECT_EQ(useCount("Emr_BlGSNew", gsbh["入院记录甲"]), 6);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_P(AddBlTest, SingleCopyTemplateOfAnExistingItemIsRefused) {
    // A record of item 1 exists already, from another template.
    putRow("EMR_BGBLB", {{"YwyNo", "1"}, {"ZYH", "Z001"}, {"RuYuanCount", 1}, {"BLMC", QStringLiteral("入院记录")}});
    // Item 11 gets a record as well, so accepting 日常病程 at the end proves that its flag lets a
    // second copy through.
    putRow("EMR_BGBLB", {{"YwyNo", "11"}, {"ZYH", "Z001"}, {"RuYuanCount", 1}, {"BLMC", QStringLiteral("日常病程")}});
    auto form = open();
    clickNode(form->TreeView1, {"常用模板"});
    clickRow(*form, QStringLiteral("入院记录甲"), true);   // a double click is OK too
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shownTexts(), QStringList{"当前病人已存在此病历！"});
    EXPECT_TRUE(probe.chosen.isEmpty());
    // A refusal must come before the count is raised, so it stays at 5.
    EXPECT_EQ(useCount("Emr_BlGSNew", gsbh["入院记录甲"]), 5);
    // A null flag reads as single copy on both engines.
    boxes->clear();
    clickRow(*form, QStringLiteral("未定入院"));
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"当前病人已存在此病历！"});
    // Several copies are allowed of 日常病程.
    boxes->clear();
    clickRow(*form, QStringLiteral("日常病程"));
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // From 9 to 10: only the accepted click counts, not the two refusals before it.
    EXPECT_EQ(useCount("Emr_BlGSNew", gsbh["日常病程"]), 10);
}

TEST_P(AddBlTest, SexConflictIsAsked) {
    auto form = open();
    clickNode(form->TreeView1, {"常用模板"});
    clickRow(*form, QStringLiteral("妇科入院"));
    // Set before the click, because the question is asked and answered while the click is being
    // handled.
    nextAnswer = ui::No;
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"模板性别冲突，是否继续使用此模板?"});
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("提示："));
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Answering no leaves the form open and the count at its seeded 2.
    EXPECT_EQ(useCount("Emr_BlGSNew", gsbh["妇科入院"]), 2);
    // A template for the patient's own sex is not asked about.
    boxes->clear();
    clickRow(*form, QStringLiteral("我的出院"));
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(form->result(), QDialog::Accepted);

    // The first form has already been accepted, so the yes answer is tried on a new one.
    auto again = open();
    clickNode(again->TreeView1, {"常用模板"});
    clickRow(*again, QStringLiteral("妇科入院"));
    nextAnswer = ui::Yes;
    QTest::mouseClick(again->suiButton1, Qt::LeftButton);
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_EQ(again->ChosenGsbh, gsbh["妇科入院"]);
}

TEST_P(AddBlTest, OkWithoutAListIsRefused) {
    auto form = open();
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"请先选择模板！"});
    EXPECT_TRUE(form->isVisible());
    // Cancel needs no selection and closes with Rejected.
    QTest::mouseClick(form->suiButton2, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_P(AddBlTest, WebTemplatesByDepartment) {
    auto form = open();
    // The second radio button swaps the local tree for the web one, which has a single root with
    // one child for each department.
    clickBox(form->RadioGroup1->Button(1));
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* root = form->TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("网上模板"));
    ASSERT_EQ(root->childCount(), 2);
    // Both web templates have a count of 4, so their order is not checked.
    EXPECT_EQ(sorted(names(*form)), sorted({"网上入院", "网上妇科"}));
    clickNode(form->TreeView1, {"网上模板", "妇科"});
    EXPECT_EQ(names(*form), QStringList{"网上妇科"});
    clickBox(form->CheckBox3);
    // The open list is filtered again at once: 网上妇科 is for female patients and was its only row.
    EXPECT_TRUE(names(*form).isEmpty());
    clickNode(form->TreeView1, {"网上模板", "内科"});
    clickRow(*form, QStringLiteral("网上入院"));
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(form->ChosenGsbh, webGsbh["网上入院"]);
    // Seeded with 4, so one use makes 5, and this is counted in the web table.
    EXPECT_EQ(useCount("Emr_WebBlGSNew", webGsbh["网上入院"]), 5);
    // The local template of the same number keeps its count.
    EXPECT_EQ(useCount("Emr_BlGSNew", webGsbh["网上入院"]), 5);

    // Back to the local tree: the web rows are gone.
    auto other = open();
    clickBox(other->RadioGroup1->Button(1));
    clickBox(other->RadioGroup1->Button(0));
    EXPECT_EQ(other->TreeView1->topLevelItem(0)->text(0), QStringLiteral("医生方案模板"));
    EXPECT_EQ(other->DBGridEh1->rowCount(), 0);
}

TEST_P(AddBlTest, PreviewShowsTheSelectedTemplate) {
    auto form = open();
    clickNode(form->TreeView1, {"常用模板"});
    // Filling the list does not open the preview while its box is off.
    EXPECT_TRUE(form->SRichViewEdit1->isHidden());
    clickBox(form->chk);
    clickRow(*form, QStringLiteral("妇科入院"));
    EXPECT_TRUE(form->SRichViewEdit1->isVisible());
    EXPECT_TRUE(form->SRichViewEdit1->isReadOnly());
    EXPECT_DOUBLE_EQ(form->SRichViewEdit1->zoomPercent(), 90);
    // Fetches the document anew on each call, so the check does not hold on to one from an earlier
    // selection.
    const auto bodyText = [&] {
        return form->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText();
    };
    EXPECT_EQ(bodyText(), QStringLiteral("妇科入院正文"));
    // Saves a picture of the form only when this environment variable names a folder; otherwise
    // the test runs on without it. Pending events are handled first so that the layout is up to
    // date in the picture.
    if (const QString dir = qEnvironmentVariable("EMR_TEST_PICTURES"); !dir.isEmpty()) {
        QCoreApplication::processEvents();
        form->grab().save(dir + QStringLiteral("/addbl-preview.png"));
    }
    clickRow(*form, QStringLiteral("日常病程"));
    EXPECT_EQ(bodyText(), QStringLiteral("日常病程正文"));
    // Switched off, the preview hides at the next row change.
    clickBox(form->chk);
    // Clearing the box alone changes nothing yet; the row click below is what hides the preview.
    EXPECT_TRUE(form->SRichViewEdit1->isVisible());
    clickRow(*form, QStringLiteral("妇科入院"));
    EXPECT_TRUE(form->SRichViewEdit1->isHidden());
}

TEST_P(AddBlTest, NurseFormListsByNameAndChecksNursingRecords) {
    // A medical record of the item does not count; a nursing record does.
    putRow("EMR_BGBLB", {{"YwyNo", "40"}, {"ZYH", "Z001"}, {"RuYuanCount", 1}, {"BLMC", QStringLiteral("出院记录")}});
    // Item 50 is the item of 一般护理, so this row is what makes the form refuse that template.
    putRow("EMR_NURSEHULI", {{"YwyNo", "50"}, {"ZYH", "Z001"}, {"RuYuanCount", 1}, {"BLMC", QStringLiteral("护理")}});
    // A standard nursing template (item 55, 入院护理评估单).
    const QString assessment = putRow("Emr_BlGSNew", {{"GsMc", QStringLiteral("入院评估")}, {"kind", 0}, {"YWHDNO", "55"},
                                                      {"IsSingle", 1}, {"SexFiter", 0}, {"SpecialistName", ""},
                                                      {"Zhxgr", QStringLiteral("管理员")}});
    auto form = open(Tfm_AddBl::Options::Nurse());
    // Opening lists or preselects no doctor's template.
    for (const QString& doctors : {QStringLiteral("入院记录甲"), QStringLiteral("日常病程"), QStringLiteral("我的出院")})
        EXPECT_FALSE(names(*form).contains(doctors)) << qPrintable(doctors);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("添加护理记录"));
    QStringList roots;
    for (int i = 0; i < form->TreeView1->topLevelItemCount(); ++i) roots << form->TreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, (QStringList{"标准模板", "个人模板"}));
    EXPECT_TRUE(form->RadioGroup1->isHidden());
    EXPECT_TRUE(form->chk->isHidden());
    typeSearch(*form, QStringLiteral("护理"));
    // This personal template belongs to another user, yet the nurse's search by name finds it.
    ASSERT_EQ(names(*form), QStringList{"一般护理"});
    // No row was clicked, so the search itself leaves its first row chosen, and OK acts on that.
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"当前病人已存在此病历！"});
    // The roots list the nursing templates only: none of the doctors' is offered or chosen.
    clickNode(form->TreeView1, {"个人模板"});
    // The user's only personal template is for item 40, a doctor's item, and the nursing one
    // belongs to someone else, so nothing is left to list.
    EXPECT_TRUE(names(*form).isEmpty()) << qPrintable(names(*form).join('|'));
    boxes->clear();
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{"请先选择模板！"});
    clickNode(form->TreeView1, {"标准模板"});
    ASSERT_EQ(names(*form), QStringList{"入院评估"});
    boxes->clear();
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->ChosenGsbh, assessment);
    // The nurse's form counts no use.
    EXPECT_EQ(useCount("Emr_BlGSNew", assessment), 0);
}

// Runs each test of the suite once per database engine; the TEST_P bodies do not run without it.
EMR_DOC_BOTH_ENGINES(AddBlTest);

}  // namespace
