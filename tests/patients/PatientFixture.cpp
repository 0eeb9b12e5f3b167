/*
 * Fills a test database with a known ward and builds the data module that the tests work on.
 * loadWard clears the main tables, inserts departments, wards, users and grants, and passes a
 * fixed list of stays to insertStays, which writes them in one transaction. manyStays computes its
 * rows from an index instead, so the same size gives the same rows. Database errors are reported
 * as gtest failures and handed up as false, which lets a caller stop early. dataModule takes over
 * the database object and makes the new module the global DMod, so its owner must outlive the code
 * that uses that pointer.
 */
#include "tests/patients/PatientFixture.h"

#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace pattest {

namespace {

// Reports the statement with the database's error and returns false. ADD_FAILURE does not leave
// the function, so the caller has to act on the result; loadWard does so by chaining the calls
// with &&.
bool exec(db::Connection& c, const QString& sql, const QVariantList& values = {}) {
    db::Query q(&c);
    q.setSql(sql);
    q.setValues(values);
    if (q.exec()) return true;
    ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError());
    return false;
}

// An empty text becomes a null that still has the type QDateTime, so a stay without a discharge is
// stored as NULL. Other texts have to match the format exactly, since fromString gives an invalid
// date otherwise, and are then converted for the engine in use.
QVariant when(db::Engine engine, const QString& text) {
    if (text.isEmpty()) return QVariant(QMetaType(QMetaType::QDateTime));
    return db::DbValue::bindable(engine, QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The stored words for in hospital, discharged, male and female, shared by the fixed ward and the
// generated stays.
const QString in = QStringLiteral("在院");
const QString out = QStringLiteral("出院");
const QString m = QStringLiteral("男");
const QString f = QStringLiteral("女");

}  // namespace

QString key(const QString& zyh, const QString& count) { return zyh + QLatin1Char('/') + count; }

// The statement is set once and executed per stay with new values. All rows go in or none: the
// first failure rolls back those before it.
bool insertStays(db::Connection& c, const std::vector<Stay>& stays) {
    if (!c.begin()) return false;
    db::Query q(&c);
    q.setSql(QStringLiteral(
        "insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, Sex, PeopleEmrState, ChuangHao, "
        "TagReciveUnitID, ZhuZhiYiShengUid, ZhuZhiYiShengName, RuYuanDate, ChuYuanDate, GuiDang, BingAnHao, "
        "RuYuanZhenDuan, BingQu, NianLing_Sui, NianLing_Yue, NianLing_Tian, ZHAGE) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Stay& s : stays) {
        // Values are bound by position and must keep the order of the column list above. The
        // doctor's name is made from the number, so D01 is stored as "D01名" and not as 王医生 from
        // the user table; a test that needs the real name has to write it itself.
        q.setValues({s.zyh, s.count, s.name, s.sex, s.state, s.bed, s.dept, s.doctor, s.doctor + QStringLiteral("名"),
                     when(c.engine(), s.admitted), when(c.engine(), s.discharged), s.archived ? 1 : 0, s.caseNo,
                     s.diagnosis, s.ward, s.years, s.months, s.days, s.zhage});
        if (!q.exec()) {
            ADD_FAILURE() << qPrintable(s.zyh) << ": " << qPrintable(q.lastError());
            c.rollback();
            return false;
        }
    }
    return c.commit();
}

bool loadWard(db::Connection& c) {
    // The chain stops at the first statement that fails. D09 has zt 0 and N01 has
    // DoctorWorkStation 0, so both differ from the other users of department 01. Among the grants,
    // Z017 goes to two doctors, Z022 is an archived stay and Z999 has no stay at all.
    const bool base =
        exec(c, QStringLiteral("delete from EMR_KB")) && exec(c, QStringLiteral("delete from EMR_YHB")) &&
        exec(c, QStringLiteral("delete from EMR_BQ")) && exec(c, QStringLiteral("delete from EMR_DOC_EMR_INFO")) &&
        exec(c, QStringLiteral("insert into EMR_KB (BH, KSMC) values ('01', '内科'), ('02', '外科'), ('03', '儿科')")) &&
        exec(c, QStringLiteral("insert into EMR_BQ (BH, BQMC) values ('1', '一病区'), ('2', '二病区')")) &&
        exec(c, QStringLiteral(
                    "insert into EMR_YHB (GZKH, XM, KBBH, zt, DoctorWorkStation) values "
                    "('D01', '王医生', '01', 1, 1), ('D02', '李医生', '01', 1, 1), ('D09', '停用医生', '01', 0, 1), "
                    "('N01', '护士甲', '01', 1, 0), ('D03', '赵医生', '02', 1, 1), ('D05', '钱医生', '03', 1, 1)")) &&
        exec(c, QStringLiteral("insert into EMR_SQBRB (XM, ZYH, ruyuancount, SQYSID, ZhuZhiYiShengUid, KBBH) values "
                               "('胡兰', 'Z017', 1, 'D03', 'D01', '02'), ('王芳', 'Z003', 1, 'D02', 'D01', '01'), "
                               "('罗琳', 'Z022', 1, 'D03', 'D01', '02'), ('无此人', 'Z999', 1, 'D03', 'D01', '02'), "
                               "('郭强', 'Z018', 1, 'D03', 'D02', '02'), ('胡兰', 'Z017', 1, 'D05', 'D01', '02')"));
    if (!base) return false;
    // Many rows carry a special value on purpose: Z003 has a blank after the sex and Z006 none,
    // Z007 has a quote in the name, and Z007 and Z003 are admitted at 23:59 and 00:00 on either
    // side of midnight. Z001 appears twice, in hospital with count 2 and archived with count 1.
    // Z028 lies in department 02 but is attended by D01 of 01. Tests name these rows and their
    // values directly, so a change here can break them.
    const QString one = QStringLiteral("一病区"), two = QStringLiteral("二病区");
    // zyh, count, name, sex, state, bed, dept, doctor, admitted, discharged, archived, case, diagnosis, ward, age
    const std::vector<Stay> stays = {
        {"Z001", 2, "张伟", m, in, "10", "01", "D01", "2024-03-01 08:00:00", "", false, "BA001", "高血压病", one, 56, 0, 0, ""},
        {"Z002", 1, "李娜", f, in, "2", "01", "D01", "2024-03-05 14:30:00", "", false, "BA002", "冠状动脉粥样硬化", one, 0, 2, 0, ""},
        {"Z003", 1, "王芳", f + " ", in, "1", "01", "D01", "2024-03-05 00:00:00", "", false, "BA003", "糖尿病", one, 0, 0, 5, ""},
        {"Z004", 1, "刘洋", m, in, "+1", "01", "D01", "2024-03-10 09:00:00", "", false, "BA004", "社区获得性肺炎", one, 3, 2, 0, "3岁2月"},
        {"Z005", 1, "陈静", f, in, "00", "01", "D01", "2024-02-20 10:00:00", "", false, "BA005", "胃炎", one, 40, 0, 0, ""},
        {"Z006", 1, "杨勇", "", in, "", "01", "D01", "2024-02-25 10:00:00", "", false, "BA006", "", one, 0, 0, 0, ""},
        {"Z007", 1, "欧'文", m, in, "3", "01", "D01", "2024-03-04 23:59:00", "", false, "BA007", "头痛", two, 30, 0, 0, ""},
        {"Z008", 1, "赵敏", f, in, "A1", "01", "D01", "2024-03-06 07:00:00", "", false, "BA008", "贫血", two, 25, 0, 0, ""},
        {"Z009", 1, "黄磊", m, in, "5", "01", "D02", "2024-03-02 07:00:00", "", false, "BA009", "哮喘", two, 61, 0, 0, ""},
        {"Z010", 1, "周杰", m, in, "6", "01", "D02", "2024-03-03 07:00:00", "", false, "BA010", "心衰", two, 70, 0, 0, ""},
        {"Z011", 1, "吴刚", m, out, "7", "01", "D01", "2024-01-02 07:00:00", "2024-01-20 10:00:00", false, "BA011", "胆囊炎", one, 50, 0, 0, ""},
        {"Z012", 1, "郑丽", f, out, "8", "01", "D01", "2024-01-05 07:00:00", "2024-01-15 16:00:00", false, "BA012", "肾结石", one, 45, 0, 0, ""},
        {"Z001", 1, "张伟", m, out, "9", "01", "D01", "2023-06-01 07:00:00", "2023-06-10 09:00:00", true, "BA001", "高血压病", one, 55, 0, 0, ""},
        {"Z014", 1, "孙悦", f, out, "11", "01", "D01", "2023-11-20 07:00:00", "2023-12-01 09:00:00", true, "BA014", "甲亢", two, 33, 0, 0, ""},
        {"Z015", 1, "马超", m, out, "12", "01", "D02", "2024-01-10 07:00:00", "2024-02-01 09:00:00", false, "BA015", "痛风", two, 48, 0, 0, ""},
        {"Z016", 1, "朱军", m, in, "1", "02", "D03", "2024-03-01 07:00:00", "", false, "BA016", "阑尾炎", two, 20, 0, 0, ""},
        {"Z017", 1, "胡兰", f, in, "2", "02", "D03", "2024-03-02 07:00:00", "", false, "BA017", "乳腺结节", two, 38, 0, 0, ""},
        {"Z018", 1, "郭强", m, in, "3", "02", "D03", "2024-03-03 07:00:00", "", false, "BA018", "骨折", two, 29, 0, 0, ""},
        {"Z019", 1, "何平", m, in, "4", "02", "D03", "2024-03-04 07:00:00", "", false, "BA019", "疝气", two, 52, 0, 0, ""},
        {"Z020", 1, "高洁", f, in, "10", "02", "D03", "2024-03-05 07:00:00", "", false, "BA020", "甲状腺瘤", two, 41, 0, 0, ""},
        {"Z021", 1, "林峰", m, out, "11", "02", "D03", "2024-02-01 07:00:00", "2024-03-02 09:00:00", false, "BA021", "胆结石", two, 57, 0, 0, ""},
        {"Z022", 1, "罗琳", f, out, "12", "02", "D03", "2024-01-01 07:00:00", "2024-01-30 09:00:00", true, "BA022", "子宫肌瘤", two, 44, 0, 0, ""},
        {"Z023", 1, "梁宇", m, in, "12", "02", "D03", "2024-03-06 07:00:00", "", false, "BA023", "外伤", two, 19, 0, 0, ""},
        {"Z024", 1, "宋佳", f, in, "13", "02", "D03", "2024-03-07 07:00:00", "", false, "BA024", "烧伤", two, 27, 0, 0, ""},
        {"Z025", 1, "谢娟", f, in, "14", "02", "D03", "2024-03-08 07:00:00", "", false, "BA025", "脂肪瘤", two, 36, 0, 0, ""},
        {"Z026", 1, "唐宁", f, in, "1", "03", "D05", "2024-03-01 07:00:00", "", false, "BA026", "腹泻", one, 0, 6, 0, ""},
        {"Z027", 1, "韩冰", f, in, "2", "03", "D05", "2024-03-02 07:00:00", "", false, "BA027", "发热", one, 2, 0, 0, ""},
        {"Z028", 1, "冯涛", m, in, "15", "02", "D01", "2024-03-03 07:00:00", "", false, "BA028", "肠梗阻", two, 63, 0, 0, ""},
        {"Z029", 1, "曹阳", m, in, "16", "02", "D03", "2024-03-04 07:00:00", "", false, "BA029", "腰椎病", two, 58, 0, 0, ""},
        {"Z030", 1, "彭辉", m, in, "17", "02", "D03", "2024-03-05 07:00:00", "", false, "BA030", "疝气", two, 47, 0, 0, ""},
    };
    return insertStays(c, stays);
}

// Nothing is random; each field follows from i. For i = 42 the stay is B000042 with count 1, 张静0,
// female, in hospital, bed 5, department 03, doctor D03, admitted on 2024-01-03 at 02:00.
std::vector<Stay> manyStays(int n) {
    static const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳"};
    std::vector<Stay> stays;
    stays.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int dept = i % 10;
        Stay s;
        s.zyh = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
        s.count = 1 + i % 3;
        // The name parts are plain char literals, so they are decoded as UTF-8. The digit from i %
        // 7 adds variety to the 120 combinations of surname and given name.
        s.name = QString::fromUtf8(surnames[i % 10]) + QString::fromUtf8(given[(i / 10) % 12]) + QString::number(i % 7);
        s.sex = i % 2 ? m : f;
        // Multiples of 5 are discharged and, further down, multiples of 10 archived, so an
        // archived stay is also a discharged one.
        s.state = i % 5 ? in : out;
        s.bed = QString::number(1 + (i / 10) % 500);
        s.dept = QStringLiteral("%1").arg(dept + 1, 2, 10, QLatin1Char('0'));
        s.doctor = QStringLiteral("D%1").arg(dept + 1, 2, 10, QLatin1Char('0'));
        s.admitted = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A stay in hospital keeps the empty text, which insertStays turns into NULL.
        if (s.state == out) s.discharged = QDateTime(QDate(2024, 9, 1), QTime(8, 0)).addSecs(qint64(i) * 600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        s.archived = i % 10 == 0;
        s.caseNo = QStringLiteral("BA%1").arg(i);
        s.diagnosis = QStringLiteral("诊断%1").arg(i % 40);
        s.ward = QStringLiteral("病区%1").arg(dept);
        s.years = 20 + i % 60;
        s.months = s.days = 0;
        stays.push_back(s);
    }
    return stays;
}

// The module is published in DMod before it is filled, and the caller owns it. The user matches
// the D01 row that loadWard writes, so rights and department checks find the same person. ConKind
// is 2 for SQLite and 1 for the other engine.
std::unique_ptr<TDMod> dataModule(std::unique_ptr<TDataBase> db, bool sqlite) {
    auto mod = std::make_unique<TDMod>();
    DMod = mod.get();
    mod->db = std::move(db);
    mod->ConKind = sqlite ? 2 : 1;
    mod->person.GZKH = QStringLiteral("D01");
    mod->person.XM = QStringLiteral("王医生");
    mod->person.KBBH = QStringLiteral("01");
    mod->person.ksmc = QStringLiteral("内科");
    return mod;
}

}  // namespace pattest
