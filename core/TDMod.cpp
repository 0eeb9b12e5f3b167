/*
 * Brings a workstation up and down around one shared data module and answers the small lookups its
 * forms need. The constructor reads settings that need no database; DataModuleCreate then makes
 * and connects db, which the hospital name, pick list, serial number and Wubi members query
 * through. QueryLocal and QueryHis use connections of their own instead. DataModuleDestroy undoes
 * the start-up once, whether it is called directly or by the destructor.
 */
#include "core/TDMod.h"

#include "core/ConfigManage.h"
#include "core/OutsideConnection.h"
#include "core/TAccessDateBase.h"
#include "core/TSqlDateBase.h"
#include "core/TreeIcons.h"
#include "platform/os/Guid.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/SingleInstanceLock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Tfm_Input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>
#include <QWidget>

TDMod* DMod = nullptr;

namespace {

void platformBox(const QString& text) { ui::MessageBox::platform(ui::MessageBox::programTitle(), text); }

}  // namespace

// The member defaults of Options are the doctor's settings, so a changed default changes that
// workstation.
TDMod::Options TDMod::Options::Doctor() { return {}; }

namespace {

// The data modules of the nurse, records office and administration workstations.
TDMod::Options earlierForm(int productNo, const QString& version, const TDataBase::Options& database,
                           bool readHospitalName, bool writeHospitalNameAtEnd) {
    // singleCopyName, startProgram and runLogin keep their defaults here; a caller has to set
    // runLogin, or the start-up ends without a login.
    TDMod::Options o;
    o.productNo = productNo;
    o.fixedVersionText = version;
    o.singleCopyCheck = false;
    o.hisConnection = false;
    o.endOnConnectFailure = false;
    o.readCardReader = true;
    o.readHospitalName = readHospitalName;
    o.writeHospitalNameAtEnd = writeHospitalNameAtEnd;
    o.startDatabaseRunner = true;
    o.personSource = CPerson::Source::UserView;
    o.database = database;
    return o;
}

}  // namespace

// Writing the name at the end goes with reading it at the start: storeHospitalNameIfNone stores
// HospitalName, which DataModuleCreate fills only under readHospitalName.
TDMod::Options TDMod::Options::Nurse() {
    return earlierForm(1, QStringLiteral("5.9.3"), TDataBase::Options::Nurse(), true, true);
}

TDMod::Options TDMod::Options::RecordsOffice() {
    return earlierForm(3, QStringLiteral("5.0.0"), TDataBase::Options::RecordsOffice(), true, false);
}

TDMod::Options TDMod::Options::Administration() {
    return earlierForm(2, QStringLiteral("5.9.0"), TDataBase::Options::Administration(), false, false);
}

// The parameter has been moved from once the body begins, so the body reads options_ only.
TDMod::TDMod(Options options) : person(options.personSource), options_(std::move(options)) {
    ProductNo = options_.productNo;
    if (options_.startDatabaseRunner) startDatabaseRunner();
    SkinFile = os::programFile(QStringLiteral("EmrSui.ssk"));
    if (options_.readCardReader) {
        const TIniFile* ini = ConfigManage::IniFile();
        CardRun = ini->ReadBool(QStringLiteral("comcard"), QStringLiteral("Run"), false);
        CardCom = ini->ReadString(QStringLiteral("ComCard"), QStringLiteral("Com"), QStringLiteral("com1"));
        CardPand = ini->ReadString(QStringLiteral("ComCard"), QStringLiteral("Pand"), QStringLiteral("1200"));
        CardKind = QString::number(ini->ReadInteger(QStringLiteral("ComCard"), QStringLiteral("Kind"), 0));
        Free = ini->ReadInteger(QStringLiteral("Option"), QStringLiteral("Free"), 0);
    }
    // The first module made becomes the program's own; a later one leaves the pointer alone.
    if (!DMod) DMod = this;
    // The input dialog asks the current data module, whichever that is when it opens.
    Tfm_Input::SetLookups({[](const QString& name) {
                               // The lookup captures nothing and so does not depend on this
                               // module's life. With no module, or before db is made, a name
                               // counts as not found.
                               if (!DMod || !DMod->db) return false;
                               db::Query q;
                               return DMod->db->Query(q,
                                                      QStringLiteral("select caption from EMR_BASICELEMENTTREE"
                                                                     " where caption = ?"),
                                                      true, {name}) > 0;
                           },
                           [] { return DMod ? DMod->GetHospitalName() : QString(); }});
}

// DMod is cleared after the teardown, so code running during it still finds the module, and only
// when it points here, so the end of a second module does not take away the first.
TDMod::~TDMod() {
    DataModuleDestroy();
    if (DMod == this) DMod = nullptr;
}

