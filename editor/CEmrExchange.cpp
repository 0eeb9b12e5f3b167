// CEmr: template and sub-template exchange files (".emr", ".subemr").
#include "editor/CEmr.h"

#include "core/ExchangeFile.h"
#include "core/StoredBody.h"
#include "core/TemplateCodec.h"
#include "core/TDMod.h"
#include "editor/CEmrExchangeKeys.h"
#include "editor/TemplateImport.h"
#include "platform/db/DbQuery.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/richtext/Document.h"
#include "platform/os/SafeFileName.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>

namespace {

// What differs between the two kinds of exchange file.
struct ExchangeTable {
    QString table, key, name, item, body, extension, folder, kind, createSql, listSql, rowSql;
};

const ExchangeTable& tableOf(int kind) {
    static const ExchangeTable templates{
        QStringLiteral("Emr_BlGSNew"),
        QStringLiteral("gsbh"),
        QStringLiteral("gsmc"),
        QStringLiteral("ywhdno"),
        QStringLiteral("GsRl"),
        QStringLiteral(".emr"),
        QStringLiteral("模板"),
        QStringLiteral("模板文件"),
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
        QStringLiteral("SUBMB"),
        QStringLiteral(".subemr"),
        QStringLiteral("子模板"),
        QStringLiteral("子模板文件"),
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

// The extension is added unless the name ends with it: "出院.记录" is no ".emr" file.
QString withExtension(const QString& path, const ExchangeTable& t) {
    return path.endsWith(t.extension, Qt::CaseInsensitive) ? path : path + t.extension;
}

// A file name from a template's name that stays inside its folder: no separators, no
// leading or trailing dots; a name that leaves nothing ("..", "/", empty) becomes the
// folder's kind and the row's key ("模板12").
QString fileNameOf(const QString& name, const QString& key, const ExchangeTable& t) {
    QString safe = os::safeFileName(name).trimmed();
    while (safe.startsWith(QLatin1Char('.'))) safe = safe.mid(1).trimmed();
    while (safe.endsWith(QLatin1Char('.'))) safe = safe.chopped(1).trimmed();
    return safe.isEmpty() ? t.folder + key.trimmed() : safe;
}

void resetProgress(QProgressBar* progress, int maximum) { ExchangeFile::ResetProgress(progress, maximum); }

void advance(QProgressBar* progress) { ExchangeFile::Advance(progress); }

bool openExchangeFile(const QString& path) { return ExchangeFile::Open(path); }

bool openToRead(const QString& path, const ExchangeTable& t, QString* problem) {
    return ExchangeFile::OpenToRead(path, {t.table}, t.kind, problem);
}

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
    // Templates and sub-templates alike carry the element keys their items name.
    return ok && ExchangeKeys::CreateTables();
}

bool CEmr::CopyTemplateRows(db::Query& source, QProgressBar* progress) {
    const ExchangeTable& t = tableOf(ExchangeKind);
    resetProgress(progress, source.recordCount());
    db::Query file;
    bool ok = false;
    DMod->QueryLocal(file, QStringLiteral(" select * from %1 where 1= 2 ").arg(t.table), true, {}, &ok);
    const QStringList columns = columnsBut(file, t.key);
    // One transaction for the file: a row at a time would wait for the disk at every row.
    ok = ok && DMod->ADO_Acs.begin();
    for (bool more = ok && source.row() >= 0 && !source.eof(); more; more = source.next()) {
        ok = file.append();
        for (const QString& c : columns)
            if (ok && source.hasField(c)) ok = file.setValue(c, source.value(c));
        if (!ok || !file.post()) {
            ok = false;
            file.cancel();
            break;
        }
        if (!(ok = ExchangeKeys::CopyToFile(source.value(t.body).toByteArray()))) break;
        advance(progress);
    }
    file.close();
    if (DMod->ADO_Acs.inTransaction() && !(ok && DMod->ADO_Acs.commit())) {
        if (DMod->ADO_Acs.inTransaction()) DMod->ADO_Acs.rollback();
        ok = false;
    }
    DMod->ADO_Acs.close();
    ExchangeFile::FinishProgress(progress, ok);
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
        const QString path =
            withExtension(QDir(folder).filePath(fileNameOf(row.field(t.name).toString(), number, t)), t);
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
            proposed = fileNameOf(q.field(t.name).toString(), q.field(t.key).toString(), t);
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
    QStringList problems;
    for (const QString& path : files) {
        db::Query q;
        bool ok = false;
        QString problem;
        if (!openToRead(path, t, &problem)) {
            problems << problem;
            result = 1;
            continue;
        }
        DMod->QueryLocal(q, t.listSql, true, {}, &ok);
        if (!ok) {
            problems << ExchangeFile::Damaged(path);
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
    DMod->ADO_Acs.close();
    if (!problems.isEmpty()) DMod->ErrorBox.ShowError(QStringLiteral("提示："), problems.join(QLatin1Char('\n')));
    return result;
}

int CEmr::ConfirmTemplateReplace(const QString& name, const QString& itemNo) {
    if (ReplaceState == 1) return 0;
    const ExchangeTable& t = tableOf(ExchangeKind);
    bool exists;
    if (import_) {
        exists = import_->Namesake(name, itemNo).isValid();
    } else {
        db::Query q;
        exists = DMod->db->Query(q, QStringLiteral(" select %1 from %2 where %3 = ? and %4 = ?").arg(t.key, t.table, t.name, t.item),
                                 true, {name, itemNo}) > 0;
    }
    if (!exists) return 1;
    switch (DMod->ErrorBox.AskYesNoAll(QStringLiteral("提示"),
                                       QStringLiteral("已存在模板") + name + QStringLiteral(",是否替换?"))) {
    case ui::Yes: return 0;
    case ui::All: ReplaceState = 1; return 0;
    case ui::No:
    case ui::Cancel: return 2;
    default: return 1;
    }
}

bool CEmr::BeginTemplateImport(int kind) {
    ExchangeKind = kind;
    ImportFailed = false;
    DamagedTemplates.clear();
    RefusedTemplates.clear();
    settledKeys_.clear();
    const ExchangeTable& t = tableOf(kind);
    import_ = std::make_unique<TemplateImport>(DMod->db->MainConnection, t.table, t.key, t.name, t.item);
    if (import_->Begin()) return true;
    DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), import_->Error());
    import_.reset();
    return false;
}

bool CEmr::EndTemplateImport(bool keep) {
    if (!import_) return false;
    bool kept = false;
    if (!keep) {
        import_->Rollback();
    } else if (import_->Commit()) {
        kept = true;
    } else {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), import_->Error());
    }
    import_.reset();
    return kept;
}

