/*
 * Turns element keys into database rows and page items and back. A key is stored as one EMR_KEY
 * row plus one Emr_Keyvalues row per value, and the item on the page carries only a bar-separated
 * tag that starts with a fixed prefix and names the key by number. Store gives the key its number,
 * Tag builds the text from it, PutItem places the item, and FromTag later takes the tag apart so
 * that Load can find the rows again. A tag therefore has to be built after Store has succeeded.
 */
#include "document/TElementKey.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"

#include <QTextCursor>

namespace {

// An element whose text is empty still needs a character to carry its tag, or it would be
// gone from the page at once.
QString shownText(const QString& text) { return text.isEmpty() ? QString(QChar(0x200B)) : text; }

// An empty box is stored as the empty text, not as null.
QVariant textValue(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

}  // namespace

const QString& TElementKey::TagPrefix() {
    static const QString prefix = QStringLiteral("pavrelelement");
    return prefix;
}

// On false, info keeps what it held. Parts missing at the end come out empty:
// "pavrelelement|K1|F2|,|3" gives KeyNo K1, Field F2, Split a comma, Kind 3 and an empty
// TimeFormat.
bool TKeyDateInfo::FromTag(const QString& tag, TKeyDateInfo& info) {
    if (!tag.contains(TElementKey::TagPrefix())) return false;
    const int bar = tag.indexOf(QLatin1Char('|'));
    const QStringList parts = bar < 0 ? QStringList() : tag.mid(bar + 1).split(QLatin1Char('|'));
    info = {};
    info.KeyNo = parts.value(0);
    info.Field = parts.value(1);
    info.Split = parts.value(2);
    info.Kind = parts.value(3);
    info.TimeFormat = parts.value(4);
    return true;
}

QString TElementKey::NewKeyNo() { return TDMod::NewGuid(); }

QString TElementKey::Tag(const QString& keyNo, const QString& fieldCode, const QString& separator, int kind,
                         const QString& timeFormat) {
    // The order of the parts must match the indexes FromTag reads, and empty parts keep their bars
    // so that later ones do not shift.
    return QStringList{TagPrefix(), keyNo, fieldCode, separator, QString::number(kind), timeFormat}.join(QLatin1Char('|'));
}

// The key is reset first, so a failed load leaves a default key, not the caller's earlier one.
bool TElementKey::Load(const QString& keyNo, TElementKey& key, QString* error) {
    key = {};
    if (error) error->clear();
    if (!DMod || !DMod->db) return false;
    db::Query q;
    bool ok = false;
    const int rows = DMod->db->Query(q, QStringLiteral("select * from EMR_KEY where KeyNo = ?"), true, {keyNo}, &ok);
    if (!ok || rows <= 0) {
        if (!ok && error) *error = q.lastError();
        return false;
    }
    q.first();
    key.KeyNo = q.field(QStringLiteral("KeyNo")).toString();
    key.KNAME = q.field(QStringLiteral("KNAME")).toString();
    key.KeyKind = q.field(QStringLiteral("KeyKind")).toString().trimmed().toInt(&ok);
    // A kind that is no number becomes -1, which matches no Kind, rather than the 0 of FreeInput
    // that toInt returns on failure.
    if (!ok) key.KeyKind = -1;
    key.definestr = q.field(QStringLiteral("definestr")).toString();
    key.sperotstr = q.field(QStringLiteral("sperotstr")).toString();
    // A null column leaves inputmod unset, and Store writes unset back as null, so null and empty
    // text stay distinct.
    if (!q.field(QStringLiteral("inputmod")).isNull()) key.inputmod = q.field(QStringLiteral("inputmod")).toString();
    key.bemuset = q.field(QStringLiteral("bemuset")).toBool();
    // Each value once, in the order the rows were written.
    if (DMod->db->Query(q, QStringLiteral("select KeyValues from Emr_Keyvalues where KeyNo = ? order by row_id"), true,
                        {keyNo}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString value = q.field(QStringLiteral("KeyValues")).toString();
            if (!key.values.contains(value)) key.values << value;
        }
    return true;
}

bool TElementKey::Store(const QString& replacing, QString* error) {
    db::Connection& connection = DMod->db->MainConnection;
    db::Query q(&connection);
    // Rolls back only when a transaction is open, since beginWriting itself may have failed.
    const auto fail = [&](const QString& text) {
        if (error) *error = text;
        if (connection.inTransaction()) connection.rollback();
        return false;
    };
    const auto exec = [&](const QString& sql, const QVariantList& values) {
        q.setSql(sql);
        q.setValues(values);
        return q.exec();
    };
    if (!connection.beginWriting()) return fail(connection.lastError());
    if (!replacing.isEmpty() &&
        (!exec(QStringLiteral("delete from EMR_KEY where KeyNo = ?"), {replacing}) ||
         !exec(QStringLiteral("delete from Emr_Keyvalues where KeyNo = ?"), {replacing})))
        return fail(q.lastError());
    const QString number = NewKeyNo();
    if (!exec(QStringLiteral("insert into EMR_KEY (KeyNo, KNAME, KeyKind, definestr, sperotstr, inputmod, bemuset)"
                             " values (?, ?, ?, ?, ?, ?, ?)"),
              {number, textValue(KNAME), QString::number(KeyKind), textValue(definestr), textValue(sperotstr),
               inputmod ? textValue(*inputmod) : QVariant(QMetaType::fromType<QString>()), bemuset ? 1 : 0}))
        return fail(q.lastError());
    for (const QString& value : values)
        if (!exec(QStringLiteral("insert into Emr_Keyvalues (KeyNo, KeyValues) values (?, ?)"), {number, textValue(value)}))
            return fail(q.lastError());
    if (!connection.commit()) return fail(connection.lastError());
    // Set only after the commit, so a failed store leaves the key with its previous number.
    KeyNo = number;
    return true;
}

void TElementKey::PutItem(richtext::PageView& editor, const QString& text, const QString& tag,
                          const richtext::Item& replace) {
    const QString shown = shownText(text.trimmed());
    // An invalid or non-text item is not replaced; the text then goes in at the caret.
    if (replace.isValid() && replace.kind == richtext::ItemKind::Text) {
        richtext::Item item = replace;
        item.styleNo = ElementStyle;
        item.tag = tag;
        editor.document()->setItemText(item, shown);
        QTextCursor c = editor.textCursor();
        // The caret goes behind the new text: an item starting at 10 that now shows "abc" puts it
        // at 13.
        c.setPosition(item.start + int(shown.size()));
        editor.setTextCursor(c);
    } else {
        QTextCursor c = editor.textCursor();
        editor.document()->insertText(c, shown, ElementStyle, tag);
        editor.setTextCursor(c);
    }
    editor.setCurrentTextStyle(ElementStyle);
    editor.setFocus();
}