// The order matters: the copy check needs the database, where its switch is kept, and comes before
// the HIS connection and the login, so a refused copy reaches neither. An early false closes
// nothing; what was opened stays until DataModuleDestroy.
bool TDMod::DataModuleCreate() {
    ComputerName = QSysInfo::machineHostName();
    VersionText = options_.fixedVersionText.isEmpty() ? GetFileVersion() : options_.fixedVersionText;
    // A database password left in the clear is sealed where it stands before it is read.
    ConfigManage::SealClearPasswords(*ConfigManage::IniFile());
    const TIniFile* ini = ConfigManage::IniFile();
    const ConfigManage* config = ConfigManage::Instance();
    ConKind = config->ConKind;
    HisInterface = config->HisInterface;
    App = ini->ReadInteger(QStringLiteral("AppDateBase"), QStringLiteral("App"), 0);
    DefaultIme = ini->ReadString(QStringLiteral("UserParameters"), QStringLiteral("DefaultIme"), QStringLiteral("英文"));

    // Only kind 2 takes the local file's dialect; any other value goes to TSqlDateBase.
    if (ConKind == 2)
        db = std::make_unique<TAccessDateBase>(options_.database);
    else
        db = std::make_unique<TSqlDateBase>(options_.database);

    // db is set from here on, connected or not, so members that query through it have an object to
    // call even after a failed connection.
    if (!db->Connect(ConKind)) {
        if (options_.endOnConnectFailure) {
            platformBox(QStringLiteral("数据库连接失败。程序将退出"));
            return false;
        }
        // The earlier workstations show the reason and go on; every query then reports.
        if (!db->ConnectError().isEmpty()) platformBox(db->ConnectError());
    } else if (options_.readHospitalName && db->TableExists(QStringLiteral("EMR_HOSPITALSET"))) {
        HospitalName = GetHospitalName();
    }

    if (options_.singleCopyCheck && singleCopyRefused()) return false;
    if (options_.hisConnection && HisInterface && !connectHis()) return false;

    if (options_.runLogin) options_.runLogin(*this);
    return true;
}

void TDMod::startDatabaseRunner() {
    {
        // A runner that holds its lock is up; the probe lets go at once.
        os::SingleInstanceLock probe(RunnerLockName());
        // Only a lock that can be used and is held by another means a running runner. When locks
        // are unavailable nothing can be told, and the runner is started. The block must close
        // before the start, or the probe would still hold the lock the runner needs.
        if (probe.isAvailable() && !probe.tryLock()) return;
    }
    // Not awaited and not reported, whatever the database kind: a missing runner is fine.
    if (options_.startProgram)
        options_.startProgram(RunnerProgram());
    else
        QProcess::startDetached(os::programFile(RunnerProgram()), {}, os::programFolder());
}

bool TDMod::singleCopyRefused() {
    db::Query q;
    int runOne = 0;
    if (db->Query(q, QStringLiteral(" select * from Emr_Gconfig  "), true) > 0)
        runOne = q.field(QStringLiteral("RunOne")).toInt();
    // An empty Emr_Gconfig or a null RunOne leaves 0, which allows any number of copies.
    if (runOne <= 0) return false;
    // The lock is a member because it must be held while the program runs; a local one would be
    // let go on return and the next copy would start.
    lock_ = std::make_unique<os::SingleInstanceLock>(options_.singleCopyName);
    // Without a private folder no copy can hold the lock: this one runs unchecked rather
    // than not at all.
    if (lock_->tryLock() || !lock_->isAvailable()) return false;
    lock_.reset();
    ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("程序已运行"));
    return true;
}

bool TDMod::connectHis() {
    const ConfigManage* config = ConfigManage::Instance();
    QString error;
    if (OutsideConnection::Open(ADoCon_Interface, config->Server_s, config->Database_s, config->User_s,
                                config->Password_s, &error))
        return true;
    // The driver's text alone does not say that it is the HIS that is missing, nor where.
    const QString where = OutsideConnection::Driver() == QLatin1String("QSQLITE")
                              ? QStringLiteral("数据库文件“%1”").arg(config->Database_s)
                              : QStringLiteral("服务器“%1”上的数据库“%2”")
                                    .arg(config->Server_s.trimmed().isEmpty() ? QStringLiteral(".") : config->Server_s,
                                         config->Database_s);
    // The driver's text is added after arg has run, so a percent sign in it is not taken for a
    // placeholder.
    platformBox(QStringLiteral("无法连接HIS数据库（%1），程序将退出。请检查ConfigEMR.ini中[SQL_LINK]的HIS设置"
                               "（Server_s、Database_s）和网络。\n").arg(where) +
                error);
    return false;
}

