/*
 * Fetches the template list from a SOAP service when the client is made, filters it in memory and
 * imports a downloaded template file into the database. The constructor runs connectTo, which
 * creates service_ and calls Download to fill templates_; GetKind and GetField later use the same
 * service_ through classification. Failures of these calls leave their text in error_.
 * ImportTemplateFile works apart from the service: it reads the file through the connection
 * DMod->ADO_Acs and writes through the main connection in one transaction.
 */
#include "design/TWebMbManger.h"

#include "core/ExchangeFile.h"
#include "core/TDMod.h"
#include "design/Tfm_WebDown.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"
#include "shell/WebSettings.h"

#include <algorithm>

namespace {

const QString kSeparator = QStringLiteral("__");

void notice(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Information); }

bool refuse(const QString& text) {
    ui::MessageBox::platform(QStringLiteral("错误"), text, ui::BoxIcon::Critical);
    return false;
}

QString text(const QDomElement& e, const char* name) { return net::SoapClient::ChildText(e, QLatin1String(name)); }

// 5 March 2024 becomes "24-03-05"; a null date gives an empty string, so the replace question then
// shows empty brackets.
QString shortDate(const db::Field& f) { return f.isNull() ? QString() : f.toDateTime().toString(QStringLiteral("yy-MM-dd")); }

}  // namespace

QString WSTemplate::DisplayName() const {
    // "A__B__C" gives "A", since the first separator counts; "__B" gives an empty name.
    const int at = TName.indexOf(kSeparator);
    return at < 0 ? QString() : TName.left(at);
}

TWebMbManger::TWebMbManger() { connectTo(WebSettings::TemplateServer(), WebSettings::TemplateNamespace(), 30000); }

TWebMbManger::~TWebMbManger() = default;

QString TWebMbManger::Endpoint(const QString& server) {
    // Surrounding blanks and trailing slashes go first, so "host//" and "host" both give
    // "host/ws_manager.asmx".
    QString site = server.trimmed();
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site + QStringLiteral("/ws_manager.asmx");
}

void TWebMbManger::connectTo(const QString& server, const QString& ns, int timeoutMs) {
    // Without a server service_ stays null, and that is what makes HasService false and later
    // classification calls return at once.
    if (server.trimmed().isEmpty()) {
        error_ = QStringLiteral("没有设置网上模板服务器（ConfigEMR.ini 的 [Web] TemplateServer）");
        notice(error_);
        return;
    }
    // Has to exist before Download, which calls through it without a null test.
    service_ = std::make_unique<net::SoapClient>(Endpoint(server), ns.trimmed(), timeoutMs);
    if (Download()) return;
    notice(error_);
    // A server that never answered will not answer the next calls either: they fail at
    // once instead of each waiting for its time-out.
    if (!service_->Answered()) service_.reset();
}

bool TWebMbManger::Download() {
    // Cleared before the call, so a failed fetch leaves an empty list. Pointers handed out by
    // Filter point into this list and do not outlive the clearing.
    templates_.clear();
    QDomElement result;
    if (!service_->Call(QStringLiteral("Download"), {}, result)) {
        error_ = service_->Error();
        return false;
    }
    // The values are matched to the WSTemplate fields by position. All are strings, so a changed
    // order on either side would still compile and mix them up.
    for (const QDomElement& e : net::SoapClient::Children(result, QStringLiteral("WSTemplate")))
        templates_.append({text(e, "TName"), text(e, "TKind"), text(e, "TField"), text(e, "TAddDate"), text(e, "TClicks"),
                           text(e, "LittlePicPath"), text(e, "BigPicPath"), text(e, "DownloadPath")});
    return true;
}

bool TWebMbManger::classification(const QString& operation, QList<WSKV>& entries) {
    entries.clear();
    // error_ is left alone here and still holds the text connectTo stored.
    if (!service_) return false;
    QDomElement result;
    if (!service_->Call(operation, {}, result)) {
        error_ = service_->Error();
        return false;
    }
    for (const QDomElement& e : net::SoapClient::Children(result, QStringLiteral("WSKV")))
        entries.append({text(e, "Key"), text(e, "Value"), text(e, "Seq")});
    // Compared as numbers, "9" comes before "10"; as text it would be the other way round.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WSKV& a, const WSKV& b) { return a.Seq.trimmed().toInt() < b.Seq.trimmed().toInt(); });
    return true;
}

bool TWebMbManger::GetKind(QList<WSKV>& entries) { return classification(QStringLiteral("GetKind"), entries); }

bool TWebMbManger::GetField(QList<WSKV>& entries) { return classification(QStringLiteral("GetField"), entries); }

// The department is matched exactly, then the business domain; the name only within the
// display name, so a template without "__" never passes a name filter.
QList<const WSTemplate*> TWebMbManger::Filter(const QString& department, const QString& field, const QString& name) const {
    const QString kind = department.trimmed(), domain = field.trimmed(), part = name.trimmed();
    QList<const WSTemplate*> out;
    for (const WSTemplate& t : templates_) {
        if (!kind.isEmpty() && t.TKind != kind) continue;
        if (!domain.isEmpty() && t.TField != domain) continue;
        if (!part.isEmpty() && !t.DisplayName().contains(part)) continue;
        out << &t;
    }
    return out;
}

