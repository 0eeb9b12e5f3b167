// Discharge and its undo: the picked time on the local file and without an interface; with
// the 'JK' interface the charging system is asked through the outside driver (SQLite files
// or PostgreSQL databases, as the engine of the test).

#include "core/ConfigManage.h"
#include "core/EmrMessages.h"
#include "core/TIniFile.h"
#include "platform/ui/Tfm_Input.h"
#include "patients/PatientActions.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/patients/ActionsTest.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pattest {
namespace {

// Put into the configuration as a password so that a message can be searched for it.
const QString kSecret = QStringLiteral("geheim-42");

// Presses the discharge button for stay Z002/1 and checks what follows: the state and date on
// file, the log row, the message to the main window and the boxes shown. Dialogs are modal, so a
// test sets up the answer first and presses afterwards; handled() then tells how often the dialog
// came up. For the charging system the fixture builds two outside databases, one with the
// interface's configuration and one with the charging rows, and the application's own table points
// to the first.
class DischargeTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // The ASSERTs and skips of the base SetUp do not leave this function, hence the check
        // before anything is granted.
        if (IsSkipped() || HasFatalFailure()) return;
        grant(QStringLiteral("D01"), QStringLiteral("0109"));   // 出院审核权限
        // A fixed time, which no case could hit by taking the current one.
        picked = QDateTime(QDate(2024, 3, 20), QTime(9, 15));
    }

    // The discharge-time dialog answered with `picked` (or cancelled).
    std::unique_ptr<fixtures::ModalAnswer> pickTime(bool cancel = false) {
        // The returned object has to live until the button press is over, since the tests ask its
        // handled() count afterwards. picked is read when the dialog opens, not when the answer is
        // set up.
        return std::make_unique<fixtures::ModalAnswer>("Tfm_Input", [this, cancel](QWidget* w) {
            auto* d = static_cast<Tfm_Input*>(w);
            // Caption and label are copied here because the dialog is gone by the time the test
            // compares them.
            timeCaption = d->windowTitle();
            timeLabel = d->Label1->text();
            if (cancel) return QTest::mouseClick(d->suiButton2, Qt::LeftButton);
            d->DateTimePicker->setDateTime(picked);
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
        });
    }

    // Each call asks the shared fixtures for an empty database of the test's engine.
    db::ConnectionParams outsideDb() {
        if (!pg()) {
            db::ConnectionParams p = fixtures::emptySqliteDb();
            return p;
        }
        auto p = fixtures::emptyPgDb();
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded,
        // and the default parameters below avoid reading an empty optional.
        EXPECT_TRUE(p.has_value());
        return p.value_or(db::ConnectionParams{});
    }
    // The same values are bound to every statement of the list, so callers that pass values give
    // one statement at a time. A failed statement ends this helper but not its caller.
    static void exec(db::Connection& c, const QStringList& statements, const QVariantList& values = {}) {
        for (const QString& sql : statements) {
            db::Query q(&c);
            q.setSql(sql);
            q.setValues(values);
            ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
        }
    }
    // For PostgreSQL host and port are joined by a comma, as in 'localhost,1'; SQLite needs no
    // server and gets an empty text.
    QString server(const db::ConnectionParams& p) const {
        return pg() ? p.host + QLatin1Char(',') + QString::number(p.port) : QString();
    }
    QString database(const db::ConnectionParams& p) const { return pg() ? p.database : p.file; }

    // The 'JK' interface: its configuration database and the charging database, the
    // stay's row there discharged at `at` (none when invalid).
    void configureInterface(const QDateTime& at, const QString& kind = QStringLiteral("SQL Server")) {
        // The driver for outside databases is chosen by this setting, so it has to match the
        // engine the databases below are made with.
        ConfigManage::IniFile()->WriteString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"),
                                             pg() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
        // Two separate databases: a row in JK_CON of the first leads to the second.
        const db::ConnectionParams iface = outsideDb(), charging = outsideDb();
        // A copy, so that createIfMissing does not get into the parameters that are stored in the
        // configuration below.
        db::ConnectionParams open = iface;
        open.createIfMissing = true;
        db::Connection c;
        ASSERT_TRUE(c.open(open)) << qPrintable(c.lastError());
        // JK_LX ties BRXX to the connection HIS and the mapping number 7, and holds the query in
        // two parts. JK_DZ names the charging column for each field: state zt, admission number
        // zyh, stay count cs. The row with number 8 maps ZHUYUANNO to a column that zy_brxx does
        // not have, so using a mapping of the wrong number would fail.
        exec(c, {QStringLiteral("create table JK_LX (LX varchar(20), JKLX varchar(20), BH varchar(20), SQL varchar(400), "
                                "SQL_WHERE varchar(400))"),
                 QStringLiteral("create table JK_CON (JKLX varchar(20), DBLX varchar(40), SERVER varchar(100), "
                                "DATANAME varchar(400), USID varchar(40), PASS varchar(40), connectstring varchar(400))"),
                 QStringLiteral("create table JK_DZ (JKBH varchar(20), ZDMC varchar(40), DZZD varchar(40))"),
                 QStringLiteral("insert into JK_LX values ('BRXX', 'HIS', '7', "
                                "'select cyrq as CHUYUANDATE from zy_brxx', 'where zt is not null')"),
                 QStringLiteral("insert into JK_DZ values ('7', 'PEOPLEEMRSTATE', 'zt'), ('7', 'ZHUYUANNO', 'zyh'), "
                                "('7', 'RUYUANCOUNT', 'cs'), ('8', 'ZHUYUANNO', 'wrong')")});
        // Bound values keep paths and passwords intact whatever characters they contain. The
        // connectstring column is not filled.
        exec(c, {QStringLiteral("insert into JK_CON (JKLX, DBLX, SERVER, DATANAME, USID, PASS) values ('HIS', ?, ?, ?, ?, ?)")},
             {kind, server(charging), database(charging), charging.user, charging.password});
        // The same connection object is used for the second database, so it is closed first.
        c.close();
        open = charging;
        open.createIfMissing = true;
        ASSERT_TRUE(c.open(open)) << qPrintable(c.lastError());
        exec(c, {QStringLiteral("create table zy_brxx (zyh varchar(20), cs integer, zt varchar(10), cyrq timestamp)")});
        // Stay 2 of the same number was discharged on 2024-01-01. A lookup that ignored the stay
        // count could come back with this date instead of that of stay 1.
        exec(c, {QStringLiteral("insert into zy_brxx values ('Z002', 2, '出院', ?)")},   // another stay of the number
             {QDateTime(QDate(2024, 1, 1), QTime(8, 0))});
        // An invalid time stands for a patient the charging system still has in hospital: state 在院
        // and no date.
        if (at.isValid())
            exec(c, {QStringLiteral("insert into zy_brxx values ('Z002', 1, '出院', ?)")},
                 {at});
        else
            exec(c, {QStringLiteral("insert into zy_brxx values ('Z002', 1, '在院', null)")});
        c.close();
        // user is a reserved word in PostgreSQL and has to be quoted as a column name. The row
        // leads to the configuration database; the charging database is found from there.
        run({QStringLiteral("insert into EMR_InterfaceConfig (BH, InterfaceName, Server, DataBase, \"user\", PassWord, ZT) "
                            "values ('03', 'JK', ?, ?, ?, ?, 0)")},
            {server(iface), database(iface), iface.user, iface.password});
    }

    QDateTime dischargedAt() {
        return dateTime(QStringLiteral("select ChuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002' and RuYuanCount = 1"));
    }
    QString state() {
        return value(QStringLiteral("select PeopleEmrState from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002' and RuYuanCount = 1"));
    }

    QDateTime picked;
    QString timeCaption, timeLabel;
};

