#pragma once
// The private window messages of the suite, delivered as events to a window on the user
// interface thread. send() waits until the window has handled the message, also when it
// is called from a worker thread; post() queues it.

#include <QEvent>
#include <QObject>

namespace ui {

class WindowMessage : public QEvent {
public:
    WindowMessage(int message, qintptr wParam, qintptr lParam);
    int message() const { return message_; }
    qintptr wParam() const { return wParam_; }
    qintptr lParam() const { return lParam_; }

    // The event type every window message travels as.
    static QEvent::Type eventType();

    static void send(QObject* window, int message, qintptr wParam = 0, qintptr lParam = 0);
    static void post(QObject* window, int message, qintptr wParam = 0, qintptr lParam = 0);

private:
    int message_;
    qintptr wParam_;
    qintptr lParam_;
};

}  // namespace ui
