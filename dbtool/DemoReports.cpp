/*
 * Builds a small SQLite database of sample laboratory and examination reports, then points the
 * demo's main database and settings file at it. The samples are constants dated in days before
 * today, so a newly made demo always holds recent reports. writeFile fills a work file with the
 * tables, the interface rows and the samples; Write moves that file into place, then changes
 * emr.mdb and last ConfigEMR.ini. The first failing step ends the run with its reason in error,
 * and earlier steps are not rolled back here.
 */
#include "dbtool/DemoReports.h"

#include "core/TIniFile.h"
#include "platform/db/DbConnection.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"
#include "dbtool/DemoRow.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextCursor>

namespace {

// Counts calendar days back from the local date: daysAgo(6, 8, 30) run on the 10th gives the 4th
// at 08:30.
QDateTime daysAgo(int days, int hour, int minute) {
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute));
}

// The texts are UTF-8 literals read with fromUtf8, except blh and bed, which are plain digits read
// with fromLatin1. The age carries its unit because it is stored as text.
struct Patient {
    const char* blh;
    const char* name;
    const char* sex;
    const char* age;
    const char* bed;
    const char* diagnosis;
};

// Lab and Exam entries keep the addresses of these constants, so they must outlive both lists; at
// namespace scope they do.
const Patient Chen{"2024000101", "陈建国", "男", "67岁", "101", "冠状动脉粥样硬化性心脏病"};
const Patient Liu{"2024000102", "刘桂英", "女", "72岁", "102", "2型糖尿病"};
const Patient Yang{"2024000103", "杨晓东", "男", "45岁", "103", "社区获得性肺炎"};

// One lab report: its result rows in display order (item, value, unit, range, flag).
struct Lab {
    const char* jyh;
    const Patient* patient;
    const char* instrument;
    const char* specimen;
    int daysAgo;
    // Each row needs all five strings, since writeFile reads r[0] to r[4] without checking the
    // length. The flag is typed in, not worked out from the range, so a changed value may need a
    // changed flag; it is empty for a value within range.
    QList<QStringList> results;
};

QList<Lab> labs() {
    return {
        {"JY0101", &Chen, "血液分析仪", "全血", 6,
         {{"白细胞计数(WBC)", "11.8", "10^9/L", "3.5-9.5", "↑"},
          {"中性粒细胞百分比(NEUT%)", "82.1", "%", "40-75", "↑"},
          {"血红蛋白(HGB)", "132", "g/L", "130-175", ""},
          {"血小板计数(PLT)", "215", "10^9/L", "125-350", ""}}},
        {"JY0102", &Chen, "生化分析仪", "血清", 5,
         {{"丙氨酸氨基转移酶(ALT)", "35", "U/L", "9-50", ""},
          {"肌酐(CREA)", "86", "μmol/L", "57-111", ""},
          {"葡萄糖(GLU)", "6.8", "mmol/L", "3.9-6.1", "↑"},
          {"钾(K)", "3.3", "mmol/L", "3.5-5.3", "↓"},
          {"总胆固醇(TC)", "5.9", "mmol/L", "0-5.2", "↑"}}},
        {"JY0103", &Chen, "免疫分析仪", "血清", 2,
         {{"肌酸激酶同工酶(CK-MB)", "12", "U/L", "0-24", ""}, {"肌钙蛋白I(cTnI)", "0.01", "ng/mL", "0-0.04", ""}}},
        {"JY0201", &Liu, "生化分析仪", "全血", 3,
         {{"糖化血红蛋白(HbA1c)", "8.6", "%", "4.0-6.0", "↑"}, {"葡萄糖(GLU)", "9.8", "mmol/L", "3.9-6.1", "↑"}}},
        {"JY0301", &Yang, "血液分析仪", "全血", 4,
         {{"白细胞计数(WBC)", "13.2", "10^9/L", "3.5-9.5", "↑"}, {"C反应蛋白(CRP)", "45.6", "mg/L", "0-10", "↑"}}},
    };
}

struct Exam {
    const char* bgbh;
    const Patient* patient;
    const char* item;
    int daysAgo;
    // Chooses the word stored in YXBZ; it is not derived from the findings or the conclusion, so
    // the three have to be kept in agreement by hand.
    bool normal;
    const char* findings;
    const char* conclusion;
};

