// Sub-template properties: numbering, the hospital-wide kind, the refusals, the ICD-10
// name and the lists an existing sub-template opens with; on both engines.
#include "platform/ui/RadioGroup.h"
#include "design/Tfm_MbSubSx.h"
#include "references/ReferenceGrid.h"
#include "references/Tfm_ICD10.h"
#include "tests/elements/DesignTest.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using designtest::DesignTest;

// The tests act as a user of the Tfm_MbSubSx dialog: they type, choose and click in its widgets,
// then read the saved row back from EMR_SUBMB by SQL. SetUp seeds two departments and two users
// and signs in the first of each, which the dialog then preselects. saveNew is the shared route
// from a blank dialog to a stored row and answers its number, while message texts gather in boxes,
// which a test clears before it compares a fresh list.
class MbSubSxTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that function, so without
        // this test the lines below would go on to use mod and its connection.
        if (IsSkipped() || HasFatalFailure()) return;
        // The person matches the first user and the first department seeded below; the expected
        // defaults 内科 and 张明 depend on that.
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        mod->person.ksmc = QStringLiteral("内科");
        ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("insert into EMR_KB (bh, ksmc) values ('01', '内科')"),
                                           QStringLiteral("insert into EMR_KB (bh, ksmc) values ('02', '外科')"),
                                           QStringLiteral("insert into EMR_YHB (GZKH, XM) values ('1001', '张明')"),
                                           QStringLiteral("insert into EMR_YHB (GZKH, XM) values ('1002', '李华')")}));
    }
    db::Connection& c() { return mod->db->MainConnection; }
    // Results are compared as text, so a number is expected as a string such as "2" whatever type
    // the engine returns.
    QString value(const QString& sql) { return fixtures::scalar(c(), sql).toString(); }

    // Chooses an entry of a list by its text, with the keys a user presses.
    static void choose(QComboBox* box, const QString& text) {
        // findText gives -1 for a missing text. The assertion then leaves choose but not its
        // caller, which carries on with the old selection and the failure recorded.
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << qPrintable(text);
        box->setFocus();
        // Home makes the start independent of the current selection: an entry at index 2 is
        // reached by Home and two Downs. The text is checked afterwards because a key press could
        // be ignored or change the list.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < at; ++i) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    // A new sub-template of the user's department, saved; answers its number.
    QString saveNew(const QString& name, const QString& item = QStringLiteral("入院记录"),
                    const QString& kind = QStringLiteral("标准模板"), const QString& department = {}) {
        Tfm_MbSubSx form(nullptr, QString());
        form.show();
        type(form.NameEdit, name);
        choose(form.KindBox, kind);
        choose(form.ItemBox, item);
        // An empty department leaves the dialog's own choice, the signed-in user's 内科.
        if (!department.isEmpty()) choose(form.DepartmentBox, department);
        click(form.OkButton);
        // A refused save leaves the dialog unaccepted, so callers can read an empty answer as a
        // refusal.
        return form.result() == QDialog::Accepted ? form.TemplateNo : QString();
    }
};

// The next number is the highest present plus one, not the row count or the last inserted: with
// 000001, 000123 and 000099 stored, it is 000124. An empty table starts at 000001.
TEST_P(MbSubSxTest, NumbersAreSixDigitSerials) {
    struct Case {
        QStringList present;
        const char* next;
    };
    const Case cases[] = {
        {{}, "000001"},
        {{QStringLiteral("000001"), QStringLiteral("000123"), QStringLiteral("000099")}, "000124"},
    };
    // The counter gives each save a name of its own, 胸痛1 and then 胸痛2; the check of the stored row
    // after the loop relies on the second.
    int n = 0;
    for (const Case& k : cases) {
        // Each case starts from an empty table, so the row saved by the case before cannot raise
        // the next number.
        ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("delete from EMR_SUBMB")}));
        for (const QString& no : k.present)
            ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("insert into EMR_SUBMB (SUBMBBH, SUBMBMC) values ('%1', '旧')").arg(no)}));
        boxes->clear();
        EXPECT_EQ(saveNew(QStringLiteral("胸痛%1").arg(++n)), QString::fromLatin1(k.next));
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|操作成功！")});
    }
    // The row of the last case is still there, and its columns show what a standard template for
    // one department stores: Kind 0, the numbers beside the names, and no user.
    db::Query q;
    ASSERT_EQ(mod->db->Query(q, QStringLiteral("select * from EMR_SUBMB where SUBMBBH = '000124'"), true), 1);
    EXPECT_EQ(q.field("SUBMBMC").toString(), QStringLiteral("胸痛2"));
    EXPECT_EQ(q.field("Kind").toInt(), 0);
    EXPECT_EQ(q.field("ksNo").toString(), QStringLiteral("01"));
    EXPECT_EQ(q.field("ksName").toString(), QStringLiteral("内科"));
    EXPECT_EQ(q.field("ywy").toString(), QStringLiteral("入院记录"));
    EXPECT_EQ(q.field("ywyNo").toString(), QStringLiteral("1"));
    EXPECT_EQ(q.field("Zhxgr").toString(), QStringLiteral("张明"));
    EXPECT_EQ(q.field("sexfiter").toInt(), 0);
    EXPECT_TRUE(q.field("yhNO").toString().isEmpty());
    // No test step typed into PyEdit, so a filled Py shows that the save or the name entry
    // supplied it.
    EXPECT_FALSE(q.field("Py").toString().isEmpty());
    // The minute of tolerance covers the time between saving and checking, in either direction.
    EXPECT_LE(qAbs(q.field("zhxgrq").toDateTime().secsTo(QDateTime::currentDateTime())), 60);
}

