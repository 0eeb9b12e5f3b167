#include "platform/richtext/impl/FlowLayouter.h"

#include "platform/richtext/impl/CellFormats.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/LongRuns.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/PageBands.h"
#include "platform/richtext/impl/SectionPage.h"

#include "platform/richtext/impl/TableEdges.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>
#include <utility>

namespace richtext {

namespace {

using edges::Bottom;
using edges::Left;
using edges::Right;
using edges::Top;

struct LineHeights {
    Fixed adjustment, breakHeight, height, bottom;
    qreal single = 0;  // the line's single height (proportional spacing)
    Fixed extra;       // what spacing above single adds below the line
};

// Line heights of a line as the paragraph's line spacing makes them. Single spacing is the
// font's ascent and descent at its size, as word processors and RTF mean it: not rounded up
// to whole pixels, and without what Qt adds by setting the font in whole pixels (see
// lineFonts). A font's own line gap counts where that font sets the line's top, as other
// word processors count it: a line of Latin text in Times New Roman is 1.15 times its size,
// a line with Chinese in it as high as the Chinese font. Proportional spacing is a multiple
// of that.
LineHeights lineHeights(const QTextBlockFormat& f, const QTextLine& line, const LineFonts& fonts) {
    LineHeights h;
    const qreal height = line.height();
    const int type = f.lineHeightType();
    if (type == QTextBlockFormat::FixedHeight) {
        const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
        h.height = Fixed::from(f.lineHeight(raw, 1));
        h.bottom = Fixed::from(f.lineHeight(height, 1));
        h.breakHeight = h.bottom;
        h.adjustment = Fixed::from(line.ascent() + std::max(line.leading(), qreal(0))) - Fixed::raw(h.height.v * 4 / 5);
        return h;
    }
    qreal gap = 0;
    for (const auto& [ascent, withGap] : fonts.gaps)
        if (ascent <= line.ascent() + 0.01) gap = std::max(gap, withGap - line.ascent());
    const qreal single = std::max(qreal(1), line.ascent() + line.descent() - fonts.excess + gap * fonts.scale);
    h.single = single;
    // Word processors keep lengths in whole twips (a fifteenth of a pixel): so do the lines.
    // A proportional line is that share of its single height in twips, the rest dropped.
    if (type == QTextBlockFormat::ProportionalHeight) {
        const qreal twips = std::round(single * 15);
        h.height = Fixed::from(std::floor(twips * f.lineHeight() / 100 + 1e-6) / 15);
        if (f.lineHeight() > 100) h.extra = h.height - Fixed::from(twips / 15);
    } else
        h.height = Fixed::from(std::round(f.lineHeight(single, 1) * 15) / 15);
    h.bottom = h.height;
    if (type == QTextBlockFormat::MinimumHeight) {
        h.breakHeight = h.height;
        h.adjustment = h.height - Fixed::from(single);
    } else {
        // What must fit at a page's foot: the single height in whole twips too (a line of
        // 316.25 twips fits where 316 are left).
        h.breakHeight = Fixed::from(std::round(single * 15) / 15);
        // The font's line gap stands above its text, as other word processors set it.
        h.adjustment = -Fixed::from(gap * fonts.scale);
    }
    return h;
}

// The last line of a table cell under proportional spacing above single: LibreOffice sets
// what the spacing adds as a share of the paragraph's own font (its mark's), not of the
// line's, so a cell of Chinese text in a paragraph of Times New Roman ends lower than a line
// of it elsewhere would. What that takes off the line's height.
// Single height of a line of the paragraph's own font (its mark's).
qreal markSingle(const QTextBlock& block) {
    const QFont font = block.charFormat().font().resolve(block.document()->defaultFont());
    const QFontMetricsF m(font);
    const qreal set = QFontInfo(font).pointSizeF(), asked = font.pointSizeF();
    const qreal scale = set > 0 && asked > 0 ? asked / set : 1;
    return (m.ascent() + m.descent() + std::max(qreal(0), m.leading())) * scale;
}

Fixed cellEndCut(const QTextBlock& block, const QTextBlockFormat& f, const LineHeights& h) {
    if (f.lineHeightType() != QTextBlockFormat::ProportionalHeight || f.lineHeight() <= 100) return {};
    const Fixed end = Fixed::from(std::round((h.single + markSingle(block) * (f.lineHeight() - 100) / 100) * 15) / 15);
    return std::max(Fixed(), h.height - end);
}

// An empty line of the paragraph: its mark's font under its line spacing.
Fixed emptyLineHeight(const QTextBlock& block) {
    const QTextBlockFormat f = block.blockFormat();
    const qreal single = markSingle(block);
    switch (f.lineHeightType()) {
    case QTextBlockFormat::FixedHeight: return Fixed::from(f.lineHeight());
    case QTextBlockFormat::MinimumHeight: return Fixed::from(std::max(single, f.lineHeight()));
    case QTextBlockFormat::ProportionalHeight:
        return Fixed::from(std::floor(std::round(single * 15) * f.lineHeight() / 100 + 1e-6) / 15);
    default: return Fixed::from(std::round(single * 15) / 15);
    }
}

// Chinese typesetting: no line begins with closing punctuation (nor a mark that follows what
// it belongs to) and none ends with opening punctuation.
bool mayNotBeginLine(char16_t u) {
    static const QString marks = QStringLiteral(
        "!%),.:;?]}\u00a2\u00b0\u2019\u201d\u2030\u2032\u2033\u2103\u2236\u2013\u2014\u2025\u2026"
        "\u3001\u3002\u3003\u3005\u3009\u300b\u300d\u300f\u3011\u3015\u3017\u3019\u301b\u301e"
        "\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u309b\u309c\u309d\u309e"
        "\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6\u30fb\u30fc"
        "\ufe50\ufe51\ufe52\ufe54\ufe55\ufe56\ufe57\ufe5a\ufe5c\ufe5e"
        "\uff01\uff05\uff09\uff0c\uff0e\uff1a\uff1b\uff1f\uff3d\uff5d\uff5e\uff60\uff61\uff63\uff64");
    return marks.contains(QChar(u));
}

bool mayNotEndLine(char16_t u) {
    static const QString marks = QStringLiteral(
        "([{\u00a3\u00a5\u2018\u201c\u3008\u300a\u300c\u300e\u3010\u3014\u3016\u3018\u301a\u301d"
        "\ufe59\ufe5b\ufe5d\uff04\uff08\uff3b\uff5b\uff5f\uff62\uffe1\uffe5");
    return marks.contains(QChar(u));
}

// Most characters a line broken anywhere gives to the next one to keep those rules; a longer
// run of such marks keeps its break.
constexpr int MostCarriedOver = 5;

// A line broken anywhere that breaks the rules ends earlier: the character before the
// closing mark (or the opening one) goes to the next line with it.
void keepPunctuationRules(QTextLine& line, const QString& text, qreal width) {
    const int start = line.textStart(), end = start + line.textLength();
    if (end <= start + 1 || end >= text.size()) return;
    auto broken = [&](int at) {
        return at < text.size() && (mayNotBeginLine(text[at].unicode()) || mayNotEndLine(text[at - 1].unicode()) ||
                                    text[at].isLowSurrogate());
    };
    int at = end;
    while (broken(at) && at > start + 1 && end - at < MostCarriedOver) --at;
    if (at == end || broken(at)) return;
    // Columns count glyphs: a ligature holds two characters in one.
    for (int columns = at - start; columns > 0; --columns) {
        line.setNumColumns(columns, width);
        if (line.textStart() + line.textLength() <= at) return;
    }
}

// Chinese and Japanese letters, not their punctuation.
bool ideograph(char16_t u) {
    return (u >= 0x3040 && u <= 0x9fff && !(u >= 0x3100 && u <= 0x31bf)) || (u >= 0xf900 && u <= 0xfaff) ||
           QChar::isHighSurrogate(u) || QChar::isLowSurrogate(u);
}
bool latinLetterOrDigit(char16_t u) { return u < 0x250 && QChar::isLetterOrNumber(u); }

// Full-width closing marks (，。、） and the like).
bool fullWidthClosing(char16_t u) {
    return u == 0xff0c || u == 0x3002 || u == 0x3001 || u == 0xff0e || u == 0xff09 || u == 0xff3d || u == 0xff5d ||
           u == 0x3009 || u == 0x300b || u == 0x300d || u == 0x300f || u == 0x3011 || u == 0x3015 || u == 0x3017;
}

// Such a mark between Latin letters or digits ("g/L，PLT") joins them into one word, as
// LibreOffice takes it: a line that breaks after it ends before the word instead (where a
// space or a Chinese character lets it), unless the word fills the line.
void keepLatinWordWhole(QTextLine& line, const QString& text, qreal width) {
    const int start = line.textStart(), end = start + line.textLength();
    if (end - start < 3 || end >= text.size()) return;
    if (!fullWidthClosing(text[end - 1].unicode()) || !latinLetterOrDigit(text[end - 2].unicode()) ||
        !latinLetterOrDigit(text[end].unicode()))
        return;
    int at = end - 2;
    while (at > start && !text[at - 1].isSpace() && text[at - 1].unicode() < 0x2e80) --at;
    if (at <= start) return;
    for (int columns = at - start; columns > 0; --columns) {
        line.setNumColumns(columns, width);
        if (line.textStart() + line.textLength() <= at) return;
    }
}

bool sameRanges(const QList<QTextLayout::FormatRange>& a, const QList<QTextLayout::FormatRange>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].format != b[i].format) return false;
    return true;
}

