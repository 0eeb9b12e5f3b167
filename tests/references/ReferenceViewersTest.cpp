// The trees of the reference viewers: ICD-10 kinds under their big kinds, drug
// directories, treatment plan groups by type; what a click on a node lists.
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"
#include "references/Frm_inspekt.h"
#include "references/Tfm_ICD10.h"
#include "references/Tfm_YaoPinList.h"
#include "references/Tfm_zlgf.h"
#include "tests/document/DocTestBase.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

using namespace doctest;

// The tree as "caption" lines, indented by level.
QStringList shape(const QTreeWidget* tree) {
    QStringList out;
    // A std::function, because the lambda has to call itself. Children follow their parent
    // directly, so the list reads like the fully opened tree.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int level) {
        // Two blanks per level: a sub-kind at level 2 starts with four. A node under the wrong
        // parent level therefore fails the comparison.
        out << QString(level * 2, ' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}

// Searches all levels and returns the first match, or null. Where two nodes share a caption it
// cannot reach the second, so those tests go through the parent's child(0) instead.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& caption) {
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The rows are returned in the order shown, unsorted, so a comparison also checks the order of the
// list.
QStringList column(const ReferenceGrid* grid, int col = 0) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, col)->text();
    return out;
}

class ReferenceViewers : public SqliteDocTest {};

