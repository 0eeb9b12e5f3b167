#pragma once
// The published rows the updater refused on this installation, so that the next login's
// check does not offer them again: one line per program in "data/update.refused" beside the
// updater, the product number and the fingerprint of the refused row. A row is offered
// again as soon as its fingerprint changes: another row, version, image or signature, or
// another public key of the installation.

#include <QByteArray>
#include <QHash>
#include <QString>

class RefusedReleases {
public:
    // Reads the file beside the updater (none: nothing refused).
    RefusedReleases();

    static QString File();
    // What identifies a row as the updater met it: its id and version, the MD5 of its image
    // in hexadecimal as the server writes it (empty for none), its signature, and the
    // installation's public key file.
    static QByteArray Fingerprint(qint64 id, const QString& version, const QByteArray& imageMd5Hex,
                                  const QByteArray& signature, const QByteArray& publicKeyFile);

    bool Has(int product) const { return refused_.contains(product); }
    bool IsRefused(int product, const QByteArray& fingerprint) const { return refused_.value(product) == fingerprint; }
    // Remembers the refusal, replacing the program's earlier one; false when the file
    // cannot be written.
    bool Remember(int product, const QByteArray& fingerprint);

private:
    QHash<int, QByteArray> refused_;
};
