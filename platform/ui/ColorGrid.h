#pragma once
// A row (or grid) of the 16 standard colours: a left click picks the foreground colour, a
// right click the background colour; the cells show "FG" and "BG". released() comes after
// every mouse release on the grid, whichever button, when the choice is already made.

#include <QColor>
#include <QList>
#include <QWidget>

namespace ui {

class ColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget* parent = nullptr, int columns = 16);

    // Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime, yellow,
    // blue, fuchsia, aqua, white.
    static const QList<QColor>& standardColors();
    // Their names, for lists of colours.
    static const QStringList& standardColorNames();

    int foregroundIndex() const { return fg_; }
    int backgroundIndex() const { return bg_; }
    void setForegroundIndex(int index);
    void setBackgroundIndex(int index);
    QColor foregroundColor() const { return standardColors().at(fg_); }
    QColor backgroundColor() const { return standardColors().at(bg_); }
    QRect cellRect(int index) const;
    QSize sizeHint() const override;

signals:
    void released(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int indexAt(const QPoint& p) const;
    int columns_;
    int fg_ = 0;
    int bg_ = 15;
};

}  // namespace ui