// Covers the ways in which the charging system is left out, so the time comes from the dialog. The
// cancelled case ends with nothing written, logged or sent.
TEST_P(DischargeTest, WithoutTheInterfaceThePickedTimeIsWritten) {
    struct Case {
        const char* name;
        int conKind;
        // With the local file, this row holds an address that leads nowhere. Had the discharge
        // tried to connect, a message box would have shown up, and none is expected.
        bool jkRow;
        bool cancel;
    } cases[] = {
        {"local file", 2, false, false},
        {"local file with a JK row: never asks the charging system", 2, true, false},
        {"networked without a JK row", 1, false, false},
        {"cancelled", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the stay, the interface row and the log are put back
        // before each of them.
        run({QStringLiteral("update EMR_DOC_EMR_INFO set PeopleEmrState = '在院', ChuYuanDate = null where ZhuYuanNo = 'Z002'"),
             QStringLiteral("delete from EMR_InterfaceConfig"), QStringLiteral("delete from EMR_RZ")});
        if (c.jkRow)
            run({QStringLiteral("insert into EMR_InterfaceConfig (BH, InterfaceName, Server, DataBase) "
                                "values ('03', 'JK', 'nowhere', '/nowhere/jk.db')")});
        mod->ConKind = c.conKind;
        openActions();
        ASSERT_TRUE(select(QStringLiteral("Z002/1")));
        // The same button serves both directions; its text follows the state of the selected stay.
        EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("suiImageButton3"))->text(), QStringLiteral("病人出院"));
        // Opening and selecting may leave boxes and messages behind; from here on just those of
        // the press count.
        boxes->clear();
        mainWindow.messages.clear();
        auto answer = pickTime(c.cancel);
        press("suiImageButton3");
        EXPECT_EQ(answer->handled(), 1);
        EXPECT_EQ(timeCaption, QStringLiteral("出院时间"));
        EXPECT_EQ(timeLabel, QStringLiteral("请输入病人[李娜]（住院号 Z002）的出院时间:"));
        EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
        if (c.cancel) {
            EXPECT_EQ(state(), QStringLiteral("在院"));
            EXPECT_EQ(logRows(QStringLiteral("修改")), 0);
            EXPECT_TRUE(mainWindow.messages.isEmpty());
            // The checks below are about a discharge that took place.
            continue;
        }
        EXPECT_EQ(state(), QStringLiteral("出院"));
        EXPECT_EQ(dischargedAt(), picked);
        EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '修改'")), QStringLiteral("出院 住院号 Z002(1)"));
        ASSERT_EQ(mainWindow.messages.size(), 1);
        EXPECT_EQ(mainWindow.messages[0].number, WM_EMR_PATIENTCHANGED);
        // The current patient had been cleared by the time the message arrived, so a receiver does
        // not find the discharged stay there.
        EXPECT_EQ(mainWindow.messages[0].zyhAtDelivery, QString());
        EXPECT_FALSE(keys().contains(QStringLiteral("Z002/1"))) << "the list shows the stays in hospital";
    }
}

