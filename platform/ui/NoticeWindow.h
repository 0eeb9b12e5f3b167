#pragma once
// A notice that slides up at the bottom right of the screen, shows a title and a centred
// text for a while and then slides away.

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

namespace ui {

class NoticeWindow : public QWidget {
    Q_OBJECT
public:
    explicit NoticeWindow(QWidget* parent = nullptr);

    // Shows the text under the title for the given milliseconds.
    void ShowNotice(const QString& title, const QString& text, int milliseconds);
    QString Title() const;
    QString Text() const;
    int AnimationTime() const { return animationMs_; }
    void SetAnimationTime(int milliseconds) { animationMs_ = milliseconds; }

private:
    void slideAway();

    QLabel* title_;
    QLabel* text_;
    QTimer* hide_;
    QPropertyAnimation* slide_;
    int animationMs_ = 400;
};

}  // namespace ui
