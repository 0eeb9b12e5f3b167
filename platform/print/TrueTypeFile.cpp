/*
 * Builds a TrueType font in memory glyph by glyph and hands it out as bytes. add() has contours()
 * turn a Qt outline into whole-unit quadratic points, encodes them at once as a glyf entry and
 * widens the bounds the glyphs share. file() later joins the stored entries in the order they were
 * added, so a glyph's number is its place in that order, and writes the other tables and the
 * directory around them. It changes no member, so more glyphs may be added and the file made
 * again.
 */
#include "platform/print/TrueTypeFile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>

namespace printing {

namespace {

// High byte first. A negative value comes out in two's complement, -2 as FF FE, and a value beyond
// 16 bits loses its upper part without notice.
void put16(QByteArray& out, int v) {
    out += char((v >> 8) & 0xff);
    out += char(v & 0xff);
}

void put32(QByteArray& out, quint32 v) {
    put16(out, int(v >> 16));
    put16(out, int(v & 0xffff));
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow. A short last word is filled
// with zeros on the right, so a table gives the same sum before and after it is padded to four
// bytes.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? p[i + k] : 0);
        sum += word;
    }
    return sum;
}

// A cubic curve as quadratic pieces, each within `Tolerance` font units of it (the points
// are rounded to whole units after this anyway).
constexpr double Tolerance = 0.5;

// Puts one quadratic piece in place of the cubic if it is close enough, otherwise halves the cubic
// and tries again. Each halving divides the error by 8: for (0,0) (0,100) (100,100) (100,0) it is
// 9.6, then 1.2, then 0.15, which makes four pieces. The depth limit caps a curve at 256 pieces.
// The start p0 is not put out, as the caller's contour already ends there.
void addCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3, int depth,
              std::vector<QPointF>& controls, std::vector<QPointF>& ends) {
    const QPointF d = p3 - 3 * c2 + 3 * c1 - p0;
    const double error = std::hypot(d.x(), d.y()) * std::sqrt(3.0) / 36;
    if (error <= Tolerance || depth >= 8) {
        controls.push_back((3 * (c1 + c2) - p0 - p3) / 4);
        ends.push_back(p3);
        return;
    }
    // Splits at the middle by de Casteljau's construction; mid lies on the curve and is shared by
    // both halves. The first half must go first, because the pieces are appended in drawing order.
    const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2;
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, mid = (ab + bc) / 2;
    addCubic(p0, a, ab, mid, depth + 1, controls, ends);
    addCubic(mid, bc, c, p3, depth + 1, controls, ends);
}

// Qt's y runs down and the font's runs up, hence the minus.
QPoint fontPoint(const QPointF& p) { return QPoint(qRound(p.x()), qRound(-p.y())); }

}  // namespace

TrueTypeFile::TrueTypeFile(int unitsPerEm, int ascent, int descent)
    : m_unitsPerEm(std::max(16, unitsPerEm)), m_ascent(ascent), m_descent(descent) {
    m_glyphs.push_back({});  // .notdef
}

std::vector<std::vector<TrueTypeFile::Point>> TrueTypeFile::contours(const QPainterPath& outline) {
    std::vector<std::vector<Point>> out;
    std::vector<Point>* contour = nullptr;
    QPointF last;
    const auto close = [&] {
        if (!contour) return;
        // The closing line back to the start is implied.
        while (contour->size() > 1 && contour->back().onCurve && contour->back().at == contour->front().at)
            contour->pop_back();
        if (contour->size() < 2) out.pop_back();
        contour = nullptr;
    };
    // Rounding can bring neighbouring points together: 10.2 and 9.8 both become 10. The second one
    // is dropped, as it would add a segment without length.
    const auto on = [&](const QPointF& p) {
        const QPoint at = fontPoint(p);
        if (!contour->empty() && contour->back().onCurve && contour->back().at == at) return;
        contour->push_back({at, true});
    };
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.type == QPainterPath::MoveToElement || !contour) {
            close();
            out.emplace_back();
            // The pointer is taken anew after emplace_back, which may move the contours in memory.
            contour = &out.back();
            if (e.type != QPainterPath::MoveToElement) on(last);
        }
        switch (e.type) {
        case QPainterPath::MoveToElement:
        case QPainterPath::LineToElement: on(e); break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= outline.elementCount()) break;
            const QPointF c1 = e, c2 = outline.elementAt(i + 1), p3 = outline.elementAt(i + 2);
            i += 2;
            // A quadratic curve that Qt raised to a cubic one comes back exactly.
            const QPointF q1 = (3 * c1 - last) / 2, q2 = (3 * c2 - p3) / 2;
            std::vector<QPointF> controls, ends;
            // q1 and q2 are the quadratic control point as worked out from either end. For (0,0)
            // (20,40) (40,40) (60,0) both give (30,60), so the curve was a quadratic one and a
            // single piece will do. The small allowance absorbs floating-point error.
            if (std::abs(q1.x() - q2.x()) < 0.05 && std::abs(q1.y() - q2.y()) < 0.05) {
                controls.push_back((q1 + q2) / 2);
                ends.push_back(p3);
            } else {
                addCubic(last, c1, c2, p3, 0, controls, ends);
            }
            for (size_t k = 0; k < ends.size(); ++k) {
                contour->push_back({fontPoint(controls[k]), false});
                contour->push_back({fontPoint(ends[k]), true});
            }
            last = p3;
            // Skips the assignment below the switch, which would set `last` to the curve's first
            // control point instead of its end.
            continue;
        }
        case QPainterPath::CurveToDataElement: break;
        }
        last = e;
    }
    close();
    return out;
}

