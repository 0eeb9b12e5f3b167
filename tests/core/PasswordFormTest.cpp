/*
 * Drives the password form as a user would, filling its boxes and clicking its buttons, and then
 * checks the message box, the state of the form and the hash in the database. The fixture stores
 * one user with a known password, and each form works on the fixture's database object. Policy and
 * reset rights enter through callbacks in the options, so a test can change the answer while a
 * form is open. A test that goes on after a successful change has to start from the new password
 * or put the old one back.
 */
#include "core/TF_AQGZKL.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/CoreTestDb.h"
#include "tests/core/EngineTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The login policy's rating: how many of the four classes a password lacks (0 when short).
int strength(const QString& password) {
    // Counts UTF-16 units, so a Chinese character of the basic plane counts as one here, while the
    // form's own length rule counts it as two.
    if (password.size() <= 6) return 0;
    bool digit = false, upper = false, lower = false, other = false;
    for (QChar c : password) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digit = true;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) upper = true;
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) lower = true;
        else other = true;
    }
    // "abcdefgh" has one class and gives 4 - 1 = 3, "abcd1234" gives 2 and "aB1!aB1!" gives 0. A 0
    // thus stands for a short password as well as for one with all four classes, so the rating
    // alone cannot tell that a password is too short.
    return 4 - int(digit) - int(upper) - int(lower) - int(other);
}

// Adds a user with a known password to the fresh database and offers helpers to open, fill and
// check the form.
class PasswordFormTest : public coretest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or failed ASSERT in the base SetUp returns only from that function, so without
        // this check the insert would run on a database that is absent or not open.
        if (IsSkipped() || HasFatalFailure()) return;
        db::Query q(&dbo->MainConnection);
        q.setSql(QStringLiteral("insert into EMR_YHB (GZKH, XM, MM) values (?, ?, ?)"));
        // The password is stored as a hash, the form in which the tests later read and verify it.
        q.setValues({QStringLiteral("0001"), QStringLiteral("张三"), os::hashPassword(QStringLiteral("旧口令1"))});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }

    // Builds and shows a form for card 0001, with the doctor's options by default. The caller owns
    // it and must let it go before TearDown frees the database object it points to.
    std::unique_ptr<TF_AQGZKL> form(TF_AQGZKL::Options options = TF_AQGZKL::Options::Doctor()) {
        auto f = std::make_unique<TF_AQGZKL>(nullptr, std::move(options));
        f->SetDataBase(dbo.get());
        f->suiEdit1->setText(QStringLiteral("0001"));
        f->show();
        return f;
    }
    // Types into the boxes key by key, so the edits see real key events; the texts passed here are
    // plain Latin.
    static void type(TF_AQGZKL& f, const QString& oldPw, const QString& newPw, const QString& again) {
        QTest::keyClicks(f.suiEdit2, oldPw);
        QTest::keyClicks(f.suiEdit3, newPw);
        QTest::keyClicks(f.suiEdit4, again);
    }
    // The old password right, the new one twice: Chinese through the input method, the
    // Latin part by keys.
    static void typeAChange(TF_AQGZKL& f) {
        f.suiEdit2->setText(QStringLiteral("旧口令1"));
        QTest::keyClicks(f.suiEdit3, QStringLiteral("New-pw99"));
        QTest::keyClicks(f.suiEdit4, QStringLiteral("New-pw99"));
    }
    // Queries the database afresh at each call, so a value taken before a click can be compared
    // with the one after it.
    QString storedHash() {
        db::Query q;
        dbo->Query(q, QStringLiteral("select MM from EMR_YHB where GZKH = ?"), true, {QStringLiteral("0001")});
        return q.field(QStringLiteral("MM")).toString();
    }
    // Gives a null string when no box has been shown, so a missing box fails the comparison
    // instead of reading past an empty list.
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }
};

