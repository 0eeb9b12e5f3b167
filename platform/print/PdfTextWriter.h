#pragma once
// The text of the pages a QPdfWriter paints, written into its file here rather than by Qt's
// writer. Qt's writer moves to each glyph on its own, maps glyphs back to text through the
// font's character map (so "一" came out as the radical "⼀" and the digits the CJK fonts
// reach by substitution as nothing), and builds that map by asking each font for all 65,536
// characters. Here a run goes out as one TJ array in the page Qt writes, its glyphs coded
// per font (PdfFont) with the text the run's own characters give each; the fonts are added
// to the file once Qt's writer has ended it, as an incremental update. Everything else on
// the pages (lines, fills, pictures, clips) is Qt's writer's. Text Qt would not embed
// (bitmap-only fonts, fonts that forbid it, perspective) is left to Qt. Each page's content
// goes into the update too, as a form the page shows: it is deflated on a thread of its own (PagePacker)
// while the next pages are painted, where Qt's writer would make the painting wait.
//
//   QPdfWriter writer(file);
//   PdfTextWriter text(writer);
//   QPainter painter(text.device());  ... text.endPage(); writer.newPage(); between pages ...
//   painter.end();
//   text.finish(file);

#include <QString>
#include <memory>

class QPaintDevice;
class QPdfWriter;

namespace printing {

class PdfTextWriter {
public:
    explicit PdfTextWriter(QPdfWriter& writer);
    ~PdfTextWriter();

    // The device to paint on: the writer's pages, with the text written here.
    QPaintDevice* device();
    // Ends the page's text: before the writer's newPage(), which writes the page out.
    void endPage();
    // Adds the fonts to the file, after the painter has ended. False when the file cannot be
    // read or written (it is then left as Qt wrote it, its text in fonts it lacks).
    bool finish(const QString& pdfFile);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace printing
