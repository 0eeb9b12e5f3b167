#pragma once
// The text layer of a PDF file that Qt wrote: Qt's PDF writer maps each embedded glyph back
// to the lowest code point the font gives it, and glyphs reached through the font's
// substitutions (the digits after Latin letters in the CJK fonts) to none. So "一" came out
// as the Kangxi radical "⼀" and "39.2" as ".", and a PDF could not be searched for what it
// says. This class notes the text of every glyph the pages draw, in drawing order (a second,
// recording pass over the same pages), and rewrites the file's ToUnicode maps from it.
//
//   PdfTextLayer layer;
//   for (int page : pages) layer.recordPage(pageSize, [&](QPainter& p) { paint(p, page); });
//   layer.applyTo(file);   // after the printer has finished the file

#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QFont;
class QPainter;

namespace printing {

class PdfTextLayer {
public:
    // Paints one page onto a recording device (page pixels, 96 to the inch) and notes the
    // text of each glyph drawn.
    void recordPage(const QSizeF& pageSize, const std::function<void(QPainter&)>& paint);
    // Notes the glyphs of one drawn text run (what the recording device does per run).
    void addRun(const QString& text, const QFont& font);

    // Rewrites the ToUnicode maps of the PDF file by the noted glyphs, as an incremental
    // update at its end. False, leaving the file as it was, when the file's glyphs do not
    // match the noted ones one to one or it cannot be read or written.
    bool applyTo(const QString& pdfFile) const;

    // The text of each noted glyph in order; empty for a glyph that is part of the one before.
    const std::vector<QString>& glyphTexts() const { return glyphs_; }

private:
    std::vector<QString> glyphs_;
};

}  // namespace printing
