#pragma once
// The data module: the first object a workstation makes and the holder of what its forms
// share: the database object, the exchange-file and HIS connections, the logged-in user,
// the current patient, the database kind, the version text and the standard boxes. Its
// start-up (DataModuleCreate) reads the settings, connects in the right dialect, refuses
// a second running copy when the database asks for it, opens the HIS connection and runs
// the login; the whole interactive run happens inside it.

#include "core/CEmrError.h"
#include "core/CPerson.h"
#include "core/TDataBase.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidget;
class QWidget;
namespace os {
class SingleInstanceLock;
}

class TDMod {
public:
    // What differs between the workstations' data modules.
    struct Options {
        int productNo = 0;
        QString fixedVersionText;            // empty: the program's own version
        bool singleCopyCheck = true;         // Emr_Gconfig.RunOne above 0 allows one copy
        QString singleCopyName = QStringLiteral("Pavrel电子病历");
        bool hisConnection = true;           // opened at start when HisInterface is set
        bool endOnConnectFailure = true;     // otherwise the reason is shown and start goes on
        bool readCardReader = false;         // comcard/ComCard/Option Free keys
        bool readHospitalName = false;       // at start, when EMR_HOSPITALSET exists
        // At the end the name goes into an empty EMR_HOSPITALSET (a stored one is left).
        bool writeHospitalNameAtEnd = false;
        // The local database runner is started at construction unless its lock is held.
        bool startDatabaseRunner = false;
        // Starts a program of the program folder without waiting (tests replace it).
        std::function<bool(const QString& program)> startProgram;
        CPerson::Source personSource = CPerson::Source::UserTable;
        TDataBase::Options database = TDataBase::Options::Doctor();
        // The last step of the start-up: the login form, shown modally.
        std::function<void(TDMod&)> runLogin;

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
        static Options Administration();
    };

    // An entry of a pick list filled from a code table.
    struct CodeItem {
        QString key;
        QString text;
    };

    explicit TDMod(Options options = Options::Doctor());
    ~TDMod();
    TDMod(const TDMod&) = delete;
    TDMod& operator=(const TDMod&) = delete;

    // The start-up. False when it ended early (connection, second copy, HIS), after its
    // message; true when the login has run and returned.
    bool DataModuleCreate();
    void DataModuleDestroy();
    const Options& options() const { return options_; }

    int QueryLocal(db::Query& query, const QString& sql, bool open, const QVariantList& values = {},
                   bool* ok = nullptr);
    int QueryHis(db::Query& query, const QString& sql, bool open, const QVariantList& values = {},
                 bool* ok = nullptr);

    // filter: a condition beginning with " and ", or empty.
    void FillItems(QList<CodeItem>& items, const QString& table, const QString& keyField,
                   const QString& displayField, const QString& filter = QString());
    QString GetHospitalName();
    bool SetHospitalName(const QString& name);
    static QString NewGuid();
    // The runner's single-running lock and its program, in the program folder.
    static QString RunnerLockName() { return QStringLiteral("MSSQL2000"); }
    static QString RunnerProgram() { return QStringLiteral("SqlServer2000Sp4/MSSQL2000"); }
    // Level 0 gets state image 11, level 1 state image 8, deeper levels selected image 0
    // (of the image list TreeIcons::ico16).
    static void SetTreeStateIcons(QTreeWidget* tree);
    static void CalcAge(const QDateTime& birth, int& years, int& months, int& days, bool yearsOnly);
    static void CalcAge(const QDate& birth, const QDate& today, int& years, int& months, int& days, bool yearsOnly);
    // The next counter of `digits` digits (zero-padded, never cut), one above the largest
    // existing counter by value, after today's "yyyyMMdd" when datePrefix is set.
    QString NextSerialNo(const QString& table, const QString& field, int digits, bool datePrefix);
    // The same on a connection of the caller's (a worker's own, say), without a box: a
    // failed read answers empty with the reason in *error.
    static QString NextSerialNoOn(db::Connection& connection, const QString& table, const QString& field, int digits,
                                  bool datePrefix, QString* error);
    static QString GetFileVersion();
    // Enter (13) moves on to the next field: a Tab key is posted to the window.
    static void EnterToTab(QWidget* window, QChar key);
    static QString AnsiToWide(const QByteArray& text);   // GBK text
    // The Wubi input code of a text: one-byte characters copied, others looked up.
    QString GetWubiCode(const QString& text);

    // Members the forms read and write.
    int App = 0;
    int ConKind = 0;
    CPerson person;
    CEmrError ErrorBox;
    QString ZhuYuanNo, PeopleName, Sex, RuYuanCount;
    bool GuiDang = false;
    bool RecordPageOpen = false;
    QString VersionText;
    std::unique_ptr<TDataBase> db;
    bool HisInterface = false;
    bool RecordRefresh = false;
    bool OwnDepartmentSelected = false;
    int ProductNo = 0;

    db::Connection ADO_Acs;             // exchange files, QueryLocal
    db::Connection ADoCon_Interface;    // the HIS database, QueryHis

    QString SkinFile;                   // "EmrSui.ssk" beside the program
    QString ComputerName, DefaultIme, HospitalName, AttendingDoctor;
    bool CardRun = false;
    QString CardCom, CardPand, CardKind;
    int Free = 0;

private:
    void startDatabaseRunner();
    void storeHospitalNameIfNone();
    bool connectHis();
    bool singleCopyRefused();

    Options options_;
    std::unique_ptr<os::SingleInstanceLock> lock_;
    bool destroyed_ = false;
};

extern TDMod* DMod;   // the program's data module
