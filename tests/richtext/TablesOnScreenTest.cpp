// Tables on screen where they are on paper: the grid lines stand around each cell's text at
// every zoom, scroll position and page, in the body and in the header, with the page view
// inside a window as the workstations place it (panels to its left and above).

#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

class TablesOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 800);
        view = new PageView(&window);
        view->setGeometry(240, 200, 1000, 580);
        window.show();
        QApplication::processEvents();
    }

    Document& doc() { return *view->document(); }

    QTextTable* tableIn(Part part, int linesBefore) {
        QTextCursor c(doc().part(part));
        c.movePosition(QTextCursor::End);
        for (int i = 0; i < linesBefore; ++i) doc().insertText(c, QStringLiteral("表前第%1行\n").arg(i), 0);
        QTextTable* t = doc().insertTable(c, 2, 2);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k) {
                QTextCursor cell = t->cellAt(r, k).firstCursorPosition();
                doc().insertText(cell, QStringLiteral("格%1%2").arg(r).arg(k), 0);
            }
        return t;
    }

    // The cell's text on screen, in window pixels.
    QRectF onScreen(Part part, const QTextTableCell& cell) {
        QTextDocument* td = doc().part(part);
        QRectF r = td->documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
        int page = 0;
        if (part == Part::Body) {
            const double h = doc().pageSize().height();
            page = int(r.top() / h);
            r.translate(0, -page * h);
        } else {
            r.translate(doc().headerRect().topLeft());
        }
        const QRectF p = view->pageRect(page);
        const double zoom = view->zoomPercent() / 100;
        const QRectF v(p.topLeft() + r.topLeft() * zoom, r.size() * zoom);
        return v.translated(view->viewport()->mapTo(&window, QPoint(0, 0)));
    }

    // Steps from `from` along (dx, dy) to the first dark pixel; -1 when none within `reach`.
    static int darkWithin(const QImage& img, QPoint from, int dx, int dy, int reach) {
        for (int i = 0; i <= reach; ++i) {
            const QPoint at = from + QPoint(dx * i, dy * i);
            if (!img.rect().contains(at)) return -1;
            if (qGray(img.pixel(at)) < 110) return i;
        }
        return -1;
    }

    // Every cell of the table has a line on its four sides, just outside its text, wherever
    // that side is in sight.
    void expectGridAroundCells(Part part, QTextTable* t, const char* where) {
        QApplication::processEvents();
        const QImage img = window.grab().toImage();
        const QRect sight(view->viewport()->mapTo(&window, QPoint(0, 0)), view->viewport()->size());
        const double zoom = view->zoomPercent() / 100;
        const int reach = int(6 * zoom) + 3;  // padding and line, rounded
        int seen = 0;
        const auto expectLine = [&](QPoint from, int dx, int dy, const char* side) {
            if (!sight.contains(from) || !sight.contains(from + QPoint(dx, dy) * reach)) return;
            ++seen;
            EXPECT_GE(darkWithin(img, from, dx, dy, reach), 0) << side;
        };
        for (int r = 0; r < t->rows(); ++r)
            for (int k = 0; k < t->columns(); ++k) {
                SCOPED_TRACE(testing::Message() << where << " cell " << r << "," << k << " at " << zoom * 100 << " %");
                const QRectF text = onScreen(part, t->cellAt(r, k));
                const int midY = int(text.center().y()), nearLeft = int(text.left() + 4 * zoom);
                expectLine(QPoint(int(text.left()) - 1, midY), -1, 0, "left line");
                expectLine(QPoint(int(text.right()) + 1, midY), 1, 0, "right line");
                expectLine(QPoint(nearLeft, int(text.top()) - 1), 0, -1, "top line");
                expectLine(QPoint(nearLeft, int(text.bottom()) + 1), 0, 1, "bottom line");
            }
        EXPECT_GE(seen, 4) << where << ": the table is in sight";
    }

    QWidget window;
    PageView* view = nullptr;
};

}  // namespace

TEST_F(TablesOnScreen, GridLinesStandAroundTheCellsAtEveryZoom) {
    QTextTable* t = tableIn(Part::Body, 1);
    for (double zoom : {100.0, 75.0, 150.0, 200.0}) {
        view->setZoomPercent(zoom);
        view->horizontalScrollBar()->setValue(0);
        expectGridAroundCells(Part::Body, t, "first page");
        // The page wider than the view: its right half.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        expectGridAroundCells(Part::Body, t, "first page, scrolled right");
    }
}

TEST_F(TablesOnScreen, GridLinesFollowTheTableOnALaterPageScrolledTo) {
    QTextTable* t = tableIn(Part::Body, 70);
    ASSERT_GE(doc().pageCount(), 2);
    view->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
    view->ensureCaretVisible();
    for (int nudge : {0, 37, -53}) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + nudge);
        expectGridAroundCells(Part::Body, t, "later page");
    }
}

TEST_F(TablesOnScreen, GridLinesStandAroundTheCellsOfAHeaderTable) {
    QTextTable* t = tableIn(Part::Header, 0);
    for (double zoom : {100.0, 150.0}) {
        view->setZoomPercent(zoom);
        expectGridAroundCells(Part::Header, t, "header");
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        expectGridAroundCells(Part::Header, t, "header, scrolled right");
    }
}
