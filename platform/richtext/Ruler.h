#pragma once
// The rulers beside a page view. The horizontal ruler shows the page's width with its left
// and right margins and the indents of the caret's paragraph (first line, left, right);
// the vertical one shows the height of the caret's page with its top and bottom margins.
// Both count centimetres from the margin, at the view's zoom and scroll, and follow the
// view by themselves: a change of margins or paper, zoom, scroll, the view's size or the
// caret's paragraph redraws them. The user changes nothing on them.
//
// Their margins can be read and set from code. Bound to a view they are the margins of
// the view's page, so setting them sets the page; a ruler without a view keeps its own
// (on an A4 page at 100 %).
//
//   auto* top = new richtext::Ruler(Qt::Horizontal, panel);
//   top->setView(view);
//   top->setMarginsCm(0, 0);  // the page's left and right margins

#include <QWidget>
#include <memory>

namespace richtext {

class PageView;

// Where a ruler draws its marks, in its own pixels along its length.
struct RulerMarks {
    double pageStart = 0, pageEnd = 0;      // the paper's edges
    double marginStart = 0, marginEnd = 0;  // the text area lies between them
    double pixelsPerCm = 0;
    // The horizontal ruler of a bound view: the caret paragraph's indents.
    bool hasIndents = false;
    double firstIndent = 0, leftIndent = 0, rightIndent = 0;
};

class Ruler : public QWidget {
    Q_OBJECT
public:
    explicit Ruler(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~Ruler() override;

    Qt::Orientation orientation() const;
    void setView(PageView* view);  // nullptr: no view
    PageView* view() const;

    // In centimetres: left and right on the horizontal ruler, top and bottom on the
    // vertical one.
    double startMarginCm() const;
    double endMarginCm() const;
    void setMarginsCm(double start, double end);

    // The vertical ruler shows the body band as laid out: a header taller than the top
    // margin moves the band's start down, as the text is.
    RulerMarks marks() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void followDocument();
    void refresh();
};

}  // namespace richtext
