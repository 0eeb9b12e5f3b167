#pragma once
// The published rows the updater refused on this installation, so that the next login's
// check does not offer them again: one line for each, the product number and the
// fingerprint of the refused row, in "data/update.refused" beside the updater. A row is
// offered again as soon as its fingerprint changes (another row, version, image or
// signature, or another release key), and a refused row keeps no other row of its
// program from being offered. The file is read and written only as a plain file of its
// own: a link put in its place is neither followed nor replaced.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class RefusedReleases {
public:
    // The refusals a program keeps; the oldest go first.
    static constexpr int kKeptPerProgram = 16;

    // Reads the file beside the updater (none, or not a plain file: nothing refused).
    RefusedReleases();

    static QString File();
    // What identifies a row as the updater met it: its id and version, the MD5 of its image
    // in hexadecimal as the server writes it (empty for none), its signature, and the
    // release key.
    static QByteArray Fingerprint(qint64 id, const QString& version, const QByteArray& imageMd5Hex,
                                  const QByteArray& signature, const QByteArray& releaseKey);

    bool Has(int product) const { return !refused_.value(product).isEmpty(); }
    bool IsRefused(int product, const QByteArray& fingerprint) const {
        return refused_.value(product).contains(fingerprint);
    }
    // Remembers the refusal beside the program's earlier ones; false when the file cannot
    // be written (a link or anything but a plain file there is left as it is).
    bool Remember(int product, const QByteArray& fingerprint);

private:
    QHash<int, QList<QByteArray>> refused_;
};
