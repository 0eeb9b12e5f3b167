// CEmr: template and sub-template exchange files (".emr", ".subemr").
#include "editor/CEmr.h"

#include "core/ExchangeFile.h"
#include "core/TDMod.h"
#include "editor/CEmrExchangeKeys.h"
#include "platform/db/DbQuery.h"
#include "platform/os/SafeFileName.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// What differs between the two kinds of exchange file.
struct ExchangeTable {
    QString table, key, name, item, extension, folder, createSql, listSql, rowSql;
};

const ExchangeTable& tableOf(int kind) {
    static const ExchangeTable templates{
        QStringLiteral("Emr_BlGSNew"),
        QStringLiteral("gsbh"),
        QStringLiteral("gsmc"),
        QStringLiteral("ywhdno"),
        QStringLiteral(".emr"),
        QStringLiteral("模板"),
        QStringLiteral("create table Emr_BlGSNew (gsbh integer primary key autoincrement, kind int null,"
                       " kindbz varchar(50), GsMc varchar(50), YWHDNO varchar(50), issingle int null,"
                       " SexFiter int null, AgeFiter int null, AgeFiterValues int null, ShFiter int null,"
                       " PrintFiter int null, MustFiter int null, TimeFiter int null, GsRl blob, Sort int null,"
                       " Zhxgr varchar(50), zhxgrq datetime null, BZ varchar(200) null, PageHeadNo varchar(5) null,"
                       " BaseElenments blob, XML blob, SpecialistName varchar(50))"),
        QStringLiteral("select gsmc as 模板名称, IIf(IsSingle = 1,'是','否')  as  是否多份,"
                       " Switch ( SexFiter = 0,'通用',SexFiter =1 ,'男',sexfiter  = 2 ,'女') as 适应性别 , "
                       "  IIf(MustFiter =1,'是','否') as   是否必须, BZ as 备注, ywhdno,gsbh  from Emr_BlGSNew "),
        QStringLiteral(" select * from Emr_BlGSNew where gsbh = ?")};
    static const ExchangeTable subTemplates{
        QStringLiteral("EMR_SUBMB"),
        QStringLiteral("submbbh"),
        QStringLiteral("submbmc"),
        QStringLiteral("ywyno"),
        QStringLiteral(".subemr"),
        QStringLiteral("子模板"),
        QStringLiteral("create table EMR_SUBMB (SUBMBBH integer primary key autoincrement, Kind int null,"
                       " SUBMBMC varchar(50), Zhxgr varchar(50), zhxgrq datetime null, BZ varchar(50), SUBMB blob,"
                       " XML blob, iszip int null, Doc varchar(50), DocEnable int null, ksNo varchar(50),"
                       " ksName varchar(50), ywyNo varchar(50), ywy varchar(50), Py varchar(50), sexfiter int null,"
                       " yhNO varchar(50), yhName varchar(50))"),
        QStringLiteral(" select submbmc as 模板名称, "
                       " SWITCH(SexFiter = 0,'通用',SexFiter = 1,'男', True, '女') AS 适应性别,"
                       " BZ as 备注, ywyno,submbbh,KIND  from Emr_Submb"),
        QStringLiteral(" select * from Emr_submb where submbbh = ?")};
    return kind == 1 ? subTemplates : templates;
}

QString filterOf(const ExchangeTable& t) { return QStringLiteral("*%1 (*%1)").arg(t.extension); }

// The default folder, made (one level) when missing; empty after the box when it cannot be.
QString exchangeFolder(const ExchangeTable& t) { return ExchangeFile::Folder(t.folder); }

QString withExtension(const QString& path, const ExchangeTable& t) {
    return QFileInfo(path).suffix().isEmpty() ? path + t.extension : path;
}

void resetProgress(QProgressBar* progress, int maximum) { ExchangeFile::ResetProgress(progress, maximum); }

void advance(QProgressBar* progress) { ExchangeFile::Advance(progress); }

bool openExchangeFile(const QString& path) { return ExchangeFile::Open(path); }

// The columns of a query but one, compared in lower case.
QStringList columnsBut(const db::Query& q, const QString& key) {
    QStringList names;
    for (const QString& n : q.fieldNames())
        if (n.toLower() != key) names << n;
    return names;
}

enum class Made { Skipped, Written, Failed, NoLibrary };