// Full-width stops and commas may stand past the right margin at a line's end, as other
// word processors let them, rather than take the character before them to the next line.
bool hangs(char16_t u) {
    return u == 0x3001 || u == 0x3002 || u == 0xff01 || u == 0xff0c || u == 0xff0e || u == 0xff1a || u == 0xff1b ||
           u == 0xff1f;
}

// The line takes the stop or comma after it (or after the one character it then holds
// more) when what stands before the mark fits; answers whether it did.
bool hangPunctuation(QTextLine& line, const QString& text, qreal width) {
    const int start = line.textStart(), length = line.textLength(), end = start + length;
    if (length == 0 || end >= text.size() || line.naturalTextWidth() > width) return false;
    int columns = 0;
    if (hangs(text[end].unicode())) columns = length + 1;
    else if (end + 1 < text.size() && hangs(text[end + 1].unicode()) && !text[end].isSpace()) columns = length + 2;
    if (columns == 0) return false;
    // Room for the mark past the margin: what stands before it must fit (natural widths, as
    // a justified line is spread over the room it is given).
    line.setNumColumns(columns - 1, 2 * width);
    const bool fits = line.textLength() == columns - 1 && line.naturalTextWidth() <= width + 0.01;
    if (fits) {
        line.setNumColumns(columns, 2 * width);
        const int last = line.textStart() + line.textLength() - 1;
        if (line.textLength() == columns && hangs(text[last].unicode())) {
            line.setNumColumns(columns, std::max(width, line.naturalTextWidth()));
            return true;
        }
    }
    line.setLineWidth(width);
    return false;
}

// Where a paragraph spread over pages (`bottoms`: each line's page bottom) must break
// instead to keep its rules: the line that must begin a page, or -1. Kept together, it
// begins on the next page when it fits on one; with widow control no page holds its first
// or last line alone (a paragraph of two or three lines moves whole).
int keptBreak(int keep, const QVarLengthArray<Fixed, 32>& bottoms, Fixed total, Fixed pageRoom) {
    const int n = int(bottoms.size());
    if (n == 0 || bottoms[0] == bottoms[n - 1]) return -1;
    if ((keep & fmt::KeepTogether) && total <= pageRoom) return 0;
    if (!(keep & fmt::WidowControl)) return -1;
    if (bottoms[1] != bottoms[0]) return 0;
    int last = n - 1;  // the first line of the last page
    while (last > 0 && bottoms[last - 1] == bottoms[n - 1]) --last;
    if (n - last > 1) return -1;
    int before = last - 1;  // the first line of the page before
    while (before > 0 && bottoms[before - 1] == bottoms[last - 1]) --before;
    if (last - 1 - before >= 2) return last - 1;
    return before == 0 ? 0 : -1;
}

int breakPolicy(const FlowItem& it) {
    return it.table ? int(it.table->table->format().pageBreakPolicy()) : it.breakPolicy;
}

// Fixed * Fixed with Qt's rounding.
Fixed mul(Fixed a, Fixed b) {
    qint64 x = a.v, y = b.v;
    bool neg = false;
    if (x < 0) x = -x, neg = true;
    if (y < 0) y = -y, neg = !neg;
    const int res = int((x * y + 0x20) >> 6);
    return Fixed::raw(neg ? -res : res);
}

}  // namespace

// "P 82次" is "82", a gap, "次"; none where the text has no such meeting. The gap's format
// is made once for each of the paragraph's character formats: a paragraph has a few, and
// a long record meets Latin text tens of thousands of times.
QList<QTextLayout::FormatRange> FlowLayouter::asianLatinSpacing(const QTextBlock& bl) {
    QList<QTextLayout::FormatRange> out;
    const QString all = bl.text();
    const qsizetype n = all.size();
    auto meets = [&](qsizetype k) {
        const char16_t a = all[k].unicode(), b = all[k + 1].unicode();
        return (ideograph(a) && latinLetterOrDigit(b)) || (latinLetterOrDigit(a) && ideograph(b));
    };
    qsizetype first = 0;
    while (first + 1 < n && !meets(first)) ++first;
    if (first + 1 >= n) return out;
    // By character format index: the gap's format (none for pictures).
    struct Gap {
        int index;
        bool none;
        QTextCharFormat format;
    };
    QVarLengthArray<Gap, 4> gaps;
    auto gapOf = [&](const QTextFragment& frag) -> const Gap& {
        const int index = frag.charFormatIndex();
        for (const Gap& g : gaps)
            if (g.index == index) return g;
        Gap g{index, true, {}};
        const QTextCharFormat cf = frag.charFormat();
        if (!cf.isImageFormat()) {
            const QFont font = cf.font();
            const double px = font.pointSizeF() > 0 ? font.pointSizeF() * 96 / 72 : font.pixelSize();
            // Letters spaced out keep their spacing beside it; drawn together, they take the gap alone.
            const double own = cf.fontLetterSpacingType() == QFont::AbsoluteSpacing ? cf.fontLetterSpacing() : 0;
            g.none = false;
            g.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            g.format.setFontLetterSpacing(std::max(0.0, own) + px / 5);
        }
        gaps.append(g);
        return gaps.last();
    };
    // The fragments follow each other from the paragraph's start.
    qsizetype at = 0;
    for (auto f = bl.begin(); !f.atEnd() && at + 1 < n; ++f) {
        const QTextFragment frag = f.fragment();
        const qsizetype end = std::min(at + frag.length(), n - 1);
        for (qsizetype k = std::max(at, first); k < end; ++k) {
            if (!meets(k)) continue;
            const Gap& gap = gapOf(frag);
            if (gap.none) continue;
            QTextLayout::FormatRange r;
            r.start = int(k);
            r.length = 1;
            r.format = gap.format;
            out << r;
        }
        at += frag.length();
    }
    return out;
}

// Qt sets a font in whole pixels (11 pt at 96 dpi is 15 px, not 14.67): how much taller than
// at its own size that makes the lines of the paragraph's largest font; and the line gaps
// of its fonts.
LineFonts FlowLayouter::lineFonts(const QTextBlock& block) {
    LineFonts out;
    qreal largest = 0;
    auto weigh = [&](int formatIndex, const auto& formatOf) {
        auto known = m_fontSizes.constFind(formatIndex);
        if (known == m_fontSizes.constEnd()) {
            FontSize size;
            const QTextCharFormat cf = formatOf();
            if (!cf.isImageFormat()) {
                const QFont font = cf.font().resolve(m_doc->defaultFont());
                const qreal asked = font.pointSizeF(), set = QFontInfo(font).pointSizeF();
                if (asked > 0 && set > 0) {
                    const QFontMetricsF m(font);
                    size = {asked, (m.ascent() + m.descent()) * (1 - asked / set), asked / set, m.ascent(),
                            std::max(qreal(0), m.leading())};
                }
            }
            known = m_fontSizes.insert(formatIndex, size);
        }
        if (known->pointSize > 0 && known->pointSize >= largest) {
            largest = known->pointSize;
            out.excess = known->excess;
            out.scale = known->scale;
        }
        if (known->leading > 0) {
            const std::pair<qreal, qreal> gap{known->ascent, known->ascent + known->leading};
            if (!out.gaps.contains(gap)) out.gaps.append(gap);
        }
    };
    // The text's own fonts; the paragraph's format only where it holds none (an empty line).
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        weigh(f.charFormatIndex(), [&] { return f.charFormat(); });
    }
    if (largest == 0) weigh(block.charFormatIndex(), [&] { return block.charFormat(); });
    return out;
}

bool FlowLayouter::wrapsAnywhere() const {
    return m_anywhere || m_doc->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
}

QRectF FlowLayouter::itemRect(const FlowItem& it) const {
    const double w = m_doc->pageSize().width();
    if (it.table) {
        const TableBox& t = *it.table;
        return QRectF(0, t.absolute.y(), std::max(w, t.absolute.x() + t.width.real()), t.height.real());
    }
    const QTextLayout* tl = it.block.layout();
    const QRectF r = tl->boundingRect().translated(tl->position());
    return QRectF(0, r.top(), std::max(w, r.right()), std::max(1.0, r.height()));
}

// --- placing ---

void FlowLayouter::placeFlow(FlowBox& flow, const QPointF& at) {
    const QPointF delta = at - flow.origin;
    if (delta.isNull()) return;
    for (FlowItem& it : flow.items) {
        if (it.table) {
            placeTable(*it.table, at + QPointF(it.table->x.real(), it.table->y.real()));
        } else {
            QTextLayout* tl = it.block.layout();
            tl->setPosition(tl->position() + delta);
        }
    }
    flow.origin = at;
}

void FlowLayouter::placeTable(TableBox& t, const QPointF& at) {
    for (CellBox& c : t.cells) placeFlow(c.flow, at + t.contentOrigin(c));
    t.absolute = at;
}

// --- building ---

std::unique_ptr<TableBox> FlowLayouter::takeTable(std::vector<FlowItem>& old, QTextTable* t) {
    for (FlowItem& it : old)
        if (it.table && it.table->table == t) return std::move(it.table);
    auto box = std::make_unique<TableBox>();
    box->table = t;
    return box;
}

