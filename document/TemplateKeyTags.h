#pragma once
// The element key numbers that the items of a stored template body carry, for the
// template exchange, which moves the keys with their templates. The body may be encoded
// (through the document's codec library), compressed or plain.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TDoc;

namespace richtext {
class Document;
}

namespace TemplateKeyTags {

// Each number once, in page order; false when the body does not read whole.
bool Numbers(TDoc& doc, const QByteArray& body, QStringList& numbers);
// The same of a body read already (a checked body's scratch document, say).
QStringList NumbersOf(const richtext::Document& doc);
// Gives the key items the numbers of `renumbered` (old to new), keeping the body's form.
bool Renumber(TDoc& doc, QByteArray& body, const QHash<QString, QString>& renumbered);

}  // namespace TemplateKeyTags