// The charging system's answer decides the path. Discharged there today: its time is taken without
// a question or dialog. Discharged on an earlier day: No takes its time, Yes opens the dialog. Not
// discharged there: Yes opens the dialog, and No stops with nothing written.
TEST_P(DischargeTest, TheChargingSystemsDischargeIsOfferedThroughTheOutsideDriver) {
    const QDateTime todayAt1030(QDate::currentDate(), QTime(10, 30));
    // The 12 seconds show that the time is shown and stored in full, not cut to minutes.
    const QDateTime threeDaysAgo = QDateTime(QDate::currentDate().addDays(-3), QTime(16, 45, 12));
    const QString question = QStringLiteral("收费系统里面的出院日期为'") +
                             threeDaysAgo.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("'，是否更改?");
    const QString notThere = QStringLiteral("收费系统里面还没有办理出院，是否继续办理出院?");
    struct Case {
        const char* name;
        QDateTime there;        // invalid: not discharged there
        bool yes;
        QStringList questions;
        bool picks;
        QDateTime written;      // invalid: nothing written
    } cases[] = {
        {"discharged there today", todayAt1030, true, {}, false, todayAt1030},
        {"three days ago, No keeps it", threeDaysAgo, false, {question}, false, threeDaysAgo},
        {"three days ago, Yes picks", threeDaysAgo, true, {question}, true, picked},
        {"not discharged there, Yes picks", QDateTime(), true, {notThere}, true, picked},
        {"not discharged there, No stops", QDateTime(), false, {notThere}, false, QDateTime()},
    };
    mod->ConKind = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // configureInterface adds an interface row on each call, so the one from the case before
        // has to go.
        run({QStringLiteral("update EMR_DOC_EMR_INFO set PeopleEmrState = '在院', ChuYuanDate = null where ZhuYuanNo = 'Z002'"),
             QStringLiteral("delete from EMR_InterfaceConfig")});
        configureInterface(c.there);
        // An ASSERT inside the helper returns from the helper alone; without this check the case
        // would go on with a half-built interface.
        if (HasFatalFailure()) return;
        openActions();
        ASSERT_TRUE(select(QStringLiteral("Z002/1")));
        boxes->clear();
        // Both questions begin with 收费系统, so this one text answers either of them with No.
        answerNo = c.yes ? QStringList() : QStringList{QStringLiteral("收费系统")};
        auto answer = pickTime();
        press("suiImageButton3");
        EXPECT_EQ(boxTexts(), c.questions);
        // A dialog that comes up without need counts as a failure, just as a missing one does.
        EXPECT_EQ(answer->handled(), c.picks ? 1 : 0);
        if (c.written.isValid()) {
            EXPECT_EQ(state(), QStringLiteral("出院"));
            EXPECT_EQ(dischargedAt(), c.written);
        } else {
            EXPECT_EQ(state(), QStringLiteral("在院"));
        }
    }
}

