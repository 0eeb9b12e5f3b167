/*
 * Carries stays, with their records and vital-sign charts, between the main database and an
 * exchange file. Mode 0 lists stays from the database, writes the checked ones to a new file and
 * can delete them afterwards; any other mode lists stays out of chosen files and stores the
 * checked ones. Both directions go through DMod->ADO_Acs, which serves one file at a time, so the
 * right file must be open before its columns or rows are asked for. An export is a single
 * transaction on the file, an import one transaction per stay.
 */
#include "patients/Tfm_BrDCR.h"

#include "core/ExchangeFile.h"
#include "core/KeyTransaction.h"
#include "core/StoredBody.h"
#include "core/TemplateCodec.h"
#include "core/TDMod.h"
#include "patients/StayFilterPanel.h"
#include "patients/StayList.h"
#include "platform/db/BulkWrite.h"
#include "platform/db/DbQuery.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/richtext/Document.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kFilter = QStringLiteral("*.br (*.br)");
const QString kKind = QStringLiteral("患者导出文件");

// The file's two tables, their columns in the order the format gives them.
const char* kStayTable =
    "CREATE TABLE [EMR_DOC_EMR_INFO] ( ZhuYuanNo varchar (50) NOT NULL, PeopleName varchar (40) NULL,"
    " UnitID varchar (50) NULL, UnitName varchar (100) NULL, PeopleEmrState varchar (50) NULL,"
    " MainMgrDoctorUid varchar (40) NULL, MainMgrDoctorName varchar (40) NULL, HelperUidList varchar (200) NULL,"
    " HelperNameList varchar(200) NULL, ZhuZhiYiShengUid varchar (40) NULL, ZhuZhiYiShengName varchar (40) NULL,"
    " TagReciveUnitID varchar (50) NULL, TagReciveDoctorUid varchar (40) NULL, DanWei varchar (200) NULL,"
    " ZhiYe varchar (100) NULL, Sex varchar (10) NULL, NianLing_Sui int NULL, NianLing_Yue int NULL,"
    " NianLing_Tian int NULL, f_Age float NULL, MinZu varchar (30) NULL, GuoJi varchar (50) NULL,"
    " Address varchar (160) NULL, HunYin varchar (20) NULL, JiGuan varchar (60) NULL, PostCode varchar (6) NULL,"
    " YiBaoLeiXing varchar (100) NULL, BingAnHao varchar (40) NULL, MenZhenNo varchar (40) NULL,"
    " RuYuanCount int NULL, BingQu varchar (40) NULL, ChuangHao varchar (30) NULL,"
    " RuYuanDate_InputMode varchar (100) NULL, RuYuanDate datetime NULL, RuYuanDate_Str varchar (100) NULL,"
    " BingShiCaiJiDate_InputMode varchar (100) NULL, BingShiCaiJiDate datetime NULL,"
    " BingShiCaiJiDate_Str varchar (100) NULL, RuYuanZhenDuan varchar(200) NULL, JiBingLeiXing varchar (200) NULL,"
    " ChuYuanDate datetime NULL, ChuYuanZhenDuan varchar(200) NULL, ZhiLiaoChuli varchar(200) NULL,"
    " ZhiLiaoJieGuo varchar(200) NULL, ShangKouYuHe varchar (100) NULL, GuiDangDate datetime NULL,"
    " BingShiSayer varchar (40) NULL, KeKaoChengDu varchar (40) NULL, ZhuYuanLeiBie varchar (40) NULL,"
    " RuYuanShiBingQing varchar (40) NULL, FaBingJieQi varchar (60) NULL, CertificateType varchar (40) NULL,"
    " CertificateCode varchar (50) NULL, FuJian blob, LianXiRenXingMing varchar (50) NULL,"
    " GuanXi varchar (50) NULL, LianXiRenDianHua varchar (50) NULL, LianXiRenZhuZhi varchar(200) NULL,"
    " LianXiRenYouBian varchar (6) NULL, Memo varchar(200) NULL, Photo blob, Barcode varchar (50) NULL,"
    " CSNY datetime NULL, GuiDang int NOT NULL )";
// BH is numbered by the file itself: CopyStaysToFile leaves it out of its insert, and ImportStay
// leaves it out again, so a record's number is not carried from one database to the other.
const char* kRecordTable =
    "CREATE TABLE [EMR_BGBLB] ( BH integer primary key autoincrement, YwyNo varchar (50) NULL, BLLX int NULL,"
    " BLMC varchar (255) NULL, JGBH int NULL, GSBH int NULL, ZYH varchar (20) NULL, ZYCS int NULL, BLNR blob NULL,"
    " ZSK blob NULL, XGHJ blob NULL, DYBZ int NULL, GDBZ int NULL, GKBZ int NULL, QRBZ int NULL,"
    " SZQM varchar (255) NULL, CJR varchar (40) NULL, CJRQ datetime NULL, ZHXGR varchar (40) NULL,"
    " ZHXGRQ datetime NULL, Head blob NULL, Headimage blob NULL, Foot blob NULL, Footimage blob NULL,"
    " RuYuanCount int NULL )";