TEST_F(ReferenceViewers, IcdKindsHangUnderTheirBigKindsAndListOnlyTheirOwnCodes) {
    // IX is stored before IV, and the tree is expected in that order, which is not the
    // alphabetical one.
    putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "IX"}, {"bigkindNAME", "循环系统疾病"}});
    putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "IV"}, {"bigkindNAME", "内分泌疾病"}});
    putRow("EMR_ICD10kind", {{"id", 1}, {"parentid", "-1"}, {"KindName", "高血压病"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10kind", {{"id", 2}, {"parentid", "1"}, {"KindName", "继发性高血压"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10kind", {{"id", 3}, {"parentid", "-1"}, {"KindName", "糖尿病"}, {"Bigkindcode", "IV"}});
    // No big kind has the code XX, so this kind has nowhere to hang and is missing from the
    // expected tree.
    putRow("EMR_ICD10kind", {{"id", 4}, {"parentid", "-1"}, {"KindName", "无主类别"}, {"Bigkindcode", "XX"}});
    // Two kinds that name each other as parents show nowhere and hang nothing.
    putRow("EMR_ICD10kind", {{"id", 5}, {"parentid", "6"}, {"KindName", "环甲"}, {"Bigkindcode", "IX"}});
    // Neither 5 nor 6 leads up to a kind with parent -1. Reading the tree has to come to an end
    // all the same.
    putRow("EMR_ICD10kind", {{"id", 6}, {"parentid", "5"}, {"KindName", "环乙"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10", {{"ID", 1}, {"ICD10", "I10"}, {"ICD10Name", "原发性高血压"}, {"ICD10HeadPY", "YFXGXY"}, {"KindID", 1}});
    putRow("EMR_ICD10", {{"ID", 2}, {"ICD10", "I15"}, {"ICD10Name", "继发性高血压"}, {"ICD10HeadPY", "JFXGXY"}, {"KindID", 2}});

    // The rows are stored before the form is built, since the tree is checked straight after
    // construction.
    Tfm_ICD10 form(nullptr, "病历编辑");
    EXPECT_EQ(shape(form.TreeView1), QStringList({"循环系统疾病", "  高血压病", "    继发性高血压", "内分泌疾病", "  糖尿病"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "循环系统疾病"));
    EXPECT_EQ(form.DBGrid1->rowCount(), 0);  // a big kind lists nothing
    // Code I15 belongs to kind 2 below this one, so a listing that took in sub-kinds would show it
    // here.
    form.TreeView1->setCurrentItem(node(form.TreeView1, "高血压病"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I10"}));  // not the sub-kind's code
    form.TreeView1->setCurrentItem(node(form.TreeView1, "继发性高血压"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I15"}));
}

TEST_F(ReferenceViewers, ACodesNameStandsWholeInTheList) {
    putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "I"}, {"bigkindNAME", "某些传染病和寄生虫病"}});
    putRow("EMR_ICD10kind", {{"id", 1}, {"parentid", "-1"}, {"KindName", "病毒性肝炎"}, {"Bigkindcode", "I"}});
    putRow("EMR_ICD10", {{"ID", 1}, {"ICD10", "B18.1"}, {"ICD10Name", "慢性乙型病毒性肝炎"}, {"ICD10HeadPY", "MXYXBDXGY"},
                         {"KindID", 1}});
    // The short name is for the second load further down, which on its own would need less width.
    putRow("EMR_ICD10", {{"ID", 2}, {"ICD10", "B18.2"}, {"ICD10Name", "丙肝"}, {"ICD10HeadPY", "BG"}, {"KindID", 1}});
    Tfm_ICD10 form(nullptr, "病历编辑");
    form.show();
    form.TreeView1->setCurrentItem(node(form.TreeView1, "病毒性肝炎"));
    ASSERT_EQ(form.DBGrid1->rowCount(), 2);
    // The base class pointer is needed because QTableView makes sizeHintForColumn() protected.
    const QAbstractItemView* view = form.DBGrid1;
    EXPECT_GE(form.DBGrid1->columnWidth(1), view->sizeHintForColumn(1));
    // A shorter list keeps the width, so the columns do not jump from one kind to the next.
    const int wide = form.DBGrid1->columnWidth(1);
    // Loads the one short row directly, with the name in the same place of the query, so the width
    // of column 1 can be compared before and after.
    form.DBGrid1->load("select ID, ICD10, ICD10Name, ICD10HeadPY from EMR_ICD10 where ID = 2");
    EXPECT_EQ(form.DBGrid1->columnWidth(1), wide);
}

TEST_F(ReferenceViewers, ADrugDirectoryListsTheDrugsFiledUnderItsOwnId) {
    putRow("EMR_YAOPINDIRLIST", {{"id", 1}, {"paraid", "-1"}, {"Dirname", "抗生素"}});
    // The ids 1, 12 and 21 are chosen because each contains the digit 1: a plain text search for
    // "1" in allpara would mix them up.
    putRow("EMR_YAOPINDIRLIST", {{"id", 12}, {"paraid", "1"}, {"Dirname", "青霉素类"}});
    putRow("EMR_YAOPINDIRLIST", {{"id", 21}, {"paraid", "-1"}, {"Dirname", "解热镇痛"}});
    // There is no directory 99, so this one is left out of the tree, yet its drug stays in the
    // table for the search at the end.
    putRow("EMR_YAOPINDIRLIST", {{"id", 30}, {"paraid", "99"}, {"Dirname", "孤儿目录"}});
    // allpara holds the ids of the directories a drug is filed under, each closed by a semicolon:
    // "1;12;" means both 1 and 12.
    putRow("EMR_YAOPINLIST", {{"allpara", "12;"}, {"name_cn", "青霉素"}, {"content", "抗菌"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "1;12;"}, {"name_cn", "阿莫西林"}, {"content", "广谱抗菌"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "21;"}, {"name_cn", "布洛芬"}, {"content", "解热"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "30;"}, {"name_cn", "孤药"}, {"content", "其他"}});

    Tfm_YaoPinList form(nullptr);
    EXPECT_EQ(shape(form.TreeView1), QStringList({"抗生素", "  青霉素类", "解热镇痛"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "抗生素"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"阿莫西林"}));  // not the drugs of 12 or 21 alone
    form.TreeView1->setCurrentItem(node(form.TreeView1, "青霉素类"));
    // The two are stored the other way round, so the list does not simply follow the order of
    // storing.
    EXPECT_EQ(column(form.DBGrid1), QStringList({"阿莫西林", "青霉素"}));
    // No row was chosen by hand: the text belongs to the first row of the new list.
    EXPECT_EQ(form.DBMemo1->toPlainText(), "广谱抗菌");
    // The search ignores the tree and finds the drug of a directory that is not shown.
    form.suiEdit1->setText("孤");
    EXPECT_EQ(column(form.DBGrid1), QStringList({"孤药"}));
}

TEST_F(ReferenceViewers, TreatmentPlanGroupsFollowTheChosenType) {
    // The unittype values 0 and 1 are matched below by the positions 0 and 1 of the type box.
    putRow("EMR_ZHENLIAOFANGANUNIT", {{"unitid", 1}, {"unitname", "心血管"}, {"unittype", 0}});
    putRow("EMR_ZHENLIAOFANGANUNIT", {{"unitid", 2}, {"unitname", "中医内科"}, {"unittype", 1}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 1}, {"JiBingMingCheng", "高血压"}, {"Content", "降压"}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 1}, {"JiBingMingCheng", "冠心病"}, {"Content", "扩冠"}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 2}, {"JiBingMingCheng", "眩晕"}, {"Content", "平肝"}});

    Tfm_zlgf form(nullptr);
    EXPECT_EQ(form.suiComboBox1->currentIndex(), -1);
    EXPECT_TRUE(shape(form.TreeView1).isEmpty());  // no type chosen yet
    form.suiComboBox1->setCurrentIndex(0);
    EXPECT_EQ(shape(form.TreeView1), QStringList({"心血管", "  高血压", "  冠心病"}));
    // A group node lists the plans of its group, while a plan node, tried next, lists just itself
    // and shows its content.
    form.TreeView1->setCurrentItem(node(form.TreeView1, "心血管"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"高血压", "冠心病"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "冠心病"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"冠心病"}));
    EXPECT_EQ(form.DBMemo1->toPlainText(), "扩冠");
    // Changing the type rebuilds the tree alone; the grid is filled by choosing a node.
    form.suiComboBox1->setCurrentIndex(1);
    EXPECT_EQ(shape(form.TreeView1), QStringList({"中医内科", "  眩晕"}));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"冠心病"}));  // the grid stays as it was
}

}  // namespace