// Kind 2 follows from the department 全部, not from the kind chosen in the list. 全部 is stored as a
// name with an empty number, for the department and the item alike, and must come back as 全部 on
// reopening.
TEST_P(MbSubSxTest, TheWholeHospitalIsKindTwoAndReopensAsStandard) {
    const QString no = saveNew(QStringLiteral("头痛"), QStringLiteral("全部"), QStringLiteral("标准模板"), QStringLiteral("全部"));
    // An empty number would open a blank new sub-template below instead of the stored one, so the
    // test stops here.
    ASSERT_FALSE(no.isEmpty());
    db::Query q;
    ASSERT_EQ(mod->db->Query(q, QStringLiteral("select * from EMR_SUBMB where SUBMBBH = ?"), true, {no}), 1);
    EXPECT_EQ(q.field("Kind").toInt(), 2);
    EXPECT_TRUE(q.field("ksNo").toString().isEmpty());
    EXPECT_EQ(q.field("ksName").toString(), QStringLiteral("全部"));
    EXPECT_TRUE(q.field("ywyNo").toString().isEmpty());
    EXPECT_EQ(q.field("ywy").toString(), QStringLiteral("全部"));

    Tfm_MbSubSx form(nullptr, no);
    form.show();
    EXPECT_EQ(form.NameEdit->text(), QStringLiteral("头痛"));
    EXPECT_EQ(form.KindBox->currentText(), QStringLiteral("标准模板"));
    EXPECT_EQ(form.DepartmentBox->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(form.ItemBox->currentText(), QStringLiteral("全部"));
    EXPECT_FALSE(form.UserBox->isEnabled());

    // A personal one for the whole hospital is stored as the hospital's too.
    const QString personal =
        saveNew(QStringLiteral("头晕"), QStringLiteral("入院记录"), QStringLiteral("个人模板"), QStringLiteral("全部"));
    EXPECT_EQ(value(QStringLiteral("select Kind from EMR_SUBMB where SUBMBBH = '%1'").arg(personal)), QStringLiteral("2"));
    // The user is still written although Kind is 2; it is the preselected 1001, because saveNew
    // does not touch UserBox.
    EXPECT_EQ(value(QStringLiteral("select yhNO from EMR_SUBMB where SUBMBBH = '%1'").arg(personal)), QStringLiteral("1001"));
}

TEST_P(MbSubSxTest, RefusalsKeepTheDialogOpenAndWriteNothing) {
    // These two rows are the namesakes that the last two cases run into: one for the hospital
    // under the item 全部, one for 内科 under 入院记录.
    ASSERT_FALSE(saveNew(QStringLiteral("咳嗽"), QStringLiteral("全部"), QStringLiteral("标准模板"), QStringLiteral("全部")).isEmpty());
    ASSERT_FALSE(saveNew(QStringLiteral("发热")).isEmpty());
    struct Case {
        const char* name;
        std::function<void(Tfm_MbSubSx&)> fill;
        const char* refusal;
        // A section passed to the dialog ticks the section option; a name that is not in the list
        // leaves it ticked with nothing chosen.
        QString section = {};
    };
    const Case cases[] = {
        {"empty name", [](Tfm_MbSubSx& f) { type(f.NameEdit, QStringLiteral("   ")); choose(f.ItemBox, QStringLiteral("全部")); },
         "模板名称不能为空！"},
        {"no item", [](Tfm_MbSubSx& f) { type(f.NameEdit, QStringLiteral("新")); }, "所属业务域不能为空！"},
        {"section ticked, none chosen", [](Tfm_MbSubSx& f) { type(f.NameEdit, QStringLiteral("新")); choose(f.ItemBox, QStringLiteral("全部")); },
         "文档段不能为空！", QStringLiteral("不存在")},
        {"personal without user",
         [](Tfm_MbSubSx& f) {
             type(f.NameEdit, QStringLiteral("新"));
             choose(f.ItemBox, QStringLiteral("全部"));
             choose(f.KindBox, QStringLiteral("个人模板"));
             // The dialog preselects the signed-in user, so the state without a user has to be
             // forced.
             f.UserBox->setCurrentIndex(-1);
         },
         "个人模板请选择用户!"},
        {"same name, item, department and sex for the hospital",
         [](Tfm_MbSubSx& f) {
             // The blanks around the name must not make it a different one: it still collides with
             // the stored 咳嗽.
             type(f.NameEdit, QStringLiteral(" 咳嗽 "));
             choose(f.KindBox, QStringLiteral("标准模板"));
             choose(f.ItemBox, QStringLiteral("全部"));
             choose(f.DepartmentBox, QStringLiteral("全部"));
         },
         "模板名称已存在!"},
        {"same in the department",
         [](Tfm_MbSubSx& f) {
             // The department stays at the preselected 内科, where the second stored row already has
             // this name.
             type(f.NameEdit, QStringLiteral("发热"));
             choose(f.KindBox, QStringLiteral("标准模板"));
             choose(f.ItemBox, QStringLiteral("入院记录"));
         },
         "模板名称已存在!"},
    };
    for (const Case& k : cases) {
        boxes->clear();
        Tfm_MbSubSx form(nullptr, QString(), {}, {}, k.section);
        form.show();
        k.fill(form);
        click(form.OkButton);
        EXPECT_TRUE(form.isVisible()) << k.name;
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|") + QString::fromUtf8(k.refusal)}) << k.name;
        EXPECT_TRUE(form.TemplateNo.isEmpty()) << k.name;
    }
    // Six refused saves have left just the two rows stored at the start.
    EXPECT_EQ(value(QStringLiteral("select count(*) from EMR_SUBMB")), QStringLiteral("2"));

    // Another sex, or the user's department instead of the hospital, is no namesake.
    EXPECT_FALSE(saveNew(QStringLiteral("咳嗽")).isEmpty());
    Tfm_MbSubSx female(nullptr, QString());
    female.show();
    type(female.NameEdit, QStringLiteral("发热"));
    choose(female.KindBox, QStringLiteral("标准模板"));
    choose(female.ItemBox, QStringLiteral("入院记录"));
    // The button's number is what is stored: button 2 gives sexfiter 2, while the stored 发热 was
    // saved with 0.
    click(female.SexGroup->Button(2));
    click(female.OkButton);
    EXPECT_EQ(female.result(), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("select sexfiter from EMR_SUBMB where SUBMBBH = '%1'").arg(female.TemplateNo)),
              QStringLiteral("2"));
}

