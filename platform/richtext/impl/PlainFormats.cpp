/*
 * Asks the document for a style's format at its first use and answers from the hash afterwards;
 * adding another style may invalidate references returned earlier.
 */
#include "platform/richtext/impl/PlainFormats.h"

#include "platform/richtext/Document.h"

namespace richtext {

const QTextCharFormat& PlainFormats::of(int styleNo) {
    auto it = m_formats.find(styleNo);
    if (it == m_formats.end()) it = m_formats.insert(styleNo, m_doc.textFormat(styleNo));
    return *it;
}

}  // namespace richtext