namespace {

// The ICD-10 dictionary on both engines: kinds 1 and 7 share a caption under two big kinds.
class IcdDictionary : public EngineDocTest {
protected:
    void SetUp() override {
        // The base class comes first, since putRow() and boxes depend on what it prepares.
        EngineDocTest::SetUp();
        // When ready() does not hold, no rows are put and setup ends here.
        if (!ready()) return;
        putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "IX"}, {"bigkindNAME", "循环系统疾病"}});
        putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "IV"}, {"bigkindNAME", "内分泌疾病"}});
        putRow("EMR_ICD10kind", {{"id", 1}, {"parentid", "-1"}, {"KindName", "高血压病"}, {"Bigkindcode", "IX"}});
        // The same caption as kind 1 under another big kind, so a test can tell whether a form
        // goes by the node or by its caption.
        putRow("EMR_ICD10kind", {{"id", 7}, {"parentid", "-1"}, {"KindName", "高血压病"}, {"Bigkindcode", "IV"}});
        // The IDs 4 and 9 leave gaps on purpose: the next ID by the highest is 10, by the number
        // of rows it would be 3.
        putRow("EMR_ICD10", {{"ID", 4}, {"ICD10", "I10"}, {"ICD10Name", "原发性高血压"}, {"ICD10HeadPY", "YFXGXY"},
                             {"KindID", 1}, {"BigKindCode", "IX"}});
        putRow("EMR_ICD10", {{"ID", 9}, {"ICD10", "I15"}, {"ICD10Name", "继发性高血压"}, {"ICD10HeadPY", "JFXGXY"},
                             {"KindID", 1}, {"BigKindCode", "IX"}});
        // Starts the tests with an empty record, so said() returns just what their own steps
        // brought up.
        boxes->clear();
    }

    // What the boxes said since the last clear, as "caption|text".
    QStringList said() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + '|' + r.text;
        return out;
    }
    // The stored row of a code: "ID|name|pinyin|KindID|BigKindCode", empty when there is none.
    QString stored(const QString& code) {
        db::Query q;
        // The code is compared exactly, blanks included, which the test with "I10.0 " depends on.
        mod->db->Query(q, "select * from EMR_ICD10 where ICD10 = ?", true, {code});
        // The null string returned here compares equal to "", so a test checks that a code is gone
        // with EXPECT_EQ(stored(code), "").
        if (q.recordCount() == 0) return {};
        q.first();
        return QStringList({q.field("ID").toString(), q.field("ICD10Name").toString(), q.field("ICD10HeadPY").toString(),
                            q.field("KindID").toString(), q.field("BigKindCode").toString()})
            .join('|');
    }
    // 新增 修改 删除 保存 取消 查询 as on (1) or off (0).
    static QString states(const Tfm_ICD10& f) {
        QString s;
        // In the tests below "111001" is a form at rest and "000111" one that is adding or
        // changing a code.
        for (const QPushButton* b : {f.btn_Add, f.btn_edt, f.btn_del, f.btn_Save, f.btn_cancle, f.btn_query})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }
    // Typed as keys where QTest has them (ASCII), set otherwise.
    static void type(QLineEdit* edit, const QString& text) {
        edit->clear();
        // An empty text counts as ASCII, so no key is sent and the box stays cleared; this is how
        // the cases with an empty field work. Keys arrive one by one, so a live filter runs after
        // each, while setText() changes the box in one step.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->setText(text);
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_P(IcdDictionary, LowerCaseTextsFindCodesAndLibrariesOnBothEngines) {
    // The initials are stored in capitals and typed below in small letters.
    putRow("EMR_YAOPINLIST", {{"allpara", "1;"}, {"name_cn", "阿司匹林"}, {"name_cnpy", "ASPL"}, {"content", "抗血小板"}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 1}, {"JiBingMingCheng", "COPD急性加重"}, {"Content", "吸氧"}});
    struct Case {
        const char* code;
        const char* name;
        const char* py;
        QStringList found;
    };
    // The filled boxes are combined: 高血压 is in both names, and JFX then leaves I15. "I1" with
    // "gxy" fits both rows. The percent sign is taken as a plain character and not as a wildcard,
    // so "i%" finds nothing.
    const Case cases[] = {
        {"i10", "", "", {"I10"}},
        {"", "", "yfx", {"I10"}},
        {"I1", "", "gxy", {"I10", "I15"}},
        {"", "高血压", "JFX", {"I15"}},
        {"i%", "", "", {}},
    };
    Tfm_ICD10 form(nullptr, "病历编辑");
    for (const Case& c : cases) {
        // All three boxes are set in each case, so nothing is left from the one before. The list
        // is filtered after each of them, and only the last state is compared.
        form.suiEdit1->setText(c.code);
        form.suiEdit2->setText(c.name);
        form.suiEdit3->setText(c.py);
        EXPECT_EQ(column(form.DBGrid1), c.found) << c.code << c.name << c.py;
    }
    Tfm_YaoPinList drugs(nullptr);
    // The drug list filters while typing; the treatment plans are searched with their button.
    QTest::keyClicks(drugs.suiEdit1, "aspl");
    EXPECT_EQ(column(drugs.DBGrid1), QStringList({"阿司匹林"}));
    Tfm_zlgf plans(nullptr);
    plans.suiEdit1->setText("copd");
    QTest::mouseClick(plans.suiButton2, Qt::LeftButton);
    EXPECT_EQ(column(plans.DBGrid1), QStringList({"COPD急性加重"}));
}

