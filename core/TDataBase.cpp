/*
 * Opens the main connection from the settings and runs the program's SQL. Connect turns kind 1 or
 * 2 into connection values and hands them to openMain; a refusal leaves its text in ConnectError
 * and, with the doctor's options, also shows it and asks the program to quit. Query and
 * QuerySecondary both pass through RunOn, which answers a row count or 0, so ok or LastFailed is
 * needed to tell an empty result from a failure. The options fixed at construction decide boxes,
 * transactions and the source of the settings. The dialect operations at the end are empty forms
 * for derived classes.
 */
#include "core/TDataBase.h"

#include "core/CEmrError.h"
#include "core/ConfigManage.h"
#include "core/ConfigSecret.h"
#include "platform/os/PasswordHash.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThread>

namespace {

void hintBox(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Information); }

}  // namespace

TDataBase::Options TDataBase::Options::Doctor() { return {}; }

// Also the base of the records office and administration forms below, so a change here reaches all
// three.
TDataBase::Options TDataBase::Options::Nurse() {
    Options o;
    o.execErrorBox = false;
    o.connectReadsSettings = true;
    o.checkLocalFile = false;
    return o;
}

TDataBase::Options TDataBase::Options::RecordsOffice() {
    Options o = Nurse();
    o.execInTransaction = true;
    return o;
}

TDataBase::Options TDataBase::Options::Administration() { return Nurse(); }

// These four values serve Connect only while connectReadsSettings is off; otherwise it overwrites
// them from the settings file.
TDataBase::TDataBase(const Options& options) : options_(options) {
    const ConfigManage* config = ConfigManage::Instance();
    Server = config->Server;
    Database = config->Database;
    User = config->User;
    Password = config->Password;
}

TDataBase::~TDataBase() {
    SecondConnection.close();
    MainConnection.close();
}

// Splits an optional port off at the first comma: "db1, 5433" gives host db1 and port 5433. If the
// text after the comma is no number, it is dropped and the port keeps the default of
// ConnectionParams.
db::ConnectionParams TDataBase::ServerParams(const QString& server, const QString& database, const QString& user,
                                             const QString& password) {
    db::ConnectionParams p;
    p.engine = db::Engine::Postgres;
    QString host = server.trimmed();
    const int comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = host.mid(comma + 1).trimmed().toInt(&ok);
        if (ok) p.port = port;
        host = host.left(comma).trimmed();
    }
    // An empty host stands for this machine. The test comes after the port is cut off, so ".,5433"
    // is still recognised and keeps its port.
    p.host = (host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
                 ? QString()
                 : host;
    p.database = database;
    p.user = user;
    p.password = password;
    return p;
}

