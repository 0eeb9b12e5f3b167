/*
 * Fills the test database with one fixed hospital before each dialect test and offers helpers that
 * read results back as plain text. SetUp runs after the engine's own, empties the two business
 * catalogue tables, inserts the rows through insertRows and finally makes doctor D01 the current
 * person at a doctor workstation. The rows refer to each other by number or name: templates and
 * records to item ids, sets to template numbers, users and stays to departments. The tests state
 * exact lists and orders, so changing or adding a row here can change what they must expect.
 */
#include "tests/dialect/DialectFixture.h"

#include "platform/db/DbQuery.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/CoreTestDb.h"

#include <gtest/gtest.h>

namespace dialecttest {

// Builds one statement with a placeholder for each column and runs it once per row; EMR_KB with BH
// and KSMC gives "insert into EMR_KB (BH, KSMC) values (?, ?)". Placeholders can stand only for
// values, so table and column names go in as text. Each row must hold as many values as there are
// columns, in their order. The ASSERT ends only this function: the remaining rows of the table are
// dropped, but the caller goes on to its next statement.
void insertRows(db::Connection& c, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (const QVariantList& row : rows) {
        db::Query q(&c);
        q.setSql(sql);
        q.setValues(row);
        ASSERT_TRUE(q.exec()) << qPrintable(table) << ": " << qPrintable(q.lastError());
    }
}

namespace {
// Typed nulls: valid variants that have a type but no value. They differ from the empty string,
// and the rows below use both on purpose, as with the departments of stays Z005 (empty) and Z006
// (null).
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }
QVariant nullTime() { return QVariant(QMetaType::fromType<QDateTime>()); }
}  // namespace

