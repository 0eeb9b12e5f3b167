// Registration and editing of a stay in "病人登记": admission counts, the refused numbers,
// the required fields, the age, the identity number through Cardpeek and what editing keeps.

#include "patients/Tfm_BrDj.h"
#include "references/Tfm_ICD10.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/patients/ActionsTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace pattest {
namespace {

// Each test works on the one dialog in form, which openForm replaces. The helpers type and click
// in it and then read the stored row back from the database, so a test sees both the screen and
// what was saved.
class RegistrationTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // An assertion that fails in the base SetUp leaves only that function, so the state is
        // checked here before its folder is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The dialog finds the library in the test's own folder. Each test gets a copy, which lets
        // one of them remove it without touching the built library.
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libCardpeek.so"),
                                folder + QStringLiteral("/libCardpeek.so")));
    }

    // A dialog shown as the list shows it; number empty for a new patient.
    Tfm_BrDj* openForm(const QString& number, const QString& count = QStringLiteral("1")) {
        // The dialog is handed the number alone, so the admission count has to be in the data
        // module before it is built.
        mod->ZhuYuanNo = number;
        mod->RuYuanCount = count;
        form = std::make_unique<Tfm_BrDj>(nullptr, number);
        form->show();
        // Qt gives keyboard focus to widgets of the active window. Tests that leave a field or ask
        // hasFocus() depend on this.
        QApplication::setActiveWindow(form.get());
        return form.get();
    }
    void fillNew(const QString& number, const QString& name, const QString& bed = QStringLiteral("5")) {
        // The number comes first because a known number fills and locks the name. The name is then
        // typed only if the field is still open.
        type(form->suiEdit13, number);
        if (form->suiEdit1->isEnabled()) type(form->suiEdit1, name);
        type(form->suiComboBox12, bed);
    }
    // Saves; true when the dialog closed with OK.
    bool save() {
        QTest::mouseClick(form->bu_ok, Qt::LeftButton);
        // A refused save leaves the dialog visible with its result unchanged, so both conditions
        // together mean that it was accepted.
        return form->result() == QDialog::Accepted && !form->isVisible();
    }
    int stays(const QString& number) {
        // The number is bound exactly as given, blanks included, which lets a test show that "
        // Z012 " was not stored in that form.
        return count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), {number});
    }
    QString column(const QString& col, const QString& number, int count = 1) {
        // A column name cannot be bound as a parameter, so it is put into the text; the number and
        // the count are bound.
        return value(QStringLiteral("select %1 from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?").arg(col),
                     {number, count});
    }

    std::unique_ptr<Tfm_BrDj> form;
};

