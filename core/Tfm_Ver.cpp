/*
 * Upgrades a database behind a small progress window and then records the program's version in
 * table ver. The constructor only builds the window and starts a timer; its first tick does the
 * whole run in one call, holding an upgrade lock from start to end. Steps are read from the second
 * connection (the upgrade file) and applied on the main one, each within its own step of that lock
 * and noted in table UpdateSql, so a later run passes over them. A refused step is counted and the
 * run goes on, but the count keeps the version row from being written. The static functions decide
 * whether a window is needed and can rewrite a published row without one.
 */
#include "core/Tfm_Ver.h"

#include "core/BuiltInSchemaSteps.h"
#include "core/CEmrError.h"
#include "core/ReleaseStatement.h"
#include "core/SchemaCatchUp.h"
#include "core/TDMod.h"
#include "core/TLog.h"
#include "core/UpgradeLock.h"
#include "core/VersionText.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// One row of UpdateTable. Of the two statements, jet is run on connection kind 2 and sql on the
// other; kind selects the branch in actOn.
struct Tfm_Ver::Step {
    QString id, table, jet, sql, version, source;
    // -1 stands for a null in the table, since 0 is a real kind (make a table); record writes it
    // back as null.
    int kind = -1;
    bool autoIncrement = false;
};

namespace {

const QString kUpgradeFailed = QStringLiteral("升级失败,程序即将退出！");

void hint(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Question); }