// One exchange file at `path` with the rows of `source`. A file that cannot be made or
// filled in full is removed: half a file would pass for a good one.
Made makeFile(CEmr& emr, const QString& path, db::Query& source, QProgressBar* progress) {
    if (QFileInfo::exists(path) &&
        !DMod->ErrorBox.Confirm(QStringLiteral("提示："), path + QStringLiteral("文件已存在，是否替换?")))
        return Made::Skipped;
    if (!ExchangeFile::CreateEmpty(path)) return Made::NoLibrary;
    if (openExchangeFile(path) && emr.CreateExchangeTable() && emr.CopyTemplateRows(source, progress))
        return Made::Written;
    DMod->ADO_Acs.close();
    QFile::remove(path);
    return Made::Failed;
}

}  // namespace

bool CEmr::CreateExchangeTable() {
    db::Query q;
    bool ok = false;
    DMod->QueryLocal(q, tableOf(ExchangeKind).createSql, false, {}, &ok);
    return ok && (ExchangeKind == 1 || ExchangeKeys::CreateTables());
}

bool CEmr::CopyTemplateRows(db::Query& source, QProgressBar* progress) {
    const ExchangeTable& t = tableOf(ExchangeKind);
    resetProgress(progress, source.recordCount());
    db::Query file;
    bool ok = false;
    DMod->QueryLocal(file, QStringLiteral(" select * from %1 where 1= 2 ").arg(t.table), true, {}, &ok);
    const QStringList columns = columnsBut(file, t.key);
    for (bool more = ok && source.row() >= 0 && !source.eof(); more; more = source.next()) {
        ok = file.append();
        for (const QString& c : columns)
            if (ok && source.hasField(c)) ok = file.setValue(c, source.value(c));
        if (!ok || !file.post()) {
            ok = false;
            file.cancel();
            break;
        }
        if (ExchangeKind == 0 && !(ok = ExchangeKeys::CopyToFile(source.value(QStringLiteral("GsRl")).toByteArray()))) break;
        advance(progress);
    }
    file.close();
    DMod->ADO_Acs.close();
    resetProgress(progress, -1);
    return ok;
}

int CEmr::ExportTemplatesToFolder(QProgressBar* progress, const QStringList& numbers, int kind) {
    ExchangeKind = kind;
    TemplateNumbers = numbers;
    const ExchangeTable& t = tableOf(kind);
    const QString start = exchangeFolder(t);
    if (start.isEmpty()) return 1;
    const QString folder = ui::FileChooser::folder(nullptr, QStringLiteral("导出子模板到:"), start);
    if (folder.isEmpty()) return 1;
    bool written = false, failed = false;
    for (const QString& number : TemplateNumbers) {
        db::Query row;
        if (DMod->db->Query(row, t.rowSql, true, {kind == 1 ? QVariant(number) : QVariant(number.toLongLong())}) <= 0)
            continue;
        const QString path = withExtension(QDir(folder).filePath(os::safeFileName(row.field(t.name).toString())), t);
        const Made made = makeFile(*this, path, row, progress);
        if (made == Made::NoLibrary) return 1;
        written = written || made == Made::Written;
        failed = failed || made == Made::Failed;
    }
    return written && !failed ? 0 : 1;
}

int CEmr::ExportTemplatesToFile(db::Query& source, QProgressBar* progress, const QString& numbers, int kind) {
    ExchangeKind = kind;
    const ExchangeTable& t = tableOf(kind);
    const QString start = exchangeFolder(t);
    if (start.isEmpty()) return 1;
    QString proposed;
    if (!numbers.isEmpty()) {
        QVariantList values;
        for (const QString& n : numbers.split(QLatin1Char(','), Qt::SkipEmptyParts))
            values << (kind == 1 ? QVariant(n.trimmed()) : QVariant(n.trimmed().toLongLong()));
        QStringList marks(values.size(), QStringLiteral("?"));
        db::Query q;
        if (!values.isEmpty() &&
            DMod->db->Query(q, QStringLiteral(" select * from %1 where %2 in (%3)").arg(t.table, t.key, marks.join(',')),
                            true, values) > 0)
            proposed = os::safeFileName(q.field(t.name).toString());
    }
    const QString chosen = ui::FileChooser::saveFile(nullptr, start, proposed, filterOf(t));
    if (chosen.isEmpty()) return 1;
    return makeFile(*this, withExtension(chosen, t), source, progress) == Made::Written ? 0 : 1;
}