void FlowLayouter::buildCellFlow(CellBox& cell, const QTextTableCell& qcell) {
    std::vector<FlowItem> old = std::move(cell.flow.items);
    cell.flow.items.clear();
    for (QTextFrame::iterator it = qcell.begin(); !it.atEnd(); ++it) {
        FlowItem item;
        if (QTextFrame* f = it.currentFrame()) {
            auto* t = qobject_cast<QTextTable*>(f);
            if (!t) continue;  // only tables stand in a flow
            item.table = takeTable(old, t);
            item.table->dirty = true;
        } else {
            item.block = it.currentBlock();
        }
        cell.flow.items.push_back(std::move(item));
    }
    cell.flow.origin = QPointF();
}

void FlowLayouter::syncCells(TableBox& t) {
    QTextTable* table = t.table;
    const int rows = table->rows(), columns = table->columns();
    std::vector<CellBox> old = std::move(t.cells);
    std::vector<int> oldGrid = std::move(t.grid);
    const int oldColumns = t.columns;
    const bool sameShape = rows == t.rows && columns == t.columns;
    t.cells.clear();
    t.cells.reserve(size_t(rows) * columns);
    CellFormats formats;
    t.grid.assign(size_t(rows) * columns, -1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell qc = table->cellAt(r, c);
            if (qc.row() != r || qc.column() != c) continue;
            const QTextCharFormat format = formats.of(qc);
            const int rowSpan = format.tableCellRowSpan(), columnSpan = format.tableCellColumnSpan();
            CellBox box;
            bool reused = false;
            if (sameShape) {
                const int i = oldGrid[size_t(r) * oldColumns + c];
                if (i >= 0 && old[i].row == r && old[i].column == c && old[i].rowSpan == rowSpan &&
                    old[i].columnSpan == columnSpan) {
                    box = std::move(old[i]);
                    reused = true;
                }
            }
            if (!reused) {
                box.row = r;
                box.column = c;
                box.rowSpan = rowSpan;
                box.columnSpan = columnSpan;
                box.dirty = true;
            } else if (qc.firstPosition() <= m_to && qc.lastPosition() >= m_from) {
                box.dirty = true;
            }
            if (box.dirty) {
                box.format = format;
                box.measured[0] = box.measured[1] = false;
                buildCellFlow(box, qc);
            }
            t.cells.push_back(std::move(box));
        }
    }
    for (int i = 0; i < int(t.cells.size()); ++i) {
        const CellBox& c = t.cells[i];
        for (int r = c.row; r < c.row + c.rowSpan && r < rows; ++r)
            for (int col = c.column; col < c.column + c.columnSpan && col < columns; ++col)
                t.grid[size_t(r) * columns + col] = i;
    }
    t.rows = rows;
    t.columns = columns;
}

// --- footnotes ---

Fixed FlowState::notesNeed(const QList<QTextCharFormat>& references) const {
    Fixed need = notes.room == Fixed() ? NoteBook::Separator : notes.after;
    for (qsizetype i = 0; i + 1 < references.size(); ++i)
        need += book->height(references[i]) + book->after(references[i]);
    return need + book->firstLine(references.last());
}

void FlowState::placeNotes(const QList<QTextCharFormat>& references, Fixed lineEnd) {
    for (const QTextCharFormat& f : references) {
        // Once a note goes on over the break, the notes after it follow it there.
        if (!notes.rests.isEmpty()) {
            notes.rests.append({f, Fixed()});
            continue;
        }
        // Between two notes the space after the one above, as between paragraphs.
        const Fixed rule = notes.room == Fixed() ? NoteBook::Separator : notes.after;
        const Fixed room = pageBottom - lineEnd - rule, height = book->height(f);
        const Fixed take = height <= room ? height : book->fit(f, Fixed(), room);
        if (take > Fixed()) {
            if (placed) placed->push_back({currentPage(), Fixed(), take, f, notes.room == Fixed() ? Fixed() : rule});
            notes.room += rule + take;
            notes.after = book->after(f);
            pageBottom -= rule + take;
        }
        if (take < height) {
            notes.rests.append({f, take});
            // The page is full: nothing more of the body goes below the line.
            if (pageBottom > lineEnd) {
                notes.room += pageBottom - lineEnd;
                pageBottom = lineEnd;
            }
        }
    }
}

// At the top of a new page the notes the page before could not hold go on, taking at most
// three quarters of the page (the rest goes on further), a line at least.
void FlowState::goOnWithNotes() {
    const Fixed limit = contentHeight() * 3 / 4 - NoteBook::Separator;
    Fixed used;
    while (!notes.rests.isEmpty()) {
        NoteRest& r = notes.rests.first();
        const Fixed left = book->height(r.reference) - r.from;
        Fixed take = left <= limit - used ? left : book->fit(r.reference, r.from, limit - used);
        if (take == Fixed() && used == Fixed()) take = book->fit(r.reference, r.from, contentHeight() - NoteBook::Separator);
        if (take == Fixed()) {
            if (used > Fixed()) break;
            notes.rests.removeFirst();  // a line taller than the page: not set
            continue;
        }
        const Fixed above = used == Fixed() ? Fixed() : notes.after;
        if (placed) placed->push_back({currentPage(), r.from, take, r.reference, above});
        used += above + take;
        notes.after = book->after(r.reference);
        r.from += take;
        if (r.from < book->height(r.reference)) break;
        notes.rests.removeFirst();
    }
    if (used > Fixed()) {
        notes.room = NoteBook::Separator + used;
        pageBottom -= notes.room;
    }
}

QList<QTextCharFormat> FlowLayouter::roomForNotes(const FlowItem& it, const QTextLine& line, Fixed breakHeight,
                                                  FlowState& s, bool& broken) const {
    QList<QTextCharFormat> refs;
    if (!s.book || it.noteRefs.empty() || s.pageHeight == FixedMax) return refs;
    for (const auto& [offset, f] : it.noteRefs)
        if (offset >= line.textStart() && offset < line.textStart() + line.textLength()) refs << f;
    if (refs.isEmpty()) return refs;
    while (s.absoluteY() + breakHeight + s.notesNeed(refs) > s.pageBottom && s.absoluteY() > s.pageTop()) {
        s.newPage();
        broken = true;
    }
    return refs;
}

namespace {

// The note references its cells' paragraphs hold, as their layout collected them, in the
// document's order (cells row by row, the tables in them at their places).
void collectNoteRefs(const TableBox& t, QList<QTextCharFormat>& refs) {
    for (const CellBox& c : t.cells)
        for (const FlowItem& it : c.flow.items)
            if (it.table) collectNoteRefs(*it.table, refs);
            else
                for (const auto& ref : it.noteRefs) refs << ref.second;
}

}  // namespace

void FlowLayouter::placeTableNotes(const TableBox& t, FlowState& s) const {
    if (!s.book || s.pageHeight == FixedMax) return;
    QList<QTextCharFormat> refs;
    collectNoteRefs(t, refs);
    if (!refs.isEmpty()) s.placeNotes(refs, s.absoluteY());
}

// --- paragraphs ---

void FlowLayouter::positionLines(FlowItem& it, QTextLayout* tl, FlowState& s, const QTextBlockFormat* format,
                                 bool cellEnd) {
    // Clean paragraphs keep their lines; their format is only looked up when they must be
    // spread over a page break.
    const Fixed top = s.y;
    if (!it.broken && !it.pushed && it.noteRefs.empty() && s.absoluteY() + it.need <= s.pageBottom) {
        s.y = top + it.advance;
        it.firstBottom = it.lastBottom = s.pageFoot();
        return;
    }
    const QTextBlockFormat own = format ? QTextBlockFormat() : it.block.blockFormat();
    const QTextBlockFormat& f = format ? *format : own;
    const qreal blockY = tl->position().y();
    const Fixed entryPageBottom = s.pageBottom;
    const NoteState entryNotes = s.notes;
    const size_t entryPlaced = s.placed ? s.placed->size() : 0;
    const bool rules = (it.keep & (fmt::KeepTogether | fmt::WidowControl)) && !s.table && s.pageHeight != FixedMax;
    // Lines that begin a page whatever room is left before them.
    QVarLengthArray<int, 4> forced;
    if (it.pushed) forced.append(0);
    QVarLengthArray<Fixed, 32> bottoms;
    Fixed bottom, need;
    bool broken = false;
    for (int pass = 0;; ++pass) {
        s.y = top;
        s.pageBottom = entryPageBottom;
        s.notes = entryNotes;
        if (s.placed) s.placed->resize(entryPlaced);
        bottom = need = Fixed();
        broken = false;
        bottoms.clear();
        Fixed total, lastExtra;
        for (int i = 0; i < tl->lineCount(); ++i) {
            QTextLine line = tl->lineAt(i);
            const LineHeights h = lineHeights(f, line, it.fonts);
            if (i > 0) {
                s.y += h.extra - lastExtra;
                total += h.extra - lastExtra;
            }
            lastExtra = h.extra;
            need = std::max(need, s.y - top + h.breakHeight);
            total += h.height;
            if (forced.contains(i) && s.pageHeight != FixedMax && s.absoluteY() > s.pageBottom - s.contentHeight()) {
                s.newPage();
                broken = true;
            }
            while (s.pageHeight > Fixed() && s.absoluteY() + h.breakHeight > s.pageBottom && s.contentHeight() >= h.breakHeight) {
                s.newPage();
                broken = true;
            }
            const QList<QTextCharFormat> notes = roomForNotes(it, line, h.breakHeight, s, broken);
            bottoms.append(s.pageFoot());
            line.setPosition(QPointF(line.position().x(), (s.y - h.adjustment).real() - blockY));
            if (!notes.isEmpty()) s.placeNotes(notes, s.absoluteY() + h.breakHeight);
            bottom = s.y + h.bottom;
            s.y += h.height;
            if (cellEnd && i == tl->lineCount() - 1) {
                const Fixed cut = cellEndCut(it.block, f, h);
                s.y -= cut;
                bottom -= cut;
            }
        }
        if (!rules || pass >= 3) break;
        const int at = keptBreak(it.keep, bottoms, total, s.contentHeight());
        if (at < 0 || forced.contains(at)) break;
        forced.append(at);
    }
    s.y = std::max(s.y, bottom);
    it.firstBottom = bottoms.isEmpty() ? s.pageFoot() : bottoms.first();
    it.lastBottom = bottoms.isEmpty() ? s.pageFoot() : bottoms.last();
    it.broken = broken || s.pageBottom != entryPageBottom;
    if (!it.broken) {
        it.need = need;
        it.advance = s.y - top;
    }
}