QSet<QString> CEmr::categoryItems() {
    QSet<QString> ids;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select id from Emr_ywhdMx"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) ids.insert(q.field(0).toString().trimmed());
    return ids;
}

QString CEmr::refusalOf(const db::Query& row, const QString& bodyColumn, const QString& name, const QString& item,
                        int kind, const QSet<QString>& items) {
    const QString shown = name.trimmed().isEmpty()
                              ? QStringLiteral("第%1条").arg(row.row() + 1)
                              : QStringLiteral("“%1”").arg(name.trimmed());
    if (name.trimmed().isEmpty()) return shown + QStringLiteral("（没有名称）");
    if (row.value(bodyColumn).toByteArray().isEmpty()) return shown + QStringLiteral("（没有内容）");
    if (item.trimmed().isEmpty()) return kind == 1 ? QString() : shown + QStringLiteral("（没有类别）");
    if (!items.contains(item.trimmed())) return shown + QStringLiteral("（类别“%1”不存在）").arg(item.trimmed());
    return {};
}

int CEmr::ImportTemplates(db::Query& rows, QProgressBar* progress, int kind) {
    // Called alone, the call is an import of its own.
    const bool own = !import_;
    if (own && !BeginTemplateImport(kind)) return 1;
    ExchangeKind = kind;
    ImportStopped = false;
    const ExchangeTable& t = tableOf(kind);
    resetProgress(progress, rows.recordCount());
    TemplateImport& session = *import_;
    QStringList columns;
    for (const QString& c : DMod->db->MainConnection.columns(t.table))
        if (c.toLower() != t.key && rows.hasField(c)) columns << c;
    const qsizetype cap = StoredBody::Cap();
    // Held for the rows, so the codec is loaded once and not for every encoded body.
    const std::shared_ptr<os::OutsideLibrary> codec = TemplateCodec::Shared();
    richtext::Document scratch;
    // Asked once for the file's rows, not for each of them.
    const bool fileKeys = ExchangeKeys::FileHasKeys();
    const QSet<QString> items = categoryItems();
    int written = 0;
    for (bool more = rows.first(); more && !rows.eof(); more = rows.next()) {
        const QVariant name = rows.value(t.name), item = rows.value(t.item);
        // A row must say what it is and where it goes: a nameless template, one without a
        // body, or one filed under no category (or one this database does not know) would
        // stand in the lists as something it is not. A sub-template without an item serves
        // every item.
        const QString refusal = refusalOf(rows, t.body, name.toString(), item.toString(), kind, items);
        if (!refusal.isEmpty()) {
            RefusedTemplates << refusal;
            advance(progress);
            continue;
        }
        // A body that would not open must not replace one that does, nor come in new.
        if (StoredBody::Check(rows.value(t.body).toByteArray(), cap, &scratch) != StoredBody::Result::Ok) {
            DamagedTemplates << name.toString();
            advance(progress);
            continue;
        }
        // Its keys as the file holds them; an item whose key the file lacks would stand for
        // whatever key has that number here.
        ExchangeKeys::FileKeys keys;
        if (fileKeys) {
            QStringList missing;
            QString error;
            if (!ExchangeKeys::ReadFromFile(scratch, keys, missing, error)) {
                ImportFailed = true;
                DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
                break;
            }
            if (!missing.isEmpty()) {
                RefusedTemplates << QStringLiteral("“%1”（关键字“%2”不在文件中）")
                                        .arg(name.toString().trimmed(), missing.join(QStringLiteral("”、“")));
                advance(progress);
                continue;
            }
        }
        // A namesake among the rows not yet written is written first, to be found.
        if (session.Pending(name, item) && !session.Flush()) {
            ImportFailed = true;
            DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), session.Error());
            break;
        }
        const QVariant namesake = session.Namesake(name, item);
        const int answer = namesake.isValid() ? ConfirmTemplateReplace(name.toString(), item.toString()) : 1;
        if (answer == 2) {
            ImportStopped = true;
            break;
        }
        const bool replace = answer == 0;
        // A template or sub-template brings its element keys, in the import's transaction;
        // its items follow a key that had to take a new number here.
        QVariant body = rows.value(t.body);
        if (fileKeys) {
            QByteArray bytes = body.toByteArray();
            QString error;
            if (!ExchangeKeys::ImportFromFile(bytes, keys, settledKeys_, error)) {
                ImportFailed = true;
                DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
                break;
            }
            if (!body.isNull()) body = bytes;
        }
        QStringList names;
        QVariantList values;
        for (const QString& c : columns) {
            names << c;
            const QString lower = c.toLower();
            values << (replace && lower == QLatin1String("zhxgr") ? QVariant(DMod->person.XM)
                       : lower == t.body.toLower()                ? body
                                                                  : rows.value(c));
        }
        // A sub-template, replaced or new, takes the next number when it is written: one
        // drawn ahead for the first replaced could meet a new one that took it meanwhile.
        QString number;
        if (kind == 1) {
            number = session.NextNumber();
            names << t.key;
            values << number;
        }
        bool ok;
        if (replace) {
            db::Query q(&DMod->db->MainConnection);
            q.setSql(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(t.table, names.join(QStringLiteral(" = ?, ")), t.key));
            q.setValues(values << namesake);
            ok = q.exec();
            if (ok) session.Note(name, item, kind == 1 ? QVariant(number) : namesake, true);
            else DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), q.lastError());
        } else {
            ok = session.Insert(names, values, name, item);
            if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), session.Error());
        }
        if (!ok) {
            ImportFailed = true;
            break;
        }
        ++written;
        advance(progress);
    }
    DMod->ADO_Acs.close();
    ExchangeFile::FinishProgress(progress, written > 0 && !ImportFailed);
    if (own && !EndTemplateImport(!ImportFailed)) return 1;
    return written > 0 && !ImportFailed ? 0 : 1;
}
