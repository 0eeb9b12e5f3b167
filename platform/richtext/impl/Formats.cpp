/*
 * Translates style sheet entries into Qt formats and keeps what Qt has no place for (style
 * numbers, tags, hints, notes, boxes, cell borders) in user properties of those formats. Cell
 * borders live twice: the CellBorders property holds what the cell asks for, and applyCellBorders
 * works out Qt's edge properties from it and from the neighbouring cells, so it has to run again
 * after borders, spans or the table's line width change. Cell paddings use Qt's own properties,
 * where a property's presence makes the side the cell's own. The has... functions search a part's
 * tables, nested ones included, for such features.
 */
#include "platform/richtext/impl/Formats.h"

#include "platform/richtext/impl/CellFormats.h"

#include <QTextDocument>
#include <QTextLength>
#include <QTextTable>
#include <cmath>
#include <functional>

namespace richtext::fmt {

// Builds the format from the style alone, then adds style number, tag and hint. An empty tag or
// hint sets no property, so formats without one compare equal and Qt can keep their text in one
// fragment.
QTextCharFormat textFormat(const StyleSheet& sheet, int styleNo, const QString& tag, const QString& hint) {
    const TextStyle& s = sheet.textStyle(styleNo);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{s.fontFamily});
    f.setFontPointSize(s.pointSize > 0 ? s.pointSize : 11);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strikeOut);
    if (s.overline) f.setFontOverline(true);
    if (s.allCaps) f.setFontCapitalization(QFont::AllUppercase);
    if (s.position == TextStyle::Superscript) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (s.position == TextStyle::Subscript) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // This font serves just to look up the width correction, which depends on family, weight and
    // slant; the size is passed beside it.
    QFont face(s.fontFamily);
    face.setBold(s.bold);
    face.setItalic(s.italic);
    // A format has room for one letter spacing. Where the style asks for spacing of its own, that
    // takes the place and the width correction goes into the font stretch instead; otherwise the
    // correction is itself the spacing, so a scale of 0.97 becomes 97 percent.
    if (s.charSpacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(s.charSpacing);
        f.setFontStretch(StyleSheet::widthStretch(s.pointSize > 0 ? s.pointSize : 11, face));
    } else {  // always given: else the document's default font lends its own
        f.setFontLetterSpacingType(QFont::PercentageSpacing);
        f.setFontLetterSpacing(100 * StyleSheet::widthScale(s.pointSize > 0 ? s.pointSize : 11, face));
    }
    f.setForeground(s.color);
    if (s.background.isValid()) f.setBackground(s.background);
    // A number outside the sheet is stored as 0, so formats built here carry a number the sheet
    // has, as long as it has any style.
    f.setProperty(StyleNo, styleNo >= 0 && styleNo < sheet.textStyleCount() ? styleNo : 0);
    if (!tag.isEmpty()) f.setProperty(Tag, tag);
    if (!hint.isEmpty()) f.setProperty(Hint, hint);
    return f;
}

QTextBlockFormat blockFormat(const StyleSheet& sheet, int paraNo) {
    const ParaStyle& p = sheet.paraStyle(paraNo);
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    f.setLeftMargin(p.leftIndent);
    f.setRightMargin(p.rightIndent);
    f.setTextIndent(p.firstIndent);
    f.setTopMargin(p.spaceBefore);
    f.setBottomMargin(p.spaceAfter);
    // A fixed or minimum height counts only when it is above 0; with a height of 0 the paragraph
    // falls back to the percentage. 100 percent sets nothing and leaves Qt's single line height.
    if (p.lineRule == ParaStyle::Exact && p.lineHeight > 0)
        f.setLineHeight(p.lineHeight, QTextBlockFormat::FixedHeight);
    else if (p.lineRule == ParaStyle::AtLeast && p.lineHeight > 0)
        f.setLineHeight(p.lineHeight, QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacingPercent != 100)
        f.setLineHeight(p.lineSpacingPercent, QTextBlockFormat::ProportionalHeight);
    if (p.background.isValid()) f.setBackground(p.background);
    if (p.noWrap) f.setNonBreakableLines(true);
    // The rules are packed into one number, set just when some rule is on: keepWithNext with
    // widowControl gives 1 | 4 = 5.
    if (const int keep = (p.keepWithNext ? KeepWithNext : 0) | (p.keepTogether ? KeepTogether : 0) |
                         (p.widowControl ? WidowControl : 0))
        f.setProperty(KeepRules, keep);
    f.setProperty(ParaNo, paraNo >= 0 && paraNo < sheet.paraStyleCount() ? paraNo : 0);
    return f;
}

