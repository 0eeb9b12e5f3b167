// emr-sign: the release's signing of program files, called by scripts/sign.
//   emr-sign keygen <secret key file> <public key file>   a new key pair (files must not exist)
//   emr-sign sign <secret key file> <program>...          writes "<program>.sig" beside each:
//                                                         the signed statement of the program's
//                                                         name, version mark and file hash

#include "platform/os/VersionMark.h"
#include "update/ProgramSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: emr-sign keygen SECRET-KEY PUBLIC-KEY\n"
                         "       emr-sign sign SECRET-KEY PROGRAM...\n");
    return 2;
}

int keygen(const QString& secretFile, const QString& publicFile) {
    if (QFile::exists(secretFile) || QFile::exists(publicFile)) {
        std::fprintf(stderr, "emr-sign: a key file exists already; nothing written\n");
        return 1;
    }
    QByteArray publicKey, secretKey;
    if (!ProgramSignature::MakeKeyPair(&publicKey, &secretKey) ||
        !ProgramSignature::WriteKey(secretFile, secretKey, true) ||
        !ProgramSignature::WriteKey(publicFile, publicKey, false)) {
        std::fprintf(stderr, "emr-sign: cannot write the key pair\n");
        return 1;
    }
    std::printf("secret key %s (keep it off the installation and the repository)\npublic key %s\n",
                qPrintable(secretFile), qPrintable(publicFile));
    return 0;
}

int sign(const QString& secretFile, const QStringList& programs) {
    const QByteArray key = ProgramSignature::ReadKey(secretFile, ProgramSignature::kSecretKeyBytes);
    if (key.isEmpty()) {
        std::fprintf(stderr, "emr-sign: %s holds no secret key\n", qPrintable(secretFile));
        return 1;
    }
    int failures = 0;
    for (const QString& program : programs) {
        QFile in(program);
        QSaveFile out(program + QStringLiteral(".sig"));
        const QByteArray image = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        // A program without a version mark could be signed for any version: refuse it.
        const QString version = os::readVersionMark(program);
        const QByteArray signature =
            image.isEmpty() || version.isEmpty()
                ? QByteArray()
                : ProgramSignature::Sign(ReleaseStatement::Of(QFileInfo(program).fileName(), version, image), key);
        if (signature.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() ||
            !out.commit()) {
            std::fprintf(stderr, "emr-sign: cannot sign %s\n", qPrintable(program));
            ++failures;
            continue;
        }
        std::printf("signed %s %s\n", qPrintable(program), qPrintable(version));
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("keygen")) return keygen(args[1], args[2]);
    if (args.size() >= 3 && args[0] == QLatin1String("sign")) return sign(args[1], args.mid(2));
    return usage();
}
