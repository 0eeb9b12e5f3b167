// The one-line input dialog: its refusals, the hospital name preset and date mode.
#include "platform/ui/Tfm_Input.h"
#include "tests/elements/DesignTest.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using designtest::DesignTest;

class InputTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        // When the base SetUp stops early, mod may still be null, and the insert below would
        // dereference it.
        if (IsSkipped() || HasFatalFailure()) return;
        db::Query q;
        // Stores 体温 as an element caption, the name that the duplicate check in mode 0 has to
        // find.
        ASSERT_EQ(mod->db->Query(q,
                                 QStringLiteral("insert into EMR_BASICELEMENTTREE (id, caption, BasicElementTypeID,"
                                                " isDir, ParentID) values (1, ?, 1, 0, -1)"),
                                 false, {QStringLiteral("体温")}),
                  0);
        ASSERT_FALSE(mod->db->LastFailed());
    }

    // Types the name and presses "确  定"; answers whether the dialog accepted.
    bool okWith(Tfm_Input& form, const QString& name) {
        // Can be called again on the same form after a refusal: type replaces the old text, and
        // result() does not become Accepted until an OK goes through.
        form.show();
        type(form.Edit1, name);
        click(form.suiButton1);
        return form.result() == QDialog::Accepted;
    }
};

TEST_P(InputTest, CaptionLabelAndButtons) {
    Tfm_Input form(nullptr, QStringLiteral("病历名称"), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("病历名称"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("请输入:病历名称"));
    EXPECT_EQ(form.suiButton1->text(), QStringLiteral("确  定"));
    EXPECT_EQ(form.suiButton2->text(), QStringLiteral("取  消"));
    EXPECT_FALSE(form.Edit1->isHidden());
    EXPECT_TRUE(form.DateTimePicker->isHidden());
    // The picker starts at the current time; the five seconds allow for the time that passes
    // between building the form and this check.
    EXPECT_LE(qAbs(form.DateTimePicker->dateTime().secsTo(QDateTime::currentDateTime())), 5);
}

// A null text and three blanks get the same refusal, and the form stays open for another try.
TEST_P(InputTest, EmptyOrBlankNameIsRefused) {
    for (const QString& text : {QString(), QStringLiteral("   ")}) {
        boxes->clear();
        Tfm_Input form(nullptr, QStringLiteral("病历名称"), 1);
        EXPECT_FALSE(okWith(form, text)) << qPrintable(text);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|名称不能为空!")});
    }
}

// Mode 0 compares the name with the stored captions and ignores blanks around it, so " 体温 " is
// refused as 体温. Mode 1 leaves that comparison out and accepts the same name.
TEST_P(InputTest, ModeZeroRefusesAnElementCaptionModeOneTakesIt) {
    {
        Tfm_Input form(nullptr, QStringLiteral("新建选择元素"), 0);
        EXPECT_FALSE(okWith(form, QStringLiteral(" 体温 ")));
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|已存在体温!")});
        boxes->clear();
        // A name that is no caption yet passes.
        EXPECT_TRUE(okWith(form, QStringLiteral("脉搏")));
        EXPECT_TRUE(boxTexts().isEmpty());
    }
    Tfm_Input form(nullptr, QStringLiteral("病历名称"), 1);
    EXPECT_TRUE(okWith(form, QStringLiteral("体温")));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("体温"));
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_P(InputTest, HospitalNameIsPreset) {
    // The preset is already there before the form is shown, so the name must be stored before the
    // form is constructed.
    ASSERT_TRUE(mod->SetHospitalName(QStringLiteral("示范医院")));
    Tfm_Input form(nullptr, QStringLiteral("医院名称"), 1);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("示范医院"));
    EXPECT_FALSE(okWith(form, QString()));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|名称不能为空!")});
}

// OK accepts here although nothing was typed, so the check for an empty name does not apply in
// date mode. The picked time is read from the picker after the form has closed.
TEST_P(InputTest, DateModeClosesWithThePickedTime) {
    Tfm_Input form(nullptr, QStringLiteral("出院时间"), 1);
    form.ShowDateTimePicker();
    form.show();
    EXPECT_TRUE(form.Edit1->isHidden());
    EXPECT_TRUE(form.DateTimePicker->isVisible());
    const QDateTime picked(QDate(2024, 3, 5), QTime(14, 30));
    form.DateTimePicker->setDateTime(picked);
    click(form.suiButton1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(form.DateTimePicker->dateTime(), picked);
}

TEST_P(InputTest, CancelClosesWithoutOk) {
    Tfm_Input form(nullptr, QStringLiteral("病历名称"), 1);
    form.show();
    type(form.Edit1, QStringLiteral("入院记录"));
    click(form.suiButton2);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

// With the Older options the name is tested even while its edit is hidden, which is the state that
// date mode accepts above. The message also ends in a full-width ！ where the other one has a plain
// !, so the two texts are not interchangeable.
TEST_P(InputTest, OlderFormTestsEmptinessAlways) {
    Tfm_Input form(nullptr, QStringLiteral("病历名称"), 1, Tfm_Input::Options::Older());
    EXPECT_EQ(form.suiButton2->text(), QStringLiteral("退出"));
    form.Edit1->hide();
    form.show();
    click(form.suiButton1);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("错误：|名称不能为空！")});
}

EMR_BOTH_ENGINES(InputTest);

}  // namespace