void DialectTest::SetUp() {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db::Connection& c = dbo->MainConnection;
    // Emptied first so that the lists hold just the categories and items inserted below. A failure
    // here leaves SetUp before the person is set, and the test body is then not run.
    ASSERT_TRUE(coretest::run(c, {QStringLiteral("delete from Emr_ywhdMx"), QStringLiteral("delete from Emr_Ywhd")}));
    const QString pw = os::pbkdf2PasswordHash(QStringLiteral("pw"), 1000);
    insertRows(c, QStringLiteral("EMR_KB"), {QStringLiteral("BH"), QStringLiteral("KSMC")},
               {{QStringLiteral("01"), QStringLiteral("内科")}, {QStringLiteral("02"), QStringLiteral("外科")}});
    // The users differ in the fields a login or a user list may look at. D02 has no password, D03
    // has zt 0 and X01 a null zt; those last two have all four workstation flags set, so only zt
    // can tell them from an active user. A01 has a null doctor flag instead of 0.
    insertRows(c, QStringLiteral("EMR_YHB"),
               {QStringLiteral("GZKH"), QStringLiteral("XM"), QStringLiteral("KBBH"), QStringLiteral("MM"),
                QStringLiteral("zt"), QStringLiteral("DoctorWorkStation"), QStringLiteral("caredesk"),
                QStringLiteral("SysManager"), QStringLiteral("archivedesk")},
               {
                   {QStringLiteral("D01"), QStringLiteral("张医生"), QStringLiteral("01"), pw, 1, 1, 0, 0, 0},
                   {QStringLiteral("D02"), QStringLiteral("李医生"), QStringLiteral("01"), nullText(), 1, 1, 0, 0, 0},
                   {QStringLiteral("D03"), QStringLiteral("王停用"), QStringLiteral("01"), pw, 0, 1, 1, 1, 1},
                   {QStringLiteral("N01"), QStringLiteral("赵护士"), QStringLiteral("01"), pw, 1, 0, 1, 0, 0},
                   {QStringLiteral("A01"), QStringLiteral("钱管理"), QStringLiteral("02"), pw, 1, nullInt(), 0, 1, 1},
                   {QStringLiteral("X01"), QStringLiteral("孙无状态"), QStringLiteral("01"), pw, nullInt(), 1, 1, 1, 1},
               });
    // EMR0602 holds -1, the old file's true: every list takes it as enabled.
    insertRows(c, QStringLiteral("Emr_Ywhd"),
               {QStringLiteral("ywhdflbh"), QStringLiteral("ywhdfl"), QStringLiteral("Enable"), QStringLiteral("kszy"),
                QStringLiteral("ksbh"), QStringLiteral("sort")},
               {
                   {QStringLiteral("EMR0101"), QStringLiteral("入院记录"), 1, 0, nullText(), 1},
                   {QStringLiteral("EMR0201"), QStringLiteral("病程记录"), 1, nullInt(), nullText(), 2},
                   {QStringLiteral("EMR0301"), QStringLiteral("手术记录"), 0, 0, nullText(), 3},
                   {QStringLiteral("EMR0401"), QStringLiteral("内科专用"), 1, 1, QStringLiteral("01"), 4},
                   {QStringLiteral("EMR0402"), QStringLiteral("外科专用"), 1, 1, QStringLiteral("02"), 5},
                   {QStringLiteral("EMR0601"), QStringLiteral("护理记录"), 1, 0, nullText(), 7},
                   {QStringLiteral("EMR0602"), QStringLiteral("护理评估"), -1, 0, nullText(), 6},
               });
    // An item's bh starts with the number of its category: EMR010101 lies under EMR0101. Item 2 is
    // disabled itself, whereas item 20 is enabled under the disabled category EMR0301, so the two
    // levels can be told apart. Sort order deliberately disagrees with the numbering: item 2 sorts
    // before item 1, and category EMR0602 (sort 6) before EMR0601 (sort 7).
    insertRows(c, QStringLiteral("Emr_ywhdMx"),
               {QStringLiteral("id"), QStringLiteral("bh"), QStringLiteral("mc"), QStringLiteral("Enable"),
                QStringLiteral("sort")},
               {
                   {1, QStringLiteral("EMR010101"), QStringLiteral("入院记录"), 1, 2},
                   {2, QStringLiteral("EMR010102"), QStringLiteral("再次入院"), 0, 1},
                   {10, QStringLiteral("EMR020101"), QStringLiteral("首次病程"), 1, 1},
                   {11, QStringLiteral("EMR020102"), QStringLiteral("日常病程"), -1, 2},
                   {20, QStringLiteral("EMR030101"), QStringLiteral("术前小结"), 1, 1},
                   {30, QStringLiteral("EMR040101"), QStringLiteral("内科评估"), 1, 1},
                   {40, QStringLiteral("EMR040201"), QStringLiteral("外科评估"), 1, 1},
                   {50, QStringLiteral("EMR060101"), QStringLiteral("一般护理"), 1, 1},
                   {55, QStringLiteral("EMR060201"), QStringLiteral("入院评估"), 1, 1},
               });
    const QByteArray body("\x01\x02body", 6), xml("<doc/>");
    // YWHDNO holds the item id as text. Templates 1 and 2 share item 1, so one item can have two
    // defaults; only 1, 2 and 3 carry 默认 in BZ. Templates 8 and 9 hang on item 20 (disabled
    // category) and item 2 (disabled item). Kind 1 names a department in SpecialistName: 内科, 外科,
    // 护理部, which is neither of the two departments, or an empty string. Kind 2 names its owner in
    // Zhxgr; template 7 has an owner but a null kind, and 14 has both an owner and a department.
    insertRows(c, QStringLiteral("Emr_BlGSNew"),
               {QStringLiteral("GSBH"), QStringLiteral("kind"), QStringLiteral("GsMc"), QStringLiteral("YWHDNO"),
                QStringLiteral("IsSingle"), QStringLiteral("SexFiter"), QStringLiteral("MustFiter"),
                QStringLiteral("Zhxgr"), QStringLiteral("BZ"), QStringLiteral("SpecialistName"), QStringLiteral("GsRL"),
                QStringLiteral("XML"), QStringLiteral("usecount")},
               {
                   {1, 0, QStringLiteral("入院A"), QStringLiteral("1"), 0, 0, 1, nullText(), QStringLiteral("默认"), nullText(), body, xml, 5},
                   {2, 0, QStringLiteral("入院B"), QStringLiteral("1"), nullInt(), nullInt(), nullInt(), nullText(), QStringLiteral("默认"), QStringLiteral(""), body, xml, 9},
                   {3, 0, QStringLiteral("首程"), QStringLiteral("10"), 1, 1, 0, nullText(), QStringLiteral("默认"), nullText(), body, xml, 1},
                   {4, 1, QStringLiteral("内科入院"), QStringLiteral("1"), 0, 2, 0, nullText(), nullText(), QStringLiteral("内科"), body, xml, 0},
                   {5, 2, QStringLiteral("张的个人"), QStringLiteral("10"), 0, 0, 0, QStringLiteral("张医生"), nullText(), nullText(), body, xml, 0},
                   {6, 2, QStringLiteral("李的个人"), QStringLiteral("10"), 0, 0, 0, QStringLiteral("李医生"), nullText(), nullText(), body, xml, 0},
                   {7, nullInt(), QStringLiteral("无类"), QStringLiteral("1"), 0, 0, 0, QStringLiteral("张医生"), nullText(), nullText(), body, xml, 0},
                   {8, 0, QStringLiteral("术前"), QStringLiteral("20"), 0, 0, 0, nullText(), nullText(), nullText(), body, xml, 0},
                   {9, 0, QStringLiteral("再入院"), QStringLiteral("2"), 0, 0, 0, nullText(), nullText(), nullText(), body, xml, 0},
                   {10, 1, QStringLiteral("外科入院"), QStringLiteral("1"), 0, 0, 0, nullText(), nullText(), QStringLiteral("外科"), body, xml, 0},
                   {11, 1, QStringLiteral("护理单"), QStringLiteral("50"), 0, 0, 0, nullText(), nullText(), QStringLiteral("护理部"), body, xml, 0},
                   {12, 1, QStringLiteral("无名专科"), QStringLiteral("1"), 0, 0, 0, nullText(), nullText(), QStringLiteral(""), body, xml, 0},
                   {13, 0, QStringLiteral("内科评估单"), QStringLiteral("30"), 0, 0, 0, nullText(), nullText(), nullText(), body, xml, 0},
                   {14, 2, QStringLiteral("张的专科个人"), QStringLiteral("1"), 0, 0, 0, QStringLiteral("张医生"), nullText(), QStringLiteral("内科"), body, xml, 0},
               });
    // Template 3 stands twice in department 01's set.
    insertRows(c, QStringLiteral("Emr_KbMbSet"), {QStringLiteral("kbno"), QStringLiteral("mbno")},
               {{QStringLiteral("01"), QStringLiteral("1")}, {QStringLiteral("01"), QStringLiteral("2")},
                {QStringLiteral("01"), QStringLiteral("3")}, {QStringLiteral("01"), QStringLiteral("3")},
                {QStringLiteral("01"), QStringLiteral("13")}, {QStringLiteral("02"), QStringLiteral("1")},
                {QStringLiteral("02"), QStringLiteral("4")}});
    // Z001 is here twice, as admissions 1 and 2, so a query that ignores the count mixes them.
    // Department 01 has beds 02, 01, 03 and 07 in insertion order, which makes sorting by bed
    // visible. Z003 has an empty state and a case number in small letters, Z004 lies in department
    // 02, and Z006 shares barcode BC1 with the first stay. Z002 is the one stay with a discharge
    // date.
    insertRows(c, QStringLiteral("EMR_DOC_EMR_INFO"),
               {QStringLiteral("ZhuYuanNo"), QStringLiteral("RuYuanCount"), QStringLiteral("PeopleName"),
                QStringLiteral("Sex"), QStringLiteral("PeopleEmrState"), QStringLiteral("ChuangHao"),
                QStringLiteral("BingAnHao"), QStringLiteral("TagReciveUnitID"), QStringLiteral("ZhuZhiYiShengUid"),
                QStringLiteral("ZhuZhiYiShengName"), QStringLiteral("RuYuanDate"), QStringLiteral("ChuYuanDate"),
                QStringLiteral("Barcode")},
               {
                   {QStringLiteral("Z001"), 1, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("在院"), QStringLiteral("02"), QStringLiteral("BA001"), QStringLiteral("01"), QStringLiteral("D01"), QStringLiteral("张医生"), at("2024-03-10T10:00:00"), nullTime(), QStringLiteral("BC1")},
                   {QStringLiteral("Z002"), 1, QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("出院"), QStringLiteral("01"), QStringLiteral("BA002"), QStringLiteral("01"), QStringLiteral("D02"), QStringLiteral("李医生"), at("2024-03-09T08:00:00"), at("2024-03-15T16:30:00"), QStringLiteral("BC2")},
                   {QStringLiteral("Z003"), 1, QStringLiteral("王五"), QStringLiteral("男"), QStringLiteral(""), QStringLiteral("03"), QStringLiteral("ba003"), QStringLiteral("01"), QStringLiteral("D01"), QStringLiteral("张医生"), at("2024-03-11T09:00:00"), nullTime(), QStringLiteral("BC3")},
                   {QStringLiteral("Z004"), 1, QStringLiteral("赵六"), QStringLiteral("女"), QStringLiteral("在院"), QStringLiteral("01"), QStringLiteral("BA004"), QStringLiteral("02"), QStringLiteral("D01"), QStringLiteral("张医生"), at("2024-03-10T00:00:00"), nullTime(), QStringLiteral("BC4")},
                   {QStringLiteral("Z005"), 1, QStringLiteral("钱七"), QStringLiteral("男"), QStringLiteral("在院"), QStringLiteral("05"), QStringLiteral("BA005"), QStringLiteral(""), QStringLiteral("D01"), QStringLiteral("张医生"), at("2024-03-10T00:00:00"), nullTime(), QStringLiteral("BC5")},
                   {QStringLiteral("Z006"), 1, QStringLiteral("孙八"), QStringLiteral("男"), QStringLiteral("在院"), QStringLiteral("06"), QStringLiteral("BA006"), nullText(), QStringLiteral("D01"), QStringLiteral("张医生"), at("2024-03-10T00:00:00"), nullTime(), QStringLiteral("BC1")},
                   {QStringLiteral("Z001"), 2, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("在院"), QStringLiteral("07"), QStringLiteral("BA001"), QStringLiteral("01"), QStringLiteral("D02"), QStringLiteral("李医生"), at("2024-04-01T10:00:00"), nullTime(), QStringLiteral("BC7")},
               });
    // Stay Z001/1 has a record of item 10 and one of a missing item; Z001/2 one of item 1.
    insertRows(c, QStringLiteral("emr_bgblb"),
               {QStringLiteral("ywyno"), QStringLiteral("blmc"), QStringLiteral("zyh"), QStringLiteral("ruyuancount")},
               {{QStringLiteral("10"), QStringLiteral("日常病程1"), QStringLiteral("Z001"), 1},
                {QStringLiteral("99"), QStringLiteral("无项目"), QStringLiteral("Z001"), 1},
                {QStringLiteral("1"), QStringLiteral("二次入院"), QStringLiteral("Z001"), 2}});
    // One nursing record for each admission of Z001, on different items, so a list of one stay and
    // a list of every admission give different rows.
    insertRows(c, QStringLiteral("EMR_NURSEHULI"),
               {QStringLiteral("ywyno"), QStringLiteral("blmc"), QStringLiteral("zyh"), QStringLiteral("ruyuancount")},
               {{QStringLiteral("50"), QStringLiteral("护理1"), QStringLiteral("Z001"), 1},
                {QStringLiteral("55"), QStringLiteral("评估2"), QStringLiteral("Z001"), 2}});
    // Headers (kind 0) and footers (kind 1) share a table and both have levels 0 and 1; the
    // footers add level 2 and a null level.
    insertRows(c, QStringLiteral("EMR_PAGEHEADERFOOTERMARK"),
               {QStringLiteral("DocCode"), QStringLiteral("DocName"), QStringLiteral("JiBie"), QStringLiteral("kind"),
                QStringLiteral("CJR")},
               {{QStringLiteral("H1"), QStringLiteral("院眉"), 0, 0, QStringLiteral("张医生")},
                {QStringLiteral("H2"), QStringLiteral("科眉"), 1, 0, QStringLiteral("张医生")},
                {QStringLiteral("F1"), QStringLiteral("院脚"), 0, 1, QStringLiteral("张医生")},
                {QStringLiteral("F2"), QStringLiteral("科脚"), 1, 1, QStringLiteral("张医生")},
                {QStringLiteral("F3"), QStringLiteral("个脚"), 2, 1, QStringLiteral("张医生")},
                {QStringLiteral("F4"), QStringLiteral("无级脚"), nullInt(), 1, QStringLiteral("张医生")}});
    // These values repeat user D01 and department 01 from the rows above and must change with
    // them: the name matches Zhxgr of templates 5, 7 and 14, the number picks the department's
    // template set. A member's address is passed on, so it stays valid throughout the test body.
    person.GZKH = QStringLiteral("D01");
    person.XM = QStringLiteral("张医生");
    person.KBBH = QStringLiteral("01");
    person.ksmc = QStringLiteral("内科");
    dialect().SetPerson(&person);
    // Doctor is the starting point for each test; a test that needs another workstation switches
    // with as().
    dialect().SetWorkstation(TDialectDataBase::Workstation::Doctor);
}

// A null and an empty string both come out as empty text here, so a test that must tell them apart
// has to look at the value itself.
QStringList DialectTest::column(db::Query& q, const QString& name) {
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) out << q.value(r, q.fieldIndex(name)).toString();
    return out;
}

// The true asks for a statement that returns rows; the deletes in the tests pass false.
QStringList DialectTest::rowsOf(const TDataBase::Statement& st, const QString& name) {
    db::Query q;
    dbo->Query(q, st, true);
    return column(q, name);
}

// Reads the first column of the first row, so the statement should select the count itself.
// Without any row the answer is -1, which keeps "no result" apart from a count of 0.
int DialectTest::count(const QString& sql, const QVariantList& values) {
    db::Query q;
    dbo->Query(q, sql, true, values);
    return q.recordCount() > 0 ? q.value(0, 0).toInt() : -1;
}

}  // namespace dialecttest