// The new count is one above the highest stored one: Z100 without a stay gets 1, Z011 with one
// discharged stay gets 2, Z050 with three gets 4.
TEST_P(RegistrationTest, ANewNumberIsAdmittedOnceAndReadmittedWithTheNextCount) {
    run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, PeopleEmrState, GuiDang) values "
                        "('Z050', 1, '孔明', '出院', 0), ('Z050', 2, '孔明', '出院', 0), ('Z050', 3, '孔明', '出院', 0)")});
    // typed is what goes into the field and stored what the row must contain, which differ for the
    // number with blanks. nameLocked tells whether the number already belongs to a patient.
    struct Case {
        const char* name;
        QString typed;
        QString stored;
        int count;
        bool nameLocked;
    } cases[] = {
        {"a number without a stay", QStringLiteral("Z100"), QStringLiteral("Z100"), 1, false},
        {"its only stay discharged", QStringLiteral("Z011"), QStringLiteral("Z011"), 2, true},
        {"three discharged stays", QStringLiteral("Z050"), QStringLiteral("Z050"), 4, true},
        {"typed with blanks: the same patient", QStringLiteral(" Z012 "), QStringLiteral("Z012"), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm(QString());
        EXPECT_EQ(form->lb_Title->text(), QStringLiteral("新增患者信息"));
        // The field with the admission count is hidden for a new patient; the dialog settles the
        // count itself at the save.
        EXPECT_FALSE(form->suiEdit14->isVisible());
        EXPECT_EQ(form->suiComboBox7->currentText(), QStringLiteral("王医生"));
        fillNew(c.typed, QStringLiteral("新病人"));
        EXPECT_EQ(!form->suiEdit1->isEnabled(), c.nameLocked);
        form->suiSpinEdit1->setValue(35);
        ASSERT_TRUE(save()) << qPrintable(boxTexts().join(QLatin1Char('|')));
        EXPECT_EQ(column(QStringLiteral("PeopleEmrState"), c.stored, c.count), QStringLiteral("在院"));
        EXPECT_EQ(column(QStringLiteral("TagReciveUnitID"), c.stored, c.count), QStringLiteral("01"));
        EXPECT_EQ(column(QStringLiteral("ZhuZhiYiShengUid"), c.stored, c.count), QStringLiteral("D01"));
        EXPECT_EQ(column(QStringLiteral("ZHAGE"), c.stored, c.count), QStringLiteral("35岁"));
        // Exactly one row with this count: the save added one stay and did not write it twice.
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                        {c.stored, c.count}),
                  1);
    }
    // fillNew would have typed 新病人, but the name was locked, so the readmission carries the name
    // of the stay before it.
    EXPECT_EQ(column(QStringLiteral("PeopleName"), QStringLiteral("Z011"), 2), QStringLiteral("吴刚")) << "the name of the earlier stay";
    EXPECT_EQ(column(QStringLiteral("PeopleEmrState"), QStringLiteral("Z050"), 3), QStringLiteral("出院")) << "earlier stays untouched";
    EXPECT_EQ(stays(QStringLiteral(" Z012 ")), 0);
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '新增' and RZRL like '%Z100%'")), QStringLiteral("新病人(Z100)"));
}

TEST_P(RegistrationTest, ANumberInHospitalIsRefusedAlsoWithBlanks) {
    // Z002 is in hospital in the fixture. A number with a blank before or after it must be
    // recognised as the same patient, and the message shows it without the blank.
    for (const QString& typed : {QStringLiteral("Z002"), QStringLiteral(" Z002"), QStringLiteral("Z002 ")}) {
        SCOPED_TRACE(typed.toStdString());
        openForm(QString());
        fillNew(typed, QStringLiteral("重复"));
        boxes->clear();
        EXPECT_FALSE(save());
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("住院号为Z002 的患者还未出院，不能重复入院！")});
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(stays(QStringLiteral("Z002")), 1);
    // The three refused attempts leave neither a second stay nor a log entry.
    EXPECT_EQ(logRows(QStringLiteral("新增")), 0);
}

TEST_P(RegistrationTest, OnlyTheFirstMissingFieldIsReported) {
    struct Case {
        QString name, number, bed;
        bool doctor;
        QString message;
    } cases[] = {
        {"", "", "", false, QStringLiteral("姓名不能为空！")},
        {"甲", " ", "", false, QStringLiteral("住院号不能为空!")},
        {"甲", "Z200", "  ", false, QStringLiteral("请填写床位!")},
        {"甲", "Z200", "3", false, QStringLiteral("请选择主治医生！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        openForm(QString());
        form->suiEdit1->setText(c.name);
        form->suiEdit13->setText(c.number);
        form->suiComboBox12->setText(c.bed);
        // A new form starts with the logged-in doctor chosen, so the choice has to be taken away
        // to make that field the missing one.
        if (!c.doctor) form->suiComboBox7->setCurrentIndex(-1);
        boxes->clear();
        EXPECT_FALSE(save());
        EXPECT_EQ(boxTexts(), QStringList{c.message});
    }
    EXPECT_EQ(stays(QStringLiteral("Z200")), 0);
}

TEST_P(RegistrationTest, AgeTextAndTheBirthDate) {
    openForm(QString());
    struct Case {
        // Parts that are zero are left out of the text: 0, 2, 15 gives "2月15天", and three zeros
        // give an empty string, not "0岁".
        int y, m, d;
        QString text;
    } cases[] = {{35, 0, 0, QStringLiteral("35岁")}, {0, 2, 15, QStringLiteral("2月15天")},
                 {1, 3, 0, QStringLiteral("1岁3月")}, {0, 0, 0, QString()}};
    for (const Case& c : cases) {
        form->suiSpinEdit1->setValue(c.y);
        form->suiSpinEdit2->setValue(c.m);
        form->suiSpinEdit3->setValue(c.d);
        EXPECT_EQ(form->AgeText(), c.text);
    }
    // A whole birth date gives the age when the field is left; a half-filled one is refused.
    const QDate birth = QDate::currentDate().addYears(-40).addMonths(-2);
    // The birth date is counted back from today, so the expected 40 years, 2 months and 0 days do
    // not go stale. Only the digits are typed, since the field's mask supplies the dashes.
    form->MaskEdit1->setFocus();
    type(form->MaskEdit1, birth.toString(QStringLiteral("yyyyMMdd")));
    // Moving the focus away is what makes the dialog take over the date; typing alone is not the
    // step under test.
    form->suiEdit2->setFocus();
    EXPECT_EQ(form->suiSpinEdit1->value(), 40);
    EXPECT_EQ(form->suiSpinEdit2->value(), 2);
    EXPECT_EQ(form->suiSpinEdit3->value(), 0);
    // With only years wanted the months drop from 2 to 0.
    QTest::mouseClick(form->cb_OnlyYear, Qt::LeftButton);
    EXPECT_EQ(form->suiSpinEdit2->value(), 0);
    boxes->clear();
    form->MaskEdit1->setFocus();
    // Five digits are less than a date. The field is emptied to "--", which is the mask's own
    // separators, and the age worked out before remains.
    type(form->MaskEdit1, QStringLiteral("19801"));
    form->suiEdit2->setFocus();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("您输入日期格式不正确！")});
    EXPECT_EQ(form->MaskEdit1->text(), QStringLiteral("--")) << "emptied";
    EXPECT_EQ(form->suiSpinEdit1->value(), 40) << "the age stays";
}