// The stay's vital-sign chart: its days and their six time slots.
const char* kChartDayTable =
    "CREATE TABLE [Emr_TwdDate] ( idNo varchar (50) NOT NULL, Zyh varchar (50) NULL, ruyuancount int NULL,"
    " mb varchar (50) NULL, xy1 varchar (50) NULL, xy2 varchar (50) NULL, zryl varchar (50) NULL,"
    " pc_db varchar (50) NULL, pc_nl varchar (50) NULL, pc_qt varchar (50) NULL, tz varchar (50) NULL,"
    " ps varchar (50) NULL, qt varchar (50) NULL, date varchar (50) NULL, inputdatetime datetime NULL,"
    " operator varchar (50) NULL, ssts varchar (50) NULL, edt_Ryl varchar (50) NULL, edt_YSL varchar (50) NULL,"
    " edt_RLQT varchar (50) NULL, edt_CLLL varchar (50) NULL, edt_CLYLL varchar (50) NULL,"
    " edt_CLQT varchar (50) NULL, edt_DB varchar (50) NULL, edt_TZ varchar (50) NULL, edt_SSTS varchar (50) NULL,"
    " edt_QT varchar (50) NULL, edt_Hight varchar (50) NULL, edt_zyts varchar (50) NULL )";
// twdno holds the idNo of the day a slot belongs to. No constraint ties the two tables; the link
// lives in the queries of copyChartToFile and importChart.
const char* kChartSlotTable =
    "CREATE TABLE [Erm_TwdSub] ( twdno varchar (50) NULL, htime varchar (50) NULL, kb varchar (50) NULL,"
    " yb varchar (50) NULL, gb varchar (50) NULL, mb varchar (50) NULL, hx varchar (50) NULL, xl varchar (50) NULL,"
    " event varchar (50) NULL, eventtime datetime NULL, wljw varchar (50) NULL )";
// The prefixes differ, Emr_ for the days and Erm_ for the slots. They must match the CREATE
// statements above and the main database's tables, as the same names are used on both sides.
// kChartDays also names the lock that ImportStay takes.
const QString kChartDays = QStringLiteral("Emr_TwdDate");
const QString kChartSlots = QStringLiteral("Erm_TwdSub");

// Two stays with ZYH and RuYuanCount give "(ZYH = ? and RuYuanCount = ?) or (ZYH = ? and
// RuYuanCount = ?)" and append four values, the number before the count for each stay. The list
// must not be empty, or the caller's statement would end at its "where"; suiButton3Click turns an
// empty choice away.
QString stayWhere(const QList<Tfm_BrDCR::Stay>& stays, const QString& number, const QString& count,
                  QVariantList* values) {
    QStringList parts;
    for (const Tfm_BrDCR::Stay& s : stays) {
        parts << QStringLiteral("(%1 = ? and %2 = ?)").arg(number, count);
        *values << s.first << s.second;
    }
    return parts.join(QStringLiteral(" or "));
}

// Column names go into the text as they are and the values are left as placeholders: three columns
// give "(a,b,c) values (?,?,?)". The bound list must have the same length and order, which is why
// callers build it with rowValues from the same column list.
QString insertInto(const QString& table, const QStringList& columns) {
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(',') +
           QLatin1Char(')');
}

// The columns of `to` that `from` also has, but those left out (compared in lower case).
QStringList shared(const QStringList& to, const QStringList& from, const QStringList& leftOut) {
    // The result keeps the order and spelling of `to`, the side that gets the rows. Only the
    // column's own name is lowered for the second test, so the entries of `leftOut` must be in
    // lower case already: ROW_ID is dropped by "row_id", but "ROW_ID" in the list would drop
    // nothing.
    QStringList columns;
    for (const QString& c : to)
        if (from.contains(c, Qt::CaseInsensitive) && !leftOut.contains(c.toLower())) columns << c;
    return columns;
}

// Values are fetched by name and returned in the order of `columns`, so source and target tables
// may order their columns differently.
QVariantList rowValues(const db::Query& q, const QStringList& columns) {
    QVariantList values;
    values.reserve(columns.size());
    for (const QString& c : columns) values << q.value(c);
    return values;
}

// Runs on the main database and gives back just success or failure, so that callers can chain
// statements with && and stop at the first that fails.
bool execMain(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, false, values, &ok);
    return ok;
}