// The flag makes the destructor's call harmless after a direct one. The name is stored first
// because that needs db open, and the lock goes last, so with the copy check on, a new copy is
// refused until the connections here are closed.
void TDMod::DataModuleDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (db && options_.writeHospitalNameAtEnd && db->MainConnection.isOpen() &&
        db->TableExists(QStringLiteral("EMR_HOSPITALSET")))
        storeHospitalNameIfNone();
    db.reset();
    ADoCon_Interface.close();
    ADO_Acs.close();
    lock_.reset();
}

// The start-up does not open ADO_Acs, so it has to be opened before this is called. Failures of a
// statement are silent; a caller that must know passes ok.
int TDMod::QueryLocal(db::Query& query, const QString& sql, bool open, const QVariantList& values, bool* ok) {
    return TDataBase::RunOn(ADO_Acs, query, sql, open, values, TDataBase::ExecFailure::Silent, false, ok);
}

// connectHis opens this connection, at start-up only when both the hisConnection option and
// HisInterface are set.
int TDMod::QueryHis(db::Query& query, const QString& sql, bool open, const QVariantList& values, bool* ok) {
    return TDataBase::RunOn(ADoCon_Interface, query, sql, open, values, TDataBase::ExecFailure::Silent, false, ok);
}

// Table, fields and filter become part of the SQL text, so they must be names and conditions of
// the program, not typed input. The "1 = 1" lets a filter such as " and Kind = 2" follow directly.
// The list is cleared first and stays empty when nothing is read.
void TDMod::FillItems(QList<CodeItem>& items, const QString& table, const QString& keyField,
                      const QString& displayField, const QString& filter) {
    items.clear();
    db::Query q;
    if (db->Query(q, QStringLiteral(" select * from ") + table + QStringLiteral(" where 1 = 1 ") + filter +
                         QStringLiteral(" order by ") + keyField,
                  true) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        items.append({q.field(keyField).toString(), q.field(displayField).toString()});
}

// Takes the first row's name, trimmed; without a row the answer is a null string.
QString TDMod::GetHospitalName() {
    db::Query q;
    if (db->Query(q, QStringLiteral(" select * from EMR_HOSPITALSET"), true) <= 0) return {};
    return q.field(QStringLiteral("hospital")).toString().trimmed();
}

bool TDMod::SetHospitalName(const QString& name) {
    db::Query q;
    bool ok = false;
    // The row count cannot tell a failed read from an empty table, so ok is asked: appending after
    // a failed read could add a second row beside the stored one.
    const int n = db->Query(q, QStringLiteral(" select * from EMR_HOSPITALSET"), true, {}, &ok);
    if (!ok) return false;
    // The first row is edited when there is one, else a row is added. The chain stops at the first
    // step that fails.
    if (!(n > 0 ? q.edit() : q.append()) || !q.setValue(QStringLiteral("hospital"), name) || !q.post()) {
        // The error text is taken before cancel, which might replace it.
        const QString error = q.lastError();
        q.cancel();
        ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
        return false;
    }
    return true;
}

void TDMod::storeHospitalNameIfNone() {
    // Only an empty table gets the name read at start: a name the administrator stored
    // meanwhile must not be overwritten with the old one.
    db::Query q;
    bool ok = false;
    db->Query(q, QStringLiteral("select count(*) as n from EMR_HOSPITALSET"), true, {}, &ok);
    // A failed count must not pass for an empty table, so ok is tested before the number.
    if (!ok || q.field(QStringLiteral("n")).toInt() > 0) return;
    // A name that was never read is a null string and is stored as an empty text.
    db->Query(q, QStringLiteral("insert into EMR_HOSPITALSET (hospital) values (?)"), false, {HospitalName.isNull() ? QStringLiteral("") : HospitalName}, &ok);
}

QString TDMod::NewGuid() { return os::newGuid(); }

void TDMod::SetTreeStateIcons(QTreeWidget* tree) { TreeIcons::SetTreeStateIcons(tree); }

void TDMod::CalcAge(const QDateTime& birth, int& years, int& months, int& days, bool yearsOnly) {
    CalcAge(birth.date(), QDate::currentDate(), years, months, days, yearsOnly);
}

// Borrows as in written subtraction, days before months, since the day's borrow can change the
// month compared. Born 2020-11-20, on 2024-03-05: day 5 is below 20, so February lends 29, giving
// 34 - 20 = 14 days; month 2 is below 11, so it becomes 14 in 2023, giving 3 months and 3 years.
void TDMod::CalcAge(const QDate& birth, const QDate& today, int& years, int& months, int& days, bool yearsOnly) {
    int y = today.year(), m = today.month(), d = today.day();
    if (yearsOnly) {
        // The calendar years are subtracted without regard to the birthday: born 2000-12-31, the
        // age on 2001-01-01 is 1.
        years = y - birth.year();
        months = days = 0;
        return;
    }
    if (d < birth.day()) {
        // Borrow the days of the previous calendar month.
        if (--m == 0) {
            // In January the month borrowed from is December of the year before; both must be set
            // before its days are counted.
            m = 12;
            --y;
        }
        d += QDate(y, m, 1).daysInMonth();
    }
    days = d - birth.day();
    if (m < birth.month()) {
        m += 12;
        --y;
    }
    months = m - birth.month();
    years = y - birth.year();
}

namespace {

// The select of a field's values and the next counter above the largest of them.
struct SerialNo {
    // The prefix is fixed once, at construction, so the select and the new number carry the same
    // date even when midnight passes between them. Without datePrefix it is empty and every row of
    // the table is read.
    QString prefix, sql;
    QVariantList values;
    SerialNo(const QString& table, const QString& field, bool datePrefix)
        : prefix(datePrefix ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : QString()) {
        sql = QStringLiteral(" select ") + field + QStringLiteral(" from ") + table;
        if (datePrefix) {
            // Compare the text: the field may be an integer counter, which PostgreSQL won't "like".
            sql += QStringLiteral(" where cast(") + field + QStringLiteral(" as varchar(40)) like ?");
            values << prefix + QLatin1Char('%');
        }
        sql += QStringLiteral(" order by ") + field + QStringLiteral(" desc");
    }
    // `q` holds the values read, null when there are none.
    QString next(db::Query* q, const QString& field, int digits) const {
        // The largest counter by value: in text order a day's 100 would sort below its 99.
        qint64 largest = 0;
        for (bool more = q && q->first(); more && !q->eof(); more = q->next()) {
            bool isNumber = false;
            // With the prefix "20240105", the values "2024010599" and "20240105100" give 99 and
            // 100, so the next counter is 101. What is left after the prefix is skipped when it is
            // no whole number.
            const qint64 n = q->field(field).toString().mid(prefix.size()).trimmed().toLongLong(&isNumber);
            if (isNumber && n > largest) largest = n;
        }
        // Padding never shortens: with 4 digits and no prefix, an empty table gives "0001" and a
        // largest of 12345 gives "12346".
        return prefix + QString::number(largest + 1).rightJustified(digits, QLatin1Char('0'));
    }
};

}  // namespace

// The number is worked out, not reserved: until the caller has stored it, another call can answer
// the same one.
QString TDMod::NextSerialNo(const QString& table, const QString& field, int digits, bool datePrefix) {
    const SerialNo serial(table, field, datePrefix);
    db::Query q;
    return serial.next(db->Query(q, serial.sql, true, serial.values) > 0 ? &q : nullptr, field, digits);
}

QString TDMod::NextSerialNoOn(db::Connection& connection, const QString& table, const QString& field, int digits,
                              bool datePrefix, QString* error) {
    const SerialNo serial(table, field, datePrefix);
    db::Query q(&connection);
    q.setSql(serial.sql);
    q.setValues(serial.values);
    // An empty table is no failure: the query opens and next answers the first number, so an empty
    // answer means the read failed.
    if (!q.open()) {
        if (error) *error = q.lastError();
        return {};
    }
    return serial.next(&q, field, digits);
}

QString TDMod::GetFileVersion() { return os::programVersion(); }

// The event must be on the heap, because postEvent takes ownership and deletes it after delivery.
// The Tab is handled later, from the event loop, not before this returns.
void TDMod::EnterToTab(QWidget* window, QChar key) {
    if (!window || key != QChar(13)) return;
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

QString TDMod::AnsiToWide(const QByteArray& text) {
    QStringDecoder gbk("GBK");
    // A Qt without a GBK converter gives an invalid decoder; the text is then read in the system's
    // local encoding.
    return gbk.isValid() ? QString(gbk(text)) : QString::fromLocal8Bit(text);
}

// Works character by character with one query for each that is not a single byte in GBK, so a long
// text costs many queries. A character missing from MP_SRFDZB adds nothing, which can make the
// code shorter than the text.
QString TDMod::GetWubiCode(const QString& text) {
    QString code;
    QStringEncoder gbk("GBK");
    for (const QChar c : text) {
        const QByteArray bytes = gbk.encode(QString(c));
        if (bytes.size() <= 1) {
            code += c;
            continue;
        }
        db::Query q;
        if (db->Query(q, QStringLiteral("select WBJM from MP_SRFDZB where HZNM = ?"), true, {QString(c)}) > 0)
            code += q.field(QStringLiteral("WBJM")).toString();
    }
    return code;
}