TEST_P(RegistrationTest, TheIdentityNumberIsDecodedWhenTyped) {
    openForm(QString());
    ASSERT_TRUE(form->CardpeekLoaded());
    // While the number is typed it passes through a length of 15, where a short number could be
    // read. Its digits 7 to 12 are then 194913, and month 49 does not exist, so nothing is filled
    // in.
    type(form->suiEdit3, QStringLiteral("11010519491331002"));   // 17 characters (no date in its first 15)
    EXPECT_EQ(form->suiEdit5->text(), QString());
    EXPECT_TRUE(form->suiRadioButton1->isChecked());
    type(form->suiEdit3, QStringLiteral("11010519491231002X"));
    // The parts of 11010519491231002X are the area 110105, the date 19491231, the sequence 002 and
    // the check character X. An even last sequence digit means female.
    EXPECT_EQ(form->suiEdit5->text(), QStringLiteral("北京市朝阳区"));
    EXPECT_EQ(form->MaskEdit1->text(), QStringLiteral("1949-12-31"));
    EXPECT_TRUE(form->suiRadioButton2->isChecked()) << "sex digit 2";
    int years = 0, months = 0, days = 0;
    // The person's age grows with the calendar, so the expected years come from the same
    // calculation instead of a fixed number.
    TDMod::CalcAge(QDateTime(QDate(1949, 12, 31), QTime()), years, months, days, false);
    EXPECT_EQ(form->suiSpinEdit1->value(), years);
    type(form->suiEdit3, QStringLiteral("440305199001011238"));   // wrong check character
    // The region is still that of the number typed before: neither clearing the field nor a number
    // that fails the check wipes what was decoded.
    EXPECT_EQ(form->suiEdit5->text(), QStringLiteral("北京市朝阳区")) << "nothing changes";
    // The short form has two digits for the year and no check character: 800229 is 1980-02-29, a
    // valid day because 1980 is a leap year, and the final 1 is odd, so male.
    type(form->suiEdit3, QStringLiteral("130101800229071"));      // 15 digits, sex digit 1
    EXPECT_EQ(form->suiEdit5->text(), QStringLiteral("河北省石家庄市"));
    EXPECT_EQ(form->MaskEdit1->text(), QStringLiteral("1980-02-29"));
    EXPECT_TRUE(form->suiRadioButton1->isChecked());
    fillNew(QStringLiteral("Z300"), QStringLiteral("身份证"));
    ASSERT_TRUE(save());
    // The identity number is stored in UnitName and the region in JiGuan.
    EXPECT_EQ(column(QStringLiteral("UnitName"), QStringLiteral("Z300")), QStringLiteral("130101800229071"));
    EXPECT_EQ(column(QStringLiteral("JiGuan"), QStringLiteral("Z300")), QStringLiteral("河北省石家庄市"));
    EXPECT_EQ(dateTime(QStringLiteral("select CSNY from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z300'")).date(), QDate(1980, 2, 29));
}

