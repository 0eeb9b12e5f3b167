// The rulers beside a page view: margins at the view's zoom and scroll, the indents of the
// caret's paragraph, margins set from code, and that they redraw themselves.

#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

constexpr double Px = PageSetup::pixelsPerMm;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The white text area of a ruler as drawn: first and last white pixel along a line
// across the paper band, above the scale (the indent marks must stand off the margins).
std::pair<int, int> whiteSpan(Ruler& ruler) {
    const QImage image = ruler.grab().toImage();
    const bool horizontal = ruler.orientation() == Qt::Horizontal;
    const int length = horizontal ? image.width() : image.height();
    const int across = 4;
    int first = -1, last = -1;
    for (int t = 0; t < length; ++t) {
        const QRgb px = horizontal ? image.pixel(t, across) : image.pixel(across, t);
        if (px != qRgb(255, 255, 255)) continue;
        if (first < 0) first = t;
        last = t;
    }
    return {first, last};
}

// Whether the ruler draws something dark within `x` ± 6 pixels on the row `y`.
bool darkNear(Ruler& ruler, double x, int y) {
    const QImage image = ruler.grab().toImage();
    for (int i = int(x) - 6; i <= int(x) + 6; ++i)
        if (i >= 0 && i < image.width() && qGray(image.pixel(i, y)) < 150) return true;
    return false;
}

class RulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* grid = new QGridLayout(&window);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        top = new Ruler(Qt::Horizontal);
        left = new Ruler(Qt::Vertical);
        view = new PageView;
        grid->addWidget(top, 0, 1);
        grid->addWidget(left, 1, 0);
        grid->addWidget(view, 1, 1);
        top->setView(view);
        left->setView(view);
        PageSetup page;  // A4 portrait, margins left 15, top 20, right 15, bottom 20
        page.leftMm = 15, page.topMm = 20, page.rightMm = 15, page.bottomMm = 20;
        doc().setPageSetup(page);
        QTextCursor c(doc().part(Part::Body));
        for (int i = 0; i < 120; ++i) {
            if (i) c.insertBlock();
            doc().insertText(c, QStringLiteral("第%1段 病程记录的正文。").arg(i + 1), 0);
        }
        // The caret's first paragraph is indented: its marks stand off the margins.
        QTextCursor first(doc().part(Part::Body));
        QTextBlockFormat f = first.blockFormat();
        f.setLeftMargin(48);
        f.setTextIndent(24);
        f.setRightMargin(30);
        first.setBlockFormat(f);
        view->setTextCursor(first);
        window.resize(900, 700);
        window.show();
        QApplication::processEvents();
    }
    Document& doc() const { return *view->document(); }
    // The page's left edge (horizontal) or the caret page's top (vertical) on the ruler.
    double pageEdge(const Ruler& r) const {
        const QRectF page = view->pageRect(r.orientation() == Qt::Horizontal ? 0 : view->currentPage());
        const QPoint shift = r.mapFromGlobal(view->viewport()->mapToGlobal(QPoint(0, 0)));
        return r.orientation() == Qt::Horizontal ? page.left() + shift.x() : page.top() + shift.y();
    }
    // The ruler shows margins `startMm` and `endMm` of a page `lengthMm` long at zoom z.
    void expectMargins(Ruler& r, double lengthMm, double startMm, double endMm) {
        const double z = view->zoomPercent() / 100;
        const RulerMarks m = r.marks();
        EXPECT_NEAR(m.pageStart, pageEdge(r), 0.01);
        EXPECT_NEAR(m.pageEnd - m.pageStart, lengthMm * Px * z, 0.01);
        EXPECT_NEAR(m.marginStart - m.pageStart, startMm * Px * z, 0.01);
        EXPECT_NEAR(m.pageEnd - m.marginEnd, endMm * Px * z, 0.01);
        EXPECT_NEAR(m.pixelsPerCm, 10 * Px * z, 0.01);
        const auto [first, last] = whiteSpan(r);
        const int length = r.orientation() == Qt::Horizontal ? r.width() : r.height();
        if (m.marginStart >= 0) {
            EXPECT_NEAR(first, m.marginStart, 1.0);
        }
        if (m.marginEnd <= length) {
            EXPECT_NEAR(last + 1, m.marginEnd, 1.0);
        }
    }
    void caretToBlock(int n) {
        QTextCursor c(doc().part(Part::Body)->findBlockByNumber(n));
        view->setTextCursor(c);
        QApplication::processEvents();
    }

    QWidget window;
    Ruler* top = nullptr;
    Ruler* left = nullptr;
    PageView* view = nullptr;
};

}  // namespace

TEST_F(RulerTest, MarginsAtTheViewsZoom) {
    for (double zoom : {200.0, 100.0, 50.0}) {
        SCOPED_TRACE(zoom);
        PaintCounter topPaints(top), leftPaints(left);
        view->setZoomPercent(zoom);
        QApplication::processEvents();
        EXPECT_GT(topPaints.paints, 0);
        EXPECT_GT(leftPaints.paints, 0);
        expectMargins(*top, 210, 15, 15);
        expectMargins(*left, 297, 20, 20);
    }
    EXPECT_DOUBLE_EQ(top->startMarginCm(), 1.5);
    EXPECT_DOUBLE_EQ(top->endMarginCm(), 1.5);
    EXPECT_DOUBLE_EQ(left->startMarginCm(), 2.0);
    EXPECT_DOUBLE_EQ(left->endMarginCm(), 2.0);
}