// When the charging system cannot be asked, the discharge is not carried out at all: one message,
// no time dialog, no change on file, no log row and nothing sent. It does not fall back to a time
// picked by the user.
TEST_P(DischargeTest, AnUnreachableOrUnsupportedInterfaceChangesNothing) {
    mod->ConKind = 1;
    struct Case {
        const char* name;
        QString update;   // spoils the configuration
        // Driver texts differ between engines, so for the unreachable database the wording is left
        // open and just the absence of the password is checked.
        QString message;  // empty: the connection's own text
    } cases[] = {
        {"interface database unreachable",
         QStringLiteral("update EMR_InterfaceConfig set DataBase = DataBase || '.gone', Server = 'localhost,1', PassWord = '") +
             kSecret + QStringLiteral("'"),
         QString()},
        {"another kind of database", QString(), QStringLiteral("SQL 以外的数据库连接没有设置")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run({QStringLiteral("delete from EMR_InterfaceConfig"), QStringLiteral("delete from EMR_RZ")});
        // The charging row is discharged today, which would be taken over without a question if
        // the connection worked. An unchanged state therefore shows that the failure stopped it.
        configureInterface(QDateTime::currentDateTime(), c.update.isEmpty() ? QStringLiteral("Oracle") : QStringLiteral("SQL Server"));
        if (HasFatalFailure()) return;
        // Done after the row exists, because the update spoils what configureInterface has just
        // written.
        if (!c.update.isEmpty()) run({c.update});
        openActions();
        ASSERT_TRUE(select(QStringLiteral("Z002/1")));
        boxes->clear();
        mainWindow.messages.clear();
        auto answer = pickTime();
        press("suiImageButton3");
        EXPECT_EQ(answer->handled(), 0);
        // Fatal, because the checks below read the first box.
        ASSERT_EQ(boxes->shown().size(), 1);
        EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示"));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes->shown()[0].text, c.message);
        }
        EXPECT_FALSE(boxes->shown()[0].text.contains(kSecret)) << qPrintable(boxes->shown()[0].text);
        EXPECT_EQ(state(), QStringLiteral("在院"));
        EXPECT_EQ(logRows(QStringLiteral("修改")), 0);
        EXPECT_TRUE(mainWindow.messages.isEmpty());
    }
}

// The undo asks first. No leaves the discharge as it is; Yes sets the state back to 在院, clears the
// date, logs the change and sends one message.
TEST_P(DischargeTest, UndoTakesTheDischargeBack) {
    run({QStringLiteral("update EMR_DOC_EMR_INFO set PeopleEmrState = '出院', ChuYuanDate = ? where ZhuYuanNo = 'Z002'")},
        {QDateTime(QDate(2024, 3, 10), QTime(8, 0))});
    openActions();
    // The default list shows stays in hospital, so the discharged stay has to be filtered for
    // before it can be selected.
    choose(child<QComboBox>("ComboBox1"), QStringLiteral("出院"));
    ASSERT_TRUE(select(QStringLiteral("Z002/1")));
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("suiImageButton3"))->text(), QStringLiteral("病人反出院"));
    answerNo = QStringList{QStringLiteral("确定将病人")};
    press("suiImageButton3");
    EXPECT_EQ(state(), QStringLiteral("出院")) << "No keeps the discharge";
    // With the list empty, the next question is answered with Yes.
    answerNo.clear();
    // Drops the question of the first round, so that exactly one box is expected after the second
    // press.
    boxes->clear();
    mainWindow.messages.clear();
    press("suiImageButton3");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("确定将病人[李娜] 反出院?")});
    EXPECT_EQ(state(), QStringLiteral("在院"));
    EXPECT_TRUE(first(QStringLiteral("select ChuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")).isNull());
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '修改'")), QStringLiteral("反出院 住院号 Z002(1)"));
    ASSERT_EQ(mainWindow.messages.size(), 1);
    EXPECT_EQ(mainWindow.messages[0].zyhAtDelivery, QString());
}

// Without the right, the authorisation dialog comes up and, answered with nullptr, grants nothing.
// The time dialog then does not open, which shows that the right is settled before the time is
// asked for.
TEST_P(DischargeTest, TheRightIsAskedFirst) {
    // Takes away the right that SetUp granted to D01.
    run({QStringLiteral("delete from EMR_YHBQX")});
    openActions();
    ASSERT_TRUE(select(QStringLiteral("Z002/1")));
    auto answer = pickTime();
    auto asked = authorise(nullptr);
    press("suiImageButton3");
    EXPECT_EQ(asked->handled(), 1);
    EXPECT_EQ(answer->handled(), 0);
    EXPECT_EQ(state(), QStringLiteral("在院"));
}

EMR_BOTH_ENGINES(DischargeTest);

}  // namespace
}  // namespace pattest