TEST_P(MbSubSxTest, PresetsAndAStoredSubTemplate) {
    {
        // The presets follow the number as kind, item and section; an empty number still means a
        // new sub-template.
        Tfm_MbSubSx form(nullptr, QString(), QStringLiteral("个人模板"), QStringLiteral("首次病程记录"), QStringLiteral("主诉"));
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("模板属性"));
        EXPECT_EQ(form.KindBox->currentText(), QStringLiteral("个人模板"));
        EXPECT_EQ(form.ItemBox->currentText(), QStringLiteral("首次病程记录"));
        EXPECT_EQ(form.SectionBox->currentText(), QStringLiteral("主诉"));
        EXPECT_TRUE(form.SectionEnabled->isChecked());
        // The section list is hidden yet keeps its preset, which the save below still writes to
        // Doc.
        EXPECT_FALSE(form.SectionBox->isVisible());
        EXPECT_EQ(form.DepartmentBox->currentText(), QStringLiteral("内科"));
        EXPECT_EQ(form.UserBox->currentText(), QStringLiteral("张明"));
        EXPECT_TRUE(form.UserBox->isEnabled());
        EXPECT_TRUE(form.SexGroup->Button(0)->isChecked());
        choose(form.UserBox, QStringLiteral("李华"));
        type(form.NameEdit, QStringLiteral("腹痛"));
        click(form.OkButton);
        ASSERT_EQ(form.result(), QDialog::Accepted);
        db::Query q;
        ASSERT_EQ(mod->db->Query(q, QStringLiteral("select * from EMR_SUBMB where SUBMBBH = ?"), true, {form.TemplateNo}), 1);
        EXPECT_EQ(q.field("Kind").toInt(), 1);
        EXPECT_EQ(q.field("Doc").toString(), QStringLiteral("主诉"));
        EXPECT_NE(q.field("DocEnable").toInt(), 0);
        EXPECT_EQ(q.field("yhNO").toString(), QStringLiteral("1002"));
        EXPECT_EQ(q.field("yhName").toString(), QStringLiteral("李华"));
        EXPECT_EQ(q.field("ywyNo").toString(), QStringLiteral("10"));
    }
    // Stored rows: an unknown department leaves the user's; only an empty one is "全部".
    ASSERT_TRUE(fixtures::runSql(
        c(), {QStringLiteral("insert into EMR_SUBMB (SUBMBBH, Kind, SUBMBMC, ksNo, ksName, ywyNo, ywy, Py, sexfiter, yhNO, yhName)"
                             " values ('000501', 1, '旧个人', '99', '已撤科', '11', '日常病程记录', 'JGR', 1, '1002', '李华')"),
              QStringLiteral("insert into EMR_SUBMB (SUBMBBH, Kind, SUBMBMC, ksNo, ksName, ywyNo, ywy, sexfiter)"
                             " values ('000502', 0, '外科的', '02', '外科', '', '全部', 7)")}));
    {
        // The form is not shown here: constructing it is enough to fill the controls from the row.
        Tfm_MbSubSx form(nullptr, QStringLiteral("000501"));
        EXPECT_EQ(form.KindBox->currentText(), QStringLiteral("个人模板"));
        EXPECT_EQ(form.DepartmentBox->currentText(), QStringLiteral("内科"));
        EXPECT_EQ(form.ItemBox->currentText(), QStringLiteral("日常病程记录"));
        EXPECT_EQ(form.UserBox->currentText(), QStringLiteral("李华"));
        EXPECT_EQ(form.PyEdit->text(), QStringLiteral("JGR"));
        EXPECT_TRUE(form.SexGroup->Button(1)->isChecked());
    }
    {
        Tfm_MbSubSx form(nullptr, QStringLiteral("000502"));
        form.show();
        EXPECT_EQ(form.KindBox->currentText(), QStringLiteral("标准模板"));
        EXPECT_EQ(form.DepartmentBox->currentText(), QStringLiteral("外科"));
        EXPECT_EQ(form.ItemBox->currentText(), QStringLiteral("全部"));
        // The stored 7 matches none of the values 0, 1 and 2 used elsewhere and is shown as button
        // 2; saving then writes 2 back.
        EXPECT_TRUE(form.SexGroup->Button(2)->isChecked());
        // Saved again as standard, it keeps its number and writes no user.
        ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("update EMR_SUBMB set yhNO = '1001' where SUBMBBH = '000502'")}));
        click(form.OkButton);
        EXPECT_EQ(form.TemplateNo, QStringLiteral("000502"));
        // The three rows are 腹痛 from the first block and the two inserted by hand; a fourth would
        // mean the save had added a row.
        EXPECT_EQ(value(QStringLiteral("select count(*) from EMR_SUBMB")), QStringLiteral("3"));
        EXPECT_EQ(value(QStringLiteral("select yhNO from EMR_SUBMB where SUBMBBH = '000502'")), QStringLiteral("1001"));
        EXPECT_EQ(value(QStringLiteral("select sexfiter from EMR_SUBMB where SUBMBBH = '000502'")), QStringLiteral("2"));
    }
}

