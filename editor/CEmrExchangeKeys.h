#pragma once
// The element keys (EMR_KEY with Emr_Keyvalues) that travel with templates and
// sub-templates in ".emr" and ".subemr" exchange files, on the data module's main and file
// connections.

#include <QByteArray>
#include <QString>

namespace richtext {
class Document;
}

namespace ExchangeKeys {

// The file's key tables; false on an error.
bool CreateTables();
// The keys that a template body's items carry, from the database into the file, each
// once; false on an error.
bool CopyToFile(const QByteArray& body);
// The file's keys of a template body into the database, inside the caller's transaction,
// for a file that holds the key tables; `read` holds the body's stored form already (it
// was checked before it came in), so an import of many templates reads none twice.
// A number the database holds with the same content is used as it is; one it holds with
// other content gets a new number, and `body`'s items follow it. False with the engine's
// text on an error.
bool ImportFromFile(QByteArray& body, const richtext::Document& read, QString& error);
// Whether the open exchange file holds the key tables (a file of an older program has none).
bool FileHasKeys();

}  // namespace ExchangeKeys