bool TWebMbManger::ImportTemplateFile(const QString& path) {
    // A downloaded file is outside input: read-only, none of its own code runs, and what is
    // read from it is bounded as the download was.
    const qint64 cap = WebSettings::MaxTemplateBytes();
    if (!ExchangeFile::OpenDownloaded(path, cap))
        return refuse(ExchangeFile::DownloadRefused(path, DMod->ADO_Acs.lastError(), cap));
    // Read here rather than through the file query, so a bad file is told once, as an error.
    db::Query file(&DMod->ADO_Acs);
    file.setSql(QStringLiteral("select * from Emr_BlGSNew limit 1"));
    const bool read = file.open();
    const QString readError = file.lastError();
    // The query is closed before its connection. Every return after this point has to run it
    // first, or the file stays open.
    const auto closeFile = [&] {
        file.close();
        DMod->ADO_Acs.close();
    };
    if (!read || !file.first()) {
        // Two cases end here: a file that could not be read, told with the query's error, and a
        // readable one whose table holds no row.
        const QString why = read ? QStringLiteral("文件中没有模板：") + path : ExchangeFile::DownloadRefused(path, readError, cap);
        closeFile();
        return refuse(why);
    }
    const QString name = file.field(QStringLiteral("GsMc")).toString();

    db::Query existing;
    bool ok = false;
    // ok tells a failed query from one that found nothing, as the number of rows alone decides
    // below between replacing and adding.
    const int found = DMod->db->Query(existing, QStringLiteral("select GsMc, zhxgrq from Emr_WebBlGSNew where GsMc = ?"), true,
                                      {name}, &ok);
    if (!ok) {
        closeFile();
        return false;
    }
    if (found > 0) {
        ui::BoxRequest ask;
        ask.kind = ui::BoxKind::YesNo;
        ask.caption = QStringLiteral("询问");
        ask.icon = ui::BoxIcon::Question;
        ask.text = QStringLiteral("已存在") + name + QLatin1Char('(') + shortDate(existing.field(QStringLiteral("zhxgrq"))) +
                   QStringLiteral(")\n是否用") + name + QLatin1Char('(') + shortDate(file.field(QStringLiteral("zhxgrq"))) +
                   QStringLiteral(") 替换?");
        ask.buttons = {{QStringLiteral("是"), ui::Yes}, {QStringLiteral("否"), ui::No}};
        // Any answer other than 是, closing the box included, keeps the stored template.
        if (ui::MessageBox::show(ask) != ui::Yes) {
            closeFile();
            return false;
        }
    }

    // The old rows go only together with the new one coming in.
    db::Connection& main = DMod->db->MainConnection;
    // Stays empty as long as all goes well; the clean-up and the return value below both depend on
    // that.
    QString error;
    if (!main.begin()) {
        error = TDataBase::CommitFailedText(main.lastError());
    } else {
        db::Query del(&main);
        del.setSql(QStringLiteral("delete from Emr_WebBlGSNew where GsMc = ?"));
        del.setValues({name});
        db::Query row(&main);
        // The condition matches no row: the query is opened just for the table's columns, so that
        // a new row can be appended and posted.
        row.setSql(QStringLiteral("select * from Emr_WebBlGSNew where 1 = 2"));
        // Evaluated left to right and stopped at the first failure; with no stored row of that
        // name the delete is skipped.
        bool good = (found == 0 || del.exec()) && row.open() && row.append();
        // Decides whose error text is reported: the delete's if it ran and failed, otherwise the
        // new row's, which also covers the steps below.
        db::Query* failed = found > 0 && !del.lastError().isEmpty() ? &del : &row;
        for (const QString& column : row.fieldNames()) {
            if (!good) break;
            // The target table's columns lead: one the file lacks is not set, and the file's gsbh
            // is not taken over.
            if (column.compare(QStringLiteral("gsbh"), Qt::CaseInsensitive) != 0 && file.hasField(column))
                good = row.setValue(column, file.value(column));
        }
        // Comes after the copying loop, so that it overrides a SpecialistName taken from the file.
        if (good && file.field(QStringLiteral("kind")).toString().trimmed() == QStringLiteral("0"))
            good = row.setValue(QStringLiteral("SpecialistName"), QStringLiteral("标准"));
        if (good) good = row.post();
        if (!good) {
            error = failed->lastError();
            // An empty text would pass for success below, skipping the rollback and returning
            // true.
            if (error.isEmpty()) error = QStringLiteral("网上模板未能写入：") + name;
        } else if (!main.commit()) {
            error = TDataBase::CommitFailedText(main.lastError());
        }
        // Reached by a failed step and a failed commit alike; the rollback brings the deleted rows
        // back.
        if (!error.isEmpty()) {
            row.cancel();
            main.rollback();
        }
    }
    closeFile();
    // refuse returns false after its box, so a failure yields false.
    return error.isEmpty() || refuse(error);
}

bool TWebMbManger::DownloadFile(const QString& address, const QString& localPath) {
    Tfm_WebDown form(nullptr, address, localPath);
    return form.exec() == QDialog::Accepted;
}
