#pragma once
// A TrueType font file made of some glyphs' outlines, for a PDF file to embed (PdfFont gives
// the glyphs; the file's glyph 0 is an empty .notdef, then the glyphs in the order added).
// Outlines come as Qt draws them (font units, y down); cubic curves (CFF fonts) become
// quadratic ones within a fraction of a font unit. The file holds what a PDF reader needs:
// head, hhea, maxp, hmtx, loca, glyf, and small cmap, name and post tables. No hinting.

#include <QByteArray>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <vector>

namespace printing {

class TrueTypeFile {
public:
    TrueTypeFile(int unitsPerEm, int ascent, int descent);

    // Adds a glyph: its outline and advance in font units.
    void add(const QPainterPath& outline, int advance);
    int glyphCount() const { return int(m_glyphs.size()); }

    // The font file; `name` is its PostScript name.
    QByteArray file(const QByteArray& name) const;

    // The quadratic contours of an outline (exposed for the tests): points with their on-curve
    // flag, closed implicitly.
    struct Point {
        QPoint at;
        bool onCurve = true;
    };
    static std::vector<std::vector<Point>> contours(const QPainterPath& outline);

private:
    struct Glyph {
        QByteArray data;  // the glyf entry
        int advance = 0;
        int xMin = 0;
        int points = 0, contours = 0;
    };
    int m_unitsPerEm, m_ascent, m_descent;
    QRect m_bounds;
    std::vector<Glyph> m_glyphs;
};

}  // namespace printing
