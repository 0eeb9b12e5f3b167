#pragma once
// Writes the three parts of a document as one RTF file.

#include <QByteArray>
#include <QList>
#include <QString>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextTable;
class QColor;

namespace richtext {

class Document;
struct TextStyle;

class RtfWriter {
public:
    explicit RtfWriter(const Document& doc) : m_doc(doc) {}
    QByteArray write();

private:
    void writePart(QTextDocument* part, QByteArray& out);
    void writeFrame(QTextFrame* frame, QByteArray& out, bool inTable);
    void writeBlock(const QTextBlock& block, QByteArray& out, bool inTable, bool lastInCell);
    void writeTable(QTextTable* table, QByteArray& out);
    // Tables inside cells are written as their text: plain RTF rows cannot nest.
    void writeTableAsText(QTextTable* table, QByteArray& out);
    void writeText(const QString& text, QByteArray& out);
    QByteArray runFormat(const TextStyle& s);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& c);

    const Document& m_doc;
    QList<QString> m_fonts;
    QList<unsigned> m_colors;  // 0xRRGGBB; index 0 is "auto"
};

}  // namespace richtext
