// Template properties: the order of the refusals, the basic-information rule, the name rule
// of new templates, specialty templates and their department, the row the dialog names,
// the log and the other workstations' forms; on both engines.
#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_MdSx.h"
#include "shell/TEmrRz.h"
#include "tests/elements/DesignTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using designtest::DesignTest;

// Adds to DesignTest a signed-in person, two departments and a log object. The tests seed rows
// with SQL, drive a Tfm_MdSx through its widgets, then read the tables back, so they check what
// was stored and not just what the dialog shows.
class MdSxTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before mod is used.
        if (IsSkipped() || HasFatalFailure()) return;
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        mod->person.KBBH = QStringLiteral("01");
        mod->person.ksmc = QStringLiteral("内科");
        rz = std::make_unique<TEmrRz>();
        rz->SetWorkstation(QStringLiteral("医生工作站"));
        // The global only borrows the object; rz owns it and must outlive every dialog of the
        // test.
        EmrRz = rz.get();
        exec(QStringLiteral("insert into EMR_KB (BH, KSMC) values ('01', '内科')"));
        exec(QStringLiteral("insert into EMR_KB (BH, KSMC) values ('02', '外科')"));
    }
    void TearDown() override {
        // Cleared before the object is destroyed, so the global never points at freed memory.
        EmrRz = nullptr;
        rz.reset();
        DesignTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& values = {}) {
        db::Query q;
        mod->db->Query(q, sql, false, values);
        // ASSERT leaves only this helper; the calling test runs on after a failed statement,
        // though it is already marked as failed.
        ASSERT_FALSE(mod->db->LastFailed()) << qPrintable(sql);
    }
    QString value(const QString& sql, const QVariantList& values = {}) {
        db::Query q;
        // No row also gives an empty string, so comparing with QString() alone doesn't prove that
        // the row exists.
        return mod->db->Query(q, sql, true, values) > 0 ? q.field(0).value().toString() : QString();
    }
    int rows(const QString& sql, const QVariantList& values = {}) {
        db::Query q;
        return mod->db->Query(q, sql, true, values);
    }
    // A template row; answers its GSBH.
    QString putTemplate(const QString& name, const QString& item, int kind = 2, const QString& specialist = {}) {
        // Written straight to the table, past the dialog's rules, so a test can start from names
        // or kinds the dialog might refuse. The last editor differs from the person set in SetUp.
        exec(QStringLiteral("insert into Emr_BlGSNew (GsMc, YWHDNO, kind, SpecialistName, Zhxgr) values (?, ?, ?, ?, ?)"),
             {name, item, kind, specialist, QStringLiteral("李华")});
        // Finds the new row as long as numbers grow with each insert and nothing else inserts in
        // between.
        return value(QStringLiteral("select max(GSBH) from Emr_BlGSNew"));
    }
    static void chooseItem(Tfm_MdSx& form, const QString& id) {
        // An unknown id makes findData answer -1, which leaves the box with no choice instead of
        // raising an error.
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findData(id));
    }
    // Presses "保  存"; answers whether the dialog accepted.
    bool save(Tfm_MdSx& form) {
        // Shown with show() and not exec(), which would block in its own event loop before the
        // button could be pressed.
        form.show();
        click(form.suiButton1);
        return form.result() == QDialog::Accepted;
    }

    std::unique_ptr<TEmrRz> rz;
};