// The same for the exchange file that is open at the moment.
bool execFile(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    DMod->QueryLocal(q, sql, false, values, &ok);
    return ok;
}

}  // namespace

// The mode is settled here for the life of the dialog. The buttons are created in both modes and
// the unsuitable ones hidden, so the slots can use any of them without a null check.
Tfm_BrDCR::Tfm_BrDCR(QWidget* owner, int mode)
    : StayPickDialog(owner, QStringLiteral("fm_BrDCR"), QStringLiteral("患者导出导入")), mode_(mode) {
    chkdel = new QCheckBox(QStringLiteral("导出并从数据库中删除"), this);
    chkdel->setObjectName(QStringLiteral("chkdel"));
    ButtonBar()->insertWidget(0, chkdel);
    suiButton5 = AddButton("suiButton5", QStringLiteral("打开文件"));
    suiButton1 = AddButton("suiButton1", QStringLiteral("全  选"));
    suiButton2 = AddButton("suiButton2", QStringLiteral("清  空"));
    suiButton3 = AddButton("suiButton3", QStringLiteral("确  定"));
    suiButton4 = AddButton("suiButton4", QStringLiteral("取  消"));
    connect(suiButton5, &QPushButton::clicked, this, &Tfm_BrDCR::suiButton5Click);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_BrDCR::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_BrDCR::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_BrDCR::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tfm_BrDCR::suiButton4Click);
    connect(Panel3, &StayFilterPanel::search, this, &Tfm_BrDCR::btnqueryClick);
    resize(900, 600);

    Panel3->FillDoctors();
    // Import gets its list from suiButton5Click, so the database filter and the delete box have no
    // use there. Export searches at once, after the panel's doctors have been filled in.
    if (mode_ != 0) {
        Panel3->hide();
        chkdel->hide();
    } else {
        suiButton5->hide();
        FindStays();
    }
}

Tfm_BrDCR::~Tfm_BrDCR() = default;

void Tfm_BrDCR::suiButton1Click() { ListView1->SetAllChecked(true); }

void Tfm_BrDCR::suiButton2Click() { ListView1->SetAllChecked(false); }

void Tfm_BrDCR::suiButton4Click() { close(); }

// Stays from files start out checked, as whoever opens a file usually wants its whole content;
// those found by FindStays are left as AddStay makes them.
void Tfm_BrDCR::suiButton5Click() {
    ListFileStays();
    ListView1->SetAllChecked(true);
}

void Tfm_BrDCR::btnqueryClick() { FindStays(); }

// The list is emptied before the dates are read, so dates the panel rejects leave an empty list
// rather than the results of an earlier search.
void Tfm_BrDCR::FindStays() {
    ListView1->clear();
    QString dates[4];
    if (!Panel3->Dates(dates)) return;
    db::Query q;
    // The arguments are told apart by position alone: the first two dates stand on either side of
    // suiEdit1, the last two after the department. A value moved or dropped would filter on the
    // wrong field without any compile error.
    DMod->db->SearchPatients(
        q, {Panel3->edt_BinAnno->text(), Panel3->Edit1->text(), Panel3->Edit2->text(), dates[0],
            Panel3->suiEdit1->text(), dates[1], Panel3->ComboBox1->currentText(), QString(), DMod->person.KBBH.trimmed(),
            dates[2], dates[3], Panel3->cbbgzkh->currentText()});
    for (bool more = q.first(); more && !q.eof(); more = q.next()) addStay(q);
}

// The order of the columns must follow StayList's: suiButton3Click and importChecked read the
// number and count back by its indexes and the name from column 0. `path` is the file the stay
// came from, which importChecked needs to open it again.
void Tfm_BrDCR::addStay(const db::Query& q, const QString& path) {
    QStringList texts;
    for (const char* column : {"PeopleName", "ZhuYuanNo", "BingAnHao", "Sex", "chuanghao", "PeopleEmrState",
                               "ruyuancount", "ZhuZhiYiShengUid"})
        texts << q.field(QLatin1String(column)).toString();
    ListView1->AddStay(texts, path);
}

// The stays gathered here serve the export and the check for an empty choice. importChecked walks
// the checked rows itself, because it also needs each row's file path and has to tell a missing
// count from a zero, which toInt() alone cannot.
void Tfm_BrDCR::suiButton3Click() {
    QList<Stay> stays;
    for (QTreeWidgetItem* item : ListView1->Checked())
        stays << Stay{item->text(StayList::ZhuYuanNo), item->text(StayList::Count).toInt()};
    if (stays.isEmpty()) {
        DMod->ErrorBox.ShowError(kHint, QStringLiteral("请先选择患者！"));
        return;
    }
    if (mode_ == 0)
        exportChecked(stays);
    else
        importChecked();
}

