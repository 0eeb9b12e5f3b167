#pragma once
// The chart's host picture: a widget that shows its canvas, an image of its own size that
// the renderer paints the zoomed page onto.

#include <QImage>
#include <QWidget>

class TwdImage : public QWidget {
    Q_OBJECT
public:
    explicit TwdImage(QWidget* parent = nullptr);

    QImage& Canvas() { return canvas_; }
    const QImage& Canvas() const { return canvas_; }
    // A white canvas of the widget's present size.
    void ResetCanvas();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage canvas_;
};
