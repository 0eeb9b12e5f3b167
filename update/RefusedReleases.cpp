#include "update/RefusedReleases.h"

#include "platform/os/PrivateFile.h"
#include "platform/os/ProgramInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <algorithm>

RefusedReleases::RefusedReleases() {
    QFile f(File());
    if (!f.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        const int product = parts.value(0).toInt(&ok);
        if (ok && parts.size() == 2 && !parts[1].isEmpty()) refused_.insert(product, parts[1]);
    }
}

QString RefusedReleases::File() { return os::programFile(QStringLiteral("data/update.refused")); }

QByteArray RefusedReleases::Fingerprint(qint64 id, const QString& version, const QByteArray& imageMd5Hex,
                                        const QByteArray& signature, const QByteArray& publicKeyFile) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each part with its length, so that no two rows run together alike.
    for (const QByteArray& part : {QByteArray::number(id), version.trimmed().toUtf8(), imageMd5Hex.toLower(), signature,
                                   publicKeyFile}) {
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(part);
    }
    return hash.result().toHex();
}

bool RefusedReleases::Remember(int product, const QByteArray& fingerprint) {
    refused_.insert(product, fingerprint);
    QList<int> products = refused_.keys();
    std::sort(products.begin(), products.end());
    QByteArray text;
    for (int p : products) text += QByteArray::number(p) + ' ' + refused_.value(p) + '\n';
    QSaveFile f(File());
    return f.open(QIODevice::WriteOnly) && os::ownerOnly(f) && f.write(text) == text.size() && f.commit();
}