// Column lists come from the connection, so a missing column shows no box.
bool hasColumn(TDataBase& db, const QString& table, const QString& column) {
    for (const QString& c : db.MainConnection.columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// What the program publishes of itself: its file and the release's signed statement
// beside it (null when there is none, or when it speaks of another program, version or
// file: the updater installs no image without a statement about it that verifies), and
// why there is none.
struct Release {
    // False when the program file could not be opened; image is then empty and must not be stored.
    bool read = false;
    QString error;
    QByteArray image;
    QVariant signature;
    QString unsignedWhy;
    bool isSigned() const { return !signature.isNull(); }
};

// Whose release a statement that does not fit is, so that the log says which file was put
// beside the program.
QString statementOwner(bool parsed, const QByteArray& signedForm, const ReleaseStatement& statement,
                       const QByteArray& image) {
    if (!parsed)
        return QStringLiteral("it is no release statement (%1 bytes)").arg(signedForm.size());
    return QStringLiteral("it is signed for %1 %2, file SHA-256 %3%4")
        .arg(statement.product, statement.version, QString::fromLatin1(statement.sha256.toHex()),
             statement.sha256 == ReleaseStatement::Hash(image) ? QStringLiteral(" (this file)")
                                                              : QStringLiteral(" (another file)"));
}

// Reads the program file and the ".sig" file beside it. The statement is kept only when it parses
// and fits the file name, the version and the bytes just read; otherwise signature stays null and
// unsignedWhy says why, so an empty unsignedWhy means a signed release.
Release readRelease(const Tfm_Ver::Options& options, const QString& version) {
    Release r;
    QFile program(options.programFile.isEmpty() ? QCoreApplication::applicationFilePath() : options.programFile);
    if (!program.open(QIODevice::ReadOnly)) {
        r.error = program.errorString();
        r.unsignedWhy = QStringLiteral("cannot read the program file %1: %2").arg(program.fileName(), r.error);
        return r;
    }
    r.read = true;
    r.image = program.readAll();
    QFile signature(program.fileName() + QStringLiteral(".sig"));
    const bool hasStatement = signature.open(QIODevice::ReadOnly);
    const QByteArray signedForm = hasStatement ? signature.readAll() : QByteArray();
    ReleaseStatement statement;
    const bool parsed = ReleaseStatement::Unverified(signedForm, &statement);
    const bool fits = parsed && statement.Fits(QFileInfo(program.fileName()).fileName(), version, r.image);
    // The null still carries the byte array type, and isSigned tests for null rather than for an
    // empty array.
    r.signature = fits ? QVariant(signedForm) : QVariant(QMetaType::fromType<QByteArray>());
    // The absent file is tested first, because its empty content would otherwise be reported as a
    // statement that does not fit.
    if (!hasStatement)
        r.unsignedWhy = QStringLiteral("no release statement %1 beside the program").arg(signature.fileName());
    else if (!fits)
        r.unsignedWhy = QStringLiteral("the release statement %1 is not the one of this program file, version %2: %3")
                            .arg(signature.fileName(), version, statementOwner(parsed, signedForm, statement, r.image));
    return r;
}

}  // namespace

// Product 0 gets the built-in steps and any other number the earlier form, so just one of the two
// is set here.
Tfm_Ver::Options Tfm_Ver::Options::ForProduct(int productNo) {
    Options o;
    o.builtInSteps = productNo == 0;
    o.earlierForm = productNo != 0;
    return o;
}

Tfm_Ver::Tfm_Ver(QWidget* owner, const QString& storedVersion)
    : Tfm_Ver(owner, storedVersion, *DMod, Options::ForProduct(DMod->ProductNo)) {}

Tfm_Ver::Tfm_Ver(QWidget* owner, const QString& storedVersion, TDMod& dmod, const Options& options)
    : QDialog(owner), dmod_(dmod), options_(options), storedVersion_(storedVersion) {
    setWindowTitle(QStringLiteral("版本升级"));
    auto* layout = new QVBoxLayout(this);
    // Something to read before the first step says what it does.
    Label1 = new QLabel(QStringLiteral("正在升级数据库，请稍候...."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    // A long step name wraps, and the window grows with it rather than cutting the bar.
    Label1->setWordWrap(true);
    resize(420, 90);
    fitStatus();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The half second starts to count in the event loop of exec(), which gives the window time to
    // appear before the run blocks it.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tfm_Ver::Timer1Timer);
    Timer1->start();
}

Tfm_Ver::~Tfm_Ver() = default;

bool Tfm_Ver::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::LayoutRequest) fitStatus();
    return handled;
}

void Tfm_Ver::fitStatus() {
    // heightForWidth gives -1 when the layout has no height that depends on its width; the
    // layout's minimum then decides.
    const int needed = qMax(heightForWidth(width()), layout()->totalMinimumSize().height());
    if (needed <= 0) return;
    setMinimumSize(layout()->totalMinimumSize().width(), needed);
    // The window only grows: if 120 is needed at a height of 90 it becomes 120, and a shorter text
    // later leaves it at 120.
    if (height() < needed) resize(width(), needed);
}

bool Tfm_Ver::UpgradeIfNeeded(QWidget* owner, TDMod& dmod) {
    return UpgradeIfNeeded(owner, dmod, Options::ForProduct(dmod.ProductNo));
}

bool Tfm_Ver::UpgradeWanted(TDMod& dmod, const QString& storedVersion) {
    // Kind 1 is the networked database and kind 2 the local file; for other kinds no window is
    // wanted.
    if (!dmod.db || (dmod.ConKind != 1 && dmod.ConKind != 2)) return false;
    const int order = VersionText::Compare(storedVersion, dmod.VersionText);
    // The schema is examined only for equal versions: stored 4.6.2 under program 4.6.3 is wanted
    // at once, and a stored version above the program's never is.
    return order < 0 || (order == 0 && SchemaCatchUp::Lacks(dmod.db->MainConnection));
}

bool Tfm_Ver::UpgradeIfNeeded(QWidget* owner, TDMod& dmod, const Options& options) {
    const QString stored = VersionText::ReadStored(*dmod.db, dmod.ProductNo);
    if (!UpgradeWanted(dmod, stored)) return true;
    Tfm_Ver window(owner, stored, dmod, options);
    window.exec();
    // The result of exec() is not used, because a rejected window need not be a failed one: when
    // the upgrade file cannot be opened the window is rejected with failed_ still false, and the
    // login goes on.
    return !window.Failed();
}

// Passes a row of checks, each returning false without writing, before the one update. The
// database is asked first and the program file is read only when the row is of the same version.
bool Tfm_Ver::RepublishIfChanged(TDMod& dmod, const Options& options) {
    if (dmod.ConKind != 1 || !dmod.db) return false;
    TDataBase& db = *dmod.db;
    if (!hasColumn(db, QStringLiteral("ver"), QStringLiteral("productsig"))) return false;
    // The row the upgrade writes: the first of the program's.
    db::Query q;
    // Only the length of the stored program is fetched, so this check does not bring the whole
    // image over the network.
    if (db.Query(q,
                 QStringLiteral("select id, ver, productsig, length(productexe) as exelength from ver where product = ?"
                                " order by id"),
                 true, {dmod.ProductNo}) <= 0)
        return false;
    // Only the program's own version: an older program never writes over a newer row.
    if (VersionText::Compare(q.field(QStringLiteral("ver")).toString().trimmed(), dmod.VersionText) != 0) return false;
    const Release release = readRelease(options, dmod.VersionText);
    // A start without the release's statement would correct nothing the updater can use,
    // and must not take a statement away.
    if (!release.read || !release.isSigned()) return false;
    const QVariant storedLength = q.field(QStringLiteral("exelength")).value();
    // The row is left alone when the statement bytes and the image length both match. A null
    // length means no program is stored and counts as a difference.
    if (q.field(QStringLiteral("productsig")).toBytes() == release.signature.toByteArray() && !storedLength.isNull() &&
        storedLength.toLongLong() == release.image.size())
        return false;
    bool ok = false;
    // The id is taken from q while the argument list is built, before the same q is used for the
    // update.
    db.Query(q, QStringLiteral("update ver set productexe = ?, productsig = ?, updateDate = ? where id = ?"), false,
             {release.image, release.signature, QDateTime::currentDateTime(), q.field(QStringLiteral("id")).value()},
             &ok);
    return ok;
}

// The number of steps is not known beforehand, so the bar stops at its maximum: at 100 of 100
// another step leaves it at 100.
void Tfm_Ver::advance() { ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum())); }

