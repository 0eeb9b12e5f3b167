#pragma once
// Writes the paragraphs, runs and tables of one part (or of a table cell) in stored form.

#include <QTextFrame>

namespace richtext {

class ByteWriter;
class Document;

class FlowWriter {
public:
    // cellBorders: write each cell's own borders (stored version 3); cellPaddings: and the
    // padding of its sides (version 5); tableIndents: and each table's left indent (8);
    // sections: and the page set-up a page break brings (13).
    FlowWriter(const Document& doc, ByteWriter& out, bool cellBorders = false, bool cellPaddings = false,
               bool tableIndents = false, bool sections = false)
        : m_doc(doc), m_out(out), m_cellBorders(cellBorders || cellPaddings || tableIndents || sections),
          m_cellPaddings(cellPaddings || tableIndents || sections), m_tableIndents(tableIndents || sections),
          m_sections(sections) {}
    void writeFlow(QTextFrame::iterator begin);

private:
    void writeBlock(const QTextBlock& block);
    void writeTable(QTextTable* table);
    const Document& m_doc;
    ByteWriter& m_out;
    bool m_cellBorders;
    bool m_cellPaddings;
    bool m_tableIndents;
    bool m_sections;
};

}  // namespace richtext