TEST_F(RulerTest, TheRulersFollowScrollingAndTheCaretsPage) {
    view->setZoomPercent(200);  // wider than the view: it scrolls sideways too
    QApplication::processEvents();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 100);
    ASSERT_GT(doc().pageCount(), 2);

    const double x = top->marks().marginStart;
    PaintCounter topPaints(top);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 100);
    QApplication::processEvents();
    EXPECT_GT(topPaints.paints, 0);
    EXPECT_NEAR(top->marks().marginStart, x - 100, 0.01);
    expectMargins(*top, 210, 15, 15);

    const double y = left->marks().pageStart;
    PaintCounter leftPaints(left);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 150);
    QApplication::processEvents();
    EXPECT_GT(leftPaints.paints, 0);
    EXPECT_NEAR(left->marks().pageStart, y - 150, 0.01);
    expectMargins(*left, 297, 20, 20);

    // The vertical ruler stands by the page of the caret.
    const int lastBlock = doc().part(Part::Body)->blockCount() - 1;
    caretToBlock(lastBlock);
    ASSERT_EQ(view->currentPage(), doc().pageCount() - 1);
    expectMargins(*left, 297, 20, 20);
    EXPECT_NEAR(left->marks().pageStart, pageEdge(*left), 0.01);

    // A narrower view centres the page elsewhere.
    caretToBlock(0);
    view->setZoomPercent(50);
    window.resize(700, 700);
    QApplication::processEvents();
    expectMargins(*top, 210, 15, 15);
}

TEST_F(RulerTest, TheIndentMarksFollowTheCaretsParagraph) {
    view->setZoomPercent(120);  // the whole width in view
    QApplication::processEvents();
    const double z = 1.2;

    // Indents are where the layout puts the text, on whole pixels: within a pixel of the page's.
    caretToBlock(1);  // a paragraph without indents
    RulerMarks m = top->marks();
    ASSERT_TRUE(m.hasIndents);
    EXPECT_NEAR(m.leftIndent, m.marginStart, 1.0);
    EXPECT_NEAR(m.firstIndent, m.marginStart, 1.0);
    EXPECT_NEAR(m.rightIndent, m.marginEnd, 1.0);
    EXPECT_TRUE(darkNear(*top, m.marginStart, 16));
    EXPECT_FALSE(left->marks().hasIndents);

    // The user moves up a line into the indented paragraph.
    PaintCounter paints(top);
    QTest::keyClick(view, Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(view->textCursor().blockNumber(), 0);
    EXPECT_GT(paints.paints, 0);
    m = top->marks();
    EXPECT_NEAR(m.leftIndent, m.marginStart + 48 * z, 1.0);
    EXPECT_NEAR(m.firstIndent, m.marginStart + 72 * z, 1.0);
    EXPECT_NEAR(m.rightIndent, m.marginEnd - 30 * z, 1.0);
    // The marks are drawn where the indents stand, and no longer at the margins.
    EXPECT_TRUE(darkNear(*top, m.leftIndent, 16));
    EXPECT_FALSE(darkNear(*top, m.marginStart, 16));
    EXPECT_TRUE(darkNear(*top, m.firstIndent, 1));
    EXPECT_FALSE(darkNear(*top, m.marginStart, 1));
    EXPECT_TRUE(darkNear(*top, m.rightIndent, 16));
    EXPECT_FALSE(darkNear(*top, m.marginEnd, 16));

    // An indent changed in place, the caret standing still, moves the marks too.
    QTextCursor same = view->textCursor();
    QTextBlockFormat f = same.blockFormat();
    f.setLeftMargin(96);
    same.setBlockFormat(f);
    QApplication::processEvents();
    EXPECT_NEAR(top->marks().leftIndent, top->marks().marginStart + 96 * z, 1.0);
}

TEST_F(RulerTest, MarginsSetFromCodeSetThePage) {
    PaintCounter paints(top);
    top->setMarginsCm(0, 2.5);
    left->setMarginsCm(3, 2.5);
    QApplication::processEvents();
    EXPECT_GT(paints.paints, 0);
    const PageSetup& page = doc().pageSetup();
    EXPECT_DOUBLE_EQ(page.leftMm, 0);
    EXPECT_DOUBLE_EQ(page.rightMm, 25);
    EXPECT_DOUBLE_EQ(page.topMm, 30);
    EXPECT_DOUBLE_EQ(page.bottomMm, 25);
    EXPECT_DOUBLE_EQ(top->startMarginCm(), 0);
    EXPECT_DOUBLE_EQ(top->endMarginCm(), 2.5);
    expectMargins(*top, 210, 0, 25);
    expectMargins(*left, 297, 30, 25);

    // Landscape paper set on the page: the horizontal ruler is the long side now.
    PageSetup turned = page;
    turned.orientation = PageSetup::Landscape;
    doc().setPageSetup(turned);
    QApplication::processEvents();
    expectMargins(*top, 297, 0, 25);
    expectMargins(*left, 210, 30, 25);

    // Without a view a ruler keeps its own margins; a view gone leaves it on its own.
    Ruler loose(Qt::Horizontal);
    loose.setMarginsCm(1, 2);
    EXPECT_DOUBLE_EQ(loose.startMarginCm(), 1);
    EXPECT_DOUBLE_EQ(loose.endMarginCm(), 2);
    EXPECT_NEAR(loose.marks().marginEnd - loose.marks().marginStart, (210 - 30) * Px, 0.01);
    delete view;
    view = nullptr;
    EXPECT_EQ(top->view(), nullptr);
    EXPECT_DOUBLE_EQ(top->startMarginCm(), 1.5);  // its own page, the default one
    top->grab();
}
