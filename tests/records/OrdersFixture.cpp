/*
 * Stores orders directly by SQL and reads them back as plain strings, so that tests can compare
 * the tables without going through the engine under test. Rows go in through run(), and orders()
 * and items() both read through rows(), which joins the cells of a row with "|". SetUp has to have
 * logged the user in before an order is saved, since the saved doctor is that user. failEvery()
 * installs a trigger that stays until it is dropped.
 */
#include "tests/records/OrdersFixture.h"

#include "platform/db/DbQuery.h"

#include <QDate>

namespace recordstest {

void OrdersFixture::SetUp() {
    RecordsTest::SetUp();
    // A skip or a fatal failure in the base's SetUp returns only from that function, so it has to
    // be asked about here before dmod is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
}

// The four digits are padded with zeros, so sorting as text is sorting by value: on 2 June 2024
// number(10) is 202406020010 and comes after 202406020009.
QString OrdersFixture::number(int n, int daysFromToday) {
    return QDate::currentDate().addDays(daysFromToday).toString(QStringLiteral("yyyyMMdd")) +
           QString::number(n).rightJustified(4, QLatin1Char('0'));
}

// The doctor is 张明, not the logged-in 管理员, so tests can tell stored orders from those written by
// the engine. The item's kztime is left unset.
void OrdersFixture::putOrder(const QString& idNo, const QString& state, const QString& text, const QString& kind,
                             const QString& zyh) {
    run({QStringLiteral("insert into CQYZD (idNo, ZYH, LOGNO, YZXM, YZRL, KSSJ, KSYS, Zt)"
                        " values (?, ?, 1, ?, ?, ?, '张明', ?)")},
        {idNo, zyh, kind, text, QDateTime(QDate(2024, 6, 1), QTime(9, 30)), state});
    run({QStringLiteral("insert into CQYZDSub (CQYZDNO, Name, zb) values (?, ?, 0)")}, {idNo, text});
}

QStringList OrdersFixture::rows(const QString& sql, const QVariantList& values) {
    QStringList rows;
    db::Query q(&dmod->db->MainConnection);
    q.setSql(sql);
    q.setValues(values);
    // A non-void function cannot use ASSERT, so a failing select is recorded and the helper goes
    // on.
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        QStringList cells;
        // A null and an empty text both become an empty cell.
        for (int i = 0; i < q.fieldCount(); ++i) cells << q.field(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList OrdersFixture::orders(const QString& zyh) {
    return rows(QStringLiteral("select idNo, YZXM, YZRL, Zt, KSYS from CQYZD where ZYH = ? order by idNo"), {zyh});
}

QStringList OrdersFixture::items() {
    return rows(QStringLiteral("select CQYZDNO, Name, yf, yl, ds, pd, bz, zb from CQYZDSub order by CQYZDNO, row_id"));
}

// The codes overlap on purpose: "a" fits two medicines and "asp" one, and "x" fits both XY and
// XDJH.
void OrdersFixture::putDictionaries() {
    run({QStringLiteral("insert into HLMC (BH, MC, PYJM, WBJM, CYBZ) values ('01', '一级护理', 'YJHL', 'GXRG', null)"),
         QStringLiteral("insert into HLMC (BH, MC, PYJM, WBJM, CYBZ) values ('02', '二级护理', 'EJHL', 'FXRG', 'B')"),
         // No stored codes: found by the codes of its name.
         QStringLiteral("insert into HLMC (BH, MC) values ('03', '特级护理')"),
         QStringLiteral("insert into ZLMC (BH, MC, PYJM, WBJM) values ('01', '吸氧', 'XY', 'KR')"),
         QStringLiteral("insert into ZLMC (BH, MC, PYJM, WBJM) values ('02', '心电监护', 'XDJH', 'NJJR')"),
         QStringLiteral("insert into YP (BH, MC, PYJM) values ('Y1', '阿司匹林肠溶片', 'ASPLCRP')"),
         QStringLiteral("insert into YP (BH, MC, PYJM) values ('Y2', '阿莫西林胶囊', 'AMXLJN')"),
         QStringLiteral("insert into YP (BH, MC, PYJM) values ('Y3', '氯化钠注射液', 'LHNZSY')"),
         QStringLiteral("insert into YSMC (BH, MC, PYJM) values ('01', '流质饮食', 'LZYS')"),
         QStringLiteral("insert into YSMC (BH, MC, PYJM) values ('02', '半流质饮食', 'BLZYS')"),
         QStringLiteral("insert into YSMC (BH, MC, PYJM) values ('03', '低盐饮食', 'DYYS')"),
         QStringLiteral("insert into YF (BH, MC) values ('01', 'qd')"),
         QStringLiteral("insert into YF (BH, MC) values ('02', 'tid')"),
         QStringLiteral("insert into CQYZ_YF (BH, MC) values ('01', '餐后')")});
}

void OrdersFixture::failEvery(const QString& op, const QString& table) {
    const QString name = QStringLiteral("fail_%1_%2").arg(op, table);
    if (pg()) {
        // The body is itself a quoted string, hence the doubled quotes around the message.
        run({QStringLiteral("create function %1() returns trigger language plpgsql as"
                            " 'begin raise exception ''%2 refused''; end'")
                 .arg(name, op),
             QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()").arg(name, op, table)});
    } else {
        // Abort undoes the refused statement but leaves the transaction open, so undoing the
        // earlier writes is left to the code under test.
        run({QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, '%2 refused'); end")
                 .arg(name, op, table)});
    }
}

QStringList OrdersFixture::takeBoxes() {
    const QStringList texts = boxTexts();
    // Cleared after the texts are copied, so the next call returns later boxes only.
    boxes->clear();
    return texts;
}

}  // namespace recordstest