const Exam Exams[] = {
    {"JC0101", &Chen, "胸部正位片", 6, true, "两肺纹理清晰，肺野内未见明显实质性病变，心影大小形态正常，双侧膈面光整。",
     "心肺未见明显异常。"},
    {"JC0102", &Chen, "心脏彩超", 4, false, "左房内径增大，室间隔及左室后壁厚度正常上限，左室舒张功能减低，EF 58%。",
     "左房增大；左室舒张功能减低。"},
    {"JC0301", &Yang, "胸部CT平扫", 3, false, "右肺下叶见斑片状密度增高影，边界模糊，其内可见支气管充气征。",
     "右肺下叶炎症，建议治疗后复查。"},
};

// Lays out title, patient line, findings and conclusion as four paragraphs, with insertBlock
// between them, and returns the saved form that goes into the BGNR blob. Lab reports have no such
// document; they exist only as rows.
QByteArray examBody(const Exam& e) {
    richtext::Document doc;
    QTextCursor c(doc.part(richtext::Part::Body));
    doc.insertText(c, QString::fromUtf8(e.item) + QStringLiteral("检查报告"), 0);
    c.insertBlock();
    doc.insertText(c, QStringLiteral("姓名：") + QString::fromUtf8(e.patient->name) + QStringLiteral("　住院号：") +
                          QString::fromLatin1(e.patient->blh),
                   0);
    c.insertBlock();
    doc.insertText(c, QStringLiteral("检查所见：") + QString::fromUtf8(e.findings), 0);
    c.insertBlock();
    doc.insertText(c, QStringLiteral("诊断意见：") + QString::fromUtf8(e.conclusion), 0);
    return richtext::StoredForm::save(doc);
}

bool writeFile(const QString& file, QString* error) {
    // Clears what an interrupted run may have left: the plain "create table" statements would fail
    // on tables that already exist. The result is ignored because having nothing to remove is the
    // normal case.
    QFile::remove(file);
    db::ConnectionParams p;
    p.engine = db::Engine::Sqlite;
    p.file = file;
    p.createIfMissing = true;
    db::Connection c;
    if (!c.open(p)) return demo::fail(error, c.lastError());
    // Tables come before the rows that fill them. The sample inserts further down name no columns,
    // so a changed column order here must be followed there. The number links the interface rows:
    // '1' is the lab type and '2' the exam type in JK_LX, JK_DZ and JK_TABLE.
    const QStringList tables = {
        "create table lis_result (JYH varchar(20), JYSJ timestamp, BLH varchar(20), SBMC varchar(40), BRXM varchar(20),"
        " XB varchar(4), NL varchar(8), SJKS varchar(20), BCH varchar(8), YBLX varchar(20), SJYS varchar(20),"
        " SJSJ varchar(20), ZD varchar(60), JYCZY varchar(20), SHR varchar(20), MC varchar(60), JG varchar(20),"
        " DW varchar(20), CKZ varchar(20), TSXX varchar(4), XH integer, ZT integer)",
        "create table pacs_report (BGBH varchar(20), JCXM varchar(40), ZDRQ timestamp, YXBZ varchar(10), BGNR blob,"
        " BLH varchar(20), BRXM varchar(20))",
        "create table JK_LX (BH varchar(20), LX varchar(20), SQL_WHERE varchar(400), SQL varchar(400))",
        "create table JK_DZ (JKBH varchar(20), ZDMC varchar(40), DZZD varchar(40))",
        "create table JK_TABLE (JKBH varchar(20), JK_TABLE varchar(40))",
        // Lab reports by their rows in lis_result, exam reports one a row of pacs_report.
        "insert into JK_LX values ('1', 'JYBG', 'where ZT = 1', 'select * from lis_result where ZT = 1')",
        "insert into JK_LX values ('2', 'JCBG', '', 'select BGBH, JCXM, ZDRQ, YXBZ, BGNR from pacs_report')",
        "insert into JK_DZ values ('1', 'BLH', 'BLH'), ('1', 'BRXM', 'BRXM'), ('1', 'JYSJ', 'JYSJ'), ('1', 'DYSX', 'XH'),"
        " ('2', 'BLH', 'BLH'), ('2', 'BRXM', 'BRXM'), ('2', 'ZDRQ', 'ZDRQ')",
        "insert into JK_TABLE values ('1', 'lis_result')",
    };
    for (const QString& sql : tables)
        if (!demo::exec(c, sql, {}, error)) return false;
    for (const Lab& lab : labs()) {
        // Taken once per report so that all its rows carry the same time.
        const QDateTime at = daysAgo(lab.daysAgo, 8, 30);
        // Restarts for each report and is raised before use: JY0101 with its four results gives
        // four rows numbered 1 to 4 in XH, the column that JK_DZ maps DYSX to.
        int order = 0;
        for (const QStringList& r : lab.results) {
            const Patient& p = *lab.patient;
            // Placeholders and literals together follow the 22 columns of lis_result. SJSJ gets a
            // text one hour before the report time, 07:30 for 08:30. The closing 1 is ZT; the lab
            // statement in JK_LX selects only rows with that value.
            if (!demo::exec(c,
                            QStringLiteral("insert into lis_result values (?, ?, ?, ?, ?, ?, ?, '内科', ?, ?, '张明', ?, ?,"
                                           " '王检', '李审', ?, ?, ?, ?, ?, ?, 1)"),
                            {QString::fromLatin1(lab.jyh), at, QString::fromLatin1(p.blh), QString::fromUtf8(lab.instrument),
                             QString::fromUtf8(p.name), QString::fromUtf8(p.sex), QString::fromUtf8(p.age),
                             QString::fromLatin1(p.bed), QString::fromUtf8(lab.specimen),
                             at.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")), QString::fromUtf8(p.diagnosis),
                             r[0], r[1], r[2], r[3], r[4], ++order},
                            error))
                return false;
        }
    }
    for (const Exam& e : Exams)
        if (!demo::exec(c, QStringLiteral("insert into pacs_report values (?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(e.bgbh), QString::fromUtf8(e.item), daysAgo(e.daysAgo, 10, 0),
                         e.normal ? QStringLiteral("正常") : QStringLiteral("异常"), examBody(e),
                         QString::fromLatin1(e.patient->blh), QString::fromUtf8(e.patient->name)},
                        error))
            return false;
    return true;
}

}  // namespace