TEST_P(PasswordFormTest, ChangesThePassword) {
    auto f = form();
    typeAChange(*f);
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(f->result(), 1);
    EXPECT_FALSE(f->isVisible());
    const QString hash = storedHash();
    EXPECT_TRUE(os::isPasswordHash(hash));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("New-pw99"), hash));
    // Checking the old password as well proves that the hash was replaced by one that no longer
    // accepts it.
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("旧口令1"), hash));
}

TEST_P(PasswordFormTest, APasswordThatCannotBeHashedIsNotStored) {
    const QString before = storedHash();
    auto f = form();
    typeAChange(*f);
    // Armed only after the fixture has hashed its own password, so the failure meets the form's
    // hash and not the set-up's.
    os::failPasswordHashesForTesting(1);
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    // Disarmed right after the click, before any expectation, so that no pending failure reaches a
    // later hash.
    os::failPasswordHashesForTesting(0);
    EXPECT_EQ(lastBox(), QStringLiteral("无法加密新口令（内存不足），口令没有修改！"));
    EXPECT_TRUE(f->isVisible());
    // The old password still opens; no password at all does not.
    EXPECT_EQ(storedHash(), before);
    EXPECT_FALSE(TDataBase::PasswordMatches(QString(), storedHash()));
}

TEST_P(PasswordFormTest, RefusesAWrongOldPassword) {
    const QString before = storedHash();
    auto f = form();
    // Both new entries agree, which leaves the wrong old password as the reason for the refusal.
    type(*f, QStringLiteral("wrong"), QStringLiteral("abc12345"), QStringLiteral("abc12345"));
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("您输入的旧密码不正确！"));
    EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("错误："));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(storedHash(), before);

    // A card without a user row is refused the same way.
    f->suiEdit1->setText(QStringLiteral("9999"));
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("您输入的旧密码不正确！"));
}

TEST_P(PasswordFormTest, DifferentNewPasswordsEmptyBothBoxes) {
    auto f = form();
    // The old password is wrong here too, yet the box speaks of the differing new ones, so that
    // comparison comes before the check of the old password.
    type(*f, QStringLiteral("old"), QStringLiteral("abc12345"), QStringLiteral("abc12346"));
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("您二次输入的新密码不同！"));
    EXPECT_TRUE(f->suiEdit3->text().isEmpty());
    EXPECT_TRUE(f->suiEdit4->text().isEmpty());
    // Only the two new boxes are emptied; the old password stays as typed.
    EXPECT_EQ(f->suiEdit2->text(), QStringLiteral("old"));
    EXPECT_TRUE(f->isVisible());
}

