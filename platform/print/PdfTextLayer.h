#pragma once
// The text layer of a PDF file that Qt wrote: Qt's PDF writer maps each embedded glyph back
// to the lowest code point the font gives it, and glyphs reached through the font's
// substitutions (the digits after Latin letters in the CJK fonts) to none. So "一" came out
// as the Kangxi radical "⼀" and "39.2" as ".", and a PDF could not be searched for what it
// says. This class notes the text of every run the pages draw, in drawing order, and
// rewrites the file's ToUnicode maps from it: each run's text beside the glyphs the file
// shows for that run. A printer's file takes it (its pages are painted once more for their
// text); a PDF file that PagePrinter writes itself gets its text from PdfTextWriter.
//
//   for (int page : pages) layer.recordPage(pageSize, [&](QPainter& p) { paint(p, page); });
//   layer.applyTo(file);   // after the printer's painter has ended

#include <QFont>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QPaintDevice;
class QPainter;

namespace printing {

class PdfTextLayer {
public:
    // Paints one page onto a recording device (page pixels, 96 to the inch) and notes the
    // text of each glyph drawn.
    void recordPage(const QSizeF& pageSize, const std::function<void(QPainter&)>& paint);
    // Notes one drawn text run (what the recording devices do per run).
    void addRun(const QString& text, const QFont& font);

    // Rewrites the ToUnicode maps of the PDF file by the noted glyphs, as an incremental
    // update at its end. False, leaving the file as it was, when the file's glyphs do not
    // match the noted ones one to one or it cannot be read or written.
    bool applyTo(const QString& pdfFile) const;

    // The text each glyph of a run shows, for a file that shows `glyphs` glyphs for it: one
    // character each where the counts allow, else as shaping the run says (empty for a glyph
    // that is part of the one before); nothing when they do not agree.
    static std::vector<QString> glyphTexts(const QString& text, const QFont& font, qsizetype glyphs);

private:
    // Whether a run shows one glyph for each of its characters, left to right.
    static bool oneGlyphEach(const QString& text, qsizetype glyphs);

    struct Run {
        QString text;
        QFont font;
    };
    std::vector<Run> runs_;
};

}  // namespace printing
