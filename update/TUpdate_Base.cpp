/*
 * Chooses a published row of table ver for each installed program and puts its image in place of
 * the program file. CheckUpdates opens the connection and lets chooseRow write the chosen version
 * and row id into each record before copying it into Updates. UpdateProgram later takes such a
 * record, frees the file, reads the row again by that id, verifies it and writes the image. Both
 * go through CheckStatement, the installation by way of CheckRelease. A row refused at
 * installation is remembered by its fingerprint, which the next check compares before offering it.
 */
#include "update/TUpdate_Base.h"

#include "core/ConfigManage.h"
#include "core/ReleaseStatement.h"
#include "core/TDataBase.h"
#include "core/TIniFile.h"
#include "core/TLog.h"
#include "core/VersionText.h"
#include "platform/db/DbQuery.h"
#include "platform/os/CloseRequest.h"
#include "platform/os/FileReplace.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"
#include "update/ProgramSignature.h"
#include "update/RefusedReleases.h"
#include "update/ReleaseKey.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>

namespace {

// Read by closeRunningProgram at each wait; SetCloseWaitForTesting changes it for the whole
// process.
int closeWaitMs = 8000;

// Lets chooseRow work with a table ver that has no signature column: naming the column there would
// make the whole query fail.
bool hasSignatureColumn(const db::Connection& connection) {
    for (const QString& c : connection.columns(QStringLiteral("ver")))
        if (c.compare(QLatin1String("productsig"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The program closed for the installation comes back, new or old.
void startAgain(const TExeDate& program) {
    // Started detached, so the program outlives the updater, and with its own folder as working
    // directory.
    QProcess::startDetached(program.Path, {}, QFileInfo(program.Path).absolutePath());
}

// One newer ver row as the check holds it, without the image.
struct Row {
    qint64 id = -1;
    QString version;
    QByteArray signature;
};

}  // namespace

void TUpdate_Base::SetCloseWaitForTesting(int ms) { closeWaitMs = ms; }

bool TUpdate_Base::CheckUpdates() {
    // The updater always works with the server; ConKind is not read.
    const ConfigManage config(TIniFile(os::programFile(QStringLiteral("ConfigEMR.ini"))));
    Connection.close();
    if (!Connection.open(TDataBase::ServerParams(config.Server, config.Database, config.User, config.Password)))
        return false;
    const RefusedReleases refused;
    // The record is copied after chooseRow has filled in NewVersion and VerId; a copy made earlier
    // would lack them.
    for (TExeDate* program : Programs)
        if (chooseRow(*program, refused)) Updates.append(*program);
    return !Updates.isEmpty();
}

bool TUpdate_Base::chooseRow(TExeDate& program, const RefusedReleases& refused) {
    db::Query q;
    // Without the column every row reads as null under the same field name, and is then refused as
    // NoSignature.
    const QString signature = hasSignatureColumn(Connection) ? QStringLiteral("productsig") : QStringLiteral("null");
    if (RunQuery(q, QStringLiteral("select id, ver, %1 as productsig from ver where product = ? order by id").arg(signature),
                 true, {program.Product}) <= 0)
        return false;
    // The rows are copied out first, because q is used again below for the hashes of single rows.
    QList<Row> newer;
    for (bool more = q.first(); more; more = q.next()) {
        Row r{q.field(QStringLiteral("id")).toInt64(), q.field(QStringLiteral("ver")).toString().trimmed(),
              q.field(QStringLiteral("productsig")).toBytes()};
        if (VersionText::Below(program.Version, r.version)) newer.append(r);
    }
    // The newest first; of equal ones the first row.
    std::stable_sort(newer.begin(), newer.end(),
                     [](const Row& a, const Row& b) { return VersionText::Compare(a.version, b.version) > 0; });
    const QByteArray key = ReleaseKey::Public();
    const QString name = QFileInfo(program.Path).fileName();
    for (const Row& r : newer) {
        ReleaseStatement statement;
        Refusal refusal = CheckStatement(program, r.version, r.signature, key, &statement);
        const bool wantHash = refusal == Refusal::None;
        // The MD5 is wanted only if something was refused for this product before. It is fetched
        // even for a row whose statement has just failed, so that a remembered refusal goes to the
        // log alone and not into PassedOver again.
        const bool wantMd5 = refused.Has(program.Product);
        if (wantHash || wantMd5) {
            // The image is hashed by the server, which sends it only to the installation.
            if (RunQuery(q,
                         QStringLiteral("select coalesce(length(productexe), 0) as exelength, %1 as exehash, %2 as exemd5"
                                        " from ver where id = ?")
                             .arg(wantHash ? QStringLiteral("sha256(productexe)") : QStringLiteral("null"),
                                  wantMd5 ? QStringLiteral("coalesce(md5(productexe), '')") : QStringLiteral("''")),
                         true, {r.id}) <= 0)
                continue;
            // Refused here before: said then, and waits for the row to change; the log keeps
            // saying why nothing is installed.
            if (wantMd5 && refused.IsRefused(program.Product,
                                             RefusedReleases::Fingerprint(
                                                 r.id, r.version, q.field(QStringLiteral("exemd5")).toString().toLatin1(),
                                                 r.signature, key))) {
                TLog::Append(QStringLiteral("Update: %1 %2 not offered: refused at its installation here before")
                                 .arg(name, r.version));
                continue;
            }
            // The length is tested first, so that a missing or empty image is reported as such and
            // not as a hash that differs.
            if (wantHash && q.field(QStringLiteral("exelength")).toInt64() == 0) refusal = Refusal::NoImage;
            else if (wantHash && q.field(QStringLiteral("exehash")).toBytes() != statement.sha256)
                refusal = Refusal::OtherImage;
        }
        if (refusal == Refusal::None) {
            program.NewVersion = r.version;
            program.VerId = r.id;
            return true;
        }
        QString why = RefusalText(refusal);
        // Whose the statement is, so that someone can tell a mix-up from a forgery.
        if (refusal == Refusal::OtherProgram && !statement.product.isEmpty())
            why += QStringLiteral("：签名属于%1 %2").arg(statement.product, statement.version);
        PassedOver << QStringLiteral("%1 %2（%3）").arg(name, r.version, why);
        TLog::Append(QStringLiteral("Update: 未提供") + PassedOver.last());
    }
    return false;
}

// True means that the program was asked to end, not that it has ended: the wait may run out, so
// the caller must test the file again.
bool TUpdate_Base::closeRunningProgram(const TExeDate& program) {
    // Only a copy of this user's that waits at its login listens; any other is closed by
    // the user, as before.
    if (!os::RequestClose(program.Path)) return false;
    const QDeadlineTimer deadline(closeWaitMs);
    // The existence test is needed because IsFileLocked is also true for a missing file, which
    // would hold the loop until the deadline. With 50 ms of sleep a turn, the default 8000 ms
    // allow at most 160 turns.
    while (IsFileLocked(program.Path) && QFileInfo(program.Path).isFile() && !deadline.hasExpired()) {
        // The window repaints, but takes no clicks that would start another run meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

// Nothing is written until the file is free, the row has been read again and CheckRelease has
// passed. The exits before that leave the installed file alone and put their reason into
// LastFailure.
bool TUpdate_Base::UpdateProgram(const TExeDate& program) {
    LastFailure.clear();
    const QString name = QFileInfo(program.Path).fileName();
    // Installed already (a second run over the same list): neither closed nor written again.
    const QString current = ExeFileVersion(program.Path);
    if (!current.isEmpty() && !program.NewVersion.isEmpty() && !VersionText::Below(current, program.NewVersion)) {
        LastFailure = QStringLiteral("已安装%1").arg(current);
        return false;
    }
    // Set once the program has agreed to end, so that success and failure alike start it again.
    bool asked = false;
    const auto fail = [&](const QString& why) {
        LastFailure = why;
        // If the file is still locked, the program did not end, and starting it would give a
        // second copy.
        if (asked && !IsFileLocked(program.Path)) startAgain(program);
        return false;
    };
    // The first turn asks the program to end and tests again after the wait. If it still runs, or
    // did not listen, the user is asked to close it, and each retry comes back to the lock test.
    while (IsFileLocked(program.Path)) {
        // A program file that has gone since the scan cannot be replaced; asking to close
        // it would only repeat.
        if (!QFileInfo(program.Path).isFile()) return fail(QStringLiteral("程序文件已不存在"));
        if (!asked) {
            asked = closeRunningProgram(program);
            if (asked) continue;
        }
        if (ui::MessageBox::retryCancel(QStringLiteral("提示"), QStringLiteral("请关闭") + name + QStringLiteral("后重试!"),
                                        ui::BoxIcon::Critical) != ui::Retry)
            return fail(QStringLiteral("程序仍在运行"));
    }
    // Reads the row the check chose, image included. Taking all columns keeps the query valid
    // where productsig does not exist, hence the hasField test below.
    db::Query q;
    const int rows = RunQuery(q, QStringLiteral("select * from ver where id = ? and product = ?"), true,
                              {program.VerId, program.Product});
    if (rows < 0) return fail(QStringLiteral("无法读取发布记录"));
    if (rows == 0) return fail(QStringLiteral("发布记录已不存在"));
    const QVariant imageField = q.field(QStringLiteral("productexe")).value();
    const QByteArray image = q.field(QStringLiteral("productexe")).toBytes();
    const QByteArray signature = q.hasField(QStringLiteral("productsig"))
                                     ? q.field(QStringLiteral("productsig")).toBytes()
                                     : QByteArray();
    const QString version = q.field(QStringLiteral("ver")).toString();
    const qint64 id = q.field(QStringLiteral("id")).toInt64();
    // Used once the row has been read: besides failing, it remembers the row, so that the next
    // check does not offer it again unchanged. The exits above use plain fail, as a closed dialog
    // or a lost connection says nothing about the row.
    const auto refuse = [&](const QString& why) {
        rememberRefusal(program, id, version, image, imageField.isNull(), signature);
        return fail(why);
    };
    if (image.isEmpty()) return refuse(RefusalText(Refusal::NoImage));
    // The row may have changed since the check; only the signed statement counts.
    const Refusal refusal = CheckRelease(program, version, image, signature, ReleaseKey::Public());
    if (refusal != Refusal::None) return refuse(RefusalText(refusal));
    QString error;
    if (!os::replaceFileWhole(program.Path, image, &error)) return refuse(QStringLiteral("程序文件无法写入：") + error);
    if (asked) startAgain(program);
    return true;
}

// The fingerprint has to come out equal to the one chooseRow builds from the server's values, or
// the refusal would not be recognised. Hence the trimmed version and the MD5 in hex.
void TUpdate_Base::rememberRefusal(const TExeDate& program, qint64 id, const QString& version, const QByteArray& image,
                                   bool noImage, const QByteArray& signature) {
    // A null image gives an empty text, as coalesce(md5(productexe), '') does in the check; an
    // empty image that is not null gives the MD5 of no bytes on both sides.
    const QByteArray md5 =
        noImage ? QByteArray() : QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex();
    RefusedReleases().Remember(program.Product,
                               RefusedReleases::Fingerprint(id, version.trimmed(), md5, signature, ReleaseKey::Public()));
}

// The texts serve both the PassedOver lines of the check and LastFailure of the installation.
QString TUpdate_Base::RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return {};
    case Refusal::NoSignature: return QStringLiteral("发布的程序没有签名");
    case Refusal::NoPublicKey: return QStringLiteral("更新程序中没有发布公钥");
    case Refusal::BadSignature: return QStringLiteral("签名验证未通过");
    case Refusal::OtherProgram: return QStringLiteral("签名不属于该程序");
    case Refusal::OtherVersion: return QStringLiteral("签名的版本与发布的版本不符");
    case Refusal::NotNewer: return QStringLiteral("签名的版本不比当前版本新");
    case Refusal::NoImage: return QStringLiteral("发布记录中没有程序文件");
    case Refusal::OtherImage: return QStringLiteral("程序文件与签名不符");
    }
    return {};
}

// The order matters: the statement's fields are read only after Open has succeeded with the public
// key. On a later refusal statement stays filled, which chooseRow uses to name the program it
// belongs to.
TUpdate_Base::Refusal TUpdate_Base::CheckStatement(const TExeDate& installed, const QString& rowVersion,
                                                   const QByteArray& signedStatement, const QByteArray& publicKey,
                                                   ReleaseStatement* statement) {
    if (signedStatement.isEmpty()) return Refusal::NoSignature;
    if (publicKey.size() != ProgramSignature::kPublicKeyBytes) return Refusal::NoPublicKey;
    if (!ProgramSignature::Open(signedStatement, publicKey, statement)) return Refusal::BadSignature;
    // Stays empty when the record's Product is not a known one, such as the initial -1, and the
    // record is then refused as OtherProgram.
    QString product;
    for (const Program& p : KnownPrograms())
        if (p.product == installed.Product) product = QLatin1String(p.file);
    // The statement, the product number and the installed file's name must all agree: for product
    // 0 both names have to be exactly "emr".
    if (product.isEmpty() || statement->product != product || QFileInfo(installed.Path).fileName() != product)
        return Refusal::OtherProgram;
    // What the window listed is what is installed.
    if (VersionText::Compare(statement->version, rowVersion) != 0) return Refusal::OtherVersion;
    if (!VersionText::Below(installed.Version, statement->version)) return Refusal::NotNewer;
    return Refusal::None;
}

// Adds to CheckStatement the hash of the bytes in hand, so that what is written is what was
// signed, even if the row changed after the server hashed it for the check.
TUpdate_Base::Refusal TUpdate_Base::CheckRelease(const TExeDate& installed, const QString& rowVersion,
                                                 const QByteArray& image, const QByteArray& signedStatement,
                                                 const QByteArray& publicKey) {
    ReleaseStatement statement;
    const Refusal refusal = CheckStatement(installed, rowVersion, signedStatement, publicKey, &statement);
    if (refusal != Refusal::None) return refusal;
    if (statement.sha256 != ReleaseStatement::Hash(image)) return Refusal::OtherImage;
    return Refusal::None;
}