TEST_P(IcdDictionary, OnlyTheRecordsOfficeBrowseFormHasTheEditingToolBar) {
    // One form for each kind of use: with the caption 病历编辑 a form is there to pick a code, without
    // it to browse.
    Tfm_ICD10 doctor(nullptr), doctorPick(nullptr, "病历编辑"), office(nullptr, Tfm_ICD10::RecordsOffice),
        officePick(nullptr, Tfm_ICD10::RecordsOffice, "病历编辑"), nurse(nullptr, Tfm_ICD10::Nurse, "病历编辑");
    // isVisibleTo() tells whether the widget would show if the form did. These forms are never
    // shown, so isVisible() would be false for the tool bar in all of them.
    const auto shows = [](Tfm_ICD10& f, QWidget* w) { return w->isVisibleTo(&f); };
    EXPECT_FALSE(shows(doctor, doctor.RzToolbar1));
    EXPECT_FALSE(shows(doctorPick, doctorPick.RzToolbar1));
    EXPECT_FALSE(shows(officePick, officePick.RzToolbar1));
    EXPECT_FALSE(shows(nurse, nurse.RzToolbar1));
    EXPECT_TRUE(shows(office, office.RzToolbar1));
    EXPECT_TRUE(shows(office, office.btn_exit));
    EXPECT_EQ(states(office), "111001");
    // Nothing is shown until something is typed; typing filters at once.
    EXPECT_EQ(office.DBGrid1->rowCount(), 0);
    // No tree node is chosen, so the filter works on the whole table.
    QTest::keyClicks(office.suiEdit1, "I1");
    EXPECT_EQ(column(office.DBGrid1), QStringList({"I10", "I15"}));
}

