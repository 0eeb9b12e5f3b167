// Master data that others still use is not deleted, and every dictionary holds a code or
// name once: each refusal in words, nothing written; what is free is deleted or added.
#include "admin/Tfm_BqSet.h"
#include "admin/Tfm_CwSet.h"
#include "admin/Tfm_ICD10Edt.h"
#include "admin/Tfm_KsSet.h"
#include "admin/Tfm_PavrelSet.h"
#include "admin/Tfm_PowerGroup.h"
#include "admin/Tfm_YaoPinList.h"
#include "admin/Tfm_YaoPinListEdt.h"
#include "admin/Tfm_zlgf.h"
#include "admin/Tfm_zlgfedt.h"
#include "admin/WriteAll.h"
#include "core/CEmrError.h"
#include "tests/admin/AdminTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QHash>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Shared by the tests for deleting and for duplicates. Both kinds drive real dialogs whose boxes
// are answered at once, then compare the recorded texts and the row counts in the database.
class AdminMasterDataTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        // Input boxes take `typed`, every question is answered Yes.
        boxes->setAnswerer([this](ui::BoxRequest& r) {
            // The text is read when the box appears, so a test must set it before it starts the
            // command. The Ok returned below then confirms it.
            if (r.kind == ui::BoxKind::Input) r.value1 = typed;
            if (r.kind == ui::BoxKind::OkCancel) return int(ui::Ok);
            return r.kind == ui::BoxKind::YesNo || r.kind == ui::BoxKind::YesNoCancel ? int(ui::Yes) : int(ui::Ok);
        });
    }
    void TearDown() override {
        // The answerer captures this fixture and must not outlive it. TearDown also runs when
        // SetUp stopped early, in which case there may be no recorder yet.
        if (boxes) boxes->setAnswerer(nullptr);
        AdminTest::TearDown();
    }
    static void selectRow(QTableWidget* grid, const QString& first, int column = 0) {
        // Cells without an item are skipped. A missing row is reported as a non-fatal failure and
        // the current cell stays as it was, so the caller carries on.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, column) && grid->item(r, column)->text() == first) return grid->setCurrentCell(r, column);
        ADD_FAILURE() << "no row " << first.toStdString();
    }
    static void trigger(QWidget* window, const char* name) {
        // Actions are found by object name, so renaming one in the window breaks the test here and
        // not at compile time. The assertion leaves this helper alone, not the calling test.
        auto* a = window->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
        // Returns the first node with that text in tree order, or null, so the seeded names should
        // be unique within a tree.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    // The texts of the boxes shown, the input boxes aside.
    QStringList said() const {
        // The tree commands ask for a name before they refuse it. Dropping those input boxes
        // leaves the refusal as the single expected text.
        QStringList texts;
        for (const ui::BoxRequest& r : boxes->shown())
            if (r.kind != ui::BoxKind::Input) texts << r.text;
        return texts;
    }
    // What the answerer puts into the next input box.
    QString typed;
};

// ---- master data in use ------------------------------------------------------------

struct InUse {
    // Serves as trace text and, for the organisation dialogs, as the key under which the expected
    // question is found. Renaming such a case without its key makes the test expect the general
    // question.
    const char* name;
    std::function<void()> prepare;   // extra rows of the case
    std::function<void()> remove;                        // opens the dialog and deletes the row
    // Must give exactly 1 after the preparation; afterwards it is 0 if deleted and still 1 if
    // refused.
    QString rows;                                        // counts the row itself
    QString refusal;                                     // empty: deleted
};