TEST_P(MdSxTest, RefusalsComeInTheirOrderAndWriteNothing) {
    // The blanks after the stored names and before the typed ones differ, so the refusals below
    // also show that surrounding blanks don't count in the comparison.
    putTemplate(QStringLiteral("基本信息 "), QStringLiteral("62"));
    putTemplate(QStringLiteral("入院记录 "), QStringLiteral("1"));
    struct Case {
        const char* name;
        const char* item;
        const char* message;
    };
    // The inputs overlap to pin the order. The first has a blank name and also the taken item 62,
    // yet the name is reported. The third breaks both the basic-information and the name rule, and
    // the former wins. The fourth uses item 11 while the namesake is stored under 1, so the name
    // rule reaches across items.
    const Case cases[] = {
        {"   ", "62", "模板名称不能为空！"},
        {"新模板", "", "所属业务域不能为空！"},
        {"  入院记录", "62", "基础信息模板已存在!"},
        {"  入院记录", "11", "模板名称已存在!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Emptied for each case, so the exact comparison below proves that one refusal shows one
        // message and not several.
        boxes->clear();
        Tfm_MdSx form(nullptr, QString());
        type(form.Edit1, QString::fromUtf8(c.name));
        if (*c.item) chooseItem(form, QString::fromUtf8(c.item));
        EXPECT_FALSE(save(form));
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|") + QString::fromUtf8(c.message)});
        EXPECT_TRUE(form.TemplateNo.isEmpty());
        EXPECT_EQ(rows(QStringLiteral("select * from Emr_BlGSNew")), 2);
    }
}

TEST_P(MdSxTest, TheBasicInformationTemplateSavesAgainButASecondIsRefused) {
    const QString basic = putTemplate(QStringLiteral("基本信息"), QStringLiteral("62"));
    Tfm_MdSx again(nullptr, basic);
    EXPECT_EQ(again.ComboBox1->currentData().toString(), QStringLiteral("62"));
    type(again.Edit2, QStringLiteral("改过"));
    // The only template of item 62 is the row being saved, so it must not count as its own
    // duplicate.
    EXPECT_TRUE(save(again));
    EXPECT_EQ(again.TemplateNo, basic);
    EXPECT_EQ(value(QStringLiteral("select BZ from Emr_BlGSNew where GSBH = ?"), {basic.toInt()}), QStringLiteral("改过"));

    const QString other = putTemplate(QStringLiteral("别的"), QStringLiteral("1"));
    Tfm_MdSx moved(nullptr, other);
    // An existing template moved to item 62 is refused just like a new one; the stored item read
    // back below must still be 1.
    chooseItem(moved, QStringLiteral("62"));
    EXPECT_FALSE(save(moved));
    EXPECT_EQ(boxTexts().last(), QStringLiteral("错误：|基础信息模板已存在!"));
    EXPECT_EQ(value(QStringLiteral("select YWHDNO from Emr_BlGSNew where GSBH = ?"), {other.toInt()}), QStringLiteral("1"));
}

TEST_P(MdSxTest, ANewPersonalTemplateIsStoredAsTypedAndLogged) {
    Tfm_MdSx form(nullptr, QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("模板属性"));
    EXPECT_EQ(rz->EJFL, QStringLiteral("模板管理"));
    // New templates of the doctor workstation are personal, their kind fixed.
    EXPECT_TRUE(form.RadioButton3->isChecked());
    EXPECT_FALSE(form.RadioButton1->isEnabled());
    EXPECT_FALSE(form.RadioButton2->isEnabled());
    EXPECT_FALSE(form.ComboBox2->isEnabled());
    // The surrounding blanks are deliberate: they are stored in GsMc and appear in the log text as
    // typed.
    type(form.Edit1, QStringLiteral(" 我的病程 "));
    chooseItem(form, QStringLiteral("11"));
    form.RadioGroup1->SetItemIndex(2);
    click(form.CheckBox1);
    type(form.Edit2, QStringLiteral("备注文字"));
    ASSERT_TRUE(save(form));
    EXPECT_EQ(form.OperationType, QStringLiteral("新增"));
    db::Query q;
    ASSERT_EQ(mod->db->Query(q, QStringLiteral("select * from Emr_BlGSNew where GSBH = ?"), true, {form.TemplateNo.toInt()}), 1);
    const auto text = [&](const char* f) { return q.field(QString::fromUtf8(f)).toString(); };
    EXPECT_EQ(text("GsMc"), QStringLiteral(" 我的病程 "));
    EXPECT_EQ(text("YWHDNO"), QStringLiteral("11"));
    EXPECT_EQ(text("SexFiter"), QStringLiteral("2"));
    EXPECT_EQ(q.field("IsSingle").toInt(), 1);
    EXPECT_EQ(q.field("MustFiter").toInt(), 0);
    EXPECT_EQ(text("kind"), QStringLiteral("2"));
    EXPECT_EQ(text("Zhxgr"), QStringLiteral("张明"));
    EXPECT_EQ(text("BZ"), QStringLiteral("备注文字"));
    EXPECT_EQ(text("SpecialistName"), QString());
    EXPECT_FALSE(q.field("zhxgrq").isNull());
    // value() reads one row, and the log holds just the entry of this save. Joining the columns
    // checks action, page, text and person in one comparison.
    EXPECT_EQ(value(QStringLiteral("select CZLX || '|' || EJFL || '|' || RZRL || '|' || CZR || '|' || CZRNO from EMR_RZ")),
              QStringLiteral("新增|模板管理|新增 我的病程 (个人模板)|张明|1001"));
}

TEST_P(MdSxTest, TheNameRuleHoldsForNewTemplatesOnly) {
    const QString first = putTemplate(QStringLiteral("甲"), QStringLiteral("1"));
    const QString second = putTemplate(QStringLiteral("乙"), QStringLiteral("1"));
    // Renamed to the name of another template of the same item: accepted, and the dialog
    // names the row it wrote, not the namesake.
    Tfm_MdSx form(nullptr, second);
    // Makes two rows named 甲. Looking the saved row up by name could then yield the first one, so
    // TemplateNo is compared with the second's number.
    type(form.Edit1, QStringLiteral("甲"));
    ASSERT_TRUE(save(form));
    EXPECT_EQ(form.TemplateNo, second);
    EXPECT_EQ(form.OperationType, QStringLiteral("修改"));
    EXPECT_EQ(rows(QStringLiteral("select * from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("甲")}), 2);
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ")), QStringLiteral("修改甲(个人模板)"));
    (void)first;
}

TEST_P(MdSxTest, ASpecialtyTemplateKeepsItsDepartmentUntilItBecomesStandard) {
    // Kind 0 opens with RadioButton2 chosen, the standard template; RadioButton1 stores 1, the
    // specialty template, and is the choice that enables the department box.
    const QString no = putTemplate(QStringLiteral("专科"), QStringLiteral("1"), 0);
    {
        Tfm_MdSx form(nullptr, no);
        EXPECT_TRUE(form.RadioButton2->isChecked());
        EXPECT_FALSE(form.ComboBox2->isEnabled());
        click(form.RadioButton1);
        ASSERT_TRUE(form.ComboBox2->isEnabled());
        form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(QStringLiteral("外科")));
        ASSERT_TRUE(save(form));
    }
    EXPECT_EQ(value(QStringLiteral("select SpecialistName from Emr_BlGSNew where GSBH = ?"), {no.toInt()}), QStringLiteral("外科"));
    EXPECT_EQ(value(QStringLiteral("select kind from Emr_BlGSNew where GSBH = ?"), {no.toInt()}), QStringLiteral("1"));
    // A fresh dialog on the same row, so the department shown must come from the database and not
    // from the earlier form.
    Tfm_MdSx form(nullptr, no);
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("外科"));
    // Leaving the specialty kind disables the box and also drops its choice; otherwise the save
    // would keep 外科 on a standard template.
    click(form.RadioButton2);
    EXPECT_FALSE(form.ComboBox2->isEnabled());
    EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
    ASSERT_TRUE(save(form));
    EXPECT_EQ(value(QStringLiteral("select SpecialistName from Emr_BlGSNew where GSBH = ?"), {no.toInt()}), QString());
    EXPECT_EQ(value(QStringLiteral("select kind from Emr_BlGSNew where GSBH = ?"), {no.toInt()}), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("select * from EMR_RZ where RZRL = ?"), {QStringLiteral("修改专科(专科模板)")}), 1);
    EXPECT_EQ(rows(QStringLiteral("select * from EMR_RZ where RZRL = ?"), {QStringLiteral("修改专科(标准模板)")}), 1);
}

TEST_P(MdSxTest, TheOtherWorkstationsForms) {
    putTemplate(QStringLiteral("基本信息"), QStringLiteral("62"));
    // The administration's form: every kind offered, none chosen, no log.
    Tfm_MdSx admin(nullptr, QString(), Tfm_MdSx::Options::Administration());
    for (QRadioButton* b : {admin.RadioButton1, admin.RadioButton2, admin.RadioButton3}) {
        EXPECT_TRUE(b->isEnabled());
        EXPECT_FALSE(b->isChecked());
    }
    type(admin.Edit1, QStringLiteral("标准的"));
    chooseItem(admin, QStringLiteral("1"));
    click(admin.RadioButton2);
    ASSERT_TRUE(save(admin));
    EXPECT_EQ(value(QStringLiteral("select kind from Emr_BlGSNew where GSBH = ?"), {admin.TemplateNo.toInt()}), QStringLiteral("0"));
    // Counted before the nurse's form saves, so only the administration's save can have written a
    // log row.
    EXPECT_EQ(rows(QStringLiteral("select * from EMR_RZ")), 0);
    // It chooses only 专科模板 from what is stored.
    Tfm_MdSx opened(nullptr, admin.TemplateNo, Tfm_MdSx::Options::Administration());
    // The stored kind is 0, which the default form shows as RadioButton2, but here the button
    // stays unchosen.
    EXPECT_FALSE(opened.RadioButton2->isChecked());

    // The nurse's form has no basic-information rule; the records office's no departments.
    Tfm_MdSx nurse(nullptr, QString(), Tfm_MdSx::Options::Nurse());
    // Item 62 is already taken by the row seeded at the top, so the default form would refuse this
    // save.
    type(nurse.Edit1, QStringLiteral("第二个基本信息"));
    chooseItem(nurse, QStringLiteral("62"));
    EXPECT_TRUE(save(nurse));
    Tfm_MdSx records(nullptr, QString(), Tfm_MdSx::Options::RecordsOffice());
    // A child of a hidden window is never visible, so without show() the check below would pass
    // whatever the options do.
    records.show();
    EXPECT_FALSE(records.ComboBox2->isVisible());
}

// A TEST_P body runs only once its suite is instantiated, so this line is what makes the tests
// above run.
EMR_BOTH_ENGINES(MdSxTest);

}  // namespace