// exit(1) only tells the event loop to end; control comes back here, and the caller still closes
// the window.
void Tfm_Ver::fail() {
    failed_ = true;
    CEmrError().ShowError(QStringLiteral("错误："), kUpgradeFailed);
    if (options_.endProgramOnFailure) QCoreApplication::exit(1);
}

// Runs one statement on the main connection. Success is taken from the ok flag, not from the row
// count, as a statement that touches no row is no failure.
bool Tfm_Ver::runSql(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    dmod_.db->Query(q, sql, false, values, &ok);
    return ok;
}

void Tfm_Ver::Timer1Timer() {
    // A QTimer repeats. Without the stop, the message boxes and processEvents calls below could
    // deliver another tick and start a second run inside this one.
    Timer1->stop();
    TDataBase& db = *dmod_.db;
    const int kind = dmod_.ConKind;
    const int order = VersionText::Compare(storedVersion_, dmod_.VersionText);
    // A database of a newer version is the newer programs' to upgrade.
    if (order > 0 || (kind != 1 && kind != 2)) {
        accept();
        return;
    }
    // With equal versions only the schema comparison runs: the upgrade file is not opened and the
    // version row is not written.
    const bool versionSteps = order < 0;
    if (versionSteps) {
        db.SecondConnection.close();
        db::ConnectionParams source;
        // The file is opened with the SQLite engine, whatever its ".mdb" ending suggests.
        source.engine = db::Engine::Sqlite;
        source.file = os::programFile(QStringLiteral("update.mdb"));
        if (!db.SecondConnection.open(source)) {
            // Nothing has run; the next login tries again.
            ui::MessageBox::platform(ui::MessageBox::programTitle(),
                                     QStringLiteral("无法打开升级文件 update.mdb：") + db.SecondConnection.lastError(),
                                     ui::BoxIcon::Critical);
            reject();
            return;
        }
    }
    // The lock lives on this stack frame while lock_ lends it to the step methods, so each way out
    // from here goes through finish, which clears the pointer.
    UpgradeLock lock(db.MainConnection);
    lock_ = &lock;
    const auto finish = [&](bool ok) {
        // Released before fail() shows its box, so that the lock is not held while the message
        // waits for the user.
        lock.Release();
        lock_ = nullptr;
        if (!ok) {
            fail();
            reject();
            return;
        }
        accept();
    };
    if (!lock.Acquire()) {
        hint(lock.error());
        finish(false);
        return;
    }
    if (!versionSteps) {
        finish(catchUp(lock));
        return;
    }
    QString updateFrom = storedVersion_;
    if (options_.earlierForm) {
        // UpdateSql must exist before the table-driven steps, because IsSqlDone reads it and
        // record writes to it.
        if (!db.TableExists(QStringLiteral("UpdateSql"))) {
            const bool made = lock.BeginStep() && runSql(BuiltInSchemaSteps::UpdateSqlDdl()) && lock.CommitStep();
            if (!made) {
                lock.RollbackStep();
                finish(false);
                return;
            }
        }
        // The steps are chosen by the version stored for product 0, while storedVersion_ keeps
        // this product's own and goes into oldver later.
        updateFrom = VersionText::ReadStored(db, 0);
    } else if (kind == 2 && options_.builtInSteps) {
        BuiltInSchemaSteps steps(db, lock, storedVersion_,
                                 {[this](const QString& text) { Label1->setText(text); }, [this] { advance(); }});
        const bool ok = steps.Run();
        // Added before ok is looked at; these steps and those of the update table share one count,
        // which decides about the version row.
        failedSteps_ += steps.FailedSteps();
        if (!ok) {
            finish(false);
            return;
        }
    }
    // The comparison comes after the table's steps, so it adds only what they left out, and it is
    // skipped when they end the run.
    if (!RunUpdateTable(updateFrom) || !catchUp(lock)) {
        finish(false);
        return;
    }
    if (failedSteps_ > 0) {
        // Without the version row the next login runs the refused steps again.
        CEmrError().ShowError(QStringLiteral("提示："),
                              QStringLiteral("有%1个升级步骤未能完成，下次登录时将重新升级。").arg(failedSteps_));
        // This still counts as a good run: failed_ stays false and the program continues, with the
        // old version left in place as the mark for the next attempt.
        finish(true);
        return;
    }
    finish(WriteVersion());
}