int blockKind(const QTextBlockFormat& f) { return f.intProperty(BlockKind); }

void setParagraphCaretFormat(QTextCursor& c, const QTextCharFormat& f) {
    if (QTextTable* t = c.currentTable()) {
        const QTextTableCell cell = t->cellAt(c);
        // Just the block that begins at the cell's first position shares its format with the cell.
        // Later paragraphs of the cell, like those outside tables, have their caret format
        // replaced whole.
        if (cell.isValid() && cell.firstPosition() == c.block().position()) {
            setCellCaretFormat(c, f);
            return;
        }
    }
    c.setBlockCharFormat(f);
}

void setCellCaretFormat(QTextCursor& c, const QTextCharFormat& f) {
    // The cell's background and vertical alignment are the same properties as the text's:
    // a caret style's background would become the cell's.
    QTextCharFormat caret = f;
    caret.clearProperty(QTextFormat::BackgroundBrush);
    caret.clearProperty(QTextFormat::TextVerticalAlignment);
    // Merging leaves properties absent from `caret` as they are, which keeps the cell's spans,
    // borders and the two properties cleared above.
    c.mergeBlockCharFormat(caret);
}

void setTableGrid(QTextTableFormat& f) {
    // Collapsed, every cell giving its own edges (applyCellBorders): separate borders would
    // draw the frame and each cell's edge side by side, two lines where a word processor
    // draws one.
    f.setBorderCollapse(true);
    // The line width is left alone, as a border of 0 is what marks a table without lines.
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(Qt::black);
}

namespace {

// OwnBorders sets a cell that hides all its sides (16) apart from one that says nothing (0) and
// follows the grid. A value of 21 is 16 | 4 | 1: own borders, with right and left visible.
int visibleSides(const QTextCharFormat& cell, bool grid) {
    const int own = cell.intProperty(CellBorders);
    return (own & OwnBorders) ? (own & AllSides) : grid ? AllSides : 0;
}

}  // namespace

int visibleSides(const QTextTableCell& cell, bool grid) { return visibleSides(cell.format(), grid); }

namespace {

bool hasOwnBorders(const QTextTable* t, CellFormats& formats) {
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c)
            if (formats.of(t->cellAt(r, c)).intProperty(CellBorders) & OwnBorders) return true;
    return false;
}

// These tables share one order: 0 left, 1 top, 2 right, 3 bottom. It makes 1 << index the
// BorderSide flag and (index + 2) % 4 the opposite side, and applyCellBorders relies on both.
const QTextFormat::Property sideWidth[] = {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellTopBorder,
                                           QTextFormat::TableCellRightBorder, QTextFormat::TableCellBottomBorder};
const QTextFormat::Property sideStyle[] = {QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellTopBorderStyle,
                                           QTextFormat::TableCellRightBorderStyle,
                                           QTextFormat::TableCellBottomBorderStyle};
const QTextFormat::Property sideBrush[] = {QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellTopBorderBrush,
                                           QTextFormat::TableCellRightBorderBrush,
                                           QTextFormat::TableCellBottomBorderBrush};

// A cell's own border in a table without lines is a thin one.
double lineWidth(const QTextTableFormat& table) { return table.border() > 0 ? table.border() : 1.0; }

// A hidden side is written as width 0 and no style rather than left unset, so it overwrites an
// edge shown earlier.
void setSide(QTextCharFormat& f, int side, bool shown, double width) {
    f.setProperty(sideWidth[side], shown ? width : 0.0);
    f.setProperty(sideStyle[side], shown ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    f.setProperty(sideBrush[side], QBrush(Qt::black));
}

}  // namespace