// Runs a table of cases, refused and permitted ones mixed, so that a check that is too strict
// fails as surely as one that is too lax.
TEST_P(AdminMasterDataTest, MasterDataInUseIsRefusedSayingWhatUsesIt) {
    // The organisation windows share the grid and delete button of their base class, so one helper
    // serves departments, wards and beds. It takes a factory because the window must be built
    // after the case has inserted its rows.
    const auto org = [](std::function<std::unique_ptr<admin::Tfm_OrgSet>()> make, QString row) {
        return [make, row] {
            auto f = make();
            selectRow(f->dbgrdh1, row);
            QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        };
    };
    const auto departments = [] { return std::make_unique<admin::Tfm_KsSet>(); };
    const auto wards = [] { return std::make_unique<admin::Tfm_BqSet>(); };
    const auto beds = [] { return std::make_unique<admin::Tfm_CwSet>(); };
    // One window class edits several code tables and is told which by the kind. Its names stand in
    // column 1, not in the first column.
    const auto code = [](const QString& kind, const QString& row) {
        return [kind, row] {
            admin::Tfm_PavrelSet f(nullptr, kind);
            selectRow(f.DBGridEh1, row, 1);
            QTest::mouseClick(f.suiButton3, Qt::LeftButton);
        };
    };
    // The groups are in a list widget, so selectRow() cannot be used and the entry is found by its
    // text.
    const auto group = [](const QString& row) {
        return [row] {
            admin::Tfm_PowerGroup f;
            for (int i = 0; i < f.AdvSmoothListBox1->count(); ++i)
                if (f.AdvSmoothListBox1->item(i)->text() == row) f.AdvSmoothListBox1->setCurrentRow(i);
            QTest::mouseClick(f.suiButton3, Qt::LeftButton);
        };
    };
    // The loop calls the preparation without testing it, and an empty std::function would throw.
    const auto nothing = [] {};
    const std::vector<InUse> cases = {
        // 外科 with 王强 and 徐志强's stay.
        {"department of users and stays", nothing, org(departments, "外科"), "select count(*) from EMR_KB where KSMC = '外科'",
         "该科室下还有用户、病人，不能删除！"},
        {"department of a category and a template set",
         [this] {
             // Two different uses of one new department: the refusal must name both, joined by 、,
             // and not stop at the first one found.
             run({"insert into EMR_KB (BH, KSMC) values ('30', '眼科')",
                    "update Emr_Ywhd set kszy = 1, ksbh = '30' where ywhdflbh = 'EMR0401'",
                    "insert into Emr_KbMbSet (kbno, mbno, sortno) values ('30', '1', 1)"});
         },
         org(departments, "眼科"), "select count(*) from EMR_KB where KSMC = '眼科'", "该科室下还有业务活动分类、科室模板套餐，不能删除！"},
        {"department nobody uses", [this] { run({"insert into EMR_KB (BH, KSMC) values ('31', '口腔科')"}); },
         org(departments, "口腔科"), "select count(*) from EMR_KB where KSMC = '口腔科'", QString()},
        {"ward of departments, beds, users and inpatients", nothing, org(wards, "外科病区"),
         "select count(*) from EMR_BQ where BQMC = '外科病区'", "该病区下还有科室、床位、用户、在院病人，不能删除！"},
        {"ward whose patients have gone home",
         [this] {
             // The stay still names the ward, but its state is 出院. A check that counted stays
             // regardless of state would refuse this deletion.
             run({"insert into EMR_BQ (BH, BQMC) values ('30', '旧病区')",
                    "insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, BingQu, PeopleEmrState) "
                    "values ('Z900', 1, '甲', '旧病区', '出院')"});
         },
         org(wards, "旧病区"), "select count(*) from EMR_BQ where BQMC = '旧病区'", QString()},
        {"bed of an inpatient", nothing, org(beds, "101"), "select count(*) from EMR_CWSET where CWH = '101'",
         "该床位上还有在院病人，不能删除！"},
        {"empty bed",
         [this] { run({"insert into EMR_CWSET (BH, CWH, BQMC) values ('90', '999', '内科病区')"}); },
         org(beds, "999"), "select count(*) from EMR_CWSET where CWH = '999'", QString()},
        {"position that users hold", nothing, code("职位", "护士"), "select count(*) from EMR_ZW where MC = '护士'",
         "该职位下还有用户，不能删除！"},
        {"title that users hold", [this] { run({"update EMR_YHB set ZCBH = '03' where GZKH = '1001'"}); },
         code("职称", "副主任医师"), "select count(*) from EMR_ZC where BH = '03'", "该职称下还有用户，不能删除！"},
        {"position nobody holds", nothing, code("职位", "院长"), "select count(*) from EMR_ZW where MC = '院长'", QString()},
        {"rights group of users",
         [this] {
             // Moves an existing user into the new group, so the group has a holder when its
             // deletion is tried.
             run({"insert into EMR_QXZ (qxzid, qxzmc) values ('11', '进修医生')",
                    "update EMR_YHB set qxzid = '11' where GZKH = '1002'"});
         },
         group("进修医生"), "select count(*) from EMR_QXZ where qxzid = '11'", "该权限组下还有用户，不能删除！"},
        {"rights group nobody holds", [this] { run({"insert into EMR_QXZ (qxzid, qxzmc) values ('12', '空组')"}); },
         group("空组"), "select count(*) from EMR_QXZ where qxzid = '12'", QString()},
    };
    // The cases run one after another on the same data without a reset, so a new case must not
    // reuse a key inserted by an earlier one or rely on a row that one deleted.
    for (const InUse& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Guards against a case that proves nothing: a row that was missing from the start would
        // also count 0 after the deletion.
        ASSERT_EQ(count(c.rows), 1);
        boxes->clear();
        c.remove();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(count(c.rows), 0);
            // The organisation dialogs' questions name what they delete.
            static const QHash<QString, QString> named{
                {QStringLiteral("department nobody uses"), QStringLiteral("您是否真的要删除科室“口腔科”?")},
                {QStringLiteral("ward whose patients have gone home"), QStringLiteral("您是否真的要删除病区“旧病区”?")},
                {QStringLiteral("empty bed"), QStringLiteral("您是否真的要删除床位“999”?")}};
            // The one box is the question itself. Cases not listed above fall back to the general
            // wording.
            EXPECT_EQ(boxTexts(), QStringList{named.value(QString::fromUtf8(c.name), QStringLiteral("您是否真的要删除!"))});
        } else {
            // Refused before the question: nothing is asked that cannot be done.
            EXPECT_EQ(count(c.rows), 1);
            // Comparing the whole list shows that the refusal came alone, without a question
            // before or after it.
            EXPECT_EQ(boxTexts(), QStringList{c.refusal});
        }
    }
    // The users keep what they held.
    EXPECT_EQ(value("select KBBH from EMR_YHB where GZKH = '1003'"), "2");
    EXPECT_EQ(value("select ZWBH from EMR_YHB where GZKH = '2001'"), "06");
}