// ---- export --------------------------------------------------------------------------

void Tfm_BrDCR::exportChecked(const QList<Stay>& stays) {
    // The stays are read afresh from the database by their keys, so the doctor compared below is
    // the one stored now and not the one shown when the list was filled.
    QVariantList values;
    const QString where = stayWhere(stays, QStringLiteral("ZhuYuanNo"), QStringLiteral("RuYuanCount"), &values);
    db::Query rows;
    bool ok = false;
    DMod->db->Query(rows, QStringLiteral("select * from EMR_DOC_EMR_INFO where ") + where, true, values, &ok);
    if (!ok) return;
    // Deleting a stay is its attending doctor's: refused before anything is written.
    if (chkdel->isChecked())
        for (bool more = rows.first(); more && !rows.eof(); more = rows.next())
            if (rows.field(QStringLiteral("ZhuZhiYiShengUid")).toString() != DMod->person.GZKH) {
                DMod->ErrorBox.ShowError(kHint, QStringLiteral("对不起你没有修改权限！"));
                return;
            }
    // The permission check may have walked the rows to their end; they are rewound before the
    // export reads them.
    rows.first();
    const bool exported = ExportToFile(rows, ProgressBar1);
    if (exported) DMod->ErrorBox.ShowInfo(kHint, QStringLiteral("导出成功！"));
    else DMod->ErrorBox.ShowError(kHint, QStringLiteral("导出失败！"));
    // Nothing is deleted unless the file was written and committed. The rows leave the list once
    // the delete has gone through; deleting a QTreeWidgetItem also takes it out of its tree.
    if (!exported || !chkdel->isChecked() || !deleteStays(stays)) return;
    for (QTreeWidgetItem* item : ListView1->Checked()) delete item;
}

// Removes the stays and their records between one begin and commit, so that a stay is not lost
// while its records remain or the other way round. The && skips the second delete when the first
// fails, and both failures end in the rollback.
bool Tfm_BrDCR::deleteStays(const QList<Stay>& stays) {
    db::Connection& c = DMod->db->MainConnection;
    if (!c.begin()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), c.lastError());
        return false;
    }
    QVariantList stayValues, recordValues;
    const QString stayKey = stayWhere(stays, QStringLiteral("ZhuYuanNo"), QStringLiteral("RuYuanCount"), &stayValues);
    const QString recordKey = stayWhere(stays, QStringLiteral("ZYH"), QStringLiteral("RuYuanCount"), &recordValues);
    const bool deleted = execMain(QStringLiteral("delete from EMR_DOC_EMR_INFO where ") + stayKey, stayValues) &&
                         execMain(QStringLiteral("delete from EMR_BGBLB where ") + recordKey, recordValues);
    if (deleted && c.commit()) return true;
    // A failed statement leaves `deleted` false, so this message is for a commit that did not go
    // through.
    if (deleted) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), c.lastError());
    c.rollback();
    return false;
}

// Returns true only with a complete, committed file at the chosen path. A cancelled choice, a
// missing folder or a refusal to replace also return false, and exportChecked reports them like
// any other failure.
bool Tfm_BrDCR::ExportToFile(db::Query& stays, QProgressBar* progress) {
    const QString folder = ExchangeFile::Folder(QStringLiteral("患者"));
    if (folder.isEmpty()) return false;
    QString path = ui::FileChooser::saveFile(this, folder, QString(), kFilter);
    if (path.isEmpty()) return false;
    // The suffix is added before the check for an existing file, so that the check sees the final
    // name: "ward" is tested as "ward.br", while "ward.old" keeps its own suffix.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".br");
    if (QFileInfo::exists(path)) {
        if (!DMod->ErrorBox.Confirm(kHint, QStringLiteral("文件已存在，是否替换?"))) return false;
        // The old file goes before the new one is created, so from here on a failed export does
        // not bring it back.
        if (!QFile::remove(path)) return false;
    }
    if (!ExchangeFile::CreateEmpty(path)) return false;
    // Half a file would pass for a good one: it goes when the tables or rows fail.
    if (ExchangeFile::Open(path) && CreateFileTables() && CopyStaysToFile(stays, progress)) return true;
    // CreateFileTables can fail with the file still open, and some platforms do not remove an open
    // file, so it is closed first.
    DMod->ADO_Acs.close();
    QFile::remove(path);
    return false;
}

// Must run before CopyStaysToFile, which takes its column lists from the tables created here.
bool Tfm_BrDCR::CreateFileTables() {
    return execFile(QLatin1String(kStayTable), {}) && execFile(QLatin1String(kRecordTable), {}) &&
           execFile(QLatin1String(kChartDayTable), {}) && execFile(QLatin1String(kChartSlotTable), {});
}