// Returns false only when the beforeSchemaStep hook stopped the run. Refused pieces are shown to
// the user but not added to failedSteps_, so they do not hold back the version row.
bool Tfm_Ver::catchUp(UpgradeLock& lock) {
    bool cut = false;
    SchemaCatchUp catchUp(dmod_.db->MainConnection, lock,
                          {[this](const QString& text) { Label1->setText(text); }, [this] { advance(); }, &TLog::Append,
                           [this, &cut](int step) {
                               cut = options_.beforeSchemaStep && !options_.beforeSchemaStep(step);
                               return !cut;
                           },
                           // Alone in the run, the comparison's steps make the whole bar.
                           [this](int steps) {
                               // With 12 steps the range becomes 0 to 12 and each advance moves
                               // one twelfth. If earlier steps have moved the bar, its range
                               // stays, so it does not jump.
                               if (ProgressBar1->value() == 0 && steps > 0) ProgressBar1->setRange(0, steps);
                           }});
    // Without the schema files or the database's description there is nothing to compare;
    // the programs go on with the schema they find, as with a refused piece.
    catchUp.Run();
    if (cut) return false;
    if (!catchUp.Refused().isEmpty())
        CEmrError().ShowError(QStringLiteral("提示："), QStringLiteral("数据库升级未能完成以下各项，程序将继续运行：\n") +
                                                          catchUp.Refused().join(QLatin1Char('\n')));
    return true;
}

// A row with this id is enough; the recorded statement is not compared, so a step changed under an
// old id is not run again.
bool Tfm_Ver::IsSqlDone(const QString& id) {
    db::Query q;
    return dmod_.db->Query(q, QStringLiteral("select id from UpdateSql where id = ?"), true, {id}) > 0;
}

// Reads the rows from the second connection into memory, in the order they are returned, so they
// can be sorted and gone through twice. False only when the query fails; an empty table gives an
// empty list.
bool Tfm_Ver::readSteps(const QString& sql, QList<Step>* steps) {
    db::Query q;
    bool ok = false;
    dmod_.db->QuerySecondary(q, sql, true, {}, &ok);
    if (!ok) return false;
    for (bool more = q.first(); more; more = q.next()) {
        Step s;
        s.id = q.field(QStringLiteral("id")).toString();
        s.table = q.field(QStringLiteral("表名")).toString().trimmed();
        s.jet = q.field(QStringLiteral("建表")).toString();
        s.sql = q.field(QStringLiteral("SQL建表")).toString();
        // The null test comes first because toInt() would turn a null into 0, which makes a table.
        s.kind = q.field(QStringLiteral("类型")).isNull() ? -1 : q.field(QStringLiteral("类型")).toInt();
        s.autoIncrement = q.field(QStringLiteral("存在自增")).toBool();
        s.version = q.field(QStringLiteral("ver")).toString().trimmed();
        s.source = q.field(QStringLiteral("sroucetable")).toString().trimmed();
        steps->append(s);
    }
    return true;
}

