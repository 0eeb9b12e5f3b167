#include "update/TUpdate_Base.h"

#include "core/ConfigManage.h"
#include "core/TDataBase.h"
#include "core/TIniFile.h"
#include "core/VersionText.h"
#include "platform/db/DbQuery.h"
#include "platform/os/FileReplace.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"
#include "update/ProgramSignature.h"

#include <QFileInfo>

QString TUpdate_Base::PublicKeyFile() { return os::programFile(QStringLiteral("data/update.pub")); }

bool TUpdate_Base::CheckUpdates() {
    // The updater always works with the server; ConKind is not read.
    const ConfigManage config(TIniFile(os::programFile(QStringLiteral("ConfigEMR.ini"))));
    Connection.close();
    if (!Connection.open(TDataBase::ServerParams(config.Server, config.Database, config.User, config.Password)))
        return false;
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
        program->NewVersion = best;
        program->VerId = bestId;
        Updates.append(*program);
    }
    return !Updates.isEmpty();
}

bool TUpdate_Base::UpdateProgram(const TExeDate& program) {
    const QString name = QFileInfo(program.Path).fileName();
    // A program file that has gone since the scan cannot be replaced; asking to close it
    // would only repeat.
    while (IsFileLocked(program.Path)) {
        if (!QFileInfo(program.Path).isFile()) return false;
        if (ui::MessageBox::retryCancel(QStringLiteral("提示"), QStringLiteral("请关闭") + name + QStringLiteral("后重试!"),
                                        ui::BoxIcon::Critical) != ui::Retry)
            return false;
    }
    db::Query q;
    if (RunQuery(q, QStringLiteral("select * from ver where id = ? and product = ?"), true,
                 {program.VerId, program.Product}) <= 0)
        return false;
    const QByteArray image = q.field(QStringLiteral("productexe")).toBytes();
    if (image.isEmpty()) return false;
    const QByteArray signature = q.hasField(QStringLiteral("productsig"))
                                     ? q.field(QStringLiteral("productsig")).toBytes()
                                     : QByteArray();
    // The row may have changed since the check; only the signed statement counts.
    const QByteArray key = ProgramSignature::ReadPublicKey(PublicKeyFile());
    if (CheckRelease(program, q.field(QStringLiteral("ver")).toString(), image, signature, key) != Refusal::None)
        return false;
    return os::replaceFileWhole(program.Path, image);
}

TUpdate_Base::Refusal TUpdate_Base::CheckRelease(const TExeDate& installed, const QString& rowVersion,
                                                 const QByteArray& image, const QByteArray& signedStatement,
                                                 const QByteArray& publicKey) {
    ReleaseStatement statement;
    if (!ProgramSignature::Open(signedStatement, publicKey, &statement)) return Refusal::Unsigned;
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
