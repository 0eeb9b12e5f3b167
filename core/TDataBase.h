#pragma once
// The database object: the single road by which the workstation's SQL reaches the
// system's database. It owns the main connection (and a second one its users open),
// runs one statement with its bound values on a caller's query object, checks tables
// and fields, and declares the dialect operations that TSqlDateBase (PostgreSQL) and
// TAccessDateBase (SQLite) fill in.

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TDataBase {
public:
    // An SQL text with the values for its "?" markers, in order.
    struct Statement {
        QString sql;
        QVariantList values;
        bool isEmpty() const { return sql.trimmed().isEmpty(); }
    };

    // What differs between the workstations' forms of the object.
    struct Options {
        // A statement that fails to execute is shown in the "数据库错误" box (doctor
        // workstation); otherwise it answers 0 silently.
        bool execErrorBox = true;
        // Each executed statement in its own transaction of the main connection,
        // rolled back when it fails (records office).
        bool execInTransaction = false;
        // Connect reads the kind and the connection values from "ConfigEMR.ini" itself
        // and shows nothing of its own when opening fails (nurse, records office and
        // administration workstations).
        bool connectReadsSettings = false;
        // The "emr.mdb" must exist before an attempt to open it (doctor workstation).
        bool checkLocalFile = true;

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
        static Options Administration();
    };

    enum class ExecFailure { ErrorBox, Silent };

    explicit TDataBase(const Options& options = Options::Doctor());
    virtual ~TDataBase();
    TDataBase(const TDataBase&) = delete;
    TDataBase& operator=(const TDataBase&) = delete;

    const Options& options() const { return options_; }

    // Connects the main connection for kind 1 (PostgreSQL) or 2 (the local file
    // "emr.mdb"); any other kind opens nothing and answers false.
    bool Connect(int kind);
    bool QuitRequested() const { return quitRequested_; }
    QString ConnectError() const { return connectError_; }

    // Runs one statement on the main connection. Open mode answers the record count,
    // execute mode 0; every failure answers 0 after its box. ok (and LastFailed) tell
    // the caller whether the statement failed, so a failed write can stop the caller.
    int Query(db::Query& query, const QString& sql, bool open, const QVariantList& values = {}, bool* ok = nullptr);
    int Query(db::Query& query, const Statement& statement, bool open, bool* ok = nullptr);
    // The same on the second connection; an executed statement runs in a transaction of
    // its own, rolled back silently when it fails.
    int QuerySecondary(db::Query& query, const QString& sql, bool open, const QVariantList& values = {},
                       bool* ok = nullptr);
    bool LastFailed() const { return lastFailed_; }

    // The steps of Query on any connection; shared with the data module's own
    // connections (exchange files, HIS).
    static int RunOn(db::Connection& connection, db::Query& query, const QString& sql, bool open,
                     const QVariantList& values, ExecFailure execFailure, bool ownTransaction, bool* ok);

    // Connection values of a PostgreSQL server as the settings give them: server "."
    // is this machine, "host,port" names the port.
    static db::ConnectionParams ServerParams(const QString& server, const QString& database, const QString& user,
                                             const QString& password);

    // What the user is told when a write cannot begin or commit (another program holds
    // the database, or the server went away): nothing was stored. The engine's text follows.
    static QString CommitFailedText(const QString& engineError);

    bool TableExists(const QString& table);
    bool FieldExists(const QString& table, const QString& field);
    int NextNumber(db::Query& query, const QString& sql, const QString& field);
    bool LoadSymbols(QIODevice& stream);
    bool SaveSymbols(QIODevice& stream);

    // Whether a typed password matches a stored EMR_YHB.MM: a salted hash is verified;
    // a null or empty value holds the empty password.
    static bool PasswordMatches(const QString& typed, const QVariant& stored);

    // The dialect operations, in slot order. The base forms do nothing.
    virtual bool CheckPassword(const QString& gzkh, const QString& password);            // 0
    virtual void OpenDoctorUsers(db::Query& query);                                        // 1
    virtual void OpenUserDepartment(db::Query& query, const QString& gzkh);                // 2
    virtual void OpenUserName(db::Query& query, const QString& gzkh);                      // 3
    virtual void OpenPatientDocuments(db::Query& query, const QString& zyh, const QString& ruyuancount,
                                      int templateSetMode);                                 // 4
    virtual void OpenPatientByBarcode(db::Query& query, const QString& barcode);           // 5
    virtual void CountDocuments(db::Query& query, const QString& itemId, const QString& zyh);  // 6
    virtual void OpenItemCategory(db::Query& query, const QString& itemId);                // 7
    virtual void SearchPatients(db::Query& query, const QStringList& filters);             // 8: twelve texts
    virtual Statement TemplateListSql(int level, const QString& caption, const QString& rootCaption,
                                      const QString& value);                               // 9
    virtual Statement TemplatesOfItemSql(const QString& itemId);                           // 10
    virtual void OpenCategories(db::Query& query, const QString& kbbh, bool onlyEnabled);  // 11
    virtual void OpenCategoryItemCodes(db::Query& query, const QString& categoryCode, bool onlyEnabled);  // 12
    virtual void OpenCategoryItems(db::Query& query, const QString& categoryCode, bool onlyEnabled);      // 13
    virtual void OpenEnabledCategories(db::Query& query, const QString& kbbh, bool onlyEnabled);          // 14
    virtual void OpenEnabledCategoryItems(db::Query& query, const QString& categoryCode, bool onlyEnabled);  // 15
    virtual Statement OpenTemplateTree(int level, const QString& value);                   // 16
    virtual void OpenHeaderFooterMarks(db::Query& query, const QString& level, const QString& kind);  // 17
    virtual void OpenEnabledItems(db::Query& query);                                       // 18
    virtual void AppendDepartment(db::Query& query);                                       // 19
    virtual void AppendWard(db::Query& query);                                             // 20
    virtual void OpenTemperatureChart(db::Query& query);                                   // 21
    virtual QDateTime GetServerTime();                                                     // 22

    db::Connection MainConnection;
    db::Connection SecondConnection;
    QString Server, Database, User, Password;
    QString DefaultIme;   // read by the earlier connection step only

private:
    bool openMain(const db::ConnectionParams& params, const QString& failureText);
    void refuse(const QString& text);

    Options options_;
    bool lastFailed_ = false;
    bool quitRequested_ = false;
    QString connectError_;
};
