#pragma once

#include <QHash>
#include <QTextCharFormat>

namespace richtext {

class Document;

// The format of text in each style without tag or hint, made once while a document is
// read: one format object for equal runs spares Qt working out again which of the
// document's formats it is. Styles only get appended while reading, so none goes stale.
class PlainFormats {
public:
    explicit PlainFormats(const Document& doc) : m_doc(doc) {}
    const QTextCharFormat& of(int styleNo);

private:
    const Document& m_doc;
    QHash<int, QTextCharFormat> m_formats;
};

}  // namespace richtext