TEST_P(IcdDictionary, AddingTakesTheSelectedKindAndTheNextId) {
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice);
    // A big kind gives a new code no kind.
    for (const char* caption : {"", "内分泌疾病"}) {
        // The empty caption stands for no selected node at all, the other one for a big kind.
        form.TreeView1->setCurrentItem(*caption ? node(form.TreeView1, caption) : nullptr);
        click(form.btn_Add);
        EXPECT_EQ(said(), QStringList({"错误：|请先选择类别！"})) << caption;
        // The refusal comes before the inputs open, so there is nothing to cancel before the next
        // try.
        EXPECT_EQ(states(form), "111001");
        boxes->clear();
    }
    // The second kind of the same caption: the code takes that node's own kind.
    form.TreeView1->setCurrentItem(node(form.TreeView1, "内分泌疾病")->child(0));
    // The selected node is kind 7 under IV, although kind 1 has the same caption. The new row
    // takes 7 and IV from it, and ID 10, one above the highest stored 9.
    click(form.btn_Add);
    EXPECT_EQ(states(form), "000111");
    // The input row takes the place of the filter row while a code is being entered.
    EXPECT_FALSE(form.filterRow->isVisibleTo(&form));
    EXPECT_TRUE(form.inputRow->isVisibleTo(&form));
    type(form.edt_code, "E10");
    // The leading blank is there to show that the name is not trimmed; the initials are typed in
    // small letters to show that they are raised.
    type(form.edt_name, " 1型糖尿病");
    type(form.edt_py, "yxtnb");
    click(form.btn_Save);
    EXPECT_EQ(said(), QStringList({"提示|保存成功"}));
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::Information);
    // As typed, blanks kept; the initials in capitals, as the stored ones are.
    EXPECT_EQ(stored("E10"), "10| 1型糖尿病|YXTNB|7|IV");
    EXPECT_EQ(states(form), "111001");
    // Nothing was typed into the filter, so the save itself brought the new code into the list.
    EXPECT_EQ(column(form.DBGrid1), QStringList({"E10"}));
    // The filter row is back and filters as the user types.
    EXPECT_TRUE(form.filterRow->isVisibleTo(&form));
    type(form.suiEdit1, "I1");
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I10", "I15"}));
}

TEST_P(IcdDictionary, EmptyOrTakenFieldsAreRefusedAndNothingIsStored) {
    struct Case {
        const char* code;
        const char* name;
        const char* py;
        const char* message;
    };
    // Each case has one reason to be refused. I15 belongs to another row both when adding and when
    // changing I10.
    const Case cases[] = {
        {"", "名", "PY", "提示|编码不能为空！"},
        {"X1", "", "PY", "提示|名称不能为空！"},
        {"X1", "名", "", "提示|拼音不能为空！"},
        {"I15", "名", "PY", "提示|该ICD10编码已存在,请返回更改！"},
    };
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice);
    // Adding needs a kind; the selected node holds for all four cases of the first round.
    form.TreeView1->setCurrentItem(node(form.TreeView1, "循环系统疾病")->child(0));
    for (bool adding : {true, false}) {
        for (const Case& c : cases) {
            if (adding) {
                click(form.btn_Add);
            } else {
                // Brings I10 into the list as its only row, which 修改 then takes without a click on
                // it.
                type(form.suiEdit1, "I10");
                click(form.btn_edt);
            }
            // The initials are typed last because a change of name rewrites them; typed earlier,
            // the empty or given value of the case would be replaced.
            type(form.edt_code, c.code);
            type(form.edt_name, c.name);
            type(form.edt_py, c.py);
            click(form.btn_Save);
            EXPECT_EQ(said(), QStringList({c.message})) << adding << c.message;
            // A refused save keeps the inputs open, so the user can correct them.
            EXPECT_EQ(states(form), "000111");  // still editing
            EXPECT_EQ(count("EMR_ICD10"), 2);
            EXPECT_EQ(stored("I10"), "4|原发性高血压|YFXGXY|1|IX");
            EXPECT_EQ(stored("I15"), "9|继发性高血压|JFXGXY|1|IX");
            boxes->clear();
            // 新增 and 修改 are off during editing, so the next case cannot start before this.
            click(form.btn_cancle);
            EXPECT_EQ(states(form), "111001");
        }
    }
    // Cancelling brings the live filter back.
    type(form.suiEdit1, "I15");
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I15"}));
}