TEST_P(PasswordFormTest, CancelKeepsThePassword) {
    const QString before = storedHash();
    auto f = form();
    // The old password is right and the new ones agree, so confirming would have changed it; only
    // the cancel button makes the difference.
    f->suiEdit2->setText(QStringLiteral("旧口令1"));
    QTest::keyClicks(f->suiEdit3, QStringLiteral("abc12345"));
    QTest::keyClicks(f->suiEdit4, QStringLiteral("abc12345"));
    QTest::mouseClick(f->suiButton2, Qt::LeftButton);
    EXPECT_NE(f->result(), 1);
    EXPECT_EQ(storedHash(), before);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(PasswordFormTest, StrengthNoteOnLeavingTheNewPassword) {
    bool policy = true;
    TF_AQGZKL::Options options;
    // Captures the local flag by reference, so each case sets the policy by assigning to it,
    // although the options are copied into each form.
    options.isPolicyOn = [&] { return policy; };
    options.passwordStrength = strength;
    // Each row holds whether the policy is on, the password, and whether the note is expected. Two
    // rules meet here: a length of six bytes or less, and a rating of 3 or more. "密码ab" is 2+2+1+1
    // = 6 and gets the note, "密码abc" is 7 and does not. "abcdefgh" lacks three classes and gets
    // it, "abcd1234" lacks two and does not.
    const std::vector<std::tuple<bool, QString, bool>> cases = {
        {true, QStringLiteral("aB1!x6"), true},       // six characters of any kind
        {true, QStringLiteral("abcdefgh"), true},     // one class only
        {true, QStringLiteral("abcd1234"), false},
        {true, QStringLiteral("aB1!aB1!"), false},
        {true, QStringLiteral("密码ab"), true},         // a Chinese character counts two bytes: six
        {true, QStringLiteral("密码abc"), false},
        {true, QStringLiteral("密码"), true},
        {false, QStringLiteral("abc"), false},
    };
    for (const auto& [on, password, note] : cases) {
        SCOPED_TRACE(qPrintable(password));
        policy = on;
        auto f = form(options);
        // Keyboard focus works only in the active window; without this the Tab below might not
        // count as leaving the box.
        QApplication::setActiveWindow(f.get());
        f->suiEdit3->setFocus();
        f->suiEdit3->setText(password);
        QTest::keyClick(f->suiEdit3, Qt::Key_Tab);   // leave the box
        EXPECT_FALSE(f->suiEdit3->hasFocus());
        // An empty label compares equal to the null string, as QString's comparison does not tell
        // null from empty.
        EXPECT_EQ(f->lblNote->text(), note ? QStringLiteral("新密码强度过低！") : QString());
    }
}

// What the note calls weak is refused at 确定 while the policy is on, in both forms; the
// typed text stays and the stored password with it.
TEST_P(PasswordFormTest, AWeakPasswordIsRefusedWhileThePolicyIsOn) {
    bool policy = true;
    // The box column holds the wording outside administration; the success text of the
    // administration form is swapped in at the comparison below.
    const struct {
        const char* name;
        bool on;
        bool administration;
        QString password;
        QString box;
    } cases[] = {
        {"one class", true, false, QStringLiteral("abcdefgh"), QStringLiteral("新密码强度过低！")},
        {"six characters", true, false, QStringLiteral("aB1!x6"), QStringLiteral("新密码强度过低！")},
        {"one class, administration", true, true, QStringLiteral("ABCDEFGH"), QStringLiteral("新密码强度过低！")},
        {"strong enough", true, false, QStringLiteral("abcd1234"), QStringLiteral("密码修改成功！")},
        {"policy off", false, false, QStringLiteral("abc"), QStringLiteral("密码修改成功！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        policy = c.on;
        TF_AQGZKL::Options options = c.administration ? TF_AQGZKL::Options::Administration() : TF_AQGZKL::Options();
        options.isPolicyOn = [&] { return policy; };
        options.passwordStrength = strength;
        // Read anew for each case, because a successful case changes the stored hash and then
        // writes another one.
        const QString before = storedHash();
        // The hook gathers boxes over the whole test; clearing it makes the count of one below
        // apply to this case alone.
        boxes->clear();
        auto f = form(options);
        f->suiEdit2->setText(QStringLiteral("旧口令1"));
        QTest::keyClicks(f->suiEdit3, c.password);
        QTest::keyClicks(f->suiEdit4, c.password);
        QTest::mouseClick(f->suiButton1, Qt::LeftButton);
        // The expected outcome follows from the expected text, so the table needs no separate
        // column for it.
        const bool refused = c.box == QStringLiteral("新密码强度过低！");
        ASSERT_EQ(boxes->shown().size(), 1);
        EXPECT_EQ(boxes->shown()[0].caption, refused ? QStringLiteral("错误：") : QStringLiteral("提示："));
        // A refusal reads the same in both forms; only the success text differs, 口令设置成功！ in
        // administration and 密码修改成功！ otherwise.
        EXPECT_EQ(boxes->shown()[0].text, refused || !c.administration ? c.box : QStringLiteral("口令设置成功！"));
        EXPECT_EQ(f->isVisible(), refused);
        if (refused) {
            EXPECT_EQ(storedHash(), before);
            EXPECT_EQ(f->suiEdit3->text(), c.password);
            EXPECT_EQ(f->suiEdit4->text(), c.password);
            // The administration form refuses with the box alone and leaves its note empty, while
            // the other form shows the text in both places.
            EXPECT_EQ(f->lblNote->text(), c.administration ? QString() : c.box);
        } else {
            EXPECT_TRUE(os::verifyPassword(c.password, storedHash()));
            db::Query q;
            // Puts the first password back, since the next case types it as the old one and would
            // otherwise be refused for that reason.
            dbo->Query(q, QStringLiteral("update EMR_YHB set MM = ? where GZKH = ?"), false,
                       {os::hashPassword(QStringLiteral("旧口令1")), QStringLiteral("0001")});
        }
    }
}

TEST_P(PasswordFormTest, AdministrationFormClearsThePassword) {
    auto f = form(TF_AQGZKL::Options::Administration());
    // Fatal on purpose: the clear button is used through this pointer below, and a null one would
    // crash the test.
    ASSERT_NE(f->suiButton3, nullptr);
    EXPECT_EQ(f->suiButton3->text(), QStringLiteral("清空口令"));
    // Clearing needs the right old password just as changing does, so a wrong one is tried first.
    f->suiEdit2->setText(QStringLiteral("bad"));
    QTest::mouseClick(f->suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("您输入的旧密码不正确！"));
    f->suiEdit2->setText(QStringLiteral("旧口令1"));
    QTest::mouseClick(f->suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("清空口令成功！"));
    // A cleared password is still stored as a hash, namely one that the empty password verifies.
    EXPECT_TRUE(os::verifyPassword(QString(), storedHash()));

    // After the clearing the old password is the empty one, so the box has to be empty to match.
    // This test sets no policy callbacks, and the two characters of "x1" are accepted.
    f->suiEdit2->clear();
    QTest::keyClicks(f->suiEdit3, QStringLiteral("x1"));
    QTest::keyClicks(f->suiEdit4, QStringLiteral("x1"));
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("口令设置成功！"));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("x1"), storedHash()));
}