void TrueTypeFile::add(const QPainterPath& outline, int advance) {
    Glyph g;
    g.advance = std::max(0, advance);
    const std::vector<std::vector<Point>> shape = contours(outline);
    // An empty outline, such as a space, gets no data but is still added with its advance, so the
    // numbers of later glyphs hold.
    if (!shape.empty()) {
        int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
        for (const auto& c : shape)
            for (const Point& p : c) {
                xMin = std::min(xMin, p.at.x());
                yMin = std::min(yMin, p.at.y());
                xMax = std::max(xMax, p.at.x());
                yMax = std::max(yMax, p.at.y());
                ++g.points;
            }
        g.contours = int(shape.size());
        g.xMin = xMin;
        QByteArray& d = g.data;
        put16(d, g.contours);
        put16(d, xMin);
        put16(d, yMin);
        put16(d, xMax);
        put16(d, yMax);
        int end = -1;
        // The format wants the index of each contour's last point, counted through the glyph:
        // contours of 4 and 3 points give 3 and 6.
        for (const auto& c : shape) put16(d, end += int(c.size()));
        put16(d, 0);  // no instructions
        // Flags, then x and y as deltas: one byte where they fit, none where they repeat.
        QByteArray flags, xs, ys;
        // Deltas run on from one contour into the next; `previous` is not reset between them.
        QPoint previous(0, 0);
        for (const auto& c : shape)
            for (const Point& p : c) {
                uchar flag = p.onCurve ? 0x01 : 0x00;
                // A short delta stores its size in one byte and its sign in sameBit; without
                // shortBit, sameBit means unchanged. So 5 sets both bits and writes 05, -5 sets
                // shortBit and writes 05, 0 sets sameBit and writes nothing, and 300 sets neither
                // and writes 01 2C.
                const auto delta = [&flag](int v, uchar shortBit, uchar sameBit, QByteArray& bytes) {
                    if (v == 0) {
                        flag |= sameBit;
                    } else if (std::abs(v) < 256) {
                        flag |= shortBit | (v > 0 ? sameBit : 0);
                        bytes += char(std::abs(v));
                    } else {
                        put16(bytes, v);
                    }
                };
                delta(p.at.x() - previous.x(), 0x02, 0x10, xs);
                delta(p.at.y() - previous.y(), 0x04, 0x20, ys);
                flags += char(flag);
                previous = p.at;
            }
        d += flags + xs + ys;
        while (d.size() % 4) d += '\0';
        // A QRect made from two corners includes both, so right() and bottom() later give xMax and
        // yMax back unchanged.
        m_bounds |= QRect(QPoint(xMin, yMin), QPoint(xMax, yMax));
    }
    m_glyphs.push_back(std::move(g));
}

