#pragma once
// The barcode requests a workstation has taken but not yet acted on. A request is acted on
// as soon as the program may change its patient: not while a box or dialog of its own is
// open above the main window, nor while an earlier request is still being acted on (it
// may be asking the user). Requests wait in the order they came; a sender whose request
// finds the queue full is told that it was not taken.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>

class QTimer;
class QWidget;

class BarcodeQueue : public QObject {
    Q_OBJECT
public:
    // The most requests that wait at once.
    static constexpr int Capacity = 8;

    // Owned by parent (the window's barcode server: its requests go with it).
    BarcodeQueue(QObject* parent, QWidget* window, std::function<void(const QByteArray&)> act);

    // False when the request cannot wait (the queue is full): it is dropped.
    bool Take(const QByteArray& data);
    qsizetype Waiting() const { return waiting_.size(); }
    // Whether the window may act on a request now.
    bool MayAct() const;

private:
    void deliver();

    QWidget* window_;
    std::function<void(const QByteArray&)> act_;
    QList<QByteArray> waiting_;
    QTimer* retry_;
    bool acting_ = false;
};