FlowLayouter::BlockSetup FlowLayouter::blockSetup(const QTextBlock& bl, const QTextBlockFormat& format, bool anywhere,
                                                  Fixed xLeft, Fixed xRight) const {
    BlockSetup b;
    const Qt::LayoutDirection dir = bl.textDirection();
    const QTextOption docOption = m_doc->defaultTextOption();
    Fixed extraMargin;
    if (docOption.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = Fixed::from(QFontMetricsF(bl.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const Fixed indent = Fixed::from(format.indent() * m_doc->indentWidth());
    b.totalLeft = Fixed::from(format.leftMargin()) + (dir == Qt::RightToLeft ? extraMargin : indent);
    b.totalRight = Fixed::from(format.rightMargin()) + (dir == Qt::RightToLeft ? indent : extraMargin);
    b.firstLeft = xLeft + b.totalLeft;
    b.firstRight = xRight - b.totalRight;
    const Fixed textIndent = Fixed::from(format.textIndent());
    if (dir == Qt::LeftToRight) b.firstLeft += textIndent;
    else b.firstRight -= textIndent;

    QTextOption& option = b.option;
    option = docOption;
    if (anywhere || (option.wrapMode() != QTextOption::WrapAnywhere && bl.length() > LongestWordToWrap &&
                     holdsOverlongWord(bl.text())))
        option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTextDirection(dir);
    // A hanging first line (a list's number and its tab) has a stop at the paragraph's
    // indent, as word processors give it; stops count from where the line begins.
    QList<QTextOption::Tab> tabs = format.tabPositions();
    if (tabs.isEmpty() && format.textIndent() < 0) tabs << QTextOption::Tab(-format.textIndent(), QTextOption::LeftTab);
    option.setTabs(tabs);
    Qt::Alignment align = docOption.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment)) align = format.alignment();
    option.setAlignment(QStyle::visualAlignment(dir, align));
    if (format.nonBreakableLines() || m_doc->pageSize().width() < 0) option.setWrapMode(QTextOption::ManualWrap);
    return b;
}

void FlowLayouter::layoutBlock(FlowItem& it, FlowState& s, bool shape, const qreal* previousMargin, bool cellEnd) {
    const QTextBlock& bl = it.block;
    QTextLayout* tl = bl.layout();
    // A measured line is no layout: it is broken at the cell's width.
    shape = shape || it.measureOpen;
    QTextBlockFormat format;
    if (shape) {
        format = bl.blockFormat();
        it.topMargin = format.topMargin();
        it.bottomMargin = format.bottomMargin();
        it.breakPolicy = int(format.pageBreakPolicy());
        it.keepsSpace = format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ||
                        format.hasProperty(QTextFormat::BackgroundBrush);
        it.fonts = lineFonts(bl);
        it.keep = format.intProperty(fmt::KeepRules);
        it.section = s.bands && SectionPage::begins(format);
        if (it.section) it.sectionBand = s.bands->band(*SectionPage::of(format));
        it.noteRefs.clear();
        it.boxes = false;
        for (auto f = bl.begin(); !f.atEnd(); ++f) {
            const QTextFragment frag = f.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (fmt::isBoxAnchor(cf)) it.boxes = true;
            else if (fmt::isNoteReference(cf))
                for (int i = 0; i < frag.length(); ++i) it.noteRefs.emplace_back(frag.position() - bl.position() + i, cf);
        }
    }
    // The space after a paragraph and the space before the next add up, as in other word
    // processors (not the larger of the two).
    if (previousMargin) s.y += Fixed::from(it.topMargin + *previousMargin);

    if (!shape) {
        tl->setPosition(QPointF(s.xLeft.real(), s.y.real()));
        positionLines(it, tl, s, nullptr, cellEnd);
        return;
    }

    tl->setPosition(QPointF(s.xLeft.real(), s.y.real()));
    const BlockSetup setup = blockSetup(bl, format, m_anywhere, s.xLeft, s.xRight);
    QTextOption option = setup.option;
    const Fixed totalLeft = setup.totalLeft, totalRight = setup.totalRight;
    tl->setTextOption(option);
    bool reshape = !it.measureOpen;
    if (const auto spacing = asianLatinSpacing(bl); !sameRanges(spacing, tl->formats())) {
        tl->setFormats(spacing);
        reshape = true;
    }
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const Fixed top = s.y;
    const Fixed l = s.xLeft + totalLeft, r = s.xRight - totalRight;
    const Fixed entryPageBottom = s.pageBottom;
    const NoteState entryNotes = s.notes;
    const size_t entryPlaced = s.placed ? s.placed->size() : 0;
    Fixed bottom, need;
    bool broken = false;
    const QString text = bl.text();
    // The glyphs shaped here are kept for drawing: without them every paint shapes the
    // paragraph again (a print job as much as it took to lay it out).
    tl->setCacheEnabled(true);
    // After a measure the open layout keeps its shaping (the wrap mode shapes nothing): its
    // line goes, and the lines are made as beginLayout() would let them be made.
    if (reshape) tl->beginLayout();
    else tl->clearLayout();
    it.measureOpen = false;
    bool firstLine = true;
    Fixed lastCut, lastExtra;
    it.firstBottom = Fixed();
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        Fixed left = l, right = r;
        if (firstLine) {
            left = setup.firstLeft;
            right = setup.firstRight;
            firstLine = false;
        }
        line.setLineWidth((right - left).real());
        if (Fixed::from(line.naturalTextWidth()) > right - left) {
            // A piece wider than the line: break it anywhere, or let it stand out.
            line.setLineWidth((right - left).real());
            if (Fixed::from(line.naturalTextWidth()) > right - left) {
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    tl->setTextOption(option);
                }
                line.setLineWidth(std::max<qreal>(line.naturalTextWidth(), (right - left).real()));
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    tl->setTextOption(option);
                }
            }
        }
        if (!hangPunctuation(line, text, (right - left).real()) && option.wrapMode() == QTextOption::WrapAnywhere)
            keepPunctuationRules(line, text, (right - left).real());
        if (option.wrapMode() != QTextOption::WrapAnywhere) keepLatinWordWhole(line, text, (right - left).real());
        const LineHeights h = lineHeights(format, line, it.fonts);
        // The room spacing adds below a line is the next line's share, the last line's own.
        if (line.lineNumber() > 0) s.y += h.extra - lastExtra;
        lastExtra = h.extra;
        need = std::max(need, s.y - top + h.breakHeight);
        while (s.pageHeight > Fixed() && s.absoluteY() + h.breakHeight > s.pageBottom && s.contentHeight() >= h.breakHeight) {
            s.newPage();
            broken = true;
        }
        const QList<QTextCharFormat> notes = roomForNotes(it, line, h.breakHeight, s, broken);
        line.setPosition(QPointF((left - s.xLeft).real(), (s.y - top - h.adjustment).real()));
        if (!notes.isEmpty()) s.placeNotes(notes, s.absoluteY() + h.breakHeight);
        if (it.firstBottom == Fixed()) it.firstBottom = s.pageFoot();
        it.lastBottom = s.pageFoot();
        bottom = s.y + h.bottom;
        s.y += h.height;
        if (cellEnd) lastCut = cellEndCut(bl, format, h);
        s.contentsWidth = std::max(s.contentsWidth, Fixed::from(line.x() + line.naturalTextWidth()) + totalRight);
    }
    s.y -= lastCut;
    s.y = std::max(s.y, bottom - lastCut);
    tl->endLayout();
    if (it.firstBottom == Fixed()) it.firstBottom = it.lastBottom = s.pageFoot();
    it.broken = broken || s.pageBottom != entryPageBottom;
    if (!it.broken) {
        it.need = need;
        it.advance = s.y - top;
    }
    // Spread over pages, or sent to the next: the lines go where its keeping lets them.
    if ((broken && (it.keep & (fmt::KeepTogether | fmt::WidowControl))) || it.pushed) {
        s.y = top;
        s.pageBottom = entryPageBottom;
        s.notes = entryNotes;
        if (s.placed) s.placed->resize(entryPlaced);
        it.broken = true;
        positionLines(it, tl, s, &format, cellEnd);
    }

    const Fixed margins = totalLeft + totalRight;
    s.minimumWidth = std::max(s.minimumWidth, Fixed::from(tl->minimumWidth()) + margins);
    const Fixed maxW = Fixed::from(tl->maximumWidth()) + margins;
    if (maxW > Fixed()) s.maximumWidth = s.maximumWidth == FixedMax ? maxW : std::max(s.maximumWidth, maxW);
}