// Copies the days of one stay and, for each day, its slots. The source's idNo and twdno are
// written unchanged, so the link between them holds inside the file; importChart replaces both.
// Runs inside the transaction that CopyStaysToFile has begun, and stops at the first failure for
// the caller to roll back.
bool Tfm_BrDCR::copyChartToFile(const QString& zyh, int count) {
    db::Connection& file = DMod->ADO_Acs;
    const QStringList dayColumns = file.columns(kChartDays);
    const QStringList slotColumns = file.columns(kChartSlots);
    db::Query days;
    bool ok = false;
    DMod->db->Query(days, QStringLiteral(" select * from Emr_TwdDate where zyh = ? and ruyuancount = ?"), true,
                    {zyh, count}, &ok);
    for (bool more = ok && days.first(); ok && more && !days.eof(); more = days.next()) {
        ok = execFile(insertInto(kChartDays, dayColumns), rowValues(days, dayColumns));
        db::Query times;
        if (ok)
            DMod->db->Query(times, QStringLiteral(" select * from Erm_TwdSub where twdno = ?"), true,
                            {days.field(QStringLiteral("idNo")).toString()}, &ok);
        for (bool s = ok && times.first(); ok && s && !times.eof(); s = times.next())
            ok = execFile(insertInto(kChartSlots, slotColumns), rowValues(times, slotColumns));
    }
    return ok;
}

// Replaces one stay's chart by the file's, inside the transaction of ImportStay: false tells that
// caller to roll back, which also restores the rows deleted here. A file that has the chart tables
// but no day for this stay leaves the stay without a chart.
bool Tfm_BrDCR::importChart(const QString& zyh, int count) {
    db::Connection& main = DMod->db->MainConnection;
    db::Connection& file = DMod->ADO_Acs;
    const QStringList fileDays = file.columns(kChartDays);
    // A file of the older form has no chart: the stay's chart here stays as it is.
    if (fileDays.isEmpty()) return true;
    // The keys are left out because the inserts below put newly taken ones in front; leaving them
    // in would name the same column twice.
    const QStringList dayColumns = shared(main.columns(kChartDays), fileDays, {QStringLiteral("idno"), QStringLiteral("row_id")});
    const QStringList slotColumns = shared(main.columns(kChartSlots), file.columns(kChartSlots),
                                           {QStringLiteral("twdno"), QStringLiteral("row_id")});
    // Sorted by date, so the days are given their new keys in the order of the date text.
    db::Query days;
    bool ok = false;
    DMod->QueryLocal(days, QStringLiteral(" select * from Emr_TwdDate where Zyh = ? and ruyuancount = ? order by date"),
                     true, {zyh, count}, &ok);
    // The file's days have been read before anything is deleted. The slots are deleted ahead of
    // the days, since their delete finds them through the day rows.
    if (!ok) return false;
    // The file's copy replaces the chart kept here.
    if (!execMain(QStringLiteral(" delete from Erm_TwdSub where twdno in (select idNo from Emr_TwdDate where zyh = ? "
                                 "and ruyuancount = ?)"),
                  {zyh, count}) ||
        !execMain(QStringLiteral(" delete from Emr_TwdDate where zyh = ? and ruyuancount = ?"), {zyh, count}))
        return false;
    // Day keys are numbered by this database, as records are: another database's keys may
    // be taken here by other patients' days.
    const QString insertDay = insertInto(kChartDays, QStringList{QStringLiteral("idNo")} + dayColumns);
    const QString insertSlot = insertInto(kChartSlots, QStringList{QStringLiteral("twdno")} + slotColumns);
    for (bool more = days.first(); more && !days.eof(); more = days.next()) {
        QString error;
        // The key is taken on the connection that carries the caller's transaction. If the file
        // has a day with idNo A and two slots with twdno A, and the key taken is B, the day and
        // both slots are stored under B.
        const QString id = TDMod::NextSerialNoOn(main, kChartDays, QStringLiteral("idNo"), 5, true, &error);
        if (id.isEmpty()) return false;
        if (!execMain(insertDay, QVariantList{id} + rowValues(days, dayColumns))) return false;
        db::Query times;
        // Looked up by the file's old key, as the new one is unknown to the file.
        DMod->QueryLocal(times, QStringLiteral(" select * from Erm_TwdSub where twdno = ?"), true,
                         {days.field(QStringLiteral("idNo")).toString()}, &ok);
        if (!ok) return false;
        for (bool s = times.first(); s && !times.eof(); s = times.next())
            if (!execMain(insertSlot, QVariantList{id} + rowValues(times, slotColumns))) return false;
    }
    return true;
}

