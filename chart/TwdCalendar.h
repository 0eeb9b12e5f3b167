#pragma once
// The weeks of a chart: week 1 begins on the admission day and each of a week's seven
// columns is one calendar day, so a day without readings keeps its place and a reading
// stands under its own date. A stay without an admission date, or with chart days dated
// before it, begins on its first chart day. The chart of an admission number alone (the
// records office's) shows its stays one after the other, each counted from its own
// admission. Also the days after the last operation, counted as the day of the stay is.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Connection;
class Query;
}

class TwdCalendar {
public:
    struct Week {
        QString stay;     // the admission count, as text
        QDate first;      // the date of the week's first column
        QDate admission;  // of the stay; invalid when unknown
    };

    // The days of the stay (`ruyuancount`), or of every stay of the admission number;
    // with `operatorName` only the days that user entered.
    void Load(const QString& zyh, std::optional<int> ruyuancount, const QString& operatorName = {});
    // The same on a connection of the caller's (a writer's, inside its transaction), quietly.
    void Load(db::Connection& connection, const QString& zyh, std::optional<int> ruyuancount);

    int WeekCount() const { return int(weeks_.size()); }
    // Week `page` from 1; an invalid first date when there is no such week.
    Week WeekAt(int page) const;
    // The stored days of week `page`: column (0-6) and key, by column; of two days on one
    // date the one saved last.
    QList<std::pair<int, QString>> DaysOf(int page) const;
    QDate AdmissionOf(const QString& stay) const { return admissions_.value(stay); }
    // Days from the stay's last operation on or before `date` to it; 0 on the operation's
    // own day and when there was none.
    int DaysAfterOperation(const QString& stay, const QDate& date) const;

    // A stored date text: "yyyy-MM-dd", also with one-digit month and day or slashes.
    static QDate ReadDate(const QString& text);

    // The days read, each with the stay it belongs to.
    struct Day {
        QString idNo, stay;
        QDate date;
    };
    const QList<Day>& Days() const { return days_; }
    // A day not stored yet counted in, as the loaded days are (its stay from the count stored
    // with it, `storedCount`); with `operation` its date is one of the stay's operations.
    // The days and the days after operations then read as after its insert; the weeks do not.
    Day AddDay(const QString& idNo, const QString& storedCount, const QDate& date, bool operation);

private:
    QString stayOf(const QString& stored, const QDate& date) const;
    void load(db::Connection* connection, const QString& zyh, std::optional<int> ruyuancount,
              const QString& operatorName);
    // A query on the connection given, else on the main one with its error box.
    bool read(db::Query& q, const QString& sql, const QVariantList& values) const;
    db::Connection* connection_ = nullptr;

    QMap<QString, QDate> admissions_;   // by admission count
    QList<Day> days_;
    QList<Week> weeks_;
    QMap<QString, QList<QDate>> operations_;   // by stay, in date order
};