// A mistyped check character is told under the field and asked about at the save: No goes
// back to the number, Yes keeps it as typed; a corrected number saves without a word, and so
// does a stay that had the number before.
TEST_P(RegistrationTest, AWrongCheckCharacterIsToldAndKeptOnlyOnPurpose) {
    // The first 17 digits, weighted as the standard for these numbers lays down, add up to 200.
    // The remainder by 11 is 2, which stands for X, so the ending 8 is wrong and the X is right.
    const QString wrong = QStringLiteral("440305199001011238"), right = QStringLiteral("44030519900101123X");
    const QString question = QStringLiteral("身份证号码校验位不正确，是否按此号码保存?");
    struct Case {
        const char* name;
        QString number;
        bool keep;        // the answer to the question
        // told is the hint under the field, asked the question at the save, saved the outcome of
        // the first save. Numbers of 15 or 17 characters expect neither hint nor question, as they
        // have no check character to compare.
        bool told, asked, saved;
    } cases[] = {
        {"wrong, corrected first", wrong, false, true, true, false},
        {"wrong, kept on purpose", wrong, true, true, true, true},
        {"right", right, true, false, false, true},
        {"lower-case x", QStringLiteral("44030519900101123x"), true, false, false, true},
        {"17 characters", wrong.left(17), true, false, false, true},
        {"15 digits", QStringLiteral("130101800229071"), true, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own stay, Z400 to Z405, so a save does not run into a patient of an
        // earlier case. Z401 is the one kept on purpose and is opened again at the end.
        const QString stay = QStringLiteral("Z40%1").arg(n++);
        openForm(QString());
        boxes->clear();
        // The question is listed only when the case wants No; otherwise it is answered with Yes.
        answerNo = c.keep ? QStringList() : QStringList{question};
        type(form->suiEdit3, c.number);
        EXPECT_EQ(form->lb_IdCheck->isVisible(), c.told);
        EXPECT_EQ(form->lb_IdCheck->text(), QStringLiteral("身份证号码校验位不正确"));
        // The field stands level with its row, the line under it.
        const auto top = [this](QWidget* w) { return w->mapTo(form.get(), QPoint(0, 0)).y(); };
        // Positions are mapped to the dialog, because y() is relative to a widget's own parent.
        // The hint must not push its field out of line with the neighbour or make it taller, shown
        // or not.
        EXPECT_EQ(top(form->suiEdit3), top(form->suiEdit2));
        EXPECT_EQ(form->suiEdit3->height(), form->suiEdit2->height());
        if (c.told) {
            EXPECT_GE(top(form->lb_IdCheck), top(form->suiEdit3) + form->suiEdit3->height());
        }
        fillNew(stay, QStringLiteral("校验"));
        EXPECT_EQ(save(), c.saved) << qPrintable(boxTexts().join(QLatin1Char('|')));
        EXPECT_EQ(boxTexts(), c.asked ? QStringList{question} : QStringList());
        EXPECT_EQ(stays(stay), c.saved ? 1 : 0);
        if (c.saved) {
            // The number is stored as typed: the lower-case x is accepted and not turned into a
            // capital.
            EXPECT_EQ(column(QStringLiteral("UnitName"), stay), c.number);
            // What follows is for the one case that was answered with No.
            continue;
        }
        // Back at the number, everything typed still there; corrected, it saves.
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->suiEdit3->hasFocus());
        EXPECT_EQ(form->suiEdit1->text(), QStringLiteral("校验"));
        // The hint disappears as soon as the number is right, before any save.
        type(form->suiEdit3, right);
        EXPECT_FALSE(form->lb_IdCheck->isVisible());
        boxes->clear();
        ASSERT_TRUE(save()) << qPrintable(boxTexts().join(QLatin1Char('|')));
        EXPECT_EQ(column(QStringLiteral("UnitName"), stay), right);
    }
    // The stay kept on purpose is edited without the question; the hint still stands.
    openForm(QStringLiteral("Z401"));
    // The number is the stored one and only the phone number changes, so the save must not ask
    // again even though the hint is visible from the start.
    boxes->clear();
    EXPECT_TRUE(form->lb_IdCheck->isVisible());
    type(form->suiEdit11, QStringLiteral("13800000000"));
    ASSERT_TRUE(save()) << qPrintable(boxTexts().join(QLatin1Char('|')));
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_P(RegistrationTest, WithoutCardpeekNothingIsDecoded) {
    // The file is removed before the dialog is built, since that is when the library is looked for
    // and its absence reported.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/libCardpeek.so")));
    openForm(QString());
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::Platform);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("未能找到Cardpeek.dll"));
    // The same number fills region, date and sex when the library is there. Here the region stays
    // empty and the sex stays at its preset choice.
    type(form->suiEdit3, QStringLiteral("11010519491231002X"));
    EXPECT_EQ(form->suiEdit5->text(), QString());
    EXPECT_TRUE(form->suiRadioButton1->isChecked());
}

