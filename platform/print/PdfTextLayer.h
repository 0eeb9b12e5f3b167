#pragma once
// The text layer of a PDF file that Qt wrote: Qt's PDF writer maps each embedded glyph back
// to the lowest code point the font gives it, and glyphs reached through the font's
// substitutions (the digits after Latin letters in the CJK fonts) to none. So "一" came out
// as the Kangxi radical "⼀" and "39.2" as ".", and a PDF could not be searched for what it
// says. This class notes the text of every run the pages draw, in drawing order, and
// rewrites the file's ToUnicode maps from it: each run's text beside the glyphs the file
// shows for that run.
//
//   PdfTextLayer layer;
//   std::unique_ptr<QPaintDevice> device = layer.recordingOn(writer);   // one pass: pages and text
//   ... paint on *device, writer.newPage() between pages ...
//   layer.applyTo(file);   // after the painter has ended
// or, for a printer's file, a second pass of its own:
//   for (int page : pages) layer.recordPage(pageSize, [&](QPainter& p) { paint(p, page); });

#include <QFont>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QPdfWriter;

namespace printing {

class PdfTextLayer {
public:
    // Paints one page onto a recording device (page pixels, 96 to the inch) and notes the
    // text of each glyph drawn.
    void recordPage(const QSizeF& pageSize, const std::function<void(QPainter&)>& paint);
    // A device that paints on `writer` (begin, end and pages are the writer's) and notes each
    // text run on its way there. It lives no longer than the writer and this layer.
    std::unique_ptr<QPaintDevice> recordingOn(QPdfWriter& writer);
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