// The administrator who may reset a password sets or clears it without the old one; the
// question is asked again at each button.
TEST_P(PasswordFormTest, AnAdministratorResetsAForgottenPassword) {
    bool mayReset = true;
    TF_AQGZKL::Options options = TF_AQGZKL::Options::Administration();
    // Captured by reference, so the right can be withdrawn later from a form that is already open.
    options.mayReset = [&] { return mayReset; };
    auto f = form(options);
    EXPECT_FALSE(f->suiEdit2->isEnabled()) << "no old password to type";
    QTest::keyClicks(f->suiEdit3, QStringLiteral("Reset-77"));
    QTest::keyClicks(f->suiEdit4, QStringLiteral("Reset-77"));
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("口令设置成功！"));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("Reset-77"), storedHash()));

    // The password is now Reset-77, and clearing works without typing it.
    f = form(options);
    QTest::mouseClick(f->suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("清空口令成功！"));
    EXPECT_TRUE(os::verifyPassword(QString(), storedHash()));

    // The right taken away while the form is open: the old password after all.
    ASSERT_TRUE(form(TF_AQGZKL::Options::Administration())->suiEdit2->isEnabled());
    {
        // The password was just cleared, so an empty old password would match. A real one is
        // stored again to make the refusal below meaningful.
        db::Query q;
        dbo->Query(q, QStringLiteral("update EMR_YHB set MM = ? where GZKH = ?"), false,
                   {os::hashPassword(QStringLiteral("旧口令1")), QStringLiteral("0001")});
    }
    f = form(options);
    // Changed after the form was built, so only a question asked again at the click can notice it.
    mayReset = false;
    QTest::keyClicks(f->suiEdit3, QStringLiteral("Reset-88"));
    QTest::keyClicks(f->suiEdit4, QStringLiteral("Reset-88"));
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), QStringLiteral("您输入的旧密码不正确！"));
    // The refusal also opens the box that was disabled, so the user can now type the old password.
    EXPECT_TRUE(f->suiEdit2->isEnabled());
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("旧口令1"), storedHash()));
}

// Creates the SQLite and PostgreSQL instances of the tests above; a TEST_P without an
// instantiation does not run.
EMR_BOTH_ENGINES(PasswordFormTest);

}  // namespace
