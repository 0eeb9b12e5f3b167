#pragma once
// The edges of table cells as Qt's table layout weighs them: which of two touching edges
// is drawn, how wide, and the padding a cell keeps inside its edges. Used to lay tables
// out and to draw them.

#include "platform/richtext/impl/LayoutBoxes.h"

class QPainter;

namespace richtext::edges {

enum Edge { Top = 0, Right = 1, Bottom = 2, Left = 3 };

struct EdgeData {
    enum Class { Invalid, None, Grid, TableBorder, Explicit };  // ordered by priority
    qreal width = 0;
    int cell = -1;
    Edge edge = Top;
    bool valid = false;  // an edge of a cell that exists
    Class kind = Invalid;
    bool operator<(const EdgeData& o) const;
    bool operator>(const EdgeData& o) const { return o < *this; }
};

inline Edge opposite(Edge e) { return Edge((e + 2) % 4); }
inline bool vertical(Edge e) { return e % 2 > 0; }
// The cell across `edge` of cell `cell` (-1: none).
int adjacentCell(const TableBox& t, int cell, Edge edge);
// The edge as the cell's own format, the grid or the table border give it.
EdgeData cellEdge(const TableBox& t, int cell, Edge edge);
// The edge drawn between the cell and its neighbour (the wider one when collapsed).
EdgeData axisEdge(const TableBox& t, int cell, Edge edge);
// Padding of one side of a cell, with its share of the border.
Fixed padding(const TableBox& t, int cell, Edge edge);
// Padding from the cell's format alone.
Fixed paddingProperty(const TableBox& t, const QTextCharFormat& f, Edge edge);
// Draws one edge of a cell of a collapsed (or explicitly bordered) table.
void drawCellBorder(QPainter* p, const TableBox& t, int cell, const QRectF& borderRect, Edge edge, int forceHeaderRow,
                    bool adjustTopAnchor, bool adjustBottomAnchor, bool ignoreEdgesAbove);
// A solid, dashed or dotted edge from (x1, y1) to (x2, y2).
void drawEdge(QPainter* p, qreal x1, qreal y1, qreal x2, qreal y2, Edge edge, int borderStyle, QBrush brush);

}  // namespace richtext::edges