// --- flows ---

int FlowLayouter::layoutFlow(FlowBox& flow, FlowState& s, int first, bool mayStop, QRectF* changed) {
    std::vector<FlowItem>& items = flow.items;
    const int n = int(items.size());
    if (first == 0) flow.origin = QPointF();
    int previous = NothingBefore;
    qreal previousMargin = 0;
    const TableBox* previousTable = nullptr;
    // The flow taken up again where item `k` (not the first) began.
    const auto resumeAt = [&](int k) {
        const FlowEntry& e = items[k].entry;
        s.y = e.y;
        s.pageBottom = e.pageBottom;
        s.notes = e.notes;
        if (s.bands) s.setBand(e.band);
        previous = e.previous;
        previousMargin = e.previousMargin;
        previousTable = items[k - 1].table ? items[k - 1].table.get() : nullptr;
    };
    if (first > 0 && first < n) resumeAt(first);
    Fixed maximumBlockWidth;
    // Paragraphs kept with the next one: the first of them sent to a new page (-1: none), and
    // the last item laid out again after that.
    int pushAt = -1, redoTo = -1;
    const bool paged = !s.table && s.pageHeight != FixedMax;
    for (int i = first; i < n; ++i) {
        FlowItem& it = items[i];
        const FlowEntry entry{s.y, s.pageBottom, previous, previous == ParagraphBefore ? previousMargin : 0,
                              previousTable ? previousTable->x + previousTable->width : Fixed(), s.notes,
                              s.bands ? s.band() : PageBand()};
        // Gone into a section of another width: its lines are broken again.
        if (s.bands && it.placed && (entry.band.left != it.entry.band.left || entry.band.right != it.entry.band.right)) {
            it.dirty = true;
            if (it.table) it.table->dirty = true;
        }
        if (mayStop && i > first && !it.dirty && it.placed && entry == it.entry && i != pushAt &&
            !(paged && keptWithNext(flow, i - 1))) {
            s.y = flow.end.y;
            s.pageBottom = flow.end.pageBottom;
            s.notes = flow.end.notes;
            return i;
        }
        const bool moved = it.placed && !(entry == it.entry);
        const QRectF before = (changed && it.placed && (it.dirty || moved)) ? itemRect(it) : QRectF();
        const Fixed wasTop = it.placed ? it.entry.y : entry.y, wasEnd = it.placed ? it.exitY : entry.y;
        it.entry = entry;
        it.pushed = i == pushAt;
        const bool hadNotes = !it.notes.empty(), hadBoxes = it.boxes;
        if (s.book) {
            it.notes.clear();
            s.placed = &it.notes;
        }

        if (it.table) {
            TableBox& t = *it.table;
            const int policy = int(t.table->format().pageBreakPolicy());
            if (policy & QTextFormat::PageBreak_AlwaysBefore) s.newPage();
            // The space after the paragraph before stands above the table.
            else if (previous == ParagraphBefore) s.y += Fixed::from(previousMargin);
            t.x = s.xLeft;
            t.y = s.y;
            // Notes already at this page's foot: the table's rows stay above them.
            const Fixed effectiveBottom = s.effectiveBottom;
            s.effectiveBottom += s.notes.room;
            layoutTable(t, s);
            const Fixed childPos = t.y + t.rowPositions.value(0) + s.frameY;
            if (childPos > s.pageBottom) {  // the first row went to the next page: so does the table
                s.newPage();
                s.effectiveBottom = effectiveBottom + s.notes.room;
                t.y = s.y;
                layoutTable(t, s);
            }
            s.effectiveBottom = effectiveBottom;
            const int tablePage = s.currentPage();
            if (s.xRight - s.xLeft > t.width) {
                const Qt::Alignment align = t.format.alignment() & Qt::AlignHorizontal_Mask;
                if (align & Qt::AlignRight) t.x += s.xRight - t.width;
                else if (align & Qt::AlignHCenter) t.x += (s.xRight - t.width) / 2;
            }
            placeTable(t, flow.origin + QPointF(t.x.real(), t.y.real()));
            if (paged) {
                const Fixed firstRow = s.frameY + t.y + t.rowPositions.value(0);
                it.firstBottom = ((firstRow / s.pageHeight).truncate() + 1) * s.pageHeight - s.pageBottomMargin;
            }
            s.y += t.height;
            s.pageBottom = (s.currentPage() + 1) * s.pageHeight - s.pageBottomMargin;
            it.lastBottom = s.pageBottom;
            if (s.currentPage() != tablePage) s.notes.room = s.notes.after = Fixed();
            s.pageBottom -= s.notes.room;
            placeTableNotes(t, s);
            if (policy & QTextFormat::PageBreak_AlwaysAfter) s.newPage();
            s.minimumWidth = std::max(s.minimumWidth, t.minimumWidth);
            s.maximumWidth = std::min(s.maximumWidth, t.maximumWidth);
            previous = TableBefore;
            previousTable = &t;
        } else {
            if (it.dirty || !it.placed) {
                it.breakPolicy = int(it.block.blockFormat().pageBreakPolicy());
            }
            if (it.breakPolicy & QTextFormat::PageBreak_AlwaysBefore) s.newPage();
            const Fixed origY = s.y, origPageBottom = s.pageBottom;
            const Fixed origMaximumWidth = s.maximumWidth;
            s.maximumWidth = Fixed();
            const bool shape = it.dirty || !it.placed;
            // The space before a paragraph counts at the start of the body and after a table too;
            // at the top of a later page it falls away with the break.
            const qreal noMargin = 0;
            const qreal* margin = previous == ParagraphBefore ? &previousMargin : s.table ? nullptr : &noMargin;
            const bool cellEnd = s.table && i == n - 1;
            layoutBlock(it, s, shape, margin, cellEnd);
            if (emptyBeforeTable(flow, i)) {
                // An empty paragraph before a table takes no room: it sits in the table's border.
                s.y = origY + Fixed::from((previous == ParagraphBefore ? previousMargin : 0.0) + it.topMargin);
                s.pageBottom = origPageBottom;
                s.notes = entry.notes;
                it.notes.clear();
            } else {
                if (previousTable && emptyAfterTable(flow, i)) {
                    // Nor does an empty one after a table: it stands at the table's bottom right.
                    QTextLayout* tl = it.block.layout();
                    const TableBox& t = *previousTable;
                    tl->setPosition(flow.origin + QPointF((t.x + t.width).real(), (t.y + t.height).real() -
                                                                                     tl->boundingRect().height()));
                    s.y = origY;
                    s.pageBottom = origPageBottom;
                    s.notes = entry.notes;
                    it.notes.clear();
                } else if (previous == TableBefore && previousTable && it.block.length() > 1 &&
                           it.block.text().at(0) == QChar::LineSeparator) {
                    // A paragraph after a table that begins with a line break moves up one line.
                    QTextLayout* tl = it.block.layout();
                    const Fixed height = tl->lineCount() > 0
                                             ? lineHeights(it.block.blockFormat(), tl->lineAt(0), it.fonts).height
                                             : Fixed();
                    if (s.pageBottom == origPageBottom) {
                        s.y -= height;
                        tl->setPosition(tl->position() - QPointF(0, height.real()));
                    } else {
                        s.y = origY - height;
                        s.pageBottom = origPageBottom;
                        s.notes = entry.notes;
                        it.notes.clear();
                        it.dirty = true;
                        layoutBlock(it, s, true, margin, cellEnd);
                    }
                    if (tl->lineCount() > 0) {
                        const TableBox& t = *previousTable;
                        const QPointF linePos((t.x + t.width).real(), (t.y + t.height - height).real());
                        tl->lineAt(0).setPosition(linePos - (tl->position() - flow.origin));
                    }
                    it.broken = true;  // its lines do not follow the plain rule: never merely shifted
                }
                if (it.breakPolicy & QTextFormat::PageBreak_AlwaysAfter) {
                    s.newPage();
                    if (it.section && s.bands) s.enterBand(it.sectionBand);
                }
            }
            maximumBlockWidth = std::max(maximumBlockWidth, s.maximumWidth);
            s.maximumWidth = origMaximumWidth;
            previous = ParagraphBefore;
            previousMargin = it.bottomMargin;
            previousTable = nullptr;
        }
        it.exitY = s.y;
        it.exitPageBottom = s.pageBottom;
        if (changed && (it.dirty || moved || !it.placed || i <= redoTo)) {
            *changed |= before | itemRect(it);
            // Its notes stand at the foot of its pages.
            // And its boxes at places on the pages it stood and stands on.
            const bool boxes = hadBoxes || it.boxes;
            if ((hadNotes || !it.notes.empty() || boxes) && paged) {
                const Fixed from = boxes ? std::min(wasTop, it.entry.y) : it.entry.y;
                const Fixed to = boxes ? std::max(wasEnd, s.y) : s.y;
                const int top = (from / s.pageHeight).truncate(), bottom = (to / s.pageHeight).truncate();
                *changed |= QRectF(0, (top * s.pageHeight).real(), (s.xRight + s.xLeft).real(),
                                   ((bottom - top + 1) * s.pageHeight).real());
            }
        }
        it.dirty = false;
        it.placed = true;
        // Paragraphs kept with this one that ended on an earlier page than it begins go to a
        // new page with it, unless they already begin one; once.
        if (paged && i > 0 && keptWithNext(flow, i - 1) && !keptWithNext(flow, i) &&
            !(breakPolicy(it) & QTextFormat::PageBreak_AlwaysBefore)) {
            int c = i - 1;
            while (c > 0 && keptWithNext(flow, c - 1)) --c;
            bool apart = false;
            for (int j = c; j < i && !apart; ++j) apart = items[j].lastBottom != items[j + 1].firstBottom;
            if (apart && c != pushAt && c > 0 && items[c - 1].lastBottom == items[c].firstBottom) {
                resumeAt(c);
                pushAt = c;
                redoTo = i;
                i = c - 1;
            }
        }
    }
    if (s.maximumWidth == FixedMax && maximumBlockWidth > Fixed()) s.maximumWidth = maximumBlockWidth;
    else s.maximumWidth = std::max(s.maximumWidth, maximumBlockWidth);
    // Notes going on past the body's last page get pages of their own.
    while (!s.notes.rests.isEmpty() && s.placed && s.pageHeight != FixedMax) s.newPage();
    flow.end = FlowEntry{s.y, s.pageBottom, previous, previousMargin, Fixed(), s.notes, s.bands ? s.band() : PageBand()};
    return n;
}

