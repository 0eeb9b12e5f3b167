// The records office's orders engine on both engines: its kind texts and lists, the short-code
// search, the numbering of new orders (within a day, across days, two savers at once) and
// writes that fail leaving the stored orders as they were.
#include "core/KeyTransaction.h"
#include "records/TEmr_Yz.h"

#include "tests/records/OrdersFixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

namespace {

using recordstest::kStay;
using records::TCzDate;
using records::TEmr_Yz;
using Result = TEmr_Yz::Result;

// The suite runs on either engine; pg() tells the two apart where their SQL or their locking
// differs. order() builds orders in memory, and stopFailing() takes back what failEvery() set up,
// so that one test can go through several refused statements in turn.
class OrdersEngineTest : public recordstest::OrdersFixture {
protected:
    // A new order of the stay with items named as given.
    static TCzDate order(const QString& kind, const QStringList& names) {
        // No number is set here. Save fills in idNo on the object passed to it, and the tests read
        // it from there.
        TCzDate o;
        o.YZXM = kind;
        // A fixed moment instead of the clock: the numbering test expects exactly this time back
        // as the item's kztime after saving and loading.
        o.KSSJ = QDateTime(QDate(2024, 6, 2), QTime(8, 0));
        o.KSYS = QStringLiteral("管理员");
        for (const QString& name : names) {
            TCzDate::Item item;
            item.Name = name;
            o.Items << item;
        }
        return o;
    }
    void stopFailing(const QString& op, const QString& table) {
        // Must be spelt as in failEvery(): "insert" on CQYZDSub gives fail_insert_CQYZDSub, and a
        // drop under another name would leave the trigger in force.
        const QString name = QStringLiteral("fail_%1_%2").arg(op, table);
        // PostgreSQL names a trigger together with its table, and the function can go only after
        // the trigger that uses it. The SQLite trigger carries its own body, so there is one thing
        // to drop.
        if (pg())
            run({QStringLiteral("drop trigger %1 on %2").arg(name, table), QStringLiteral("drop function %1()").arg(name)});
        else
            run({QStringLiteral("drop trigger %1").arg(name)});
    }
};

// With toText set a stored code becomes the text shown, otherwise the text becomes the code. The
// letter before the colon need not be the code: "4" is shown as "L:一般治疗项目", and "H:相关收费项目" goes
// back to "C". A text one character short gives an empty result, so a text has to match whole.
TEST(RecordsKindText, ItsOwnTwoTextsAndTheDoctorsOthers) {
    struct Case {
        bool longTerm, toText;
        const char* value;
        const char* expected;
    } cases[] = {
        {true, true, "9", "9:专科治疗目"},   {true, false, "9:专科治疗目", "9"}, {true, false, "9:专科治疗", ""},
        {true, true, "Y", "Y:草药药品项目"}, {true, false, "Y:草药药品项目", "Y"}, {true, false, "Y:草药药品项", ""},
        {true, true, "4", "L:一般治疗项目"}, {true, false, "H:相关收费项目", "C"}, {true, true, "E", "E:医嘱套餐项目"},
        // No temporary orders; only the exact code.
        {false, true, "4", ""},              {false, false, "F:输液液体", ""},   {true, true, "t", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEmr_Yz::KindText(c.longTerm, c.toText, QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
            << c.toText << c.value;
}

TEST_P(OrdersEngineTest, ItsListsComeFromTheSystemsOwnDatabase) {
    // The dictionary rows go in before the engine is made, because the lists are read from it
    // below with no loading call in between.
    putDictionaries();
    TEmr_Yz engine(kStay, 1);
    ASSERT_EQ(engine.LongTermKinds.size(), 18);
    // The positions are checked along with the texts, since a user sees the kinds in this order.
    EXPECT_EQ(engine.LongTermKinds[11], QStringLiteral("9:专科治疗目"));
    EXPECT_EQ(engine.LongTermKinds[14], QStringLiteral("Y:草药药品项目"));
    EXPECT_EQ(engine.LongTermKinds[3], QStringLiteral("L:一般治疗项目"));
    EXPECT_TRUE(engine.TemporaryKinds.isEmpty());
    // No CYBZ filter: 二级护理 is marked 'B'.
    EXPECT_EQ(engine.NursingLevels, (QStringList{QStringLiteral("一级护理"), QStringLiteral("二级护理"), QStringLiteral("特级护理")}));
    EXPECT_EQ(engine.Diets.size(), 3);
    // The two tables are easily mixed up: usages come from YF, while the rows of CQYZ_YF are the
    // remarks.
    EXPECT_EQ(engine.Usages, (QStringList{QStringLiteral("qd"), QStringLiteral("tid")}));
    EXPECT_EQ(engine.Remarks, QStringList{QStringLiteral("餐后")});
    EXPECT_EQ(engine.Conditions, (QStringList{QStringLiteral("病重"), QStringLiteral("危急"), QStringLiteral("一般")}));
    EXPECT_EQ(engine.Sickinfo.name, QStringLiteral("陈建国"));
    // Nothing asked of a HIS, which this workstation has not got.
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

// A code matches from its start, in either case, as pinyin or Wubi: yj and YJHL both find 一级护理,
// while jhl, which stands inside YJHL, finds nothing. Diets are found by any part of the name
// instead, so 流质 also brings 半流质饮食, and lz finds nothing although LZYS is stored.
TEST_P(OrdersEngineTest, SearchesAKindsTableByItsShortCodes) {
    putDictionaries();
    TEmr_Yz engine(kStay, 1);
    struct Case {
        const char* kind;
        const char* code;
        QStringList names;
    } cases[] = {
        {"1:护理项目", "yj", {"一级护理"}},
        {"1:护理项目", "YJHL", {"一级护理"}},
        {"1:护理项目", "gx", {"一级护理"}},                  // Wubi
        {"1:护理项目", "tj", {"特级护理"}},                  // the pinyin of a name without codes
        {"1:护理项目", "txr", {"特级护理"}},                 // and its Wubi
        {"1:护理项目", "jhl", {}},                           // the start of the code only
        {"1:护理项目", " ", {}},
        {"L:一般治疗项目", "x", {"吸氧", "心电监护"}},
        {"L:一般治疗项目", "nj", {"心电监护"}},
        {"K:口服药", "a", {"阿司匹林肠溶片", "阿莫西林胶囊"}},
        {"K:口服药", "asp", {"阿司匹林肠溶片"}},
        {"F:输液液体", "lhn", {"氯化钠注射液"}},
        {"Y:草药药品项目", "am", {"阿莫西林胶囊"}},
        {"2:饮食类型", "流质", {"流质饮食", "半流质饮食"}},   // by name
        {"2:饮食类型", "lz", {}},
        {"3:病情状况", "bz", {}},
        {"Q:其他", "x", {}},
    };
    for (const Case& c : cases) {
        // The names are gathered in the order Search returns them, so the comparison covers the
        // order of the matches as well as which ones were found.
        QStringList names;
        for (const TEmr_Yz::Match& m : engine.Search(QString::fromUtf8(c.kind), QString::fromUtf8(c.code)))
            names << m.name;
        EXPECT_EQ(names, c.names) << c.kind << " " << c.code;
    }
    // A match also carries the dictionary's own BH as its code. With value(0) an empty result
    // fails the comparison instead of reading past the end.
    EXPECT_EQ(engine.Search(QStringLiteral("K:口服药"), QStringLiteral("lhn")).value(0).code, QStringLiteral("Y3"));
}

TEST_P(OrdersEngineTest, NumbersRunWithinTheDayAndStartAgainTheNext) {
    // Yesterday's highest number is 7. A count that ignored the date would give the first order of
    // today 8 instead of 1.
    putOrder(number(7, -1), TEmr_Yz::Unprocessed(), QStringLiteral("昨日"));
    TEmr_Yz engine(kStay, 1);
    QString error;
    TCzDate first = order(QStringLiteral("B"), {QStringLiteral("甲")});
    ASSERT_EQ(engine.Save(first, &error), Result::Done) << qPrintable(error);
    EXPECT_EQ(first.idNo, number(1));
    TCzDate second = order(QStringLiteral("B"), {QStringLiteral("乙")});
    ASSERT_EQ(engine.Save(second, &error), Result::Done);
    EXPECT_EQ(second.idNo, number(2));
    // The numbers are the table's, over every stay, and run by value.
    putOrder(number(9), TEmr_Yz::Unprocessed(), QStringLiteral("他人"), QStringLiteral("B"), QStringLiteral("2024000102"));
    // This stay has only 1 and 2 today, but the other stay's 9 is the highest in the table, so the
    // next is 10. The gap from 3 to 8 is not filled.
    TCzDate third = order(QStringLiteral("B"), {QStringLiteral("丙")});
    ASSERT_EQ(engine.Save(third, &error), Result::Done);
    EXPECT_EQ(third.idNo, number(10));
    // The other stay's order 9 is missing here because orders() selects by stay.
    EXPECT_EQ(orders(), (QStringList{number(7, -1) + QStringLiteral("|B|昨日|未处理|张明"),
                                     number(1) + QStringLiteral("|B|甲|未处理|管理员"),
                                     number(2) + QStringLiteral("|B|乙|未处理|管理员"),
                                     number(10) + QStringLiteral("|B|丙|未处理|管理员")}));
    ASSERT_TRUE(engine.Load(&error));
    ASSERT_EQ(engine.Orders.size(), 4);
    EXPECT_EQ(engine.Orders[3].Items.value(0).Name, QStringLiteral("丙"));
    // The item was built without a time of its own and comes back with the order's start.
    EXPECT_EQ(engine.Orders[3].Items.value(0).kztime, QDateTime(QDate(2024, 6, 2), QTime(8, 0)));
}

// Another workstation takes a number first and holds its transaction while this one saves.
TEST_P(OrdersEngineTest, TwoSaversAtOnceGetDistinctNumbers) {
    // The parameters are copied so that the other thread can open its own connection. On a shared
    // one both savers would be inside the same transaction and could not compete.
    const db::ConnectionParams params = dmod->db->MainConnection.params();
    std::atomic<int> state{0};   // 1: the other has its row, 2: committed, -1: failed
    std::thread other([&] {
        db::Connection c;
        if (!c.open(params)) {
            state = -1;
            return;
        }
        KeyTransaction t(c, QStringLiteral("CQYZD"));
        db::Query q(&c);
        q.setSql(QStringLiteral("insert into CQYZD (idNo, ZYH, LOGNO, YZRL, Zt) values (?, ?, 1, '他机', '未处理')"));
        q.setValues({number(1), kStay});
        // Begin is evaluated first, so the insert falls inside the transaction and other
        // connections do not see the row as committed until Commit.
        if (!t.Begin() || !q.exec()) {
            state = -1;
            return;
        }
        // Set after the insert and before the commit, so this test's Save starts while number 1 is
        // taken but not yet committed.
        state = 1;
        // Leaves Save time to run into the open transaction. A save that read the highest number
        // without waiting would find no row and choose 1 as well.
        QThread::msleep(600);
        state = t.Commit() ? 2 : -1;
    });
    while (state == 0) QThread::msleep(5);
    ASSERT_EQ(state, 1);
    TEmr_Yz engine(kStay, 1);
    TCzDate mine = order(QStringLiteral("B"), {QStringLiteral("本机")});
    QString error;
    const Result result = engine.Save(mine, &error);
    // The commit may let Save go on before the other thread has set state to 2, so state is read
    // after the join.
    other.join();
    EXPECT_EQ(state, 2);
    ASSERT_EQ(result, Result::Done) << qPrintable(error);
    EXPECT_EQ(mine.idNo, number(2));
    // The other row was inserted without a kind or a doctor, hence its empty cells.
    EXPECT_EQ(orders(), (QStringList{number(1) + QStringLiteral("||他机|未处理|"),
                                     number(2) + QStringLiteral("|B|本机|未处理|管理员")}));
}

// Another workstation writing longer than a save waits: the save gives up after the same
// wait as a record save and says so in the same words; nothing is stored. (PostgreSQL's
// savers queue on the table's lock and never give up this way.)
TEST_P(OrdersEngineTest, ABusyDatabaseIsSaidAsForARecordSave) {
    if (pg()) GTEST_SKIP() << "the busy wait is the local file's";
    const db::ConnectionParams params = dmod->db->MainConnection.params();
    std::atomic<int> state{0};   // 1: the other holds the write lock, 2: let go
    // The lock is held until this flag is set and not for a fixed time, so Save can come back only
    // by giving up its own wait.
    std::atomic<bool> release{false};
    std::thread other([&] {
        db::Connection c;
        if (!c.open(params) || !c.beginWriting()) {
            state = -1;
            return;
        }
        state = 1;
        while (!release) QThread::msleep(20);
        c.rollback();
        state = 2;
    });
    while (state == 0) QThread::msleep(5);
    ASSERT_EQ(state, 1);
    TEmr_Yz engine(kStay, 1);
    TCzDate mine = order(QStringLiteral("B"), {QStringLiteral("本机")});
    QString error;
    QElapsedTimer waited;
    waited.start();
    const Result result = engine.Save(mine, &error);
    // Read before the other thread is released and joined, so that the figure covers Save alone.
    const qint64 ms = waited.elapsed();
    // Has to come before the join: the other thread loops until it sees the flag, and join would
    // not return.
    release = true;
    other.join();
    EXPECT_EQ(result, Result::Failed);
    // Only the beginning is compared, because further text may follow the line break.
    EXPECT_TRUE(error.startsWith(QStringLiteral("数据库忙，未能保存，请稍后再试。\n"))) << qPrintable(error);
    EXPECT_GE(ms, 4500) << "as long as a record save waits";
    EXPECT_TRUE(orders().isEmpty());
}

TEST_P(OrdersEngineTest, AFailedWriteLeavesTheOrdersAsTheyWere) {
    // One unprocessed and one stopped order: stopping needs the first state, while deleting and
    // copying take both.
    putOrder(number(1), TEmr_Yz::Unprocessed(), QStringLiteral("吸氧"));
    putOrder(number(2), TEmr_Yz::Stopped(), QStringLiteral("流质饮食"));
    const QStringList storedOrders = orders(), storedItems = items();
    // Each case names the statement to refuse and the command that runs into it. Where a command
    // writes several things the refusal comes late, for example at the order after its items are
    // deleted, so that there are earlier writes to undo.
    struct Case {
        const char* name;
        const char* op;
        const char* table;
        std::function<Result(TEmr_Yz&, QString*)> command;
    } cases[] = {
        {"new order, items refused", "insert", "CQYZDSub",
         [](TEmr_Yz& e, QString* error) {
             TCzDate o = order(QStringLiteral("B"), {QStringLiteral("新")});
             return e.Save(o, error);
         }},
        {"change, items refused", "insert", "CQYZDSub",
         [](TEmr_Yz& e, QString* error) {
             // Find looks among the orders loaded in the loop below. The order is copied, so the
             // change is made outside the engine's own list.
             TCzDate o = *e.Find(number(1));
             o.Items = order(QStringLiteral("B"), {QStringLiteral("改")}).Items;
             return e.Save(o, error);
         }},
        {"delete, order refused after its items", "delete", "CQYZD",
         [](TEmr_Yz& e, QString* error) { return e.Delete({number(1), number(2)}, error); }},
        {"stop", "update", "CQYZD", [](TEmr_Yz& e, QString* error) { return e.Stop({number(1)}, error); }},
        {"paste, items refused", "insert", "CQYZDSub",
         [](TEmr_Yz& e, QString* error) {
             e.Copy({number(1), number(2)});
             return e.Paste(error);
         }},
        {"re-organise, marker refused after the voiding", "insert", "CQYZD",
         [](TEmr_Yz& e, QString* error) { return e.Reorganise(error); }},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so that nothing loaded or copied in the case before
        // carries over.
        TEmr_Yz engine(kStay, 1);
        QString error;
        ASSERT_TRUE(engine.Load(&error)) << qPrintable(error);
        // Set after Load and just before the command, so the refusal meets the command and not the
        // preparation.
        failEvery(QString::fromLatin1(c.op), QString::fromLatin1(c.table));
        EXPECT_EQ(c.command(engine, &error), Result::Failed) << c.name;
        // The word comes from the trigger's own message. It shows that the command failed at the
        // chosen statement and that the engine passes the database's text on.
        EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << c.name << ": " << qPrintable(error);
        // Three cases refuse inserts into CQYZDSub under the same trigger name, so creating it
        // again would fail if it were still there.
        stopFailing(QString::fromLatin1(c.op), QString::fromLatin1(c.table));
        // Compared with the rows read before the first case, so anything a case leaves behind
        // shows up at once.
        EXPECT_EQ(orders(), storedOrders) << c.name;
        EXPECT_EQ(items(), storedItems) << c.name;
    }
}

// RecordsKindText stays outside this as a plain TEST: it calls a static function and needs neither
// a database nor the fixture.
EMR_DOCTOR_ENGINES(OrdersEngineTest);

}  // namespace
