/*
 * Moves element keys between the main database and an exchange file, so that a template arrives
 * with the definitions its items refer to by number. Export collects the numbers in a body and
 * copies each key found in the main database to the file. Import takes two steps: ReadFromFile
 * loads a body's keys and names the items whose key is absent, then ImportFromFile settles a
 * number for each key and rewrites the body where numbers changed. Both directions share readKey
 * and writeKey, which take the connection as an argument. A failed statement leaves its text in
 * lastFailure.
 */
#include "editor/CEmrExchangeKeys.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "document/TemplateKeyTags.h"
#include "platform/db/DbQuery.h"
#include "document/TElementKey.h"
#include "platform/richtext/Document.h"

#include <QHash>

namespace ExchangeKeys {

// Columns are compared as text, so an integer 1 equals the string "1", but NULL and an empty
// string differ. Values must match in order too: "a, b" is not "b, a".
bool StoredKey::operator==(const StoredKey& other) const {
    if (values != other.values || columns.size() != other.columns.size()) return false;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].isNull() != other.columns[i].isNull() || columns[i].toString() != other.columns[i].toString())
            return false;
    return true;
}

}  // namespace ExchangeKeys

namespace {

using ExchangeKeys::StoredKey;

// StoredKey.columns follows this order by position. findCopy takes the first entry as the name and
// writeKey converts the last one to 0 or 1, so KNAME must stay first and bemuset last.
const QStringList& keyColumns() {
    static const QStringList columns{QStringLiteral("KNAME"),     QStringLiteral("KeyKind"),  QStringLiteral("definestr"),
                                     QStringLiteral("sperotstr"), QStringLiteral("inputmod"), QStringLiteral("bemuset")};
    return columns;
}

// The engine's text of the last failure, for the import's error box.
QString lastFailure;

// Set `open` for a select and clear it for a statement without rows. lastFailure changes only on
// failure, so it is meaningful only straight after a false result.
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
    // The columns are already copied into `key`, so the query can be reused here. Row order
    // matters because equality and contentOf both depend on the order of the values.
    if (!run(q, QStringLiteral("select KeyValues from Emr_Keyvalues where KeyNo = ? order by row_id"),
             {number}, true))
        return false;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) key.values << q.value(QStringLiteral("KeyValues")).toString();
    return true;
}

// Plain inserts: the caller must know that the number is free on this connection. The key must
// come from a readKey that found it, since without its columns values.last() would be the number
// itself.
bool writeKey(db::Connection& connection, const QString& number, const StoredKey& key) {
    db::Query q(&connection);
    // Seven marks: one for KeyNo and one for each of the six key columns.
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

// What tells one key from another apart from its number: its columns (NULL apart from
// empty) and values.
QString contentOf(const StoredKey& key) {
    QStringList parts;
    // The prefix keeps NULL apart from empty text: a NULL column becomes \x01 alone, an empty one
    // \x02 alone.
    for (const QVariant& c : key.columns) parts << (c.isNull() ? QStringLiteral("\x01") : QStringLiteral("\x02") + c.toString());
    return parts.join(QChar(0x1f)) + QChar(0x1e) + key.values.join(QChar(0x1f));
}

// A key here with the content of `key` under another number: `found` tells, `copy` names it.
// False on an error.
bool findCopy(db::Connection& connection, const QString& number, const StoredKey& key, QString& copy, bool& found) {
    db::Query q(&connection);
    // The name narrows the search before whole keys are compared. A NULL name needs its own
    // statement because "= ?" matches no NULL in SQL.
    const QVariant name = key.columns.value(0);
    found = false;
    const bool ok = name.isNull()
                        ? run(q, QStringLiteral("select KeyNo from EMR_KEY where KNAME is null order by KeyNo"), {}, true)
                        : run(q, QStringLiteral("select KeyNo from EMR_KEY where KNAME = ? order by KeyNo"), {name}, true);
    if (!ok) return false;
    QStringList candidates;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) candidates << q.value(QStringLiteral("KeyNo")).toString();
    // Candidates come in KeyNo order, so when several copies exist the first in that order is
    // taken.
    for (const QString& candidate : candidates) {
        if (candidate == number) continue;
        StoredKey there;
        bool present = false;
        if (!readKey(connection, candidate, there, present)) return false;
        if (present && there == key) {
            copy = candidate;
            found = true;
            return true;
        }
    }
    return true;
}