bool Tfm_Ver::RunUpdateTable(const QString& storedVersion) {
    // Called on its own (outside the window's run) it takes the lock for itself.
    std::unique_ptr<UpgradeLock> own;
    if (!lock_) {
        own = std::make_unique<UpgradeLock>(dmod_.db->MainConnection);
        if (!own->Acquire()) return false;
        lock_ = own.get();
    }
    const bool ok = updateTable(storedVersion);
    // The own lock is destroyed on return, so the pointer to it must go; a lock lent by the
    // window's run stays set.
    if (own) lock_ = nullptr;
    return ok;
}

// Runs the chosen steps one by one, then, for a legacy version, records the others as well. False
// means the run must end; refused steps only raise failedSteps_.
bool Tfm_Ver::updateTable(const QString& storedVersion) {
    // An empty stored version is not legacy: "" and 4.6.3 give false, 4.6.1 and 4.6.2 give true.
    const bool legacy = !storedVersion.trimmed().isEmpty() &&
                        VersionText::Compare(storedVersion, QStringLiteral("4.6.2")) <= 0;
    QList<Step> steps;
    // An unreadable table counts as one refused step. The run still goes on to the schema
    // comparison, but the version row is held back.
    if (!readSteps(QStringLiteral(" select * from UpdateTable "), &steps)) {
        ++failedSteps_;
        return true;
    }
    // Older programs took the steps in the order of their numbers.
    if (legacy)
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
            // Ids are compared as numbers, so 9 comes before 10 where text order would reverse
            // them. Numeric ids go before others, which are compared as text; the stable sort
            // keeps equal ids in file order.
            bool na = false, nb = false;
            const qint64 ia = a.id.toLongLong(&na), ib = b.id.toLongLong(&nb);
            if (na && nb) return ia < ib;
            if (na != nb) return na;
            return a.id < b.id;
        });
    // Below 4.6.1 each step is chosen. At 4.6.1, steps without a version or with one above 4.6.1,
    // such as 4.6.2, are chosen. At 4.6.2 only those without a version remain. Outside legacy all
    // are chosen, and runStep passes over the recorded ones.
    const auto chosen = [&](const Step& s) {
        if (!legacy || VersionText::Below(storedVersion, QStringLiteral("4.6.1"))) return true;
        if (VersionText::Compare(storedVersion, QStringLiteral("4.6.1")) == 0)
            return s.version.isEmpty() || VersionText::Below(QStringLiteral("4.6.1"), s.version);
        return s.version.isEmpty();
    };

    QSet<QString> refused;
    for (const Step& s : steps) {
        // Each step is committed or rolled back by itself, so a refusal leaves the earlier ones in
        // place and the loop continues.
        if (chosen(s) && !runStep(s, legacy)) {
            ++failedSteps_;
            refused.insert(s.id);
        }
    }
    if (!legacy) return true;
    // An older program applied the steps it knew without recording them: record every step
    // of the file except those refused now.
    if (!lock_->BeginStep()) return false;
    for (const Step& s : steps) {
        // Steps that runStep has just recorded are found here and passed over, so no id is
        // inserted twice. Refused ones stay out, or the next run would take them as done.
        if (refused.contains(s.id) || IsSqlDone(s.id)) continue;
        const QString statement = dmod_.ConKind == 2 ? s.jet : s.sql;
        if (!record(s, statement)) {
            lock_->RollbackStep();
            return false;
        }
    }
    return lock_->CommitStep();
}

