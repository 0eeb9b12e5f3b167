#pragma once
// The element keys (EMR_KEY with Emr_Keyvalues) that travel with templates and
// sub-templates in ".emr" and ".subemr" exchange files, on the data module's main and file
// connections.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace richtext {
class Document;
}

namespace ExchangeKeys {

// One key as stored: its columns but the number, then its values in row order.
struct StoredKey {
    QVariantList columns;
    QStringList values;
    bool operator==(const StoredKey& other) const;
};

// A body's keys as the file holds them, by number.
using FileKeys = QList<QPair<QString, StoredKey>>;

// The numbers one import has given the file keys it brought in (by number and content),
// so every template of the import that names a key shares one key here.
using Settled = QHash<QString, QString>;

// The file's key tables; false on an error.
bool CreateTables();
// The keys that a template body's items carry, from the database into the file, each
// once; false on an error.
bool CopyToFile(const QByteArray& body);
// The file's keys of the items of `read` (a body read whole already), for a file that holds
// the key tables; the texts of items whose key the file lacks go into `missing`. False with
// the engine's text on an error.
bool ReadFromFile(const richtext::Document& read, FileKeys& keys, QStringList& missing, QString& error);
// A body's file keys into the database, inside the caller's transaction. A number the
// database holds with the same content is used as it is; one it holds with other content
// takes the key of the same content found here (the copy an earlier import made) or a new
// number, and `body`'s items follow it. False with the engine's text on an error.
bool ImportFromFile(QByteArray& body, const FileKeys& keys, Settled& settled, QString& error);
// Whether the open exchange file holds the key tables (a file of an older program has none).
bool FileHasKeys();

}  // namespace ExchangeKeys
