#pragma once
// A button drawn only from its three bitmaps: up, down (pressed) and hot (under the mouse).
// Without bitmaps it draws nothing of its own and still clicks.

#include <QAbstractButton>
#include <QPixmap>

class BmpButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BmpButton(QWidget* parent = nullptr);

    // Loads the three bitmaps; false when one of the files cannot be read.
    bool LoadBitmaps(const QString& up, const QString& down, const QString& hot);
    bool HasBitmaps() const { return !up_.isNull(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QPixmap up_, down_, hot_;
    bool hot = false;
};
