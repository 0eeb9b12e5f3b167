#pragma once
// Writes the paragraphs, runs and tables of one part (or of a table cell) in stored form.

#include <QTextFrame>

namespace richtext {

class ByteWriter;
class Document;

class FlowWriter {
public:
    // cellBorders: write each cell's own borders (stored version 3).
    FlowWriter(const Document& doc, ByteWriter& out, bool cellBorders = false)
        : m_doc(doc), m_out(out), m_cellBorders(cellBorders) {}
    void writeFlow(QTextFrame::iterator begin);

private:
    void writeBlock(const QTextBlock& block);
    void writeTable(QTextTable* table);
    const Document& m_doc;
    ByteWriter& m_out;
    bool m_cellBorders;
};

}  // namespace richtext