// Writes each stay's records, then its chart, then the stay itself, in one transaction for the
// whole file: one failed row undoes all of them, and ExportToFile then removes the file. The file
// is closed on success and on failure.
bool Tfm_BrDCR::CopyStaysToFile(db::Query& stays, QProgressBar* progress) {
    ExchangeFile::ResetProgress(progress, stays.recordCount());
    db::Connection& file = DMod->ADO_Acs;
    // The file's own columns decide what is exported, so a column that only the main database has
    // does not get in.
    const QStringList stayColumns = file.columns(QStringLiteral("EMR_DOC_EMR_INFO"));
    // Both lists are the same here: shared() serves just to drop BH, which the file numbers
    // itself.
    const QStringList recordColumns =
        shared(file.columns(QStringLiteral("EMR_BGBLB")), file.columns(QStringLiteral("EMR_BGBLB")), {QStringLiteral("bh")});
    const QString insertStay = insertInto(QStringLiteral("EMR_DOC_EMR_INFO"), stayColumns);
    const QString insertRecord = insertInto(QStringLiteral("EMR_BGBLB"), recordColumns);
    // An empty column list means the table could not be found in the file, and an insert without
    // columns could not work.
    bool ok = !stayColumns.isEmpty() && file.begin();
    for (bool more = ok && stays.first(); ok && more && !stays.eof(); more = stays.next()) {
        const QString zyh = stays.field(QStringLiteral("ZhuYuanNo")).toString();
        db::Query records;
        DMod->db->Query(records, QStringLiteral(" select *  from EMR_BGBLB where ZYH = ? and ruyuancount = ?"), true,
                        {zyh, stays.field(QStringLiteral("RuYuanCount")).toInt()}, &ok);
        for (bool r = ok && records.first(); ok && r && !records.eof(); r = records.next())
            ok = execFile(insertRecord, rowValues(records, recordColumns));
        ok = ok && copyChartToFile(zyh, stays.field(QStringLiteral("RuYuanCount")).toInt());
        ok = ok && execFile(insertStay, rowValues(stays, stayColumns));
        ExchangeFile::Advance(progress);
    }
    ok = ok && file.commit();
    if (!ok) file.rollback();
    file.close();
    ExchangeFile::FinishProgress(progress, ok);
    return ok;
}

// ---- import --------------------------------------------------------------------------

bool Tfm_BrDCR::openToRead(const QString& path, QString* problem) {
    // Just these two tables are required. The chart tables are not, so a file of the older form
    // still opens and importChart passes over its absence.
    return ExchangeFile::OpenToRead(path, {QStringLiteral("EMR_DOC_EMR_INFO"), QStringLiteral("EMR_BGBLB")}, kKind,
                                    problem);
}

void Tfm_BrDCR::ListFileStays() {
    const QString folder = ExchangeFile::Folder(QStringLiteral("患者"));
    if (folder.isEmpty()) return;
    const QStringList files = ui::FileChooser::openFiles(this, folder, kFilter);
    if (files.isEmpty()) return;
    // Cleared after the choice, so cancelling the file dialog keeps the list as it was.
    ListView1->clear();
    QStringList problems;
    for (const QString& path : files) {
        // A file that does not open is noted and the others are still listed; the problems are
        // shown together at the end. Each file opened takes the place of the one before it in
        // ADO_Acs.
        QString problem;
        if (!openToRead(path, &problem)) {
            problems << problem;
            continue;
        }
        // The list shows no photo: a file of photos is not read for it (nor are the
        // columns stored behind them).
        db::Query q;
        bool ok = false;
        DMod->QueryLocal(q, QStringLiteral(" select BingAnHao,ZhuYuanNo,ruyuancount,PeopleName,Sex,PeopleEmrState,"
                                           "chuanghao,ZhuZhiYiShengUid from EMR_DOC_EMR_INFO "),
                         true, {}, &ok);
        if (!ok) problems << ExchangeFile::Damaged(path);
        for (bool more = ok && q.first(); more && !q.eof(); more = q.next()) addStay(q, path);
    }
    DMod->ADO_Acs.close();
    if (!problems.isEmpty()) DMod->ErrorBox.ShowError(kHint, problems.join(QLatin1Char('\n')));
}

