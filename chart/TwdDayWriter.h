#pragma once
// The one way a chart day goes into storage, for every desk's data entry. A save or delete
// runs in one transaction (the file's write lock on SQLite). On PostgreSQL it locks the
// admission number's chart days from its start, so two desks writing days of one stay
// wait for each other instead of counting from each other's half-done change, and a new
// day takes the table's key lock only for its last two statements (its row and its
// slots), so a second workstation waits that long at most, never takes the same key and
// saves of other stays are not held up by a stay's reading and recounting. Inside the
// transaction the stay's archived flag is read (StayArchive), so a stay archived meanwhile
// at another desk is refused; a day after today is refused. A corrected day keeps its key.
// When the days' operations change, the days after the operation stored with the days
// that follow them (the counts the forms proposed) are corrected in the same transaction;
// a count typed otherwise is left and reported (Disagreeing).

#include "chart/TTwdDate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {
class Connection;
}
class KeyTransaction;
class TwdCalendar;

class TwdDayWriter {
public:
    explicit TwdDayWriter(db::Connection& connection);

    struct Day {
        QString zyh;
        QVariant ruyuancount;   // the stay; invalid where the form knows none
        QDate date;
        // The day row's other columns (date, values, inputdatetime, operator) and values.
        QStringList columns;
        QVariantList values;
        QList<Ttwdatesub> times;
        bool cooling = true;    // wljw is written
    };

    // The next idNo: the saving day's "yyyyMMdd" and a counter of 5 digits over all stays.
    QString NextId();
    // Removes the days `gone` with their slots, then writes the day over `edited` (its key
    // kept) or, with none, as a new day with the next key, and its slots in order. False
    // with Error() when refused (Refused()) or failed; nothing has changed then. Inside a
    // transaction of the caller's it joins that.
    bool Save(const Day& day, const QString& edited = {}, const QStringList& gone = {});
    // Removes the day with its slots; a day no longer there is no error.
    bool Delete(const QString& id);

    QString Id() const { return id_; }       // the key of the day written
    QString Error() const { return error_; }
    bool Refused() const { return refused_; }
    // The days (date, count stored, count of the operations) whose typed days after the
    // operation no longer agree with the operations after the last save or delete.
    const QStringList& Disagreeing() const { return disagreeing_; }

    // What the user is told of an archived stay and of a day that has not come.
    static QString ArchivedText();
    static QString FutureText(const QDate& date);

private:
    struct Stay {
        QString zyh;
        QVariant ruyuancount;
    };
    bool run(const QString& sql, const QVariantList& values);
    bool taken(const QString& id);
    bool stayOf(const QString& id, Stay& stay, bool& found);
    bool refuse(const QString& message);
    // Refuses an archived (or unreadable) stay.
    bool open(const Stay& stay);
    // The admission number's chart days, until the transaction ends (PostgreSQL).
    bool lockStay(const QString& zyh);
    bool insertSlots(const QString& id, const Day& day);
    // The stored days of the stay as `after` counts them: the counts proposed as `before`
    // counted them corrected, typed ones reported.
    bool followOperations(const Stay& stay, const TwdCalendar& before, const TwdCalendar& after);
    bool commit(KeyTransaction& transaction);
    static QString disagreement(const QDate& date, const QString& typed, const QString& now);

    db::Connection& c_;
    QString id_, error_;
    bool refused_ = false;
    QStringList disagreeing_;
};