TEST_P(MbSubSxTest, ANameFromTheIcd10List) {
    ASSERT_TRUE(fixtures::runSql(c(), {QStringLiteral("insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID)"
                                                      " values (1, 'I10', '原发性高血压', 'YFXGXY', 1)")}));
    Tfm_MbSubSx form(nullptr, QString());
    form.show();
    QString button;
    // The click on QueryButton does not return while the list is open, so the answer is queued
    // beforehand and runs inside the modal dialog's event loop.
    QTimer::singleShot(0, [&button] {
        auto* icd = qobject_cast<Tfm_ICD10*>(QApplication::activeModalWidget());
        if (!icd) return;
        // The caption is copied out now because the dialog has closed by the time it is compared;
        // it stays empty if the list never opened.
        button = icd->suiButton1->text();
        // Part of the name is enough to find the entry, which is then the first row; the last
        // click accepts it and lets the outer click return.
        type(icd->suiEdit2, QStringLiteral("高血压"));
        icd->DBGrid1->selectRow(0);
        click(icd->suiButton1);
    });
    click(form.QueryButton);
    EXPECT_EQ(button, QStringLiteral("确定"));
    EXPECT_EQ(form.NameEdit->text(), QStringLiteral("原发性高血压"));
    EXPECT_EQ(form.Icd10Code, QStringLiteral("I10"));
    EXPECT_EQ(form.PyEdit->text(), QStringLiteral("yfxgxy"));
}

EMR_BOTH_ENGINES(MbSubSxTest);

}  // namespace
