#pragma once
// Draws what the body's layout keeps: paragraphs with their backgrounds, selections, caret
// and rules, tables with borders, backgrounds and cells, each only where the clip needs it
// and in the way Qt's document layout draws them (tables at whole pixels, borders split at
// page breaks).

#include "platform/richtext/impl/LayoutBoxes.h"

#include <QAbstractTextDocumentLayout>

class QPainter;
class QTextDocument;

namespace richtext {

class BoxPainter {
public:
    using Context = QAbstractTextDocumentLayout::PaintContext;
    BoxPainter(QTextDocument* doc, QPainter* painter, const QRectF& textClip) : m_doc(doc), m_p(painter), m_textClip(textClip) {}

    // Draws the items of the body flow from `first` to `last` (inclusive).
    void drawFlow(const FlowBox& flow, int first, int last, const QPointF& delta, const Context& ctx,
                  QTextBlock* cursorBlockNeedingRepaint);

private:
    void drawBlock(const QTextBlock& bl, const QPointF& delta, const Context& ctx, bool inRoot, bool hiddenBeforeTable);
    void drawTable(const TableBox& t, const QPointF& delta, const Context& ctx);
    void drawCell(const TableBox& t, int cell, const QRectF& cellRect, const QPointF& contentDelta, const Context& ctx,
                  QTextBlock* cursorBlockNeedingRepaint, QPointF* cursorOffset);
    void drawCellBorders(const TableBox& t, int cell, const QRectF& cellRect);
    void drawBorder(const QRectF& rect, qreal topMargin, qreal bottomMargin, qreal border, const QBrush& brush, int style);

    QTextDocument* m_doc;
    QPainter* m_p;
    QRectF m_textClip;  // the body's text area: lines outside are not drawn
    bool m_inRoot = true;
};

}  // namespace richtext
