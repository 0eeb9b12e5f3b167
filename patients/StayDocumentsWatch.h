#pragma once
// Notices what another desk saved for the stay a record tree shows: every few seconds, and
// when the tree's window becomes active, it reads a digest of the stay's records and chart
// days and says when it differs from the one the tree was last built from. The checks are
// left out while a dialog or menu is open or a transaction runs, and a failed read says
// nothing (the digest stays as it was).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;
class TDataBase;

class StayDocumentsWatch : public QObject {
    Q_OBJECT
public:
    // Stay: the data module's inpatient number and admission count; EveryAdmission: all
    // admissions of the inpatient number (the records office's tree).
    enum class Scope { Stay, EveryAdmission };

    StayDocumentsWatch(QWidget* tree, Scope scope);

    // The tree now shows the data module's current stay as stored.
    void Reset();
    // The tree shows no stay: nothing to watch until the next Reset.
    void Forget() { shown_.clear(); }
    // Reads the digest now and emits Changed() when it differs; true when it did.
    bool Check();

    // The records (but the basic-information documents, which the doctor's tree makes
    // anew at every build) and chart days of a stay; empty when they cannot be read.
    static QByteArray Digest(TDataBase& db, const QString& zyh, const QString& count, Scope scope);
    static constexpr int IntervalMs = 2000;

signals:
    void Changed();

private:
    bool mayCheck() const;
    QByteArray current() const;

    QPointer<QWidget> tree_;
    Scope scope_;
    QTimer* timer_;
    QByteArray shown_;
};
