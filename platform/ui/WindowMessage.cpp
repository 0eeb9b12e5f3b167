/*
 * Delivers a number and two integers to a QObject as a Qt event. send() delivers an event from the
 * stack, directly or through the receiver's thread, and returns after handling; post() hands a
 * heap event to Qt's queue, which deletes it. Both ignore a null window.
 */
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace ui {

WindowMessage::WindowMessage(int message, qintptr wParam, qintptr lParam)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type WindowMessage::eventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void WindowMessage::send(QObject* window, int message, qintptr wParam, qintptr lParam) {
    if (!window) return;
    if (QThread::currentThread() == window->thread()) {
        WindowMessage event(message, wParam, lParam);
        QCoreApplication::sendEvent(window, &event);
        return;
    }
    QPointer<QObject> target(window);
    // Holds the calling thread until the lambda has run. On the window's own thread that wait
    // would never end, hence the direct branch above.
    QMetaObject::invokeMethod(
        window,
        [target, message, wParam, lParam] {
            if (!target) return;
            WindowMessage event(message, wParam, lParam);
            QCoreApplication::sendEvent(target.data(), &event);
        },
        Qt::BlockingQueuedConnection);
}

void WindowMessage::post(QObject* window, int message, qintptr wParam, qintptr lParam) {
    if (window) QCoreApplication::postEvent(window, new WindowMessage(message, wParam, lParam));
}

}  // namespace ui