// Decides the sides from the CellBorders properties and writes just Qt's edge properties, so cells
// already done do not influence those still to come. Null is accepted and does nothing.
void applyCellBorders(QTextTable* t) {
    if (!t) return;
    QTextTableFormat tf = t->format();
    if (!tf.borderCollapse()) {
        tf.setBorderCollapse(true);
        t->setFormat(tf);
    }
    CellFormats formats;
    const bool own = hasOwnBorders(t, formats);
    const bool grid = tf.border() > 0;
    const double width = lineWidth(tf);
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            // Slots covered by a merged cell are passed over; the cell is handled once, at its top
            // left slot.
            if (cell.row() != r || cell.column() != c) continue;
            QTextCharFormat f = formats.of(cell);
            const QTextCharFormat before = f;
            const int mine = visibleSides(f, grid);
            const int rowSpan = f.tableCellRowSpan(), columnSpan = f.tableCellColumnSpan();
            for (int side = 0; side < 4; ++side) {
                // Qt draws the wider of two touching sides: an edge a cell's own borders
                // hide is hidden on both cells.
                bool shown = mine & (1 << side);
                const bool vertical = side == 0 || side == 2;
                const int span = vertical ? rowSpan : columnSpan;
                // Goes along the side slot by slot, as a spanning cell may touch several
                // neighbours, and ends at the first that hides the edge. That one neighbour hides
                // the whole side. Without own borders in the table there is nothing to look up.
                for (int i = 0; own && shown && i < span; ++i) {
                    // The slot just across the edge. For a cell at row 1, column 0 spanning two
                    // rows, the right side looks at (1, 1) and then (2, 1).
                    const int nr = vertical ? r + i : side == 1 ? r - 1 : r + rowSpan;
                    const int nc = vertical ? (side == 0 ? c - 1 : c + columnSpan) : c + i;
                    // The table's outer edge has no neighbour and stays as the cell wants it.
                    if (nr < 0 || nc < 0 || nr >= t->rows() || nc >= t->columns()) continue;
                    // A neighbour that follows the grid hides nothing of a cell's own.
                    const int other = formats.of(t->cellAt(nr, nc)).intProperty(CellBorders);
                    // The neighbour is asked about its side facing this one: for a right side (2)
                    // that is (2 + 2) % 4 = 0, its left.
                    shown = !(other & OwnBorders) || (other & (1 << ((side + 2) % 4)));
                }
                setSide(f, side, shown, width);
            }
            // Setting a format changes the document, so cells that already have the right edges
            // are left untouched.
            if (f != before) cell.setFormat(f);
        }
}

void setGridSides(QTextCharFormat& cell, const QTextTableFormat& table) {
    for (int side = 0; side < 4; ++side) setSide(cell, side, table.border() > 0, lineWidth(table));
}

namespace {

const QTextFormat::Property sidePadding[] = {QTextFormat::TableCellLeftPadding, QTextFormat::TableCellTopPadding,
                                             QTextFormat::TableCellRightPadding,
                                             QTextFormat::TableCellBottomPadding};

// Takes a single side flag, not a combination: whatever is not left, top or right counts as
// bottom.
int sideIndex(int side) { return side == LeftSide ? 0 : side == TopSide ? 1 : side == RightSide ? 2 : 3; }

// Searches depth first through the child frames, so tables inside cells are found too, and stops
// at the first table that passes. A null part has no tables and gives false. `walk` is a
// std::function captured by reference so that it can call itself.
bool anyTable(const QTextDocument* part, const std::function<bool(const QTextTable*)>& test) {
    std::function<bool(QTextFrame*)> walk = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(child); t && test(t)) return true;
            if (walk(child)) return true;
        }
        return false;
    };
    return part && walk(part->rootFrame());
}

}  // namespace

// Presence counts, not value: a side set to 0 is still the cell's own.
int ownPaddingSides(const QTextCharFormat& cell) {
    int sides = 0;
    for (int side : {LeftSide, TopSide, RightSide, BottomSide})
        if (cell.hasProperty(sidePadding[sideIndex(side)])) sides |= side;
    return sides;
}

