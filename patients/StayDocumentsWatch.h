#pragma once
// Notices what another desk saved for the stay a record tree shows: every few seconds, and
// when the tree's window becomes active, it reads a digest of the stay's records and chart
// days and says when it differs from the one the tree was last built from; it also says
// when the stay was archived or un-archived meanwhile. The checks are left out while a
// dialog or menu is open or a transaction runs, and a failed read says nothing (the digest
// stays as it was).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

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
    void Forget() {
        shown_.clear();
        archived_.reset();
    }
    // Reads the digest now and emits Changed() when it differs; true when it did.
    bool Check();

    // The records (but the basic-information documents, which the doctor's tree makes
    // anew at every build) and chart days of a stay; empty when they cannot be read.
    static QByteArray Digest(TDataBase& db, const QString& zyh, const QString& count, Scope scope);
    static constexpr int IntervalMs = 2000;

signals:
    void Changed();
    // The stay's archived flag in the database is not the data module's of the last Reset
    // (or the one told before).
    void ArchiveChanged(bool archived);

private:
    bool mayCheck() const;
    QByteArray current() const;
    // The stay's archived flag; nothing when it cannot be read.
    std::optional<bool> archivedNow() const;

    QPointer<QWidget> tree_;
    Scope scope_;
    QTimer* timer_;
    QByteArray shown_;
    std::optional<bool> archived_;
};