TEST_P(IcdDictionary, AChangeKeepsTheRowsIdAndKindAndTheTextsAsTyped) {
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice);
    // Nothing has been typed yet, so the list is empty and there is no row to change.
    click(form.btn_edt);  // no row
    EXPECT_EQ(said(), QStringList({"错误|请选择你要修改的ICD10编码!"}));
    boxes->clear();
    type(form.suiEdit1, "I10");
    click(form.btn_edt);  // no tree node needed
    // The three inputs are filled from the row of the list, so a save without typing would write
    // the same texts back.
    EXPECT_EQ(form.edt_code->text(), "I10");
    EXPECT_EQ(form.edt_name->text(), "原发性高血压");
    EXPECT_EQ(form.edt_py->text(), "YFXGXY");
    // The trailing blank belongs to the new code: it is stored, and stored() finds the row only
    // with it.
    type(form.edt_code, "I10.0 ");
    type(form.edt_name, "高血压 ");
    click(form.btn_Save);
    EXPECT_EQ(said(), QStringList({"提示|保存成功"}));
    boxes->clear();
    // The old code is gone because the row with ID 4 was rewritten, not copied.
    EXPECT_EQ(stored("I10"), "");
    // Renamed, the initials follow the new name.
    EXPECT_EQ(stored("I10.0 "), "4|高血压 |GXY|1|IX");
    EXPECT_EQ(count("EMR_ICD10"), 2);
    // The filter still holds "I10", which the new code contains, so the row stays in the list.
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I10.0 "}));
    // Its own code is no clash.
    click(form.btn_edt);
    // Code and name stay as they are, so the check for a taken code has to leave out the row being
    // changed.
    type(form.edt_py, "gXyb");
    click(form.btn_Save);
    EXPECT_EQ(said(), QStringList({"提示|保存成功"}));
    // Typed by hand, in capitals all the same.
    EXPECT_EQ(stored("I10.0 "), "4|高血压 |GXYB|1|IX");
    // The list shows the change: a delete now asks about what is stored.
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I10.0 "}));
    // The row of the list carries the stored name with its blank, not the one read before the
    // change.
    EXPECT_EQ(form.DBGrid1->current("ICD10Name"), "高血压 ");
}

TEST_P(IcdDictionary, DeletingAsksFirst) {
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice);
    // Yes is prepared although no question is expected: were one asked, said() would show it in
    // place of the hint.
    nextAnswer = ui::Yes;
    click(form.btn_del);  // no row: nothing to ask about
    EXPECT_EQ(said(), QStringList({"提示|请选择你要删除的ICD10编码！"}));
    boxes->clear();
    type(form.suiEdit1, "I15");
    // With No the row must stay, so the same click can be repeated with Yes.
    nextAnswer = ui::No;
    click(form.btn_del);
    // The question names the code.
    EXPECT_EQ(said(), QStringList({"提示|确定删除ICD10编码“I15 继发性高血压”吗?"}));
    EXPECT_NE(stored("I15"), "");
    nextAnswer = ui::Yes;
    click(form.btn_del);
    EXPECT_EQ(stored("I15"), "");
    // The other code of the same kind is untouched.
    EXPECT_NE(stored("I10"), "");
    // The filter still says I15, so the list read again after the deletion is empty.
    EXPECT_EQ(form.DBGrid1->rowCount(), 0);
}

// The other workstations' forms name the tree on the left before adding, changing or
// deleting; nothing else is asked or changed.
TEST_P(IcdDictionary, OtherFormsAskForAKindOnTheLeftFirst) {
    // With Yes as the answer, a deletion that got as far as its question would really remove the
    // row, so I15 still being stored shows that it did not.
    nextAnswer = ui::Yes;
    for (Tfm_ICD10::Form which : {Tfm_ICD10::Doctor, Tfm_ICD10::Nurse}) {
        Tfm_ICD10 form(nullptr, which, "病历编辑");
        type(form.suiEdit1, "I15");
        // There is a row to work on, so the refusals below come from the missing tree node and not
        // from an empty list.
        ASSERT_EQ(form.DBGrid1->rowCount(), 1);
        boxes->clear();
        // The handlers are called directly because the tool bar with their buttons is hidden in
        // these forms.
        for (void (Tfm_ICD10::*command)() : {&Tfm_ICD10::btn_AddClick, &Tfm_ICD10::btn_edtClick, &Tfm_ICD10::btn_delClick}) {
            (form.*command)();
            EXPECT_EQ(said(), QStringList({"错误：|请先选择左边的类别！"})) << which;
            EXPECT_EQ(states(form), "111001") << which;
            boxes->clear();
        }
        EXPECT_NE(stored("I15"), "");
    }
}

