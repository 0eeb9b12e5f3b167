#pragma once
// Reads a stored flow into a part at a cursor. Damaged input stops the reading where it
// went wrong; what was read before stays.

#include "platform/richtext/impl/PlainFormats.h"

#include <QTextCursor>
#include <vector>

namespace richtext {

class ByteReader;
class Document;

class FlowReader {
public:
    // `styleMap`/`paraMap` translate stored style numbers (empty: as stored). In insert
    // mode the paragraph at the cursor keeps its format.
    FlowReader(Document& doc, ByteReader& in, std::vector<int> styleMap, std::vector<int> paraMap,
               bool insertMode);
    void readFlow(QTextCursor& c, int depth = 0);
    bool damaged() const { return m_damaged; }
    // Cells carry a byte of their own borders (stored version 3).
    void setCellBorders(bool on) { m_cellBorders = on; }
    // And the padding of their sides (version 5).
    void setCellPaddings(bool on) { m_cellPaddings = on; }
    // And tables their left indent (version 8).
    void setTableIndents(bool on) { m_tableIndents = on; }
    // And page breaks the page set-up of the section they begin (version 13).
    void setSections(bool on) { m_sections = on; }
    // Reading a note's own flow (it holds no note or box of its own) or a box's, `boxes` deep (a
    // box holds boxes placed in it, a few deep, and no note).
    void setInner(bool note, int boxes) { m_inNote = note, m_boxDepth = boxes; }

private:
    void readBlock(QTextCursor& c, bool newBlock, bool keepFormat, bool cellStart);
    void readTable(QTextCursor& c, int depth);
    int readStyle();
    int readPara();
    // A note run's mark and note, as a reference's bytes in the document's own styles.
    void readNote(QTextCursor& c, int styleNo, const QString& tag, const QString& hint);
    // A box run's anchor: its place and its box's paragraphs, likewise.
    void readBox(QTextCursor& c, int styleNo, const QString& tag, const QString& hint);
    // A note's or box's flow following in the bytes; false (and nothing read) where it is bad.
    bool readInner(QByteArray& body, bool note);

    Document& m_doc;
    ByteReader& m_in;
    std::vector<int> m_styles, m_paras;
    bool m_insert;
    bool m_damaged = false;
    bool m_cellBorders = false;
    bool m_cellPaddings = false;
    bool m_tableIndents = false;
    bool m_sections = false;
    bool m_inNote = false;
    int m_boxDepth = 0;
    PlainFormats m_plain;  // most runs carry no tag
};

}  // namespace richtext
