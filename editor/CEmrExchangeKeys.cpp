#include "editor/CEmrExchangeKeys.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "document/TemplateKeyTags.h"
#include "platform/db/DbQuery.h"
#include "document/TElementKey.h"

#include <QHash>

namespace {

const QStringList& keyColumns() {
    static const QStringList columns{QStringLiteral("KNAME"),     QStringLiteral("KeyKind"),  QStringLiteral("definestr"),
                                     QStringLiteral("sperotstr"), QStringLiteral("inputmod"), QStringLiteral("bemuset")};
    return columns;
}

// One key as stored: its columns but the number, then its values in row order.
struct StoredKey {
    QVariantList columns;
    QStringList values;
    bool operator==(const StoredKey& other) const {
        if (values != other.values || columns.size() != other.columns.size()) return false;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].isNull() != other.columns[i].isNull() || columns[i].toString() != other.columns[i].toString())
                return false;
        return true;
    }
};

// The engine's text of the last failure, for the import's error box.
QString lastFailure;

bool run(db::Query& q, const QString& sql, const QVariantList& values, bool open) {
    q.setSql(sql);
    q.setValues(values);
    const bool ok = open ? q.open() : q.exec();
    if (!ok) lastFailure = q.lastError();
    return ok;
}

// False on an error; `found` tells whether the key is there.
bool readKey(db::Connection& connection, const QString& number, StoredKey& key, bool& found) {
    db::Query q(&connection);
    key = {};
    if (!run(q, QStringLiteral("select * from EMR_KEY where KeyNo = ?"), {number}, true)) return false;
    found = q.first();
    if (!found) return true;
    for (const QString& c : keyColumns()) key.columns << q.value(c);
    if (!run(q, QStringLiteral("select KeyValues from Emr_Keyvalues where KeyNo = ? order by row_id"),
             {number}, true))
        return false;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) key.values << q.value(QStringLiteral("KeyValues")).toString();
    return true;
}

bool writeKey(db::Connection& connection, const QString& number, const StoredKey& key) {
    db::Query q(&connection);
    QStringList marks(keyColumns().size() + 1, QStringLiteral("?"));
    QVariantList values{number};
    values += key.columns;
    // bemuset is an integer 0 or 1 in both engines.
    values.last() = values.last().toBool() ? 1 : 0;
    if (!run(q,
             QStringLiteral("insert into EMR_KEY (KeyNo, %1) values (%2)").arg(keyColumns().join(", "), marks.join(", ")),
             values, false))
        return false;
    for (const QString& value : key.values)
        if (!run(q, QStringLiteral("insert into Emr_Keyvalues (KeyNo, KeyValues) values (?, ?)"),
                 {number, value}, false))
            return false;
    return true;
}

// The file's keys of the numbers into the database; `renumbered` gets the numbers that
// had to change.
bool importKeys(const QStringList& numbers, QHash<QString, QString>& renumbered, QString& error) {
    db::Connection& main = DMod->db->MainConnection;
    for (const QString& number : numbers) {
        StoredKey key, there;
        bool inFile = false, found = false;
        if (!readKey(DMod->ADO_Acs, number, key, inFile) || !readKey(main, number, there, found)) {
            error = lastFailure;
            return false;
        }
        if (!inFile || (found && there == key)) continue;
        const QString target = found ? TElementKey::NewKeyNo() : number;
        if (!writeKey(main, target, key)) {
            error = lastFailure;
            return false;
        }
        if (target != number) renumbered.insert(number, target);
    }
    return true;
}

bool renumber(QByteArray& body, const QHash<QString, QString>& renumbered, QString& error) {
    TDoc doc;
    if (renumbered.isEmpty() || TemplateKeyTags::Renumber(doc, body, renumbered)) return true;
    error = QStringLiteral("模板中的关键字不能改号！");
    return false;
}

}  // namespace

namespace ExchangeKeys {

bool FileHasKeys() {
    const QStringList tables = DMod->ADO_Acs.tables();
    return tables.contains(QStringLiteral("EMR_KEY"), Qt::CaseInsensitive) &&
           tables.contains(QStringLiteral("Emr_Keyvalues"), Qt::CaseInsensitive);
}

bool CreateTables() {
    db::Query q;
    bool ok = false;
    DMod->QueryLocal(q, QStringLiteral("create table EMR_KEY (KeyNo varchar(32) primary key, KNAME text, KeyKind varchar(2),"
                                       " definestr text, sperotstr varchar(50), inputmod varchar(50), bemuset int not null default 0)"),
                     false, {}, &ok);
    if (ok)
        DMod->QueryLocal(q, QStringLiteral("create table Emr_Keyvalues (row_id integer primary key autoincrement,"
                                           " KeyNo varchar(32) not null, KeyValues text)"),
                         false, {}, &ok);
    return ok;
}

bool CopyToFile(const QByteArray& body) {
    TDoc doc;
    QStringList numbers;
    // A body that does not read has no keys to carry; the template itself still goes.
    if (!TemplateKeyTags::Numbers(doc, body, numbers)) return true;
    for (const QString& number : numbers) {
        StoredKey key, there;
        bool found = false, inFile = false;
        if (!readKey(DMod->db->MainConnection, number, key, found)) return false;
        if (!found) continue;
        if (!readKey(DMod->ADO_Acs, number, there, inFile)) return false;
        if (!inFile && !writeKey(DMod->ADO_Acs, number, key)) return false;
    }
    return true;
}

bool ImportFromFile(QByteArray& body, const richtext::Document& read, QString& error) {
    if (body.isEmpty()) return true;
    QHash<QString, QString> renumbered;
    return importKeys(TemplateKeyTags::NumbersOf(read), renumbered, error) && renumber(body, renumbered, error);
}

}  // namespace ExchangeKeys
