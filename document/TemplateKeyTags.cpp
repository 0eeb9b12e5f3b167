/*
 * Reads the element key numbers out of a stored template body and writes changed numbers back into
 * it. Both ways go through readTemplateBody, which takes off the codec's encoding and the
 * compression until a richtext document can be read. Renumber then goes the opposite way and lets
 * the body as it was passed in decide which of those layers are put on again.
 */
#include "document/TemplateKeyTags.h"

#include "document/TDoc.h"
#include "core/StoredBody.h"
#include "outside/Plexcodec/Plexcodec.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"
#include "document/TElementKey.h"

namespace {

// The key number of an element key tag, empty for any other tag.
QString keyNumberOf(const QString& tag) {
    TKeyDateInfo info;
    return TKeyDateInfo::FromTag(tag, info) ? info.KeyNo : QString();
}

// Quietly: the exchange reports its own failures. Read only to look at its items, a body
// is not laid out.
bool readTemplateBody(TDoc& owner, const QByteArray& body, richtext::Document& doc, bool& encoded,
                      bool onlyToLook = false) {
    QByteArray stored = body;
    encoded = stored.startsWith("eJz");
    if (encoded) {
        const PlexcodecEntry Decode = owner.CodecEntry(PLEXCODEC_DECODE);
        QByteArray out;
        if (!Decode || !Decode(&stored, &out)) return false;
        stored = out;
    }
    // An empty body counts as an empty document: Numbers then succeeds with no numbers.
    if (stored.isEmpty()) return true;
    if (StoredBody::ToStoredForm(stored, StoredBody::Cap()) != StoredBody::Result::Ok) return false;
    return (onlyToLook ? richtext::StoredForm::check(doc, stored) : richtext::StoredForm::load(doc, stored)).ok;
}

}  // namespace

namespace TemplateKeyTags {

bool Numbers(TDoc& owner, const QByteArray& body, QStringList& numbers) {
    numbers.clear();
    richtext::Document doc;
    bool encoded = false;
    if (!readTemplateBody(owner, body, doc, encoded, true)) return false;
    numbers = NumbersOf(doc);
    return true;
}

QStringList NumbersOf(const richtext::Document& doc) {
    QStringList numbers;
    doc.walkAllItems([&](const richtext::Item& item) {
        const QString no = keyNumberOf(item.tag);
        // An item without a key number is passed over, and a repeat keeps its first place: 7, 3, 7
        // gives 7, 3.
        if (!no.isEmpty() && !numbers.contains(no)) numbers << no;
    });
    return numbers;
}

bool Renumber(TDoc& owner, QByteArray& body, const QHash<QString, QString>& renumbered) {
    richtext::Document doc;
    bool encoded = false;
    if (!readTemplateBody(owner, body, doc, encoded)) return false;
    // The items are copied out first, so that no tag changes while the walk is under way. Each
    // copy is looked up once by its old number, so a map of 1 to 2 and 2 to 1 swaps the two.
    std::vector<richtext::Item> items;
    doc.walkAllItems([&](const richtext::Item& item) {
        if (renumbered.contains(keyNumberOf(item.tag))) items.push_back(item);
    });
    for (const richtext::Item& item : items) {
        const int bar = item.tag.indexOf(QLatin1Char('|'));
        // Only the field after the first bar is replaced: with 12 mapped to 40, "a|12|b" becomes
        // "a|40|b".
        QStringList parts = item.tag.mid(bar + 1).split(QLatin1Char('|'));
        parts[0] = renumbered.value(parts[0]);
        if (!doc.setItemTag(item, item.tag.left(bar + 1) + parts.join(QLatin1Char('|')))) return false;
    }
    const QByteArray stored = richtext::StoredForm::save(doc);
    // The caller's body is still untouched here and is assigned only on success, so a false return
    // leaves it as it was.
    if (richtext::StoredForm::looksStored(body)) {
        body = stored;
        return true;
    }
    QByteArray out = richtext::Compression::compress(stored, 6);
    if (out.isEmpty()) return false;
    if (encoded) {
        const PlexcodecEntry Encode = owner.CodecEntry(PLEXCODEC_ENCODE);
        QByteArray again;
        if (!Encode || !Encode(&out, &again)) return false;
        out = again;
    }
    body = out;
    return true;
}

}  // namespace TemplateKeyTags