// The identity number would give female and 北京市朝阳区, while the row says male and 50 years. If
// opening the form decoded it, the save would overwrite stored data. The doctor's name is set to
// 王医生 because the fixture stores "D01名".
TEST_P(RegistrationTest, EditingKeepsStateDepartmentSexAndAge) {
    // A discharged stay of another department, its identity number saying otherwise.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set UnitName = '11010519491231002X', CSNY = ?, "
                        "TagReciveUnitID = '02', ZhuZhiYiShengName = '王医生', ZhuZhiYiShengUid = 'D01' "
                        "where ZhuYuanNo = 'Z011'")},
        {QDateTime(QDate(1974, 5, 6), QTime(0, 0))});
    openForm(QStringLiteral("Z011"));
    EXPECT_EQ(form->lb_Title->text(), QStringLiteral("修改患者信息"));
    EXPECT_EQ(form->suiEdit14->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->suiRadioButton1->isChecked()) << "the stored sex";
    EXPECT_EQ(form->suiSpinEdit1->value(), 50) << "the stored age";
    EXPECT_EQ(form->suiEdit5->text(), QString());
    EXPECT_EQ(form->MaskEdit1->text(), QStringLiteral("1974-05-06"));
    type(form->suiEdit11, QStringLiteral("13800000000"));
    form->MaskEdit1->clear();   // an emptied birth date keeps the stored one
    ASSERT_TRUE(save()) << qPrintable(boxTexts().join(QLatin1Char('|')));
    EXPECT_EQ(column(QStringLiteral("PeopleEmrState"), QStringLiteral("Z011")), QStringLiteral("出院"));
    // The user belongs to department 01, but editing must not move the stay there as a new
    // registration would.
    EXPECT_EQ(column(QStringLiteral("TagReciveUnitID"), QStringLiteral("Z011")), QStringLiteral("02"));
    EXPECT_EQ(column(QStringLiteral("Sex"), QStringLiteral("Z011")), QStringLiteral("男"));
    EXPECT_EQ(column(QStringLiteral("LianXiRenDianHua"), QStringLiteral("Z011")), QStringLiteral("13800000000"));
    // The date field was empty at the save, so this date can only be the one stored before.
    EXPECT_EQ(dateTime(QStringLiteral("select CSNY from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z011'")).date(), QDate(1974, 5, 6));
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '修改'")), QStringLiteral("吴刚(Z011)"));
}

