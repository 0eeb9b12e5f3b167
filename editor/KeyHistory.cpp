/*
 * Finds which elements of a record changed between two snapshots and stores the changes in the
 * database. ElementTexts takes a snapshot by walking the document's parts; Write compares two of
 * them and inserts one row per difference. Patient, stay and user come from the global DMod, so
 * they must still belong to the record when Write runs.
 */
#include "editor/KeyHistory.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "document/TDocKey.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/Document.h"
#include "platform/ui/MessageBox.h"

// Items with the same tag are joined in the order of the parts below: "A" in the header and "B" in
// the body give "AB". An element whose items are all empty still gets an entry, which keeps it
// apart from a deleted one.
QMap<QString, QString> KeyHistory::ElementTexts(const richtext::Document& body, const TDoc& doc) {
    QMap<QString, QString> texts;
    for (richtext::Part part : {richtext::Part::FirstHeader, richtext::Part::Header, richtext::Part::Body,
                                  richtext::Part::Footer, richtext::Part::FirstFooter})
        body.walkItems(part, [&](const richtext::Item& it) {
            if (it.tag.isEmpty() || it.kind != richtext::ItemKind::Text) return;
            TDocKey key;
            // A tag already in the map has passed GetKey, so further items of that element skip
            // the lookup.
            if (!texts.contains(it.tag) && !doc.GetKey(it.tag, key)) return;
            texts[it.tag] += body.itemText(it);
        });
    return texts;
}

// Only the elements of `before` are compared, so one that is new in `after` gives no row. With
// before {a: "1", b: "2"} and after {a: "1", c: "3"}, the single row is b, from "2" to
// DeletedText().
bool KeyHistory::Write(const QMap<QString, QString>& before, const QMap<QString, QString>& after,
                       const QString& recordNo, const QString& recordName) {
    struct Change {
        QString oldText, newText;
    };
    QList<Change> changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = after.constFind(it.key());
        const QString newText = now == after.cend() ? DeletedText() : now.value();
        if (newText != it.value()) changes.append({it.value(), newText});
    }
    if (changes.isEmpty()) return true;
    // Asked once, so all rows of one save carry the same time.
    const QDateTime at = DMod->db->GetServerTime();
    db::Connection& connection = DMod->db->MainConnection;
    // If the caller already has a transaction open, the rows join it, and commit or rollback is
    // left to the caller.
    const bool own = !connection.inTransaction();
    if (own) connection.begin();
    bool ok = true;
    for (const Change& c : changes) {
        db::Query q;
        DMod->db->Query(q,
                        QStringLiteral("insert into EMR_KeyHistory (zhuyuanno, xm, ruyuancount, blid, blname, oldkey,"
                                       " newkey, xgr, xgrq) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        false,
                        {DMod->ZhuYuanNo, DMod->PeopleName, DMod->RuYuanCount.toInt(), recordNo, recordName,
                         c.oldText, c.newText, DMod->person.XM, at},
                        &ok);
        if (!ok) break;
    }
    if (!own) return ok;
    if (ok && connection.commit()) return true;
    // `ok` still true here means that the inserts went through and the commit failed.
    if (ok) ui::MessageBox::error(QStringLiteral("数据库错误"), connection.lastError());
    connection.rollback();
    return false;
}
