/*
 * Drives a small frameless window by one position animation and one single-shot timer. ShowNotice
 * fills the labels, slides the window in and starts the timer; its timeout calls slideAway, which
 * runs the same animation downwards and hides the window at the end. Both directions share slide_,
 * so each stops it before setting new ends.
 */
#include "platform/ui/NoticeWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

NoticeWindow::NoticeWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("suiMSNPopForm"));
    // The notice must not take the keyboard focus from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(260, 150);
    // Style sheets write the :: of a namespace as two hyphens. A QWidget subclass paints such a
    // background only with WA_StyledBackground, set below.
    setStyleSheet(QStringLiteral("ui--NoticeWindow { background: #f4f8ff; border: 1px solid #7a9cd3; }"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(text_, 1);
    hide_ = new QTimer(this);
    hide_->setSingleShot(true);
    connect(hide_, &QTimer::timeout, this, &NoticeWindow::slideAway);
    slide_ = new QPropertyAnimation(this, "pos", this);
}

// May be called while an earlier notice is still up: the texts change, the slide begins anew and
// the timer restarts. The time counts from the start of the slide, so it includes the way in.
void NoticeWindow::ShowNotice(const QString& title, const QString& text, int milliseconds) {
    title_->setText(title);
    text_->setText(text);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // On an area of 1920 by 1040 at the origin, right() is 1919 and bottom() 1039, so the window
    // rests at 1651, 881.
    const QPoint shown(area.right() - width() - 8, area.bottom() - height() - 8);
    slide_->stop();
    // A slideAway cut short leaves its hide connection waiting; without this the new notice would
    // vanish as soon as it had slid in.
    disconnect(slide_, &QPropertyAnimation::finished, this, &QWidget::hide);
    slide_->setDuration(animationMs_);
    slide_->setStartValue(QPoint(shown.x(), area.bottom()));
    slide_->setEndValue(shown);
    show();
    slide_->start();
    hide_->start(milliseconds);
}

QString NoticeWindow::Title() const { return title_->text(); }
QString NoticeWindow::Text() const { return text_->text(); }

void NoticeWindow::slideAway() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int bottom = screen ? screen->availableGeometry().bottom() : 768;
    slide_->stop();
    slide_->setDuration(animationMs_);
    // Starts from where the window is now, which need not be its resting place.
    slide_->setStartValue(pos());
    slide_->setEndValue(QPoint(x(), bottom));
    connect(slide_, &QPropertyAnimation::finished, this, &QWidget::hide, Qt::SingleShotConnection);
    slide_->start();
}

}  // namespace ui