TEST_P(RegistrationTest, EditingTheNumber) {
    // One record is enough to tie Z007 to its number, because records are filed under it.
    run({QStringLiteral("insert into EMR_BGBLB (ZYH, RUYUANCOUNT, BLMC) values ('Z007', 1, '入院记录')")});
    struct Case {
        const char* name;
        QString stay, typed;
        QString message;   // empty: saved under the new number
    } cases[] = {
        {"a number a discharged stay has", QStringLiteral("Z010"), QStringLiteral("Z012"),
         QStringLiteral("住院号为Z012 的患者已存在，不能重复登记！")},
        {"a stay with records", QStringLiteral("Z007"), QStringLiteral("Z700"), QStringLiteral("该病人已经存在病历，不允许更改住院号")},
        {"a free number", QStringLiteral("Z010"), QStringLiteral("Z710"), QString()},
    };
    // The order matters: the first case is refused and leaves Z010 in place, and the last one
    // renames it to Z710, after which Z010 no longer exists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm(c.stay);
        // The fixture's stays carry made-up doctor names such as "D02名". Choosing a doctor by hand
        // makes sure that a refusal comes from the number and not from a missing doctor.
        form->suiComboBox7->setCurrentIndex(form->suiComboBox7->findText(QStringLiteral("王医生")));
        type(form->suiEdit13, c.typed);
        boxes->clear();
        const bool saved = save();
        EXPECT_EQ(saved, c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxTexts(), QStringList{c.message});
            EXPECT_EQ(stays(c.stay), 1);
        } else {
            // The stay is moved to the new number, not copied: the old number has no row left and
            // the new one has exactly one.
            EXPECT_EQ(stays(c.stay), 0);
            EXPECT_EQ(stays(c.typed), 1);
        }
    }
}

TEST_P(RegistrationTest, AnAttendingDoctorOutsideTheDepartmentMustBePicked) {
    openForm(QStringLiteral("Z016"));   // 朱军 of 赵医生, 外科
    // The list does not offer 赵医生, who belongs to department 02 while the user is in 01, so
    // nothing is selected. The save refuses this instead of keeping or clearing the doctor
    // unnoticed.
    EXPECT_EQ(form->suiComboBox7->currentIndex(), -1);
    boxes->clear();
    EXPECT_FALSE(save());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请选择主治医生！")});
    form->suiComboBox7->setCurrentIndex(form->suiComboBox7->findText(QStringLiteral("李医生")));
    EXPECT_TRUE(save());
    // The name is chosen on the screen, but the row gets the matching user number as well.
    EXPECT_EQ(column(QStringLiteral("ZhuZhiYiShengUid"), QStringLiteral("Z016")), QStringLiteral("D02"));
}

TEST_P(RegistrationTest, TheDiagnosisIsPickedFromIcd10AndTheDepartmentOnlySetsTheWard) {
    // The fixture gives departments no ward, so 外科 is linked to one here for the form to find.
    run({QStringLiteral("update EMR_KB set BQMC = '二病区' where BH = '02'")});
    openForm(QString());
    form->suiComboBox6->setCurrentIndex(form->suiComboBox6->findText(QStringLiteral("外科")));
    EXPECT_EQ(form->suiComboBox11->currentText(), QStringLiteral("二病区"));
    QString pickText;
    // The answer has to exist before the button is clicked, because the click does not return
    // until the modal dialog is closed. It sets the picked text and accepts, in place of a search
    // in the list.
    fixtures::ModalAnswer icd("Tfm_ICD10", [&pickText](QWidget* w) {
        auto* d = static_cast<Tfm_ICD10*>(w);
        pickText = d->suiButton1->text();
        d->PickedText = QStringLiteral("急性阑尾炎");
        d->accept();
    });
    QTest::mouseClick(form->ryzdButton, Qt::LeftButton);
    EXPECT_EQ(pickText, QStringLiteral("确定"));
    EXPECT_EQ(form->advedtbtn_ryzd->text(), QStringLiteral("急性阑尾炎"));
    fillNew(QStringLiteral("Z400"), QStringLiteral("阑尾"));
    ASSERT_TRUE(save());
    // 外科 is 02, yet the row gets 01, the user's own department: the choice in the form affects
    // nothing but the ward, which is saved as 二病区.
    EXPECT_EQ(column(QStringLiteral("TagReciveUnitID"), QStringLiteral("Z400")), QStringLiteral("01"));
    EXPECT_EQ(column(QStringLiteral("BingQu"), QStringLiteral("Z400")), QStringLiteral("二病区"));
    EXPECT_EQ(column(QStringLiteral("RuYuanZhenDuan"), QStringLiteral("Z400")), QStringLiteral("急性阑尾炎"));
}

EMR_BOTH_ENGINES(RegistrationTest);

}  // namespace
}  // namespace pattest