// --- tables ---

bool FlowLayouter::fitsOnOnePage(const TableBox& t, Fixed absoluteY) const {
    const Fixed pageHeight = Fixed::from(m_doc->pageSize().height());
    if (pageHeight <= Fixed()) return true;
    const int page = (absoluteY / pageHeight).truncate();
    return absoluteY >= page * pageHeight + t.effectiveTopMargin &&
           absoluteY + t.height <= (page + 1) * pageHeight - t.effectiveBottomMargin;
}

void FlowLayouter::layoutTable(TableBox& t, FlowState& s) {
    const QTextTableFormat f = t.table->format();
    if (!(f == t.format)) {
        t.format = f;
        t.dirty = true;
    }
    if (t.dirty) syncCells(t);
    if (t.rows == 0 || t.columns == 0) {
        t.width = t.height = Fixed();
        return;
    }
    // The table as a frame: its margins, border and padding, and its width in the flow.
    t.topMargin = Fixed::from(f.topMargin()).round();
    t.bottomMargin = Fixed::from(f.bottomMargin()).round();
    t.leftMargin = Fixed::from(f.leftMargin()).round();
    t.rightMargin = Fixed::from(f.rightMargin()).round();
    t.border = Fixed::from(f.border()).round();
    t.padding = Fixed::from(f.padding()).round();
    // Collapsed, the cells and the outer edges carry the lines: the frame's border takes no
    // height of its own, or the table's top and foot would have their line twice.
    const Fixed edgeY = f.borderCollapse() ? Fixed() : t.border;
    Fixed effectiveTop = s.effectiveTop + t.topMargin + edgeY + t.padding;
    Fixed effectiveBottom = s.effectiveBottom + t.topMargin + edgeY + t.padding;
    if (s.table) {
        const Fixed around = s.table->cellSpacing + s.table->border + s.table->cellPadding;
        effectiveTop += around;
        effectiveBottom += around;
    }
    const Fixed frameWidth = s.width != Fixed() ? s.width
                                                 : Fixed::from(f.width().value(std::max(0.0, s.bodyContentsWidth.real())));
    const Fixed absoluteY = s.frameY + t.y;
    const bool full = t.dirty || frameWidth != t.laidFrameWidth || effectiveTop != t.laidEffectiveTop ||
                      effectiveBottom != t.laidEffectiveBottom || m_anywhere;
    t.effectiveTopMargin = effectiveTop;
    t.effectiveBottomMargin = effectiveBottom;
    if (!full) {
        if (absoluteY == t.laidY) return;  // where it was: as it was
        if (t.onOnePage && fitsOnOnePage(t, absoluteY)) {
            t.laidY = absoluteY;
            return;
        }
    } else {
        t.contentsWidth = frameWidth - 2 * (t.border + t.padding) - t.leftMargin - t.rightMargin;
        measureAndSizeColumns(t);
        t.laidFrameWidth = frameWidth;
        t.laidEffectiveTop = effectiveTop;
        t.laidEffectiveBottom = effectiveBottom;
    }
    layoutRows(t, absoluteY);
    t.laidY = absoluteY;
    t.onOnePage = fitsOnOnePage(t, absoluteY);
    for (CellBox& c : t.cells) c.dirty = false;
    t.dirty = false;
}