namespace {

// While a busy server is tried again (a ward's workstations starting together), the
// program says so in a small window of its own, gone once it is in or gives up.
void noticeConnecting(int attempt) {
    // QPointer turns null when the label is deleted, so the next wait builds a new window instead
    // of touching a dead one.
    static QPointer<QLabel> shown;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Widgets belong to the GUI thread; a connection opened on another thread, or without a
    // QApplication, waits without a window.
    if (!app || QThread::currentThread() != app->thread()) return;
    if (attempt == 0) {
        delete shown;
        return;
    }
    if (!shown) {
        shown = new QLabel(QStringLiteral("正在连接数据库…"));
        shown->setWindowTitle(ui::MessageBox::programTitle());
        shown->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
        shown->setAlignment(Qt::AlignCenter);
        shown->setMargin(24);
        shown->show();
    }
    // The window is painted from here, as the event loop does not run during the wait. User input
    // stays out, or a click could start other work in the middle of opening.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void TDataBase::refuse(const QString& text) {
    connectError_ = text;
    if (options_.connectReadsSettings) return;   // the caller reports it
    ui::MessageBox::platform(ui::MessageBox::programTitle(), text);
    // exit has no effect while no event loop is running, so the flag lets the caller see that it
    // has to stop.
    quitRequested_ = true;
    QCoreApplication::exit(1);
}

// The old connection is closed first, so a failed attempt does not leave an earlier database in
// use. Only the doctor's form goes on to refuse; the others find the engine's text in
// ConnectError.
bool TDataBase::openMain(const db::ConnectionParams& params, const QString& failureText) {
    MainConnection.close();
    db::Connection::setWaitNotice(noticeConnecting);
    if (MainConnection.open(params)) return true;
    if (options_.connectReadsSettings) {
        connectError_ = MainConnection.lastError();
        return false;
    }
    refuse(failureText + MainConnection.lastError() + QStringLiteral("系统即将退出！"));
    return false;
}

bool TDataBase::Connect(int kind) {
    connectError_.clear();
    if (options_.connectReadsSettings) {
        // The earlier form takes its values from the file, whatever the caller says.
        const TIniFile* ini = ConfigManage::IniFile();
        const QString link = QStringLiteral("SQL_LINK");
        // A missing ConKind reads as 0, which is neither kind and ends in the refusal at the
        // bottom.
        kind = ini->ReadInteger(link, QStringLiteral("ConKind"), 0);
        Server = ini->ReadString(link, QStringLiteral("Server"), QStringLiteral("."));
        Database = ini->ReadString(link, QStringLiteral("Database"), QStringLiteral("emr"));
        User = ini->ReadString(link, QStringLiteral("User"), QString());
        Password = ConfigSecret::Reveal(ini->ReadString(link, QStringLiteral("Password"), QString()));
        DefaultIme = ini->ReadString(QStringLiteral("UserParameters"), QStringLiteral("DefaultIme"),
                                     QStringLiteral("英文"));
    }
    if (kind == 1)
        return openMain(ServerParams(Server, Database, User, Password),
                        QStringLiteral("无法链接系统所需的数据库,主要原因:"));
    if (kind == 2) {
        const QString path = os::programFile(QStringLiteral("emr.mdb"));
        // SQLite can create a file that is missing, so its absence has to be found before opening.
        // With the check off, the failure shows up in openMain or in the table test below.
        if (options_.checkLocalFile && !QFileInfo(path).isFile()) {
            refuse(QStringLiteral("无法找到系统所需的数据库文件，系统即将退出！"));
            return false;
        }
        db::ConnectionParams p;
        p.engine = db::Engine::Sqlite;
        p.file = path;
        if (!openMain(p, QStringLiteral("无法链接系统所需的数据库文件,主要原因:"))) return false;
        // SQLite takes an empty file for an empty database: without a table it is no
        // database of this system (a copy cut to nothing, a new file).
        if (MainConnection.tables().isEmpty()) {
            MainConnection.close();
            refuse(QStringLiteral("数据库文件“%1”中没有系统的数据表，不能使用，系统即将退出！")
                       .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        return true;
    }
    // Neither kind: say what the settings lack rather than only that nothing connected.
    refuse(ConfigManage::ConKindProblem(*ConfigManage::IniFile()));
    return false;
}

QString TDataBase::CommitFailedText(const QString& engineError) {
    return QStringLiteral("数据库忙，未能保存，请稍后再试。\n") + engineError;
}

// Closes the previous result before the query gets its new connection and text. A failed open
// shows the hint box whatever execFailure says; that argument governs executed statements only.
int TDataBase::RunOn(db::Connection& connection, db::Query& query, const QString& sql, bool open,
                     const QVariantList& values, ExecFailure execFailure, bool ownTransaction, bool* ok) {
    if (ok) *ok = false;
    query.close();
    query.setConnection(&connection);
    query.setSql(sql);
    query.setValues(values);
    if (open) {
        if (!query.open()) {
            const QString error = query.lastError();
            query.close();
            hintBox(error);
            return 0;
        }
        if (ok) *ok = true;
        return query.recordCount();
    }
    // A transaction the caller already holds stays the caller's to commit or roll back: the flag
    // is then false and only the statement runs.
    const bool transaction = ownTransaction && !connection.inTransaction() && connection.beginWriting();
    if (!query.exec()) {
        // Taken before the rollback, so the text belongs to the failed statement.
        const QString error = CEmrError::DbErrorText(query);
        if (transaction) connection.rollback();
        if (execFailure == ExecFailure::ErrorBox) CEmrError().ShowError(QStringLiteral("数据库错误"), error);
        return 0;
    }
    // The commit can fail although the statement went through; its change is not kept then, so
    // this counts as a failure as well.
    if (transaction && !connection.commit()) {
        connection.rollback();
        if (execFailure == ExecFailure::ErrorBox)
            CEmrError().ShowError(QStringLiteral("数据库错误"), connection.lastError());
        return 0;
    }
    if (ok) *ok = true;
    return 0;
}

// The result is held in a local first, so LastFailed is right even when the caller passes no ok.
// It speaks of the latest statement only, on either connection.
int TDataBase::Query(db::Query& query, const QString& sql, bool open, const QVariantList& values, bool* ok) {
    bool good = false;
    const int n = RunOn(MainConnection, query, sql, open, values,
                        options_.execErrorBox ? ExecFailure::ErrorBox : ExecFailure::Silent,
                        options_.execInTransaction, &good);
    lastFailed_ = !good;
    if (ok) *ok = good;
    return n;
}

int TDataBase::Query(db::Query& query, const Statement& statement, bool open, bool* ok) {
    return Query(query, statement.sql, open, statement.values, ok);
}

int TDataBase::QuerySecondary(db::Query& query, const QString& sql, bool open, const QVariantList& values,
                              bool* ok) {
    bool good = false;
    const int n = RunOn(SecondConnection, query, sql, open, values, ExecFailure::Silent, true, &good);
    lastFailed_ = !good;
    if (ok) *ok = good;
    return n;
}

// Both names are raised to upper case, since PostgreSQL folds unquoted names to lower case.
bool TDataBase::TableExists(const QString& table) {
    const QString wanted = table.toUpper();
    for (const QString& name : MainConnection.tables())
        if (name.toUpper() == wanted) return true;
    return false;
}

bool TDataBase::FieldExists(const QString& table, const QString& field) {
    db::Query query;
    // The condition is never true, so the result carries the column list without any rows. table
    // becomes part of the SQL text and must be a plain identifier.
    Query(query, QStringLiteral(" select * from ") + table + QStringLiteral(" where 1= 2 "), true);
    const QString wanted = field.toUpper();
    for (const QString& name : query.fieldNames())
        if (name.toUpper() == wanted) return true;
    return false;
}

// The statement must put the highest number first, because only one row is read: 12 gives 13, and
// an empty table gives 1.
int TDataBase::NextNumber(db::Query& query, const QString& sql, const QString& field) {
    if (Query(query, sql, true) > 0) return query.field(field).toInt() + 1;
    return 1;
}

bool TDataBase::LoadSymbols(QIODevice& stream) {
    db::Query query;
    if (Query(query, QStringLiteral(" select SYMBOL from  EMR_SYMBOL "), true) <= 0) return false;
    const QByteArray bytes = query.field(QStringLiteral("SYMBOL")).toBytes();
    return stream.write(bytes) == bytes.size();
}

bool TDataBase::SaveSymbols(QIODevice& stream) {
    db::Query query;
    bool ok = false;
    // A count of 0 can mean an empty table or a failed statement; ok separates them, so that a
    // failure does not lead to an append.
    const int n = Query(query, QStringLiteral(" select BH, SYMBOL from  EMR_SYMBOL "), true, {}, &ok);
    if (!ok) return false;
    if (!(n <= 0 ? query.append() : query.edit())) return false;
    // readAll starts at the current position, and a stream just written stands at its end.
    if (!stream.seek(0)) return false;
    if (!query.setValue(QStringLiteral("SYMBOL"), stream.readAll())) return false;
    if (!query.post()) {
        query.cancel();
        return false;
    }
    return true;
}

bool TDataBase::PasswordMatches(const QString& typed, const QVariant& stored) {
    const QString value = stored.isNull() ? QString() : stored.toString();
    // What stores no hash answers in a hash's time too.
    if (!os::isPasswordHash(value)) os::spendPasswordCheck(typed);
    // No stored value accepts only the empty password: typed "" passes, typed "a" does not.
    if (value.isEmpty()) return typed.isEmpty();
    return os::verifyPassword(typed, value);
}

// Refuses everybody unless a derived class overrides it. The empty forms below leave the caller's
// query untouched, so whatever it held before stays in it.
bool TDataBase::CheckPassword(const QString&, const QString&) { return false; }
void TDataBase::OpenDoctorUsers(db::Query&) {}
void TDataBase::OpenUserDepartment(db::Query&, const QString&) {}
void TDataBase::OpenUserName(db::Query&, const QString&) {}
void TDataBase::OpenPatientDocuments(db::Query&, const QString&, const QString&, int) {}
void TDataBase::OpenPatientByBarcode(db::Query&, const QString&) {}
void TDataBase::CountDocuments(db::Query&, const QString&, const QString&) {}
void TDataBase::OpenItemCategory(db::Query&, const QString&) {}
void TDataBase::SearchPatients(db::Query&, const QStringList&) {}
TDataBase::Statement TDataBase::TemplateListSql(int, const QString&, const QString&, const QString&) { return {}; }
TDataBase::Statement TDataBase::TemplatesOfItemSql(const QString&) { return {}; }
void TDataBase::OpenCategories(db::Query&, const QString&, bool) {}
void TDataBase::OpenCategoryItemCodes(db::Query&, const QString&, bool) {}
void TDataBase::OpenCategoryItems(db::Query&, const QString&, bool) {}
void TDataBase::OpenEnabledCategories(db::Query&, const QString&, bool) {}
void TDataBase::OpenEnabledCategoryItems(db::Query&, const QString&, bool) {}
TDataBase::Statement TDataBase::OpenTemplateTree(int, const QString&) { return {}; }
void TDataBase::OpenHeaderFooterMarks(db::Query&, const QString&, const QString&) {}
void TDataBase::OpenEnabledItems(db::Query&) {}
void TDataBase::AppendDepartment(db::Query&) {}
void TDataBase::AppendWard(db::Query&) {}
void TDataBase::OpenTemperatureChart(db::Query&) {}
// A null QDateTime, for which isValid() is false, says that no server time is known.
QDateTime TDataBase::GetServerTime() { return {}; }