int CEmr::ListExchangeFiles(QTreeWidget* list, int kind) {
    ExchangeKind = kind;
    const ExchangeTable& t = tableOf(kind);
    const QString start = exchangeFolder(t);
    if (start.isEmpty()) return 1;
    const QStringList files = ui::FileChooser::openFiles(nullptr, start, filterOf(t));
    if (files.isEmpty()) return 2;
    list->clear();
    if (list->columnCount() < 7) list->setColumnCount(7);
    int result = 0;
    for (const QString& path : files) {
        db::Query q;
        bool ok = false;
        if (!openExchangeFile(path) || (DMod->QueryLocal(q, t.listSql, true, {}, &ok), !ok)) {
            result = 1;
            continue;
        }
        for (bool more = q.first(); more; more = q.next()) {
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, q.field(QStringLiteral("模板名称")).toString());
            item->setText(1, kind == 1 ? QStringLiteral("是") : q.field(QStringLiteral("是否多份")).toString());
            item->setText(2, q.field(QStringLiteral("适应性别")).toString());
            item->setText(3, kind == 1 ? QStringLiteral("否") : q.field(QStringLiteral("是否必须")).toString());
            item->setText(4, q.field(QStringLiteral("备注")).toString());
            item->setText(5, q.field(t.key).toString());
            item->setText(6, path);
        }
    }
    return result;
}

int CEmr::ConfirmTemplateReplace(const QString& name, const QString& itemNo) {
    if (ReplaceState == 1) return 0;
    const ExchangeTable& t = tableOf(ExchangeKind);
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral(" select %1 from %2 where %3 = ? and %4 = ?").arg(t.key, t.table, t.name, t.item),
                        true, {name, itemNo}) <= 0)
        return 1;
    switch (DMod->ErrorBox.AskYesNoAll(QStringLiteral("提示"),
                                       QStringLiteral("已存在模板") + name + QStringLiteral(",是否替换?"))) {
    case ui::Yes: return 0;
    case ui::All: ReplaceState = 1; return 0;
    case ui::No:
    case ui::Cancel: return 2;
    default: return 1;
    }
}

int CEmr::ImportTemplates(db::Query& rows, QProgressBar* progress, int kind) {
    ExchangeKind = kind;
    ImportStopped = false;
    const ExchangeTable& t = tableOf(kind);
    resetProgress(progress, rows.recordCount());
    const auto nextNumber = [] {
        return DMod->NextSerialNo(QStringLiteral("EMR_SUBMB"), QStringLiteral("SUBMBBH"), 6, false);
    };
    // Drawn once: the first sub-template replaced takes it; later ones draw their own, as
    // two rows cannot share one key.
    QString replacedNumber = kind == 1 ? nextNumber() : QString();
    db::Query target;
    bool ok = false;
    DMod->db->Query(target, QStringLiteral(" select * from %1 where 1= 2 ").arg(t.table), true, {}, &ok);
    const QStringList columns = columnsBut(target, t.key);
    int written = 0;
    for (bool more = ok && rows.first(); more; more = rows.next()) {
        const int answer = ConfirmTemplateReplace(rows.field(t.name).toString(), rows.field(t.item).toString());
        if (answer == 2) {
            ImportStopped = true;
            break;
        }
        db::Query* row = &target;
        db::Query existing;
        bool replace = answer == 0;
        if (replace) {
            const int n = DMod->db->Query(existing, QStringLiteral(" select * from %1 where %2 = ? and %3 = ?").arg(t.table, t.name, t.item),
                                          true, {rows.field(t.name).toString(), rows.field(t.item).toString()}, &ok);
            if (!ok) break;
            row = &existing;
            ok = n > 0 ? existing.edit() : existing.append();
        } else {
            ok = target.append();
        }
        for (const QString& c : columns)
            if (ok && rows.hasField(c)) ok = row->setValue(c, rows.value(c));
        if (ok && replace) ok = row->setValue(QStringLiteral("zhxgr"), DMod->person.XM);
        if (ok && kind == 1) {
            const QString number = replace && !replacedNumber.isEmpty() ? replacedNumber : nextNumber();
            if (number == replacedNumber) replacedNumber.clear();
            ok = row->setValue(t.key, number);
        }
        // A template and its element keys land together or not at all.
        db::Connection& connection = DMod->db->MainConnection;
        QString error;
        const bool withKeys = ok && kind == 0;
        if (withKeys) {
            QByteArray body = rows.value(QStringLiteral("GsRl")).toByteArray();
            ok = connection.beginWriting();
            if (!ok) error = connection.lastError();
            if (ok && (ok = ExchangeKeys::ImportFromFile(body, error)) && !rows.value(QStringLiteral("GsRl")).isNull())
                ok = row->setValue(QStringLiteral("GsRl"), body);
        }
        if (ok && !row->post()) ok = false;
        if (ok && withKeys && !connection.commit()) {
            error = connection.lastError();
            ok = false;
        }
        if (!ok) {
            if (error.isEmpty()) error = row->lastError();
            row->cancel();
            if (connection.inTransaction()) connection.rollback();
            DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
            break;
        }
        ++written;
        advance(progress);
    }
    DMod->ADO_Acs.close();
    resetProgress(progress, -1);
    return written > 0 ? 0 : 1;
}