// Takes the checked rows one by one, opening each one's file anew, since ListFileStays leaves none
// open and neighbouring rows may come from different files. A stay that is turned down is noted in
// refused_, here or by ImportStay, and the rest go on.
void Tfm_BrDCR::importChecked() {
    bool imported = false;
    refused_.clear();
    for (QTreeWidgetItem* item : ListView1->Checked()) {
        const QString path = item->data(0, Qt::UserRole).toString();
        const QString zyh = item->text(StayList::ZhuYuanNo);
        bool counted = false;
        // `counted` keeps a blank count apart from a real zero: "" gives 0 with counted false and
        // is refused, "0" gives 0 with counted true and is a valid key.
        const int count = item->text(StayList::Count).trimmed().toInt(&counted);
        // Without both a stay has no key to be stored under.
        if (zyh.trimmed().isEmpty() || !counted) {
            refused_ << stayName(item->text(0), zyh.trimmed()) + QStringLiteral("：没有住院号或入院次数");
            continue;
        }
        QString problem;
        // A file that no longer opens ends the run. Stays imported before it are already
        // committed, so the dialog is still accepted for their sake.
        if (!openToRead(path, &problem)) {
            ui::MessageBox::platform(QStringLiteral("提示"), problem, ui::BoxIcon::Critical);
            if (imported) accept();
            return;
        }
        db::Query rows;
        bool ok = false;
        DMod->QueryLocal(rows, QStringLiteral(" select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                         true, {zyh, count}, &ok);
        if (!ok)
            refused_ << stayName(item->text(0), zyh) + QStringLiteral("：") + ExchangeFile::Damaged(path);
        else if (ImportStay(rows, ProgressBar1))
            imported = true;
        DMod->ADO_Acs.close();
    }
    // One imported stay is enough for the success text; the refused ones are listed under it. With
    // none imported the dialog stays open for another try.
    QString text = imported ? QStringLiteral("导入成功！") : QStringLiteral("导入失败！");
    if (!refused_.isEmpty()) text += QStringLiteral("\n以下患者未导入：\n") + refused_.join(QLatin1Char('\n'));
    DMod->ErrorBox.ShowError(kHint, text);
    if (imported) accept();
}

// Without a number the name stands alone, not followed by empty brackets.
QString Tfm_BrDCR::stayName(const QString& name, const QString& zyh) {
    return zyh.isEmpty() ? name : name + QStringLiteral("（") + zyh + QStringLiteral("）");
}

// True means the import may go ahead: the stay is not stored here, or the user agrees to replace
// it. "All" switches askReplace_ off, so later stays are replaced without a question or a lookup.
// Any answer but Yes or All skips this stay alone.
bool Tfm_BrDCR::PrepareReplace(const QString& zhuYuanNo, int ruYuanCount) {
    if (!askReplace_) return true;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral(" select ZhuYuanNo from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                        true, {zhuYuanNo, ruYuanCount}) <= 0)
        return true;
    switch (DMod->ErrorBox.AskYesNoAll(QStringLiteral("提示"),
                                       QStringLiteral("已存在患者") + zhuYuanNo + QStringLiteral(",是否替换?"))) {
    case ui::Yes: return true;
    case ui::All: askReplace_ = false; return true;
    default: return false;
    }
}

// Returns the names of the records whose body fails StoredBody::Check; an empty list means that
// they all passed. The cursor is left at the end, so the caller must call first() before reading
// the records again.
QStringList Tfm_BrDCR::damagedRecords(db::Query& records) {
    QStringList names;
    const qsizetype cap = StoredBody::Cap();
    const std::shared_ptr<os::OutsideLibrary> codec = TemplateCodec::Shared();   // loaded once for the records
    richtext::Document scratch;
    for (bool more = records.first(); more && !records.eof(); more = records.next())
        if (StoredBody::Check(records.field(QStringLiteral("BLNR")).toBytes(), cap, &scratch) != StoredBody::Result::Ok)
            names << records.field(QStringLiteral("BLMC")).toString();
    return names;
}

// Imports the rows found for a stay, each in its own transaction, and returns true if at least one
// was committed. The checks and the question to the user come before the transaction, so a refused
// stay changes nothing.
bool Tfm_BrDCR::ImportStay(db::Query& rows, QProgressBar* progress) {
    ExchangeFile::ResetProgress(progress, rows.recordCount());
    if (rows.isEmpty()) return false;
    db::Connection& main = DMod->db->MainConnection;
    db::Connection& file = DMod->ADO_Acs;
    const QStringList fileRecordColumns = file.columns(QStringLiteral("EMR_BGBLB"));
    // Some files have no RuYuanCount on their records. Those are found by the stay's number alone
    // and are stored with the count of the stay being imported.
    const bool fileHasCount = fileRecordColumns.contains(QStringLiteral("RuYuanCount"), Qt::CaseInsensitive);
    // Our key columns are numbered here; the stay goes to the importing doctor and department.
    const QStringList stayColumns = shared(main.columns(QStringLiteral("EMR_DOC_EMR_INFO")), rows.fieldNames(),
                                           {QStringLiteral("gsbh"), QStringLiteral("row_id")});
    QStringList recordColumns = shared(main.columns(QStringLiteral("EMR_BGBLB")), fileRecordColumns,
                                       {QStringLiteral("bh"), QStringLiteral("row_id")});
    // shared() has left this column out, as the file lacks it, so adding it does not double it. It
    // must stay last: the row building below relies on that place.
    if (!fileHasCount) recordColumns << QStringLiteral("RuYuanCount");
    const QString insertStay = insertInto(QStringLiteral("EMR_DOC_EMR_INFO"), stayColumns);
    bool imported = false;
    for (bool more = rows.first(); more && !rows.eof(); more = rows.next()) {
        const QString zyh = rows.field(QStringLiteral("ZhuYuanNo")).toString();
        const int count = rows.field(QStringLiteral("RuYuanCount")).toInt();
        const QString name = stayName(rows.field(QStringLiteral("PeopleName")).toString(), zyh);
        db::Query records;
        bool ok = false;
        DMod->QueryLocal(records,
                         fileHasCount ? QStringLiteral(" select * from EMR_BGBLB where ZYH = ? and RuYuanCount = ?")
                                      : QStringLiteral(" select * from EMR_BGBLB where ZYH = ?"),
                         true, fileHasCount ? QVariantList{zyh, count} : QVariantList{zyh}, &ok);
        if (!ok) {
            refused_ << name + QStringLiteral("：") + ExchangeFile::Damaged(file.params().file);
            continue;
        }
        // A record that would not open is not brought in, nor is its stay, before the
        // stay stored here is replaced by it.
        const QStringList damaged = damagedRecords(records);
        if (!damaged.isEmpty()) {
            refused_ << name + QStringLiteral("：病历“") + damaged.join(QStringLiteral("”、“")) +
                            QStringLiteral("”的内容已损坏");
            continue;
        }
        // Asked before the transaction begins, so the lock is not held while the user makes up
        // their mind.
        if (!PrepareReplace(zyh, count)) continue;
        // The chart's day keys are taken inside, under the lock every chart writer takes.
        KeyTransaction transaction(main, kChartDays);
        if (!transaction.Begin()) {
            refused_ << name + QStringLiteral("：") + transaction.Error();
            continue;
        }
        QVariantList stay = rowValues(rows, stayColumns);
        // The values are changed in place at the index of their column, which keeps them in step
        // with insertStay. The importing user becomes the attending doctor, and so the one whom
        // exportChecked later lets delete the stay.
        for (int i = 0; i < stayColumns.size(); ++i) {
            const QString c = stayColumns[i].toLower();
            if (c == QLatin1String("zhuzhiyishenguid")) stay[i] = DMod->person.GZKH;
            else if (c == QLatin1String("zhuzhiyishengname")) stay[i] = DMod->person.XM;
            else if (c == QLatin1String("tagreciveunitid")) stay[i] = DMod->person.KBBH.trimmed();
        }
        // The old stay and its records are deleted under the same number and count, then the new
        // stay goes in. Where nothing was stored the deletes simply match no rows.
        ok = execMain(QStringLiteral(" delete from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"), {zyh, count}) &&
             execMain(QStringLiteral(" delete from EMR_BGBLB where ZYH = ? and RuYuanCount = ?"), {zyh, count}) &&
             execMain(insertStay, stay);
        ExchangeFile::ResetProgress(progress, records.recordCount());
        // The stay's records go in together: a statement each costs more than the rows.
        QList<QVariantList> recordRows;
        for (bool r = ok && records.first(); r && !records.eof(); r = records.next()) {
            // With columns BLMC, BLNR and the added RuYuanCount, the first two are read from the
            // file and the count is appended as the third value, so each row is as long as
            // recordColumns.
            recordRows << rowValues(records, fileHasCount ? recordColumns : recordColumns.mid(0, recordColumns.size() - 1));
            if (!fileHasCount) recordRows.last() << count;
        }
        db::BulkWrite adding(main, QStringLiteral("EMR_BGBLB"), recordColumns);
        if (ok && !adding.insert(recordRows)) {
            ok = false;
            DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), adding.lastError());
        }
        // The rows went in as one batch, so the bar is moved on for them afterwards, and not at
        // all when the batch failed.
        for (qsizetype i = 0; ok && i < recordRows.size(); ++i) ExchangeFile::Advance(progress);
        ok = ok && importChart(zyh, count);
        // Records, stay and chart are committed together. A failed commit takes the same way out
        // as a failed statement, and stays committed earlier are not touched by it.
        if (ok && transaction.Commit()) {
            imported = true;
        } else {
            // The old copy stays whole.
            transaction.Rollback();
        }
    }
    ExchangeFile::FinishProgress(progress, imported);
    return imported;
}