TEST_P(IcdDictionary, TheFirstCodeOfAnEmptyTableGetsIdOne) {
    db::Query q;
    // No highest ID is left to count on from, and numbering has to start at 1.
    mod->db->Query(q, "delete from EMR_ICD10", false);
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice);
    form.TreeView1->setCurrentItem(node(form.TreeView1, "循环系统疾病")->child(0));
    click(form.btn_Add);
    type(form.edt_code, "I10");
    type(form.edt_name, "原发性高血压");
    // Only an empty box is refused; two blanks count as input and are stored unchanged.
    type(form.edt_py, "  ");  // blanks pass
    click(form.btn_Save);
    EXPECT_EQ(stored("I10"), "1|原发性高血压|  |1|IX");
}

TEST_P(IcdDictionary, TheNurseFormReturnsTheChosenContentAndIgnoresDoubleClicks) {
    {
        Tfm_ICD10 form(nullptr, Tfm_ICD10::Nurse, "病历编辑");
        EXPECT_EQ(form.suiButton1->text(), "插  入");
        EXPECT_EQ(form.suiButton2->text(), "退  出");
        EXPECT_TRUE(form.RadioGroup1->isVisibleTo(&form));
        // The name is what 插入 returns unless the user chooses the code.
        EXPECT_TRUE(form.rb_name->isChecked());
        form.suiEdit1->setText("I15");
        form.DBGrid1->setCurrentCell(0, 0);
        form.DBGrid1DblClick();
        // A dialog that was never closed reports Rejected as well, so the empty PickedText is
        // checked along with it.
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_TRUE(form.PickedText.isEmpty());
        // The choice is read when the button is pressed, so it may change after the row was
        // selected.
        form.rb_code->setChecked(true);
        click(form.suiButton1);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.PickedText, "I15");
    }
    {
        Tfm_ICD10 form(nullptr, Tfm_ICD10::Nurse, "病历编辑");
        form.suiEdit1->setText("I15");
        // No row is set here, unlike above: the filter leaves the first row current, and the
        // default choice gives its name.
        click(form.suiButton1);
        EXPECT_EQ(form.PickedText, "继发性高血压");
    }
    {
        // "查 询" runs the search; another mode has no insert button.
        Tfm_ICD10 form(nullptr, Tfm_ICD10::Nurse, "其他");
        EXPECT_FALSE(form.suiButton1->isVisibleTo(&form));
        EXPECT_FALSE(form.RadioGroup1->isVisibleTo(&form));
        EXPECT_TRUE(form.btn_find->isVisibleTo(&form));
        form.suiEdit3->setText("jfx");
        // Typing has already filtered the list, so it is emptied by hand; the row found below can
        // then come only from the button.
        form.DBGrid1->setRowCount(0);
        click(form.btn_find);
        EXPECT_EQ(column(form.DBGrid1), QStringList({"I15"}));
    }
}

TEST_P(IcdDictionary, TheRecordsOfficePickReturnsTheNameOnly) {
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice, "病历编辑");
    EXPECT_TRUE(form.suiButton1->isVisibleTo(&form));
    // Without a row the dialog stays open and asks for one.
    click(form.suiButton1);
    EXPECT_EQ(said(), QStringList({"提示|请先选择记录！"}));
    form.suiEdit1->setText("I10");
    // As in the nurse's form, a double click does not pick; the button has to be pressed.
    form.DBGrid1DblClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    click(form.suiButton1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PickedText, "原发性高血压");
    // The code stays empty, so a caller gets the name alone.
    EXPECT_TRUE(form.PickedCode.isEmpty());
}

EMR_DOC_BOTH_ENGINES(IcdDictionary);

// --- health checks ---
class HealthChecks : public IcdDictionary {};

