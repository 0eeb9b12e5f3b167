#pragma once
// The formats of a table's cells, looked at once for each format: every
// QTextTableCell::format() copies the format whole, and the cells of a table mostly share a
// few.

#include <QTextCharFormat>
#include <QVarLengthArray>
#include <utility>

class QTextTableCell;

namespace richtext {

class CellFormats {
public:
    // As cell.format() answers it. A reference until the next call.
    const QTextCharFormat& of(const QTextTableCell& cell);

private:
    QVarLengthArray<std::pair<int, QTextCharFormat>, 8> m_known;  // by format index
};

}  // namespace richtext
