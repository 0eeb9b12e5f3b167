/*
 * Weighs the borders that meet between table cells, gives the layout the padding they need and
 * paints them. cellEdge rates one side of one cell, and axisEdge picks the strongest candidate on
 * a collapsed grid line by the order of EdgeData::operator<. padding and drawCellBorder both take
 * their width from axisEdge, so a change there moves layout and drawing together. When drawing,
 * anchorOffset settles the corners and drawEdge turns the resulting rectangle into a solid or
 * patterned line.
 */
#include "platform/richtext/impl/TableEdges.h"

#include <QPainter>
#include <QTextTableCellFormat>
#include <cmath>

namespace richtext::edges {

namespace {

QTextFormat::Property widthProperty(Edge e) {
    switch (e) {
    case Top: return QTextFormat::TableCellTopBorder;
    case Bottom: return QTextFormat::TableCellBottomBorder;
    case Left: return QTextFormat::TableCellLeftBorder;
    default: return QTextFormat::TableCellRightBorder;
    }
}

QTextFormat::Property styleProperty(Edge e) {
    switch (e) {
    case Top: return QTextFormat::TableCellTopBorderStyle;
    case Bottom: return QTextFormat::TableCellBottomBorderStyle;
    case Left: return QTextFormat::TableCellLeftBorderStyle;
    default: return QTextFormat::TableCellRightBorderStyle;
    }
}

QTextFormat::Property brushProperty(Edge e) {
    switch (e) {
    case Top: return QTextFormat::TableCellTopBorderBrush;
    case Bottom: return QTextFormat::TableCellBottomBorderBrush;
    case Left: return QTextFormat::TableCellLeftBorderBrush;
    default: return QTextFormat::TableCellRightBorderBrush;
    }
}

QTextFormat::Property paddingPropertyOf(Edge e) {
    switch (e) {
    case Top: return QTextFormat::TableCellTopPadding;
    case Bottom: return QTextFormat::TableCellBottomPadding;
    case Left: return QTextFormat::TableCellLeftPadding;
    default: return QTextFormat::TableCellRightPadding;
    }
}

// Whether two edges of one direction lie on the same grid line.
bool sharesAxis(const CellBox& cell, Edge edge, const CellBox& other, Edge otherEdge) {
    switch (edge) {
    case Top: return cell.row == other.row + (otherEdge == Bottom ? other.rowSpan : 0);
    case Bottom: return cell.row + cell.rowSpan == other.row + (otherEdge == Top ? 0 : other.rowSpan);
    case Left: return cell.column == other.column + (otherEdge == Right ? other.columnSpan : 0);
    default: return cell.column + cell.columnSpan == other.column + (otherEdge == Left ? 0 : other.columnSpan);
    }
}

bool sameAxis(Edge a, Edge b) { return a == b || a == opposite(b); }

// Keeps the competing edge that wins over `edge` at a joint, and the widest crossing one.
void checkJoinedEdge(const TableBox& t, int cell, Edge competing, const EdgeData& edge, bool couldContinue,
                     EdgeData* maxCompeting, EdgeData* maxOrthogonal) {
    const EdgeData other = axisEdge(t, cell, competing);
    if (other > edge) {
        *maxCompeting = other;
    } else if (other.width == edge.width) {
        // Equal widths need their own rule, as operator< leaves a horizontal and a vertical edge
        // of one kind unordered. The vertical one is kept as rival of the horizontal one, so the
        // vertical line runs through the corner. An edge going on in the same line is kept only if
        // couldContinue says so.
        if ((sameAxis(edge.edge, competing) && couldContinue) || (!vertical(edge.edge) && vertical(competing)))
            *maxCompeting = other;
    }
    if (maxOrthogonal && other.width > maxOrthogonal->width) *maxOrthogonal = other;
}

qreal collapseOffset(const EdgeData& e) { return e.width / 2.0; }

// A solid edge. On screen on whole pixels, at least one across: a thin line is one sharp
// pixel at any zoom (the print preview too, which paints its pages at the scale it shows).
// Paper scales the page when it puts it out: there a line of the edge's own width along its
// middle, and a hairline over it (one pixel of the device, whatever the scale), so paper
// shows it as wide as it is and never thinner than one dot.
void fillOnPixels(QPainter* p, const QRectF& r, bool vertical, const QBrush& brush) {
    const int device = p->device()->devType();
    const bool screen = device == QInternal::Widget || device == QInternal::Pixmap || device == QInternal::Image;
    const QTransform t = p->deviceTransform();
    // A rotated or sheared view has no pixel rows to snap to, so it takes the paper's way too.
    if (!screen || t.type() > QTransform::TxScale) {
        const QPointF c = r.center();
        const QLineF middle =
            vertical ? QLineF(c.x(), r.top(), c.x(), r.bottom()) : QLineF(r.left(), c.y(), r.right(), c.y());
        QPen pen(brush, vertical ? r.width() : r.height());
        pen.setCapStyle(Qt::FlatCap);
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(pen);
        p->drawLine(middle);
        pen.setWidth(0);
        p->setPen(pen);
        p->drawLine(middle);
        return;
    }
    const QRectF d = t.mapRect(r);
    // Halves round up, the same way for two cells whose sums differ in the last bit.
    auto whole = [](qreal v) { return std::floor(v + 0.5 + 1e-6); };
    auto span = [&](qreal from, qreal to, bool across) {
        // Along the edge both ends are rounded on their own, so two edges meeting at 20.5 both end
        // on 21, without gap or overlap.
        if (!across) return std::pair{whole(from), whole(to) - whole(from)};
        // Across the edge the width is rounded first, then centred: 10.5 to 11.5 becomes pixel 11,
        // and the same line at half size, 5.25 to 5.75, still gets one pixel, 5.
        const qreal length = std::max(1.0, whole(to - from));
        return std::pair{whole((from + to - length) / 2), length};
    };
    const auto [x, w] = span(d.left(), d.right(), vertical);
    const auto [y, h] = span(d.top(), d.bottom(), !vertical);
    if (w <= 0 || h <= 0) return;
    // Back through the painter's own transform: a widget inside a window is painted with the
    // widget's offset in the window below the world transform, which a reset would not undo.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(t.inverted().mapRect(QRectF(x, y, w, h)), brush);
}

// How far an edge's end moves so touching edges do not overlap.
double anchorOffset(const TableBox& t, int cell, const EdgeData& edge, Edge orthogonal, bool couldContinue,
                    bool ignoreEdgesAbove) {
    // `orthogonal` names the side at whose corner this end lies. The callers apply the result so
    // that a positive offset shortens the edge and a negative one lengthens it.
    EdgeData maxCompeting, maxOrthogonal;
    checkJoinedEdge(t, cell, orthogonal, edge, false, &maxCompeting, &maxOrthogonal);
    if (t.collapse) {
        // The cell past this end may carry the line on. Its edge runs the same way, so it can win
        // the corner but does not count toward the crossing width.
        if (!vertical(edge.edge) || !ignoreEdgesAbove) {
            const int competingCell = adjacentCell(t, cell, orthogonal);
            if (competingCell >= 0)
                checkJoinedEdge(t, competingCell, edge.edge, edge, couldContinue, &maxCompeting, nullptr);
        }
        if (edge.edge != Top || !ignoreEdgesAbove) {
            const int competingCell = adjacentCell(t, cell, edge.edge);
            // The cell across the edge has a crossing edge in this corner only if its side lines
            // up with this cell's side.
            if (competingCell >= 0 &&
                sharesAxis(t.cells[cell], orthogonal, t.cells[competingCell], orthogonal))
                checkJoinedEdge(t, competingCell, orthogonal, edge, false, &maxCompeting, &maxOrthogonal);
        }
    }
    const bool priority = edge > maxCompeting;
    if (t.collapse) {
        // In a grid of 1 pixel lines the offset is 0.5. A horizontal edge loses to the vertical
        // one and stops 0.5 short. A vertical edge starts 0.5 early at the top and, where a cell
        // follows below, ends 0.5 short, just where that cell's edge starts.
        const qreal offset = collapseOffset(maxOrthogonal);
        return priority ? -offset : offset;
    }
    // Separate borders stay inside their own cell: a top edge of 1 beside a left edge of 3 starts
    // 3 further in, while the left edge starts at 0.
    return priority ? 0 : maxOrthogonal.width;
}

}  // namespace

bool EdgeData::operator<(const EdgeData& o) const {
    // Width counts before kind, so a table border of 2 beats a cell's own edge of 1. Between
    // equals bottom beats top and right beats left, so two cells sharing a line pick the same
    // winner whichever of them asks.
    if (width != o.width) return width < o.width;
    if (kind != o.kind) return kind < o.kind;
    if (edge == Top && o.edge == Bottom) return true;
    if (edge == Bottom && o.edge == Top) return false;
    if (edge == Left && o.edge == Right) return true;
    return false;
}

int adjacentCell(const TableBox& t, int cell, Edge edge) {
    // A span is stepped over as a whole: to the right of a cell in column 1 spanning 2 comes
    // column 3. The other coordinate is the cell's first row or column, so beside a tall cell only
    // the neighbour at its first row is found.
    const CellBox& c = t.cells[cell];
    int dr = 0, dc = 0;
    switch (edge) {
    case Left: dc = -1; break;
    case Right: dc = c.columnSpan; break;
    case Top: dr = -1; break;
    case Bottom: dr = c.rowSpan; break;
    }
    return t.cellAt(c.row + dr, c.column + dc);
}

EdgeData cellEdge(const TableBox& t, int cell, Edge edge) {
    EdgeData e;
    if (cell < 0) {
        e.edge = Edge(4);  // the edge of a cell that is not there: weakest of all
        return e;
    }
    e.edge = edge;
    e.cell = cell;
    e.valid = true;
    const CellBox& c = t.cells[cell];
    // The style property alone makes an edge explicit; without a width it counts as 3. A style of
    // none still competes: at width 1 it beats a neighbour's grid line by kind, and drawCellBorder
    // then draws nothing there.
    if (c.format.hasProperty(styleProperty(edge))) {
        e.width = c.format.hasProperty(widthProperty(edge)) ? c.format.property(widthProperty(edge)).toDouble() : 3;
        e.kind = EdgeData::Explicit;
    } else if (t.drawGrid) {
        const bool outermost = (edge == Left && c.column == 0) || (edge == Top && c.row == 0) ||
                               (edge == Right && c.column + c.columnSpan >= t.columns) ||
                               (edge == Bottom && c.row + c.rowSpan >= t.rows);
        const qreal border = t.format.border();
        if (outermost && border > 1.0) {
            e.width = border;
            e.kind = EdgeData::TableBorder;
        } else {
            e.width = 1.0;
            e.kind = EdgeData::Grid;
        }
    } else {
        e.width = 0;
        e.kind = EdgeData::None;
    }
    return e;
}

EdgeData axisEdge(const TableBox& t, int cell, Edge edge) {
    EdgeData result = cellEdge(t, cell, edge);
    if (!t.collapse) return result;
    const int ac = adjacentCell(t, cell, edge);
    result = std::max(result, cellEdge(t, ac, opposite(edge)));
    if (ac >= 0) {
        // A neighbour that does not start on the same line leaves a third cell whose edge counts.
        const bool third = (edge == Top || edge == Bottom)
                               ? !sharesAxis(t.cells[cell], Left, t.cells[ac], Left)
                               : !sharesAxis(t.cells[cell], Top, t.cells[ac], Top);
        // Take the top edge of a cell in column 1 below a cell that starts in column 0 and spans
        // 2. Stepping back down from that wide cell finds the cell in column 0, whose top edge
        // lies on the same line and may be the strongest.
        if (third) result = std::max(result, cellEdge(t, adjacentCell(t, ac, opposite(edge)), edge));
    }
    return result;
}

Fixed paddingProperty(const TableBox& t, const QTextCharFormat& f, Edge edge) {
    const QVariant v = f.property(paddingPropertyOf(edge));
    // A padding of 0 set on the cell is kept; only an unset one falls back to the table's.
    return v.isNull() ? t.cellPadding : Fixed::from(v.toReal());
}

// With a padding of 4 and an edge of 3, a collapsed cell keeps 4 + 1.5 on that side and a separate
// one 4 + 3.
Fixed padding(const TableBox& t, int cell, Edge edge) {
    qreal border = axisEdge(t, cell, edge).width;
    if (t.collapse) border /= 2;  // each cell keeps half the shared edge inside
    return paddingProperty(t, t.cells[cell].format, edge) + Fixed::from(border);
}

void drawEdge(QPainter* p, qreal x1, qreal y1, qreal x2, qreal y2, Edge edge, int style, QBrush brush) {
    p->save();
    const qreal width = (edge == Top || edge == Bottom) ? y2 - y1 : x2 - x1;
    switch (style) {
    case QTextFrameFormat::BorderStyle_Dotted:
    case QTextFrameFormat::BorderStyle_Dashed:
    case QTextFrameFormat::BorderStyle_DotDash:
    case QTextFrameFormat::BorderStyle_DotDotDash: {
        // Indexed by style - 1, in the order of Qt's border styles. The two solid entries only
        // hold the places of the solid and double styles, which go to the default branch.
        static const Qt::PenStyle pens[] = {Qt::DotLine, Qt::DashLine, Qt::SolidLine, Qt::SolidLine,
                                            Qt::DashDotLine, Qt::DashDotDotLine};
        QPen pen(brush, width, pens[std::clamp(style - 1, 0, 5)]);
        pen.setCapStyle(Qt::FlatCap);
        p->setPen(pen);
        // At width 1 the line ends on the last pixel inside the rectangle. Wider lines run along
        // the middle, drawn in by half their width at both ends.
        if (width == 1) p->drawLine(QLineF(x1, y1, x2 - 1, y2 - 1));
        else if (edge == Top || edge == Bottom) p->drawLine(QLineF(x1 + width / 2, (y1 + y2) / 2, x2 - width / 2, (y1 + y2) / 2));
        else p->drawLine(QLineF((x1 + x2) / 2, y1 + width / 2, (x1 + x2) / 2, y2 - width / 2));
        break;
    }
    default:
        // Outset and inset get their relief from two lighter sides. The double, groove and ridge
        // styles also land here and come out as one plain band.
        if ((style == QTextFrameFormat::BorderStyle_Outset && (edge == Top || edge == Left)) ||
            (style == QTextFrameFormat::BorderStyle_Inset && (edge == Bottom || edge == Right)))
            brush = brush.color().lighter();
        fillOnPixels(p, QRectF(x1, y1, x2 - x1, y2 - y1), edge == Left || edge == Right, brush);
        break;
    }
    p->restore();
}

void drawCellBorder(QPainter* p, const TableBox& t, int cell, const QRectF& borderRect, Edge edge, int forceHeaderRow,
                    bool adjustTopAnchor, bool adjustBottomAnchor, bool ignoreEdgesAbove) {
    const EdgeData data = axisEdge(t, cell, edge);
    if (data.width == 0) return;
    int style = QTextFrameFormat::BorderStyle_None;
    QBrush brush;
    if (data.kind != EdgeData::Explicit && t.drawGrid) {
        style = t.format.borderStyle();
        brush = t.format.borderBrush();
    } else {
        // Only explicit edges get here, since without a grid the others have width 0 and have
        // already returned. The winner may belong to the neighbour, so its own cell and side are
        // read, not `cell` and `edge`.
        const QTextCharFormat& f = t.cells[data.cell].format;
        style = f.intProperty(styleProperty(data.edge));
        brush = f.brushProperty(brushProperty(data.edge));
    }
    if (style == QTextFrameFormat::BorderStyle_None) return;
    if (brush.style() == Qt::NoBrush) brush = Qt::black;

    int topCell = cell;
    // Below a header row given by forceHeaderRow, the upper end of a side edge is fitted to the
    // bottom corner of the header cell in this column.
    if (forceHeaderRow != -1) topCell = t.cellAt(forceHeaderRow, t.cells[cell].column);
    if (topCell < 0) topCell = cell;
    // Collapsed edges lie centred on the line between two cells, as exactly as the layout
    // gave each cell half of them, so both cells draw a shared edge on the same pixels.
    auto down = [&](double v) { return t.collapse ? v : std::floor(v); };
    auto up = [&](double v) { return t.collapse ? v : std::ceil(v); };
    QPointF p1, p2;
    qreal wh = 0, wv = 0;
    switch (edge) {
    case Top:
        wv = data.width;
        p1 = borderRect.topLeft() + QPointF(down(anchorOffset(t, cell, data, Left, false, ignoreEdgesAbove)), 0);
        p2 = borderRect.topRight() + QPointF(-up(anchorOffset(t, cell, data, Right, true, ignoreEdgesAbove)), 0);
        break;
    case Bottom:
        wv = data.width;
        p1 = borderRect.bottomLeft() + QPointF(down(anchorOffset(t, cell, data, Left, false, false)), -wv);
        p2 = borderRect.bottomRight() + QPointF(-up(anchorOffset(t, cell, data, Right, true, false)), -wv);
        break;
    case Left:
    case Right: {
        wh = data.width;
        const double top = adjustTopAnchor
                               ? down(anchorOffset(t, topCell, data, forceHeaderRow != -1 ? Bottom : Top, false,
                                                   ignoreEdgesAbove))
                               : 0;
        const double bottom = adjustBottomAnchor ? -up(anchorOffset(t, cell, data, Bottom, true, false)) : 0;
        // The band is placed inside borderRect first: right and bottom edges step back by their
        // width, which is added again in the drawEdge call.
        const qreal x = edge == Left ? 0 : -wh;
        p1 = (edge == Left ? borderRect.topLeft() : borderRect.topRight()) + QPointF(x, top);
        p2 = (edge == Left ? borderRect.bottomLeft() : borderRect.bottomRight()) + QPointF(x, bottom);
        break;
    }
    }
    if (t.collapse) {
        // Moves the band out by half its width. An edge of 3 on a line at y = 100 covers 98.5 to
        // 101.5, both as the top of the lower cell and as the bottom of the upper one.
        const qreal off = collapseOffset(data);
        QPointF shift;
        switch (edge) {
        case Top: shift = QPointF(0, -off); break;
        case Bottom: shift = QPointF(0, off); break;
        case Left: shift = QPointF(-off, 0); break;
        case Right: shift = QPointF(off, 0); break;
        }
        p1 += shift;
        p2 += shift;
    }
    drawEdge(p, p1.x(), p1.y(), p2.x() + wh, p2.y() + wv, edge, style, brush);
}

}  // namespace richtext::edges
