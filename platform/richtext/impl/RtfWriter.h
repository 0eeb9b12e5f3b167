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
class QTextCharFormat;

namespace richtext {

class Document;
struct PageSetup;
struct TextStyle;

class RtfWriter {
public:
    explicit RtfWriter(const Document& doc) : m_doc(doc) {}
    QByteArray write();

private:
    void writePart(QTextDocument* part, QByteArray& out);
    void writeFrame(QTextFrame* frame, QByteArray& out);
    // depth: table nesting of the paragraph (0 outside tables).
    void writeBlock(const QTextBlock& block, QByteArray& out, int depth);
    // A table at nesting `depth` (1 top level) in `width` pixels; nested tables are
    // written with \itap, \nestcell and \nestrow.
    void writeTable(QTextTable* table, QByteArray& out, int depth, double width);
    QByteArray rowDefinition(QTextTable* table, int row, const QList<double>& edges);
    static QList<double> columnEdges(QTextTable* table, double width);
    // A note object as word processors write it: the mark (\chftn) and, after a
    // reference, its note ({\footnote ...}).
    void writeNote(const QTextCharFormat& f, const TextStyle& style, QByteArray& out);
    // A floating text box's anchor as the box's shape at its place ({\shp ... {\shptxt ...}}).
    void writeBox(const QTextCharFormat& f, QByteArray& out);
    void writeText(const QString& text, QByteArray& out);
    QByteArray runFormat(const TextStyle& s);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& c);
    static double writtenBodyWidth(const PageSetup& s);
    // A section's page: paper as it lies, margins, header and footer distances, orientation.
    static QByteArray sectionWords(const PageSetup& s);

    const Document& m_doc;
    QList<QString> m_fonts;
    QList<unsigned> m_colors;  // 0xRRGGBB; index 0 is "auto"
};

}  // namespace richtext