// ---- duplicates ----------------------------------------------------------------------

struct Duplicate {
    const char* name;
    std::function<void()> attempt;
    // May match more than the colliding row, because the test compares two counts and expects no
    // fixed number.
    QString rows;      // counted before and after
    QString refusal;
};

// Tries to add or rename entries onto names and codes already stored, then shows that the same
// names are accepted where they are free.
TEST_P(AdminMasterDataTest, EveryDictionaryRefusesDuplicates) {
    // Tables are emptied first so that the fixed ids are free. Most groups get two rows, one to
    // collide with and one to rename: code A01.0 has id 2, and changing it to A09.0 runs into id
    // 1. The drugs are given no id, so their ids are looked up by name later.
    run({"delete from EMR_ICD10BIGKIND", "delete from EMR_ICD10kind", "delete from EMR_ICD10",
         "insert into EMR_ICD10BIGKIND (bigkindcode, bigkindNAME) values ('A', '传染病')",
         "insert into EMR_ICD10BIGKIND (bigkindcode, bigkindNAME) values ('B', '肿瘤')",
         "insert into EMR_ICD10kind (id, parentid, KindName, ICDRANGE, Bigkindcode, thelevel) values (1, '-1', '肠道传染病', 'A00-A09', 'A', 1)",
         "insert into EMR_ICD10kind (id, parentid, KindName, ICDRANGE, Bigkindcode, thelevel) values (2, '-1', '良性肿瘤', 'D10-D36', 'B', 1)",
         "insert into EMR_ICD10 (ID, ICD10, ICD10Name, KindID, BigKindCode) values (1, 'A09.0', '感染性胃肠炎', 1, 'A')",
         "insert into EMR_ICD10 (ID, ICD10, ICD10Name, KindID, BigKindCode) values (2, 'A01.0', '伤寒', 1, 'A')",
         "delete from EMR_YAOPINDIRLIST", "delete from EMR_YAOPINLIST",
         "insert into EMR_YAOPINDIRLIST (id, paraid, Dirname, theLevel) values (1, '-1', '抗生素', 0)",
         "insert into EMR_YAOPINDIRLIST (id, paraid, Dirname, theLevel) values (2, '-1', '解热镇痛药', 0)",
         "insert into EMR_YAOPINLIST (allpara, name_cn) values ('1;', '阿莫西林')",
         "insert into EMR_YAOPINLIST (allpara, name_cn) values ('1;', '头孢呋辛')",
         "delete from EMR_ZHENLIAOFANGANUNIT", "delete from Emr_ZhenLiaoFangAn",
         "insert into EMR_ZHENLIAOFANGANUNIT (unitid, unitname, unittype) values (1, '呼吸系统', 0)",
         "insert into EMR_ZHENLIAOFANGANUNIT (unitid, unitname, unittype) values (2, '消化系统', 0)",
         "insert into Emr_ZhenLiaoFangAn (unitid, JiBingMingCheng, Content) values (1, '肺炎', '抗感染')",
         "insert into Emr_ZhenLiaoFangAn (unitid, JiBingMingCheng, Content) values (1, '哮喘', '平喘')"});
    // An empty id opens the dialog for a new entry, a given one for that stored row. The name is
    // one not seeded, so the code alone can collide, and kind 1 belongs to big kind A.
    const auto icdCode = [](const QString& id, const QString& code) {
        return [id, code] {
            admin::Tfm_ICD10Edt d(nullptr, id);
            d.DBAdvEdit6->setText(code);
            d.DBAdvEdit7->setText("又一个");
            d.AdvDBLookupComboBox1->setCurrentIndex(d.AdvDBLookupComboBox1->findData("A"));
            d.AdvDBLookupComboBox2->setCurrentIndex(d.AdvDBLookupComboBox2->findData("1"));
            // The handler is called directly and the dialog is not executed, so its result stays
            // at the initial value unless the handler accepts.
            d.Button1Click();
            EXPECT_NE(d.result(), int(QDialog::Accepted));
        };
    };
    // Covers both levels of the tree in one dialog: level 0 is a big kind and level 1 a kind below
    // it. An empty key adds, a given key edits, and the callback fills in the fields of that
    // level.
    const auto treeItem = [](const QString& big, const QString& key, int level, const QString& parent,
                             std::function<void(admin::Tfm_ICD10Edt&)> fill) {
        return [=] {
            admin::Tfm_ICD10Edt d(nullptr, big, key, level, parent);
            fill(d);
            d.Button1Click();
            EXPECT_NE(d.result(), int(QDialog::Accepted));
        };
    };
    // A stored entry by its name (the counter keeps counting past deleted rows).
    const auto drug = [this](const QString& stored, const QString& name) {
        return [this, stored, name] {
            // The lookup happens when the case runs, not when the table is built. An empty name
            // means a new drug.
            const QString id = stored.isEmpty() ? QString() : value("select id from EMR_YAOPINLIST where name_cn = ?", {stored});
            admin::Tfm_YaoPinListEdt d(nullptr, id, "2");
            d.DBAdvEdit1->setText(name);
            d.Button1Click();
            EXPECT_NE(d.result(), int(QDialog::Accepted));
        };
    };
    const auto plan = [](const QString& id, int unit, const QString& name) {
        return [=] {
            admin::Tfm_zlgfedt d(nullptr, id);
            // The category ids are held as text in the combo box, so the number has to be
            // converted before the search.
            d.AdvDBLookupComboBox1->setCurrentIndex(d.AdvDBLookupComboBox1->findData(QString::number(unit)));
            d.DBAdvEdit1->setText(name);
            d.Button1Click();
            EXPECT_NE(d.result(), int(QDialog::Accepted));
        };
    };
    // A tree command of a dictionary window on the node named, the name typed into its box.
    using Window = std::function<std::unique_ptr<admin::DictionaryEditor>()>;
    const auto treeCommand = [this](Window make, const char* command, const QString& current, const QString& name) {
        return [=, this] {
            auto w = make();
            w->dxDBTreeView1->setCurrentItem(node(w->dxDBTreeView1, current));
            // Has to come before the trigger: the command runs synchronously, and its input box is
            // answered from this field before the trigger returns.
            typed = name;
            trigger(w.get(), command);
        };
    };
    const Window drugs = [] { return std::make_unique<admin::Tfm_YaoPinList>(nullptr); };
    const Window plans = [] { return std::make_unique<admin::Tfm_zlgf>(nullptr); };
    // An empty first argument takes the path for adding, otherwise the named group is selected and
    // edited. Both paths meet at the same name field and save button.
    const auto rightsGroup = [](const QString& rename, const QString& name) {
        return [=] {
            admin::Tfm_PowerGroup f;
            if (!rename.isEmpty()) {
                for (int i = 0; i < f.AdvSmoothListBox1->count(); ++i)
                    if (f.AdvSmoothListBox1->item(i)->text() == rename) {
                        f.AdvSmoothListBox1->setCurrentRow(i);
                        // Setting the current row in code does not send the click signal, so the
                        // handler is called by hand.
                        f.AdvSmoothListBox1Click(f.AdvSmoothListBox1->item(i));
                    }
                QTest::mouseClick(f.suiButton2, Qt::LeftButton);
            } else {
                QTest::mouseClick(f.suiButton1, Qt::LeftButton);
            }
            f.AdvEdit1->setText(name);
            QTest::mouseClick(f.suiButton4, Qt::LeftButton);
            // A refused save must leave the form in editing mode, so the user can correct the
            // name.
            EXPECT_TRUE(f.Editing());
        };
    };
    // Each case collides in one respect, so the expected text shows which check answered: big kind
    // A is tried with a new name, while B keeps its code and takes the other's name. The changed
    // ICD code has spaces around it, so " A09.0 " must be treated as A09.0.
    const std::vector<Duplicate> cases = {
        {"ICD-10 code added twice", icdCode({}, "A09.0"), "select count(*) from EMR_ICD10 where ICD10 = 'A09.0'",
         "该ICD10编码已存在,请返回更改！"},
        {"ICD-10 code changed onto another", icdCode("2", " A09.0 "), "select count(*) from EMR_ICD10 where ICD10 = 'A09.0'",
         "该ICD10编码已存在,请返回更改！"},
        {"big kind code", treeItem({}, {}, 0, "-1", [](admin::Tfm_ICD10Edt& d) { d.DBAdvEdit1->setText("A"), d.DBAdvEdit2->setText("新类"); }),
         "select count(*) from EMR_ICD10BIGKIND", "该类型编码已存在,请返回更改！"},
        {"big kind renamed onto another", treeItem({}, "B", 0, "-1", [](admin::Tfm_ICD10Edt& d) { d.DBAdvEdit2->setText("传染病"); }),
         "select count(*) from EMR_ICD10BIGKIND where bigkindNAME = '传染病'", "该类型名称已存在,请返回更改！"},
        {"kind beside its sibling",
         treeItem("A", {}, 1, "-1", [](admin::Tfm_ICD10Edt& d) { d.DBAdvEdit4->setText("肠道传染病"), d.DBAdvEdit3->setText("A00"); }),
         "select count(*) from EMR_ICD10kind where KindName = '肠道传染病'", "该类型名称已存在,请返回更改！"},
        {"drug added twice", drug({}, "阿莫西林"), "select count(*) from EMR_YAOPINLIST where name_cn = '阿莫西林'",
         "该药品名称已存在,请返回更改！"},
        {"drug renamed onto another", drug("头孢呋辛", "阿莫西林"), "select count(*) from EMR_YAOPINLIST where name_cn = '阿莫西林'",
         "该药品名称已存在,请返回更改！"},
        {"drug directory beside its sibling", treeCommand(drugs, "bsAddNode", "抗生素", "解热镇痛药"),
         "select count(*) from EMR_YAOPINDIRLIST where Dirname = '解热镇痛药'", "该目录名称已存在,请返回更改！"},
        {"drug directory renamed onto its sibling", treeCommand(drugs, "bbRenameNode", "抗生素", "解热镇痛药"),
         "select count(*) from EMR_YAOPINDIRLIST where Dirname = '解热镇痛药'", "该目录名称已存在,请返回更改！"},
        {"plan category of the kind", treeCommand(plans, "bsAddNode", "呼吸系统", "消化系统"),
         "select count(*) from EMR_ZHENLIAOFANGANUNIT where unitname = '消化系统'", "该类型名称已存在,请返回更改！"},
        {"plan category renamed onto another", treeCommand(plans, "bbRenameNode", "呼吸系统", "消化系统"),
         "select count(*) from EMR_ZHENLIAOFANGANUNIT where unitname = '消化系统'", "该类型名称已存在,请返回更改！"},
        {"plan of the category added twice", plan({}, 1, "肺炎"),
         "select count(*) from Emr_ZhenLiaoFangAn where JiBingMingCheng = '肺炎'", "该疾病名称已存在,请返回更改！"},
        {"rights group added twice", rightsGroup({}, "护士"), "select count(*) from EMR_QXZ where qxzmc = '护士'",
         "该权限组名称已存在,请返回更改！"},
        {"rights group renamed onto another", rightsGroup("医生", "护士"), "select count(*) from EMR_QXZ where qxzmc = '护士'",
         "该权限组名称已存在,请返回更改！"},
    };
    for (const Duplicate& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken per case, so the comparison holds whatever the query matches, be it one row or a
        // whole table.
        const int before = count(c.rows);
        boxes->clear();
        c.attempt();
        // One refusal and nothing else: neither a second complaint nor a database error may
        // follow.
        EXPECT_EQ(said(), QStringList{c.refusal});
        EXPECT_EQ(count(c.rows), before);
    }
    // What is free is taken: the same disease in another category, the same kind name in
    // another big kind.
    {
        // The disease is seeded in category 1 and added here to category 2, so names must be
        // compared within their category. The count then rises from 1 to 2.
        admin::Tfm_zlgfedt d(nullptr, QString());
        d.AdvDBLookupComboBox1->setCurrentIndex(d.AdvDBLookupComboBox1->findData("2"));
        d.DBAdvEdit1->setText("肺炎");
        d.Button1Click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(count("select count(*) from Emr_ZhenLiaoFangAn where JiBingMingCheng = '肺炎'"), 2);
    {
        // The same name under big kind B, at the same level and with the same parent value -1, so
        // the check must take the big kind into account.
        admin::Tfm_ICD10Edt d(nullptr, "B", QString(), 1, "-1");
        d.DBAdvEdit4->setText("肠道传染病");
        d.DBAdvEdit3->setText("B00");
        d.Button1Click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(count("select count(*) from EMR_ICD10kind where KindName = '肠道传染病'"), 2);
}

// Where a duplicate slips past the checks (two workstations at once), the key the database
// keeps is what refuses it: in words, never the engine's text.
TEST_P(AdminMasterDataTest, AUniqueKeyTheDatabaseRefusesIsToldInWords) {
    boxes->clear();
    // Writes directly and so bypasses the dialog checks. The group name is new but the id 1 is
    // taken, which leaves the key as the single cause of the failure.
    EXPECT_FALSE(admin::WriteAll("EMR_QXZ", [] {
        return admin::Statements{{"insert into EMR_QXZ (qxzid, qxzmc) values (?, ?)", {"1", "又一个医生组"}}};
    }));
    // Fatal because the next lines index the first box.
    ASSERT_EQ(boxes->shown().size(), 1u) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(boxes->shown()[0].caption, "数据库错误");
    EXPECT_EQ(boxes->shown()[0].text, CEmrError::DuplicateText());
    // Any other failure still says what the engine said.
    boxes->clear();
    // A column that does not exist makes the statement fail for a reason other than a duplicate,
    // which must not be reported as one.
    EXPECT_FALSE(admin::WriteAll("EMR_QXZ", [] { return admin::Statements{{"insert into EMR_QXZ (nosuch) values (1)", {}}}; }));
    // Asking an empty list for its last element is undefined, so this check has to be fatal.
    ASSERT_FALSE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_NE(boxes->shown().last().text, CEmrError::DuplicateText());
    // The refused insert must have left no row behind.
    EXPECT_EQ(count("select count(*) from EMR_QXZ where qxzmc = '又一个医生组'"), 0);
}

// Instantiates the suite; without it the TEST_P bodies above would compile but not run.
EMR_DOCTOR_ENGINES(AdminMasterDataTest);

}  // namespace