QByteArray TrueTypeFile::file(const QByteArray& name) const {
    const int n = int(m_glyphs.size());
    std::map<QByteArray, QByteArray> tables;  // by tag, as the directory lists them

    QByteArray glyf, loca, hmtx;
    int maxPoints = 0, maxContours = 0, maxAdvance = 0, minLsb = 0, minRsb = 0, maxExtent = 0;
    for (const Glyph& g : m_glyphs) {
        // A glyph's length is the gap between its offset and the next one, so an empty glyph
        // repeats the offset. The extra entry after the loop closes the last glyph.
        put32(loca, quint32(glyf.size()));
        glyf += g.data;
        put16(hmtx, g.advance);
        put16(hmtx, g.xMin);
        maxPoints = std::max(maxPoints, g.points);
        maxContours = std::max(maxContours, g.contours);
        maxAdvance = std::max(maxAdvance, g.advance);
    }
    put32(loca, quint32(glyf.size()));
    const QRect box = m_bounds.isValid() ? m_bounds : QRect(0, 0, 1, 1);
    minLsb = box.left();
    minRsb = maxAdvance - box.right();
    maxExtent = box.right();
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    tables["hmtx"] = hmtx;

    QByteArray head;
    put32(head, 0x00010000);  // version
    put32(head, 0x00010000);  // revision
    put32(head, 0);           // checkSumAdjustment, set below
    put32(head, 0x5F0F3CF5);
    put16(head, 0x000B);  // baseline and left side bearing at 0, whole ppem
    put16(head, m_unitsPerEm);
    for (int i = 0; i < 4; ++i) put32(head, 0);  // created, modified
    put16(head, box.left());
    put16(head, box.top());
    put16(head, box.right());
    put16(head, box.bottom());
    put16(head, 0);  // macStyle
    put16(head, 8);  // lowestRecPPEM
    put16(head, 2);  // fontDirectionHint
    put16(head, 1);  // long offsets in loca
    put16(head, 0);
    tables["head"] = head;

    QByteArray hhea;
    put32(hhea, 0x00010000);
    put16(hhea, m_ascent);
    // Stored below the baseline whichever sign the caller used: 200 and -200 both give -200.
    put16(hhea, -std::abs(m_descent));
    put16(hhea, 0);  // line gap
    put16(hhea, maxAdvance);
    put16(hhea, minLsb);
    put16(hhea, minRsb);
    put16(hhea, maxExtent);
    put16(hhea, 1);  // caret upright
    put16(hhea, 0);
    put16(hhea, 0);
    for (int i = 0; i < 5; ++i) put16(hhea, 0);
    put16(hhea, n);  // every glyph has its own advance
    tables["hhea"] = hhea;

    QByteArray maxp;
    put32(maxp, 0x00010000);
    put16(maxp, n);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 2);  // zones
    for (int i = 0; i < 8; ++i) put16(maxp, 0);
    tables["maxp"] = maxp;

    // A cmap with no characters: the PDF file maps its codes to glyphs itself.
    QByteArray cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);
    put16(cmap, 1);
    put32(cmap, 12);
    put16(cmap, 4);   // format
    put16(cmap, 24);  // length
    put16(cmap, 0);   // language
    put16(cmap, 2);   // one segment
    put16(cmap, 2);
    put16(cmap, 0);
    put16(cmap, 0);
    put16(cmap, 0xFFFF);  // end
    put16(cmap, 0);
    put16(cmap, 0xFFFF);  // start
    put16(cmap, 1);       // delta
    put16(cmap, 0);       // range offset
    tables["cmap"] = cmap;

    // The PostScript name, for the readers that want one.
    QByteArray utf16;
    // Widens each byte to a UTF-16 unit. Without the uchar cast a byte above 127 could be
    // sign-extended, E9 to FFE9.
    for (char c : name) put16(utf16, uchar(c));
    QByteArray nameTable;
    put16(nameTable, 0);
    put16(nameTable, 1);
    // Where the text starts: 6 bytes of table header and one 12-byte record come before it.
    put16(nameTable, 18);
    put16(nameTable, 3);
    put16(nameTable, 1);
    put16(nameTable, 0x409);
    put16(nameTable, 6);
    put16(nameTable, int(utf16.size()));
    put16(nameTable, 0);
    nameTable += utf16;
    tables["name"] = nameTable;

    QByteArray post;
    put32(post, 0x00030000);  // no glyph names
    for (int i = 0; i < 7; ++i) put32(post, 0);
    tables["post"] = post;

    // The table directory, then the tables, each on four bytes.
    const int count = int(tables.size());
    // Finds the largest power of two not above the table count. The nine tables give power 8 and
    // log2 3, so the three search fields hold 128, 3 and 16.
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, power * 16);
    put16(out, log2);
    put16(out, count * 16 - power * 16);
    qsizetype offset = 12 + 16 * count, headAt = 0;
    QByteArray body;
    for (const auto& [tag, data] : tables) {
        out += tag;
        put32(out, checksum(data));
        // The body's size before the table is appended is where the table starts. The length
        // written next leaves out the padding.
        put32(out, quint32(offset + body.size()));
        put32(out, quint32(data.size()));
        if (tag == "head") headAt = offset + body.size();
        body += data;
        while (body.size() % 4) body += '\0';
    }
    out += body;
    // The sum is taken while the field, 8 bytes into head, is still 0. Storing the difference
    // there makes the finished file add up to the constant, so nothing may change in `out` after
    // this.
    qToBigEndian(quint32(0xB1B0AFBA - checksum(out)), out.data() + headAt + 8);
    return out;
}

}  // namespace printing
