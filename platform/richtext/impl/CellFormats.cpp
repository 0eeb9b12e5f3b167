#include "platform/richtext/impl/CellFormats.h"

#include <QTextTableCell>

namespace richtext {

// A format index stands for the same format as long as the document does.
const QTextCharFormat& CellFormats::of(const QTextTableCell& cell) {
    const int index = cell.tableCellFormatIndex();
    for (const auto& [known, format] : m_known)
        if (known == index) return format;
    m_known.append({index, cell.format()});
    return m_known.last().second;
}

}  // namespace richtext