void FlowLayouter::measureAndSizeColumns(TableBox& t) {
    const QTextTableFormat& f = t.format;
    const int rows = t.rows, columns = t.columns;
    QList<QTextLength> constraints = f.columnWidthConstraints();
    if (constraints.size() != columns) constraints.resize(columns);

    t.collapse = f.borderCollapse();
    t.borderCell = t.collapse ? Fixed() : t.border;
    t.cellSpacing = Fixed::from(t.collapse ? 0 : f.cellSpacing()).round();
    t.drawGrid = t.collapse && f.border() >= 1;
    t.effectiveTopBorder = t.effectiveBottomBorder = t.effectiveLeftBorder = t.effectiveRightBorder = t.border;
    t.cellPadding = Fixed::from(f.cellPadding());
    if (t.collapse) {
        qreal outer[4] = {0, 0, 0, 0};
        auto widest = [&](int cell, edges::Edge e) {
            const edges::EdgeData d = edges::cellEdge(t, cell, e);
            if (d.width > outer[e]) outer[e] = d.width;
        };
        for (int r = 0; r < rows; ++r) {
            if (r == 0)
                for (int c = 0; c < columns; ++c) widest(t.cellAt(r, c), Top);
            if (r == rows - 1)
                for (int c = 0; c < columns; ++c) widest(t.cellAt(r, c), Bottom);
            widest(t.cellAt(r, 0), Left);
            widest(t.cellAt(r, columns - 1), Right);
        }
        t.effectiveTopBorder = Fixed::from(outer[Top] / 2);
        t.effectiveBottomBorder = Fixed::from(outer[Bottom] / 2);
        t.effectiveLeftBorder = Fixed::from(outer[Left] / 2).round();
        t.effectiveRightBorder = Fixed::from(outer[Right] / 2).round();
    }
    for (int i = 0; i < int(t.cells.size()); ++i) {
        CellBox& c = t.cells[i];
        c.padTop = edges::padding(t, i, Top);
        c.padBottom = edges::padding(t, i, Bottom);
        c.padLeft = edges::padding(t, i, Left);
        c.padRight = edges::padding(t, i, Right);
    }
    const Fixed leftMargin = t.leftMargin + t.padding + t.effectiveLeftBorder;
    const bool wasAnywhere = m_anywhere;
    const bool mayBreakAnywhere =
        !m_anywhere && m_doc->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    Fixed contentsWidth;
    for (;;) {
        Fixed remaining = t.contentsWidth;
        remaining -= t.borderCell * (columns * 2);
        remaining -= t.cellSpacing * (columns - 1);
        remaining -= t.cellSpacing * 2;
        if (t.collapse) remaining -= t.effectiveLeftBorder + t.effectiveRightBorder;
        const Fixed initialTotal = remaining;
        t.widths = QList<Fixed>(columns, Fixed());
        t.minWidths = QList<Fixed>(columns, Fixed(1));
        t.maxWidths = QList<Fixed>(columns, FixedMax);

        // What each column needs and could use: the cells laid out at unlimited width. Where
        // the table may turn out too wide, both measures come from the one shaping.
        const bool anywhere = wrapsAnywhere();
        for (int i = 0; i < columns; ++i) {
            for (int row = 0; row < rows; ++row) {
                const int ci = t.cellAt(row, i);
                if (ci < 0) continue;
                CellBox& cell = t.cells[ci];
                const int cspan = cell.columnSpan;
                if (cspan > 1 && i != cell.column) continue;
                if (!cell.measured[anywhere] && !measureCell(cell, !anywhere, anywhere || mayBreakAnywhere)) {
                    const FlowState ls = layoutCell(t, ci, FixedMax, Fixed(), false);
                    cell.minWidth[anywhere] = ls.minimumWidth;
                    cell.maxWidth[anywhere] = ls.maximumWidth;
                    cell.measured[anywhere] = true;
                }
                const Fixed widthPadding = cell.padLeft + cell.padRight;
                const Fixed cellMax = cell.maxWidth[anywhere];
                Fixed toDistribute = cell.minWidth[anywhere] + widthPadding;
                for (int k = 0; k < cspan; ++k) {
                    const int col = i + k;
                    const Fixed w = toDistribute / (cspan - k);
                    t.minWidths[col] = std::max(t.minWidths[col], w).ceil();
                    toDistribute -= t.minWidths[col];
                    if (toDistribute <= Fixed()) break;
                }
                Fixed maxW = t.maxWidths[i];
                if (cellMax != FixedMax)
                    maxW = maxW == FixedMax ? cellMax + widthPadding : std::max(maxW, cellMax + widthPadding);
                if (maxW == FixedMax) continue;
                maxW = maxW.ceil();
                toDistribute = maxW;
                for (int k = 0; k < cspan; ++k) {
                    const int col = i + k;
                    Fixed w = toDistribute / (cspan - k);
                    if (t.maxWidths[col] != FixedMax) w = std::max(t.maxWidths[col], w);
                    t.maxWidths[col] = std::max(t.minWidths[col], w);
                    toDistribute -= t.maxWidths[col];
                    if (toDistribute <= Fixed()) break;
                }
            }
        }

        // Fixed widths, then percentages, then what is left to the variable columns.
        Fixed totalPercentage, totalMinWidth;
        int variableCols = 0;
        for (int i = 0; i < columns; ++i) {
            const QTextLength& length = constraints[i];
            if (length.type() == QTextLength::FixedLength) {
                t.minWidths[i] = t.widths[i] = std::max(Fixed::from(length.rawValue()), t.minWidths[i]);
                remaining -= t.widths[i];
            } else if (length.type() == QTextLength::PercentageLength) {
                totalPercentage += Fixed::from(length.rawValue());
            } else {
                ++variableCols;
                t.widths[i] = t.minWidths[i];
                remaining -= t.minWidths[i];
            }
            totalMinWidth += t.minWidths[i];
        }
        {
            const Fixed totalPercentaged = mul(initialTotal, totalPercentage) / 100;
            Fixed remainingMin = totalMinWidth;
            for (int i = 0; i < columns; ++i) {
                remainingMin -= t.minWidths[i];
                if (constraints[i].type() != QTextLength::PercentageLength) continue;
                const Fixed allotted = Fixed::from(constraints[i].rawValue());
                const Fixed percentWidth = mul(totalPercentaged, allotted) / totalPercentage;
                if (percentWidth >= t.minWidths[i])
                    t.widths[i] = std::max(t.minWidths[i], std::min(percentWidth, remaining - remainingMin));
                else
                    t.widths[i] = t.minWidths[i];
                remaining -= t.widths[i];
            }
        }
        if (variableCols > 0 && remaining > Fixed()) {
            QList<int> sized;
            for (int i = 0; i < columns; ++i)
                if (constraints[i].type() == QTextLength::VariableLength && t.maxWidths[i] != FixedMax) sized << i;
            Fixed lastRemaining = remaining;
            while (remaining > Fixed()) {
                for (int k = 0; k < sized.size(); ++k) {
                    const int col = sized[k];
                    const int left = int(sized.size()) - k;
                    const Fixed w = std::min(t.maxWidths[col] - t.widths[col], remaining / left);
                    t.widths[col] += w;
                    remaining -= w;
                }
                if (remaining == lastRemaining) break;
                lastRemaining = remaining;
            }
            if (remaining > Fixed() && f.width().type() != QTextLength::VariableLength) {
                const Fixed each = remaining / variableCols;
                for (int col = 0; col < columns; ++col)
                    if (constraints[col].type() == QTextLength::VariableLength) t.widths[col] += each;
            }
        }
        // Whole pixels, the rounding carried from column to column, so grid lines stay sharp.
        Fixed error;
        for (int i = 0; i < columns; ++i) {
            const Fixed orig = t.widths[i];
            t.widths[i] = (t.widths[i] - error).round();
            error = t.widths[i] - orig;
        }
        t.columnPositions = QList<Fixed>(columns, Fixed());
        t.columnPositions[0] = leftMargin + t.cellSpacing + t.border;
        for (int i = 1; i < columns; ++i)
            t.columnPositions[i] = t.columnPositions[i - 1] + t.widths[i - 1] + t.borderCell * 2 + t.cellSpacing;
        contentsWidth = t.columnPositions.last() + t.widths.last() + t.padding + t.border + t.cellSpacing - leftMargin;
        // Too wide: measure again with lines that may break anywhere. Columns of whole pixels
        // may stand out of the frame by less than one; that is no table too wide (and would
        // have every cell measured twice at every keystroke in the table).
        if (mayBreakAnywhere && !wrapsAnywhere() && contentsWidth > t.contentsWidth.ceil()) {
            m_anywhere = true;
            continue;
        }
        break;
    }
    m_anywhere = wasAnywhere;
    t.contentsWidth = contentsWidth;

    t.minimumWidth = t.columnPositions[0];
    for (int i = 0; i < columns; ++i) t.minimumWidth += t.minWidths[i] + t.borderCell * 2 + t.cellSpacing;
    t.minimumWidth += t.rightMargin + t.padding + t.effectiveRightBorder - t.border;
    t.maximumWidth = t.columnPositions[0];
    for (int i = 0; i < columns; ++i)
        if (t.maxWidths[i] != FixedMax) t.maximumWidth += t.maxWidths[i] + t.borderCell * 2 + t.cellSpacing;
    t.maximumWidth += t.rightMargin + t.padding + t.effectiveRightBorder - t.border;
    t.width = t.leftMargin + t.effectiveLeftBorder + t.padding + t.contentsWidth + t.rightMargin +
              t.effectiveRightBorder + t.padding;
}

bool FlowLayouter::measureCell(CellBox& cell, bool words, bool anywhere) {
    for (const FlowItem& it : cell.flow.items)
        if (it.table) return false;
    // Qt shapes a paragraph anew at each layout of it: the measure breaking anywhere first,
    // then the same line again at words. The layout keeps the largest minimum and maximum it
    // has seen; a word is no narrower than a letter of it, and the line's whole width is the
    // same either way, so the second answers the words' measure alone.
    Fixed minimum[2], maximum[2];
    for (FlowItem& it : cell.flow.items) {
        const QTextBlock& bl = it.block;
        QTextLayout* tl = bl.layout();
        if (std::exchange(it.measureOpen, false)) tl->endLayout();
        const QTextBlockFormat format = bl.blockFormat();
        const BlockSetup setup = blockSetup(bl, format, false, Fixed(), FixedMax);
        QTextOption anyOption = setup.option;
        if (anyOption.wrapMode() != QTextOption::ManualWrap) anyOption.setWrapMode(QTextOption::WrapAnywhere);
        tl->setTextOption(anywhere ? anyOption : setup.option);
        if (const auto spacing = asianLatinSpacing(bl); !sameRanges(spacing, tl->formats())) tl->setFormats(spacing);
        tl->setCacheEnabled(true);
        tl->beginLayout();
        QTextLine line = tl->createLine();
        const Fixed width = setup.firstRight - setup.firstLeft;
        qreal widths[2][2] = {{0, 0}, {0, 0}};  // [words, anywhere][minimum, maximum]
        bool oneLine = true;
        if (line.isValid()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width.real());
            oneLine = Fixed::from(line.naturalTextWidth()) <= width;
            const int first = anywhere ? 1 : 0;
            widths[first][0] = tl->minimumWidth();
            widths[first][1] = tl->maximumWidth();
            if (words && anywhere) {
                if (anyOption.wrapMode() == setup.option.wrapMode()) {
                    widths[0][0] = widths[1][0];
                    widths[0][1] = widths[1][1];
                } else {
                    tl->setTextOption(setup.option);
                    line.setLineWidth(width.real());
                    oneLine = oneLine && Fixed::from(line.naturalTextWidth()) <= width;
                    widths[0][0] = tl->minimumWidth();
                    widths[0][1] = tl->maximumWidth();
                }
            }
            oneLine = oneLine && !tl->createLine().isValid();
        }
        if (!oneLine) {
            tl->endLayout();
            return false;
        }
        // Qt shapes a paragraph anew at each beginLayout(): the layout stays open for the
        // cell's layout, which breaks the measured line again instead (layoutBlock).
        it.measureOpen = line.isValid();
        if (!it.measureOpen) tl->endLayout();
        const Fixed margins = setup.totalLeft + setup.totalRight;
        for (int k = 0; k < 2; ++k) {
            minimum[k] = std::max(minimum[k], Fixed::from(widths[k][0]) + margins);
            const Fixed maxW = Fixed::from(widths[k][1]) + margins;
            if (maxW > Fixed()) maximum[k] = std::max(maximum[k], maxW);
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (!(k == 0 ? words : anywhere)) continue;
        cell.minWidth[k] = minimum[k];
        cell.maxWidth[k] = maximum[k] > Fixed() ? maximum[k] : FixedMax;
        cell.measured[k] = true;
    }
    // Its lines are the measure's now: laid out again at the column's width.
    cell.laidWidth = FixedMax;
    return true;
}