// Runs one step and its record as a unit. True also covers a step that was already recorded or had
// nothing to do; false makes the caller count it as refused.
bool Tfm_Ver::runStep(const Step& s, bool legacy) {
    const QString statement = dmod_.ConKind == 2 ? s.jet : s.sql;
    // Kind 3 is let through because it only copies rows and needs no statement.
    if (!legacy && statement.trimmed().isEmpty() && s.kind != 3) return true;   // visited again next time
    if (!lock_->BeginStep()) {
        hint(lock_->error());
        return false;
    }
    if (IsSqlDone(s.id)) {
        lock_->CommitStep();
        return true;
    }
    // The steps of "update.mdb" name their table as the built-in ones do.
    if (!s.table.isEmpty()) Label1->setText(QStringLiteral("正在修改表 %1....").arg(s.table));
    // The run keeps the event loop busy, so the new label text would not be painted without this
    // call.
    QCoreApplication::processEvents();
    advance();
    bool shouldRecord = true;
    // The work comes first and sets shouldRecord, which is read only if it succeeded. Both lie in
    // the same step, so a failed record also undoes the work and the step can be tried afresh.
    if (!actOn(s, statement, legacy, &shouldRecord) || (shouldRecord && !record(s, statement))) {
        lock_->RollbackStep();
        return false;
    }
    if (!lock_->CommitStep()) {
        hint(lock_->error());
        return false;
    }
    return true;
}

// Does the work of a step according to its kind. True means that nothing stands against recording
// it, even when the database already had the result and nothing was run.
bool Tfm_Ver::actOn(const Step& s, const QString& statement, bool legacy, bool* shouldRecord) {
    TDataBase& db = *dmod_.db;
    const bool hasStatement = !statement.trimmed().isEmpty();
    switch (s.kind) {
    case 0:
        if (!hasStatement || db.TableExists(s.table)) return true;
        return runSql(statement);
    case 1:
        if (!hasStatement) return true;
        // When Emr_Backup already has the column isautobackup, step 43 passes without a record, so
        // later runs come to it again.
        if (!legacy && s.id == QLatin1String("43") && db.TableExists(QStringLiteral("Emr_Backup")) &&
            db.FieldExists(QStringLiteral("Emr_Backup"), QStringLiteral("isautobackup"))) {
            *shouldRecord = false;
            return true;
        }
        // A column that is there already counts as added, so the step does not fail for good.
        if (addsExistingColumn(statement)) return true;
        return runSql(statement);
    case 2:
        // Rows are copied only into the table the step makes, never a second time.
        if (db.TableExists(s.table)) return true;
        if (hasStatement && !runSql(statement)) return false;
        // Source and target share a name but lie in two databases: rows go from the upgrade file
        // into the table just made.
        return copyRows(s.table, s.table, s.autoIncrement);
    case 3:
        // A legacy run copies no rows here, yet the step is recorded, so later runs do not copy
        // them either.
        if (legacy) return true;
        return copyRows(s.source, s.table, s.autoIncrement);
    case 4:
        // An index on table 表名 ("if not exists", so one already there counts as made); a
        // database without the table has nothing to index.
        if (!hasStatement || !db.TableExists(s.table)) return true;
        return runSql(statement);
    default:
        return true;
    }
}

// Recognises "alter table T add column C ..." with or without the word column, in any letter case.
// For "alter table T add C text" it takes T and C, removes their quoting and asks the database for
// both; any other statement gives false and is run as it stands.
bool Tfm_Ver::addsExistingColumn(const QString& statement) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*alter\s+table\s+(\S+)\s+add\s+(?:column\s+)?(\S+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch()) return false;
    const QString table = db::SqlIdentifier::unquoted(m.captured(1));
    const QString column = db::SqlIdentifier::unquoted(m.captured(2));
    return dmod_.db->TableExists(table) && dmod_.db->FieldExists(table, column);
}

