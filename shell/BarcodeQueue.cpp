#include "shell/BarcodeQueue.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// How often a waiting request looks whether the box above the window has gone.
constexpr int kRetryMs = 200;

}  // namespace

BarcodeQueue::BarcodeQueue(QObject* parent, QWidget* window, std::function<void(const QByteArray&)> act)
    : QObject(parent), window_(window), act_(std::move(act)), retry_(new QTimer(this)) {
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &BarcodeQueue::deliver);
}

bool BarcodeQueue::Take(const QByteArray& data) {
    if (waiting_.size() >= Capacity) return false;
    waiting_.append(data);
    // Acted on once the sender has its answer: acting may ask the user first.
    QTimer::singleShot(0, this, &BarcodeQueue::deliver);
    return true;
}

bool BarcodeQueue::MayAct() const {
    if (acting_) return false;
    // The workstation's own window runs modally under its login; anything modal above it
    // is a box or dialog the user is answering.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == window_->window();
}

void BarcodeQueue::deliver() {
    while (!waiting_.isEmpty()) {
        if (!MayAct()) {
            if (!retry_->isActive()) retry_->start();
            return;
        }
        const QByteArray data = waiting_.takeFirst();
        acting_ = true;
        // Acting may end the window, and this queue with its server.
        const QPointer<BarcodeQueue> alive(this);
        act_(data);
        if (!alive) return;
        acting_ = false;
    }
    retry_->stop();
}