FlowState FlowLayouter::layoutCell(TableBox& t, int cellIndex, Fixed width, Fixed absoluteTableY, bool pageBreaks) {
    CellBox& cell = t.cells[cellIndex];
    FlowState s;
    s.minimumWidth = Fixed();
    s.maximumWidth = FixedMax;
    if (pageBreaks) s.frameY = absoluteTableY + t.rowPositions[cell.row] + cell.padTop;
    s.xLeft = Fixed();
    s.xRight = width;
    s.pageHeight = Fixed::from(m_doc->pageSize().height());
    if (s.pageHeight < Fixed() || !pageBreaks) s.pageHeight = FixedMax;
    const int page = s.currentPage();
    s.pageTopMargin = t.effectiveTopMargin + t.cellSpacing + (t.collapse ? Fixed() : t.border) +
                      edges::paddingProperty(t, cell.format, Top);
    // A line of a cell stands on the page when it ends above the cell's padding; the table's
    // own bottom edge is the last row's only.
    s.pageBottomMargin = t.effectiveBottomMargin + t.cellSpacing + cell.padBottom;
    s.pageBottom = (page + 1) * s.pageHeight - s.pageBottomMargin;
    const Fixed pageTop = page * s.pageHeight + s.pageTopMargin - s.frameY;
    s.y = std::max(Fixed(), pageTop);
    s.effectiveTop = t.effectiveTopMargin;
    s.effectiveBottom = t.effectiveBottomMargin;
    s.table = &t;
    s.width = width;
    const bool anywhere = wrapsAnywhere();
    if (cell.dirty || cell.laidWidth != width || cell.laidAnywhere != anywhere) {
        for (FlowItem& it : cell.flow.items)
            if (!it.table) it.dirty = true;
    }
    // The cell's flow is laid out in the cell's own frame; the table places it afterwards.
    layoutFlow(cell.flow, s, 0, false, nullptr);
    cell.laidWidth = width;
    cell.laidAnywhere = anywhere;
    return s;
}

namespace {

// Top of the first line or table of a cell, in the cell's frame.
Fixed flowPosition(const FlowBox& flow) {
    if (flow.items.empty()) return Fixed();
    const FlowItem& it = flow.items.front();
    if (it.table) return it.table->y;
    const QTextLayout* tl = it.block.layout();
    const qreal y = tl->position().y() - flow.origin.y();
    return tl->lineCount() == 0 ? Fixed::from(y) : Fixed::from(y + tl->lineAt(0).y());
}

}  // namespace

// A row whose text stands on the page but not the space after its cells' last paragraphs
// and their bottom padding: LibreOffice ends it at the page's foot and goes on with it at
// the next page's top, as tall there as its padding, the space after and an empty line of
// that paragraph.
void FlowLayouter::splitAtPageFoot(TableBox& t, int r, Fixed nextPageTop, Fixed pageBottom) {
    if (t.rowPositions[r] + t.heights[r] <= pageBottom || t.rowPositions[r] >= nextPageTop) return;
    Fixed follow;
    for (int c = 0; c < t.columns; ++c) {
        const int ci = t.cellAt(r, c);
        if (ci < 0) continue;
        const CellBox& cell = t.cells[ci];
        if (cell.column != c || cell.rowSpan > 1 || cell.flow.items.empty()) continue;
        for (const FlowItem& it : cell.flow.items)
            if (it.table || it.broken) return;
        const FlowEntry& end = cell.flow.end;
        const Fixed after = end.previous == ParagraphBefore ? Fixed::from(end.previousMargin) : Fixed();
        follow = std::max(follow, cell.padTop + emptyLineHeight(cell.flow.items.back().block) + after + cell.padBottom);
    }
    if (follow > Fixed()) t.heights[r] = std::max(t.heights[r], nextPageTop + follow - t.rowPositions[r]);
}

void FlowLayouter::layoutRows(TableBox& t, Fixed absoluteTableY) {
    const int rows = t.rows, columns = t.columns;
    const Fixed edgeY = t.collapse ? Fixed() : t.border;  // as in layoutTable
    t.heights = QList<Fixed>(rows, Fixed());
    t.rowPositions = QList<Fixed>(rows, Fixed());
    const Fixed topMargin = t.topMargin + t.padding + t.effectiveTopBorder;
    t.rowPositions[0] = topMargin + t.cellSpacing + edgeY;
    bool rowSpans = false;
    QList<Fixed> cellHeights;
    cellHeights.reserve(int(t.cells.size()));
    Fixed pageHeight = Fixed::from(m_doc->pageSize().height());
    if (pageHeight <= Fixed()) pageHeight = FixedMax;
    QList<Fixed> toDistribute(columns, Fixed());
    bool droppedTable = false;

    for (int r = 0; r < rows; ++r) {
        if (r > 0) t.rowPositions[r] = t.rowPositions[r - 1] + t.heights[r - 1] + t.borderCell * 2 + t.cellSpacing;
        const int tableStartPage = (absoluteTableY / pageHeight).truncate();
        const int currentPage = ((t.rowPositions[r] + absoluteTableY) / pageHeight).truncate();
        const Fixed pageBottom = (currentPage + 1) * pageHeight - t.effectiveBottomMargin - absoluteTableY -
                                 t.cellSpacing - edgeY;
        const Fixed pageTop = currentPage * pageHeight + t.effectiveTopMargin - absoluteTableY + t.cellSpacing + edgeY;
        const Fixed nextPageTop = pageTop + pageHeight;
        if (t.rowPositions[r] > pageBottom) t.rowPositions[r] = nextPageTop;
        else if (t.rowPositions[r] < pageTop) t.rowPositions[r] = pageTop;

        bool dropRow = true;
        const int cellsBefore = int(cellHeights.size());
        Fixed dropDistance;
        bool restartTable = false;
        for (bool again = true; again;) {
            again = false;
            const int rowStartPage = ((t.rowPositions[r] + absoluteTableY) / pageHeight).truncate();
            // The first row on a later page than the table: the whole table goes there.
            if (r == 0 && rowStartPage > tableStartPage && !droppedTable) {
                t.rowPositions[0] = nextPageTop;
                cellHeights.clear();
                droppedTable = true;
                restartTable = true;
                break;
            }
            int rowCells = 0;
            for (int c = 0; c < columns; ++c) {
                const int ci = t.cellAt(r, c);
                if (ci < 0) continue;
                const CellBox& cell = t.cells[ci];
                if (cell.columnSpan > 1 && cell.column != c) continue;
                if (cell.rowSpan > 1) {
                    rowSpans = true;
                    if (cell.row != r) {
                        // The last row a cell spans takes what the cell still needs.
                        if (cell.row + cell.rowSpan - 1 == r)
                            t.heights[r] = std::max(t.heights[r], toDistribute[c] - dropDistance);
                        continue;
                    }
                }
                ++rowCells;
                const Fixed width = t.columnPositions[c + cell.columnSpan - 1] + t.widths[c + cell.columnSpan - 1] -
                                    t.columnPositions[c] - cell.padLeft - cell.padRight;
                const FlowState ls = layoutCell(t, ci, width, absoluteTableY, true);
                // The space after the cell's last paragraph stays in the cell, as in other
                // word processors.
                const FlowEntry& end = cell.flow.end;
                const Fixed after = end.previous == ParagraphBefore ? Fixed::from(end.previousMargin) : Fixed();
                const Fixed height = ls.y + after + cell.padBottom + cell.padTop;
                if (cell.rowSpan > 1) toDistribute[c] = height + dropDistance;
                else t.heights[r] = std::max(t.heights[r], height);
                cellHeights.append(ls.y);
                const Fixed childPos = t.rowPositions[r] + cell.padTop + flowPosition(cell.flow);
                if (childPos < pageBottom) dropRow = false;
            }
            if (rowCells > 0 && dropRow) {
                // Nothing of the row fits on this page: it starts on the next one.
                dropDistance = nextPageTop - t.rowPositions[r];
                t.rowPositions[r] = nextPageTop;
                t.heights[r] = Fixed();
                dropRow = false;
                cellHeights.resize(cellsBefore);
                if (r > 0) t.heights[r - 1] = pageBottom - t.rowPositions[r - 1];
                again = true;
            }
        }
        if (restartTable) {
            r = -1;
            continue;
        }
        if (pageHeight != FixedMax && !rowSpans) splitAtPageFoot(t, r, nextPageTop, pageBottom);
        if (rowSpans) {
            const Fixed effectiveHeight = t.heights[r] + t.borderCell * 2 + t.cellSpacing;
            for (int c = 0; c < columns; ++c)
                toDistribute[c] = std::max(toDistribute[c] - effectiveHeight - dropDistance, Fixed());
        }
    }

    // Vertical alignment in the cells, now that rows have their heights.
    t.verticalOffsets = QList<Fixed>(rows * columns, Fixed());
    int index = 0;
    for (const CellBox& cell : t.cells) {
        const int r = cell.row, c = cell.column;
        const int last = r + cell.rowSpan - 1;
        const Fixed available = t.rowPositions[last] + t.heights[last] - t.rowPositions[r];
        const Fixed height = cellHeights.value(index++) + cell.padTop + cell.padBottom;
        Fixed offset;
        switch (cell.format.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle: offset = (available - height) / 2; break;
        case QTextCharFormat::AlignBottom: offset = available - height; break;
        default: break;
        }
        for (int rd = 0; rd < cell.rowSpan; ++rd)
            for (int cd = 0; cd < cell.columnSpan; ++cd)
                if (c + cd < columns && r + rd < rows) t.verticalOffsets[(c + cd) + (r + rd) * columns] = offset;
    }
    t.height = t.rowPositions.last() + t.heights.last() + t.padding + edgeY + t.cellSpacing + t.bottomMargin +
               t.effectiveBottomBorder + t.padding;
    t.width = t.leftMargin + t.effectiveLeftBorder + t.padding + t.contentsWidth + t.rightMargin +
              t.effectiveRightBorder + t.padding;
}

}  // namespace richtext
