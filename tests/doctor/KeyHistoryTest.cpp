/*
 * Checks the window that lists keyword changes of one stay, and the two menu items that delete
 * from it, against rows seeded into EMR_KeyHistory. SetUp chooses a patient through dmod, which
 * the window reads when it is built, so each test creates the form after the choice and the rows
 * are in place. Grid content and table rows are compared separately, because a row could leave the
 * one and stay in the other. Deleting depends on the user loaded into dmod->person, and deleteWith
 * answers the authorisation dialog if one comes up.
 */
#include "patients/Tfm_keyhistory.h"
#include "platform/querygrid/QueryGrid.h"
#include "shell/Tfm_checkpower.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class KeyHistoryTest : public doctortest::MainWindowFixture {
protected:
    // Four rows are seeded, of which only the first two belong to the chosen stay, patient
    // 2024000101 with admission 1. The others differ in just one part of that key, so a query that
    // leaves out either part shows a row too many.
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A return or a fatal failure in the base SetUp leaves only that function, so this one
        // must stop by itself before using a database that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        // Both cards get the same qxzid, and just 1002 gets the row 0111, so that row is what
        // separates a user who may delete from one who may not.
        run({QStringLiteral("delete from EMR_KeyHistory"), QStringLiteral("delete from EMR_YHBQX where qxid = '0111'"),
             QStringLiteral("update EMR_YHB set qxzid = '1' where GZKH in ('1001', '1002')"),
             QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1002', '0111')")});
        // Out of time order on purpose; another admission and another patient.
        add("2024000101", 1, "入院记录", "咳嗽", "咳嗽三天", QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
        add("2024000101", 1, "病程记录", "发热", "关键字已被删除", QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        add("2024000101", 2, "入院记录", "旧", "新", QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        add("2024000102", 1, "入院记录", "甲", "乙", QDateTime(QDate(2024, 3, 1), QTime(7, 0)));
        choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    }
    // The patient name is fixed even for the other patient's row, so only zhuyuanno and
    // ruyuancount can tell the stays apart.
    void add(const char* zyh, int count, const char* record, const char* oldKey, const char* newKey,
             const QDateTime& at) {
        run({QStringLiteral("insert into EMR_KeyHistory (zhuyuanno, xm, ruyuancount, blid, blname, oldkey, newkey, xgr,"
                            " xgrq) values (?, '陈建国', ?, '1', ?, ?, ?, '张明', ?)")},
            {QString::fromUtf8(zyh), count, QString::fromUtf8(record), QString::fromUtf8(oldKey),
             QString::fromUtf8(newKey), at});
    }
    int rows(const char* zyh, int count) {
        // The parameter hides the inherited method count, hence the this->.
        return this->count(QStringLiteral("select count(*) from EMR_KeyHistory where zhuyuanno = ? and ruyuancount = ?"),
                           {QString::fromUtf8(zyh), count});
    }
    // Deletes through the menu item; an authorisation dialog, if one comes, is answered
    // with the card and password, or left with "退出" (card null).
    int deleteWith(QAction* item, const char* card, const char* password) {
        // The answer has to exist before the item is triggered, because trigger() returns only
        // once the slot is through, dialog included. The result is the number of dialogs answered,
        // 0 when the user's own right was enough.
        doctortest::ModalAnswer answer("Tfm_checkpower", [&](QWidget* w) {
            auto* d = static_cast<Tfm_checkpower*>(w);
            if (!card) return QTest::mouseClick(d->suiButton2, Qt::LeftButton);
            QTest::keyClicks(d->AdvEdit1, QString::fromUtf8(card));
            QTest::keyClicks(d->Edit1, QString::fromUtf8(password));
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
        });
        item->trigger();
        return answer.handled();
    }
};

TEST_P(KeyHistoryTest, ListsTheStaysChangesInTimeOrderUnderNineTitles) {
    Tfm_keyhistory form(nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("病历修改记录"));
    EXPECT_EQ(form.dbgrd->titles(),
              (QStringList{QStringLiteral("住院号"), QStringLiteral("患者姓名"), QStringLiteral("入院次数"),
                           QStringLiteral("病历名称"), QStringLiteral("修改前关键字内容"),
                           QStringLiteral("修改后关键字内容"), QStringLiteral("修改人"), QStringLiteral("修改时间"),
                           QStringLiteral("序号")}));
    // The row of 1 March was inserted after the one of 2 March yet comes first, so the order comes
    // from the time and not from the insertion.
    EXPECT_EQ(form.dbgrd->column(QStringLiteral("修改前关键字内容")),
              (QStringList{QStringLiteral("发热"), QStringLiteral("咳嗽")}));
    EXPECT_EQ(form.dbgrd->text(0, QStringLiteral("修改后关键字内容")), QStringLiteral("关键字已被删除"));
    EXPECT_EQ(form.dbgrd->text(1, QStringLiteral("修改时间")), QStringLiteral("2024-03-02 09:00:00"));
    EXPECT_EQ(form.dbgrd->table()->columnWidth(0), 100);
    EXPECT_EQ(form.dbgrd->table()->columnWidth(7), 100);
}

TEST_P(KeyHistoryTest, DeletingNeedsTheRightOrAnAuthorisation) {
    struct Case {
        const char* user;
        const char* card;       // who authorises, null: "退出"
        const char* password;
        bool deletes;
        int dialogs;
    } cases[] = {
        {"1002", nullptr, nullptr, true, 0},   // holds the right
        {"1001", "1002", "1002", true, 1},     // authorised by a holder
        {"1001", nullptr, nullptr, false, 1},  // left
        {"1001", "1003", "1003", false, 1},    // authorised by one without the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + std::string(" ") + (c.card ? c.card : "-"));
        // The user is loaded before the form is built and the rows are written anew, so no case
        // inherits the right or the deletions of the one before it.
        ASSERT_TRUE(dmod->person.Load(QString::fromUtf8(c.user)));
        run({QStringLiteral("delete from EMR_KeyHistory")});
        add("2024000101", 1, "入院记录", "咳嗽", "咳嗽三天", QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
        add("2024000101", 1, "病程记录", "发热", "高热", QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        Tfm_keyhistory form(nullptr);
        form.show();
        // Row 1 is the later change, 咳嗽. A permitted deletion therefore leaves 发热 alone, while a
        // refused one leaves both.
        form.dbgrd->table()->setCurrentCell(1, 0);
        boxes->clear();
        EXPECT_EQ(deleteWith(form.N1, c.card, c.password), c.dialogs);
        const QStringList expected = c.deletes ? QStringList{QStringLiteral("发热")}
                                               : QStringList{QStringLiteral("发热"), QStringLiteral("咳嗽")};
        EXPECT_EQ(form.dbgrd->column(QStringLiteral("修改前关键字内容")), expected);
        EXPECT_EQ(rows("2024000101", 1), int(expected.size()));
    }
}

TEST_P(KeyHistoryTest, DeletingAllKeepsTheOtherAdmissionsAndAnEmptyListSaysSo) {
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    Tfm_keyhistory form(nullptr);
    form.show();
    // User 1002 holds the right, so no dialog is due. Should one come, the null card leaves it and
    // the counts below fail.
    deleteWith(form.N2, nullptr, nullptr);
    EXPECT_EQ(form.dbgrd->rowCount(), 0);
    EXPECT_EQ(rows("2024000101", 1), 0);
    EXPECT_EQ(rows("2024000101", 2), 1);
    EXPECT_EQ(rows("2024000102", 1), 1);
    EXPECT_TRUE(boxes->shown().isEmpty());

    // With the list now empty there is no current record, so the single deletion answers with a
    // message.
    deleteWith(form.N1, nullptr, nullptr);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择记录！")});
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("提示"));
    // Deleting all from an empty list must not widen to the patient's second admission.
    deleteWith(form.N2, nullptr, nullptr);
    EXPECT_EQ(rows("2024000101", 2), 1);
}

TEST_P(KeyHistoryTest, TheMenuItemsOpenItForTheChosenPatient) {
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    // Both menu items of the main window must lead to the same window, each opening it once with
    // the two rows of admission 1.
    for (QAction* item : {window->N4, window->N9}) {
        doctortest::ModalAnswer answer("Tfm_keyhistory", [](QWidget* w) {
            EXPECT_EQ(static_cast<Tfm_keyhistory*>(w)->dbgrd->rowCount(), 2);
            // Without the reject the window would stay open and trigger() would not come back.
            static_cast<QDialog*>(w)->reject();
        });
        item->trigger();
        EXPECT_EQ(answer.handled(), 1);
    }
}

EMR_DOCTOR_ENGINES(KeyHistoryTest);

}  // namespace