qreal cellPadding(const QTextCharFormat& cell, int side, const QTextTableFormat& table) {
    const QVariant v = cell.property(sidePadding[sideIndex(side)]);
    // An unset side gives a null variant and takes the table's padding, while an own padding of 0
    // is returned as 0.
    return v.isNull() ? table.cellPadding() : v.toReal();
}

void setCellPadding(QTextCharFormat& cell, int side, qreal padding) {
    cell.setProperty(sidePadding[sideIndex(side)], padding);
}

// Removes the properties instead of zeroing them, which hands the sides back to the table's
// padding.
void clearCellPaddings(QTextCharFormat& cell) {
    for (QTextFormat::Property p : sidePadding) cell.clearProperty(p);
}

bool hasCellPaddings(const QTextDocument* part) {
    return anyTable(part, [](const QTextTable* t) {
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c)
                if (ownPaddingSides(t->cellAt(r, c).format())) return true;
        return false;
    });
}

bool hasCellBorders(const QTextDocument* part) {
    return anyTable(part, [](const QTextTable* t) {
        CellFormats formats;
        return hasOwnBorders(t, formats);
    });
}

bool hasTableIndents(const QTextDocument* part) {
    // Compared with 0 rather than tested for being positive, so a table reaching out into the
    // margin counts as well.
    return anyTable(part, [](const QTextTable* t) { return t->format().leftMargin() != 0; });
}

QList<double> columnPercents(const QList<int>& edges, int columns, int left) {
    // A single column needs no shares, a list of another length does not fit the table, and a
    // first edge not beyond `left` leaves the first column no width.
    if (columns < 2 || edges.size() != columns || edges.first() <= left) return {};
    // Each width is the distance from the previous edge over the whole width. Edges 1000, 3000 and
    // 4000 with `left` 0 give 25, 50 and 25 percent; edges 900 and 1900 with `left` -100 give 50
    // and 50.
    QList<double> percents;
    for (int i = 0, from = left; i < columns; from = edges[i++])
        percents << 100.0 * (edges[i] - from) / (edges.last() - left);
    return percents;
}

VAlign vAlign(const QTextCharFormat& f) {
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle: return VAlign::Middle;
    case QTextCharFormat::AlignTop: return VAlign::Top;
    case QTextCharFormat::AlignBottom: return VAlign::Bottom;
    // Superscript and subscript share this property with the object alignments and end up here
    // too.
    default: return VAlign::Baseline;
    }
}

void setVAlign(QTextCharFormat& f, VAlign a) {
    // Indexed by the number of the VAlign value, so the order here has to follow that enum.
    static const QTextCharFormat::VerticalAlignment map[] = {
        QTextCharFormat::AlignBaseline, QTextCharFormat::AlignMiddle, QTextCharFormat::AlignTop,
        QTextCharFormat::AlignBottom};
    f.setVerticalAlignment(map[int(a)]);
}

QTextCharFormat noteFormat(const QTextCharFormat& text, const QString& mark, const QByteArray& body) {
    QTextCharFormat f = text;
    f.setObjectType(NoteObject);
    f.setProperty(NoteMark, mark);
    // An empty body sets no property, and that is how isNoteReference tells a note's own number
    // from the reference in the text.
    if (!body.isEmpty()) f.setProperty(NoteBody, body);
    return f;
}

bool isNoteReference(const QTextFormat& f) { return f.objectType() == NoteObject && f.hasProperty(NoteBody); }

QTextCharFormat boxFormat(const QTextCharFormat& text, const QByteArray& body, const QList<int>& place) {
    QTextCharFormat f = text;
    f.setObjectType(BoxObject);
    // The text's format may come from a note mark; without this the anchor would carry the mark
    // along.
    f.clearProperty(NoteMark);
    f.setProperty(BoxBody, body);
    f.setProperty(BoxPlace, QVariant::fromValue(place));
    return f;
}

bool isBoxAnchor(const QTextFormat& f) {
    // A missing place reads as an empty list and so fails the size test; an anchor that passes can
    // be indexed with the BoxPlaceIndex values below BoxPlaceSize.
    return f.objectType() == BoxObject && f.property(BoxPlace).value<QList<int>>().size() == BoxPlaceSize;
}

}  // namespace richtext::fmt
