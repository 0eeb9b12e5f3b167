#include "update/TUpdate_Base.h"

#include "core/ConfigManage.h"
#include "core/TDataBase.h"
#include "core/TIniFile.h"
#include "core/VersionText.h"
#include "platform/db/DbQuery.h"
#include "platform/os/FileReplace.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"
#include "platform/os/CloseRequest.h"
#include "update/ProgramSignature.h"
#include "update/RefusedReleases.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

QString TUpdate_Base::PublicKeyFile() { return os::programFile(QStringLiteral("data/update.pub")); }

namespace {

int closeWaitMs = 8000;

bool hasSignatureColumn(const db::Connection& connection) {
    for (const QString& c : connection.columns(QStringLiteral("ver")))
        if (c.compare(QLatin1String("productsig"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray publicKeyFileBytes() {
    QFile f(TUpdate_Base::PublicKeyFile());
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

// The program closed for the installation comes back, new or old.
void startAgain(const TExeDate& program) {
    QProcess::startDetached(program.Path, {}, QFileInfo(program.Path).absolutePath());
}

}  // namespace

void TUpdate_Base::SetCloseWaitForTesting(int ms) { closeWaitMs = ms; }

bool TUpdate_Base::CheckUpdates() {
    // The updater always works with the server; ConKind is not read.
    const ConfigManage config(TIniFile(os::programFile(QStringLiteral("ConfigEMR.ini"))));
    Connection.close();
    if (!Connection.open(TDataBase::ServerParams(config.Server, config.Database, config.User, config.Password)))
        return false;
    const RefusedReleases refused;
    db::Query q;
    for (TExeDate* program : Programs) {
        if (RunQuery(q, QStringLiteral("select id, ver from ver where product = ? order by id"), true,
                     {program->Product}) <= 0)
            continue;
        // The greatest published version; of equal ones the first row.
        QString best;
        qint64 bestId = -1;
        for (bool more = q.first(); more; more = q.next()) {
            const QString version = q.field(QStringLiteral("ver")).toString().trimmed();
            if (bestId < 0 || VersionText::Compare(version, best) > 0) {
                best = version;
                bestId = q.field(QStringLiteral("id")).toInt64();
            }
        }
        if (!VersionText::Below(program->Version, best)) continue;
        // A row refused here before waits for a newer one; the image is hashed by the
        // server, and only for a program with a refusal.
        if (refused.Has(program->Product)) {
            const QString signature = hasSignatureColumn(Connection) ? QStringLiteral("productsig") : QStringLiteral("null");
            if (RunQuery(q,
                         QStringLiteral("select coalesce(md5(productexe), '') as exemd5, %1 as productsig from ver"
                                        " where id = ?")
                             .arg(signature),
                         true, {bestId}) <= 0)
                continue;
            const QByteArray fingerprint = RefusedReleases::Fingerprint(
                bestId, best, q.field(QStringLiteral("exemd5")).toString().toLatin1(),
                q.field(QStringLiteral("productsig")).toBytes(), publicKeyFileBytes());
            if (refused.IsRefused(program->Product, fingerprint)) continue;
        }
        program->NewVersion = best;
        program->VerId = bestId;
        Updates.append(*program);
    }
    return !Updates.isEmpty();
}

bool TUpdate_Base::closeRunningProgram(const TExeDate& program) {
    // Only a copy of this user's that waits at its login listens; any other is closed by
    // the user, as before.
    if (!os::RequestClose(program.Path)) return false;
    const QDeadlineTimer deadline(closeWaitMs);
    while (IsFileLocked(program.Path) && QFileInfo(program.Path).isFile() && !deadline.hasExpired()) {
        // The window repaints, but takes no clicks that would start another run meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

bool TUpdate_Base::UpdateProgram(const TExeDate& program) {
    LastFailure.clear();
    const QString name = QFileInfo(program.Path).fileName();
    bool asked = false;
    const auto fail = [&](const QString& why) {
        LastFailure = why;
        if (asked && !IsFileLocked(program.Path)) startAgain(program);
        return false;
    };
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
    const auto refuse = [&](const QString& why) {
        rememberRefusal(program, id, version, image, imageField.isNull(), signature);
        return fail(why);
    };
    if (image.isEmpty()) return refuse(QStringLiteral("发布记录中没有程序文件"));
    // The row may have changed since the check; only the signed statement counts.
    const QByteArray key = ProgramSignature::ReadPublicKey(PublicKeyFile());
    const Refusal refusal = CheckRelease(program, version, image, signature, key);
    if (refusal != Refusal::None) return refuse(RefusalText(refusal));
    QString error;
    if (!os::replaceFileWhole(program.Path, image, &error)) return refuse(QStringLiteral("程序文件无法写入：") + error);
    if (asked) startAgain(program);
    return true;
}

void TUpdate_Base::rememberRefusal(const TExeDate& program, qint64 id, const QString& version, const QByteArray& image,
                                   bool noImage, const QByteArray& signature) {
    const QByteArray md5 =
        noImage ? QByteArray() : QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex();
    RefusedReleases().Remember(program.Product,
                               RefusedReleases::Fingerprint(id, version.trimmed(), md5, signature, publicKeyFileBytes()));
}

QString TUpdate_Base::RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return {};
    case Refusal::NoSignature: return QStringLiteral("发布的程序没有签名");
    case Refusal::NoPublicKey: return QStringLiteral("缺少公钥文件data/update.pub");
    case Refusal::BadSignature: return QStringLiteral("签名验证未通过");
    case Refusal::OtherProgram: return QStringLiteral("签名不属于该程序");
    case Refusal::OtherVersion: return QStringLiteral("签名的版本与发布的版本不符");
    case Refusal::NotNewer: return QStringLiteral("签名的版本不比当前版本新");
    case Refusal::OtherImage: return QStringLiteral("程序文件与签名不符");
    }
    return {};
}

TUpdate_Base::Refusal TUpdate_Base::CheckRelease(const TExeDate& installed, const QString& rowVersion,
                                                 const QByteArray& image, const QByteArray& signedStatement,
                                                 const QByteArray& publicKey) {
    if (signedStatement.isEmpty()) return Refusal::NoSignature;
    if (publicKey.size() != ProgramSignature::kPublicKeyBytes) return Refusal::NoPublicKey;
    ReleaseStatement statement;
    if (!ProgramSignature::Open(signedStatement, publicKey, &statement)) return Refusal::BadSignature;
    QString product;
    for (const Program& p : KnownPrograms())
        if (p.product == installed.Product) product = QLatin1String(p.file);
    if (product.isEmpty() || statement.product != product || QFileInfo(installed.Path).fileName() != product)
        return Refusal::OtherProgram;
    // What the window listed is what is installed.
    if (VersionText::Compare(statement.version, rowVersion) != 0) return Refusal::OtherVersion;
    if (!VersionText::Below(installed.Version, statement.version)) return Refusal::NotNewer;
    if (statement.sha256 != ReleaseStatement::Hash(image)) return Refusal::OtherImage;
    return Refusal::None;
}