// Copies every row of source on the second connection into target on the main one, with an insert
// built from the source's own column names. The target may have more columns, but a source column
// it lacks stops the copy before the first insert. The caller's step must be open, since a failure
// midway relies on its rollback.
bool Tfm_Ver::copyRows(const QString& source, const QString& target, bool autoIncrement) {
    TDataBase& db = *dmod_.db;
    db::Query from;
    bool ok = false;
    db.QuerySecondary(from, QStringLiteral("select * from ") + source, true, {}, &ok);
    if (!ok) return false;
    QStringList targetColumns;
    for (const QString& c : db.MainConnection.columns(target)) targetColumns << c.toLower();
    const QStringList names = from.fieldNames();
    QStringList columns, markers;
    QList<int> positions;
    // With an automatic number the first source column is left out, so the target numbers its own
    // rows: from id, name, code the positions are 1 and 2 and the markers "?, ?". This needs that
    // column to come first in the source.
    for (int i = autoIncrement ? 1 : 0; i < names.size(); ++i) {
        if (!targetColumns.contains(names[i].toLower())) {
            hint(QStringLiteral("表 %1 没有字段 %2").arg(target, names[i]));
            return false;
        }
        columns << db::SqlIdentifier::quoted(names[i]);
        markers << QStringLiteral("?");
        positions << i;
    }
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(target, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    for (bool more = from.first(); more; more = from.next()) {
        QVariantList values;
        for (int i : positions) values << from.field(i).value();
        advance();
        if (!runSql(insert, values)) return false;
    }
    return true;
}

// Stores the statement for the connection in use, together with the step's id, which is what
// IsSqlDone looks for.
bool Tfm_Ver::record(const Step& s, const QString& statement) {
    return runSql(QStringLiteral("insert into UpdateSql (id, 表名, 建表, 类型, 存在自增) values (?, ?, ?, ?, ?)"),
                {s.id, s.table, statement, s.kind < 0 ? QVariant() : QVariant(s.kind), s.autoIncrement ? 1 : 0});
}

// Updates the first row of this product in ver, or inserts one. During a run it works as a step of
// the held lock; called on its own it opens a plain transaction, and done closes whichever of the
// two was opened.
bool Tfm_Ver::WriteVersion() {
    TDataBase& db = *dmod_.db;
    if (!lock_ && !db.MainConnection.begin()) return false;
    if (lock_ && !lock_->BeginStep()) return false;
    const auto done = [&](bool ok) {
        if (lock_) {
            if (ok) return lock_->CommitStep();
            lock_->RollbackStep();
            return false;
        }
        if (ok) return db.MainConnection.commit();
        db.MainConnection.rollback();
        return false;
    };
    db::Query q;
    bool ok = false;
    // q stays on the row with the lowest id, the same one RepublishIfChanged reads; its id is used
    // again for the update.
    const int rows =
        db.Query(q, QStringLiteral("select id from ver where product = ? order by id"), true, {dmod_.ProductNo}, &ok);
    if (!ok) return done(false);
    // One value list serves both the update and the insert, so its order must match the two column
    // texts below; a new column has to be added to all three at the same place.
    QVariantList values{dmod_.VersionText, storedVersion_, QDateTime::currentDateTime(), dmod_.ProductNo};
    QString assignments = QStringLiteral("ver = ?, oldver = ?, updateDate = ?, product = ?");
    QString insertColumns = QStringLiteral("ver, oldver, updateDate, product");
    if (dmod_.ConKind == 1) {
        // The updater of the networked workstations installs the program from this row, and
        // only a release's signed statement makes it installable: without one the row is
        // not written, or every installation would be offered a program it must refuse.
        const Release release = readRelease(options_, dmod_.VersionText);
        QString why = release.unsignedWhy;
        if (why.isEmpty() && !hasColumn(db, QStringLiteral("ver"), QStringLiteral("productsig")))
            why = QStringLiteral("table ver has no column productsig for the release statement");
        if (!why.isEmpty()) {
            TLog::Append(QStringLiteral("version %1 not published in table ver: %2").arg(dmod_.VersionText, why));
            // An unpublished release is no failure: the step is closed with nothing written and
            // the run ends well. The stored version stays below the program's, so the next check
            // wants the upgrade again.
            return done(true);
        }
        values << release.image << release.signature;
        assignments += QStringLiteral(", productexe = ?, productsig = ?");
        insertColumns += QStringLiteral(", productexe, productsig");
    }
    if (rows > 0) {
        // The id must come last, for the "where id = ?" at the end: on the local file that makes
        // five values for five markers.
        values << q.field(QStringLiteral("id")).value();
        return done(runSql(QStringLiteral("update ver set %1 where id = ?").arg(assignments), values));
    }
    QStringList markers;
    // One marker for each value: four on the local file, six when the program and its statement
    // are stored too.
    for (int i = 0; i < values.size(); ++i) markers << QStringLiteral("?");
    return done(runSql(QStringLiteral("insert into ver (%1) values (%2)").arg(insertColumns, markers.join(QStringLiteral(", "))),
                     values));
}