// Expects emr.mdb with its EMR_InterfaceConfig table to be in the folder already; main calls this
// after the local database has been created.
bool DemoReports::Write(const QString& folder, QString* error) {
    const QDir dir(folder);
    // Made beside its place and moved there when complete.
    const QString file = dir.filePath(FileName), work = file + QStringLiteral(".new");
    // Dropping only the work file leaves an earlier demo-reports.db as it was when the new one
    // can't be built.
    if (!writeFile(work, error)) {
        QFile::remove(work);
        return false;
    }
    // QFile::rename does not replace an existing file, so an old copy has to go first; without one
    // the removal is skipped.
    if ((QFile::exists(file) && !QFile::remove(file)) || !QFile::rename(work, file))
        return demo::fail(error, QStringLiteral("cannot write %1").arg(file));

    db::ConnectionParams p;
    p.engine = db::Engine::Sqlite;
    p.file = dir.filePath(QStringLiteral("emr.mdb"));
    db::Connection c;
    if (!c.open(p)) return demo::fail(error, c.lastError());
    // The three placeholders are number, interface name and file name; the server and login
    // columns stay empty and ZT is 1. The column user is quoted because it is a reserved word in
    // standard SQL.
    const QString insert = QStringLiteral(
        "insert into EMR_InterfaceConfig (BH, InterfaceName, Server, DataBase, \"user\", PassWord, ZT)"
        " values (?, ?, '', ?, '', '', 1)");
    // Deleting first lets the tool run again without doubling the rows, and also removes a JK row
    // kept under another number. The || chain stops at the first statement that fails.
    if (!demo::exec(c, QStringLiteral("delete from EMR_InterfaceConfig where BH in ('01', '02', '03') or InterfaceName = 'JK'"),
                    {}, error) ||
        !demo::exec(c, insert, {QStringLiteral("01"), QStringLiteral("PACS"), FileName}, error) ||
        !demo::exec(c, insert, {QStringLiteral("02"), QStringLiteral("LIS"), FileName}, error) ||
        !demo::exec(c, insert, {QStringLiteral("03"), QStringLiteral("JK"), FileName}, error))
        return false;
    c.close();
    TIniFile ini(dir.filePath(QStringLiteral("ConfigEMR.ini")));
    // Written last, so the setting changes only once the file and its interface rows are in place.
    // fail returns false, which makes the whole expression false when the write fails.
    return ini.WriteString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"), QStringLiteral("QSQLITE")) ||
           demo::fail(error, QStringLiteral("cannot write %1").arg(ini.FileName()));
}
