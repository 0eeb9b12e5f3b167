/*
 * Corrects where top-level windows stand by watching their Show events. One filter sits on the
 * application and pushes windows back into the free area of a screen; the other belongs to a
 * single window and centres it on its owner. Both act once near the show and again after 150 ms,
 * when the frame has its size. The rectangles come from CentredOn and KeptOnScreen, which only
 * calculate and move nothing.
 */
#include "platform/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

void keepOnScreen(QWidget* window) {
    // A maximized window is placed by the window manager, and then fits; one that does not
    // support maximizing leaves the frame where the program put it.
    if (!window || !window->isVisible() || window->isFullScreen()) return;
    const QRect frame = window->frameGeometry();
    QScreen* screen = window->screen();
    // The window's own screen counts only if the frame touches its free area; otherwise the screen
    // under the frame's centre is taken, and the primary one when there is none.
    if (!screen || !screen->availableGeometry().intersects(frame)) screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect kept = KeptOnScreen(frame, screen->availableGeometry());
    if (kept.topLeft() != frame.topLeft()) window->move(window->pos() + (kept.topLeft() - frame.topLeft()));
}

// Looks at each window when it shows, and again once the window manager has framed it.
class ScreenKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) return false;
        // The window may be deleted before a timer fires; the guarded pointer is then null and
        // keepOnScreen returns at once.
        QPointer<QWidget> window(w);
        for (int ms : {0, 150}) QTimer::singleShot(ms, this, [window] { keepOnScreen(window); });
        return false;
    }
};

// Centres a window on its owner when it shows, and again after the window manager framed it;
// a window the user has moved meanwhile stays where it was put.
class OwnerCentring : public QObject {
public:
    // As a child of the window the filter dies with it, and its pending timers with the filter, so
    // window_ needs no guard.
    explicit OwnerCentring(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Show) return false;
        centre();
        for (int ms : {0, 150})
            QTimer::singleShot(ms, this, [this] {
                if (window_->isVisible() && window_->geometry().topLeft() == placed_) centre();
            });
        return false;
    }

private:
    void centre() {
        // The parent may be a control inside a form, so its top-level window is taken as the
        // owner.
        const QWidget* owner = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
        if (!owner || !owner->isVisible()) {
            CentreOnScreen(window_);
        } else {
            const QRect frame = CentredOn(window_->frameGeometry(), owner->frameGeometry());
            window_->move(window_->pos() + (frame.topLeft() - window_->frameGeometry().topLeft()));
        }
        placed_ = window_->geometry().topLeft();
    }

    QWidget* window_;
    QPoint placed_;
};

}  // namespace

QRect CentredOn(const QRect& frame, const QRect& owner) {
    QRect centred = frame;
    // Only the position changes. A 400 x 300 frame on an owner at (100, 100) of 800 x 600 goes to
    // (300, 250).
    centred.moveCenter(owner.center());
    return centred;
}

void KeepCentredOnOwner(QWidget* window) {
    if (window && !window->findChild<OwnerCentring*>(QString(), Qt::FindDirectChildrenOnly)) new OwnerCentring(window);
}

void CentreOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

QRect KeptOnScreen(const QRect& frame, const QRect& area) {
    QRect kept = frame;
    const auto along = [](int start, int size, int areaStart, int areaSize) {
        // Without this case the upper bound below would lie before the lower one. Otherwise a
        // start of 1800 with size 400 in an area from 0 to 1920 is drawn back to 1520.
        if (size >= areaSize) return areaStart;
        return qBound(areaStart, start, areaStart + areaSize - size);
    };
    kept.moveTo(along(frame.x(), frame.width(), area.x(), area.width()),
                along(frame.y(), frame.height(), area.y(), area.height()));
    return kept;
}

void KeepWindowsOnScreen() {
    // The keeper belongs to the application and this pointer clears itself with it, so a second
    // call adds no second filter.
    static QPointer<ScreenKeeper> keeper;
    if (keeper || !QCoreApplication::instance()) return;
    keeper = new ScreenKeeper(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keeper);
}

}  // namespace ui