// The number the file's key takes here, written when it is new; false on an error.
bool settle(const QString& number, const StoredKey& key, QString& target) {
    // Say the file's key is 12. If 12 is free here, it is written as 12; if 12 holds the same
    // content, nothing is written. If 12 holds other content and key 40 is a copy, the target is
    // 40; without a copy the key is written under a new number.
    db::Connection& main = DMod->db->MainConnection;
    StoredKey there;
    bool found = false;
    if (!readKey(main, number, there, found)) return false;
    target = number;
    if (found && there == key) return true;
    if (found) {
        bool copied = false;
        if (!findCopy(main, number, key, target, copied)) return false;
        if (copied) return true;
        // findCopy left `target` at the original number, which another key holds here, so it must
        // change before the write.
        target = TElementKey::NewKeyNo();
    }
    return writeKey(main, target, key);
}

// With nothing to renumber, the body is neither parsed nor changed.
bool renumber(QByteArray& body, const QHash<QString, QString>& renumbered, QString& error) {
    TDoc doc;
    if (renumbered.isEmpty() || TemplateKeyTags::Renumber(doc, body, renumbered)) return true;
    error = QStringLiteral("模板中的关键字不能改号！");
    return false;
}

}  // namespace

namespace ExchangeKeys {

// Both tables are needed, as readKey queries the second as soon as it finds a key in the first.
bool FileHasKeys() {
    const QStringList tables = DMod->ADO_Acs.tables();
    return tables.contains(QStringLiteral("EMR_KEY"), Qt::CaseInsensitive) &&
           tables.contains(QStringLiteral("Emr_Keyvalues"), Qt::CaseInsensitive);
}

// The second table is tried only after the first succeeds. Its autoincrement row_id records the
// order in which writeKey adds the values.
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
        // A number unknown to the database is left out and the export goes on; ReadFromFile later
        // reports its items as missing.
        if (!found) continue;
        // An earlier template in the same file may have brought this key already, and a second
        // insert would violate the primary key.
        if (!readKey(DMod->ADO_Acs, number, there, inFile)) return false;
        if (!inFile && !writeKey(DMod->ADO_Acs, number, key)) return false;
    }
    return true;
}

// True does not mean complete: the caller must also look at `missing`.
bool ReadFromFile(const richtext::Document& read, FileKeys& keys, QStringList& missing, QString& error) {
    keys.clear();
    missing.clear();
    QStringList absent;
    for (const QString& number : TemplateKeyTags::NumbersOf(read)) {
        StoredKey key;
        bool inFile = false;
        if (!readKey(DMod->ADO_Acs, number, key, inFile)) {
            error = lastFailure;
            return false;
        }
        if (inFile) keys.append({number, key});
        else absent << number;
    }
    if (absent.isEmpty()) return true;
    // A second pass finds the wording for the message: an item's trimmed text, or its key number
    // when it has none. Repeated texts are listed once.
    read.walkAllItems([&](const richtext::Item& item) {
        TKeyDateInfo info;
        if (TKeyDateInfo::FromTag(item.tag, info) && absent.contains(info.KeyNo)) {
            QString text = read.itemText(item).trimmed();
            if (text.isEmpty()) text = info.KeyNo;
            if (!missing.contains(text)) missing << text;
        }
    });
    return true;
}

bool ImportFromFile(QByteArray& body, const FileKeys& keys, Settled& settled, QString& error) {
    if (body.isEmpty()) return true;
    QHash<QString, QString> renumbered;
    for (const auto& [number, key] : keys) {
        // Content is part of the lookup, so two files of one import that use number 12 for
        // different keys get separate entries.
        const QString known = number + QChar(0x1d) + contentOf(key);
        QString target = settled.value(known);
        if (target.isEmpty()) {
            if (!settle(number, key, target)) {
                error = lastFailure;
                return false;
            }
            // Recorded only after settle succeeds, so later templates reuse the number without
            // querying the database again.
            settled.insert(known, target);
        }
        if (target != number) renumbered.insert(number, target);
    }
    return renumber(body, renumbered, error);
}

}  // namespace ExchangeKeys