TEST_P(HealthChecks, HealthCheckItemsShowTheirResultAndTheFirstRowsDetails) {
    // T1 and T3 have the same caption but different results and details, so the test can tell
    // which of them a click brings up.
    putRow("EMR_TJXM", {{"TJXMBH", "T1"}, {"XMMC", "血常规"}, {"XMJG", "未见异常"}});
    putRow("EMR_TJXM", {{"TJXMBH", "T2"}, {"XMMC", "肝功能"}, {"XMJG", "ALT偏高"}});
    putRow("EMR_TJXM", {{"TJXMBH", "T3"}, {"XMMC", "血常规"}, {"XMJG", "第二份"}});
    putRow("EMR_TJBG", {{"TJXMBH", "T1"}, {"bh", "01"}, {"tjmxmc", "白细胞"}, {"tjmxjg", "6.1"}, {"dw", "10^9/L"},
                        {"ckxx", "4"}, {"cksx", "10"}, {"bz", "正常"}});
    // T3 has a detail row of its own; if 09 appeared in the grid, it would be this one.
    putRow("EMR_TJBG", {{"TJXMBH", "T3"}, {"bh", "09"}, {"tjmxmc", "红细胞"}});
    putRow("EMR_TJBG", {{"TJXMBH", "T2"}, {"bh", "02"}, {"tjmxmc", "ALT"}, {"tjmxjg", "88"}});
    TTFRM_inspeck form(nullptr);
    EXPECT_EQ(form.windowTitle(), "检查检验");
    EXPECT_EQ(shape(form.tv1), QStringList({"血常规", "肝功能", "血常规"}));  // flat
    QStringList heads;
    for (int c = 0; c < form.dbgrdh1->columnCount(); ++c) heads << form.dbgrdh1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, QStringList({"检验编号", "体检明细项目", "体检明细结果", "单位", "参考下限", "参考上限", "备注"}));
    // The click goes to the viewport, which receives the mouse events of an item view. The item is
    // scrolled into view first, as its rectangle is measured in the viewport and could otherwise
    // lie outside it.
    const auto clickItem = [&](int i) {
        QTreeWidgetItem* item = form.tv1->topLevelItem(i);
        form.tv1->scrollToItem(item);
        QTest::mouseClick(form.tv1->viewport(), Qt::LeftButton, {}, form.tv1->visualItemRect(item).center());
    };
    form.show();
    // The tree needs its real size before item positions can be clicked, so the test waits until
    // the window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    clickItem(1);
    EXPECT_EQ(form.mmo->toPlainText(), "ALT偏高");
    EXPECT_EQ(column(form.dbgrdh1, 1), QStringList({"ALT"}));
    // The second item of a name shows the first one's result.
    clickItem(2);
    EXPECT_EQ(form.mmo->toPlainText(), "未见异常");
    // ASSERT, because the loop below reads the cells of row 0.
    ASSERT_EQ(form.dbgrdh1->rowCount(), 1);
    QStringList row;
    for (int c = 0; c < 7; ++c) row << form.dbgrdh1->item(0, c)->text();
    EXPECT_EQ(row, QStringList({"01", "白细胞", "6.1", "10^9/L", "4", "10", "正常"}));
    EXPECT_EQ(form.dbgrdh1->editTriggers(), QAbstractItemView::NoEditTriggers);
    // "插入" and "查询" change nothing.
    click(form.btn);
    click(form.btn2);
    EXPECT_EQ(form.mmo->toPlainText(), "未见异常");
    EXPECT_TRUE(form.isVisible());
    // Of the three buttons this is the one that closes the window.
    click(form.btn1);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(HealthChecks, AnEmptyHealthCheckTableShowsNothing) {
    TTFRM_inspeck form(nullptr);
    EXPECT_EQ(form.tv1->topLevelItemCount(), 0);
    // Called directly, since an empty tree has no item to click; without a current item it must
    // leave both the text and the grid empty.
    form.tv1Click();
    EXPECT_TRUE(form.mmo->toPlainText().isEmpty());
    EXPECT_EQ(form.dbgrdh1->rowCount(), 0);
}

// A derived suite does not inherit the instantiation of IcdDictionary, so it needs its own.
EMR_DOC_BOTH_ENGINES(HealthChecks);

}  // namespace
