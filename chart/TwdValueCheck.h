#pragma once
// What a chart value may hold: a reading a body can have, field by field, the same on every
// desk. The data entry holds what is typed to the characters the field takes (a refused
// character gets a word), checks a cell when it is left and every value again before a day
// is saved, and stores a number as it reads ("-0" as "0", "036.5" as "36.5").

#include <QRegularExpression>
#include <QString>

class TwdValueCheck {
public:
    enum class Kind {
        Free,          // any text within its column's length
        Temperature,   // oral, axillary, rectal and after physical cooling
        Pulse,         // pulse and heart rate
        Respiration,
        Pressure,      // one blood-pressure reading, systolic over diastolic
        Weight,
        Height,
        Amount,        // intake and output in ml
        Stools,
    };

    TwdValueCheck() = default;
    TwdValueCheck(Kind kind, const QString& name) : kind_(kind), name_(name) {}

    // The check of a slot column (kb, yb, gb, mb, hx, xl, wljw) and of a day column
    // (edt_… or the older zryl, pc_db, …), named for messages.
    static TwdValueCheck ForSlot(const QString& column, const QString& name);
    static TwdValueCheck ForDay(const QString& column, const QString& name);

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    bool isFree() const { return kind_ == Kind::Free; }

    // Empty when `value` may be stored, which it then holds as stored; else the message,
    // naming the field, the value and what it may be. An empty value is always right.
    // `classic`: the doctor's entry's own short texts where it has them (oral, axillary and
    // rectal temperature, pulse and heart rate).
    QString Problem(QString& value, bool classic = false) const;
    // What may stand in the field while it is typed (whole text, partial input included).
    QRegularExpression Typing() const;
    // The word for a character the field refused; `typed` may be empty (a paste).
    QString RefusedWord(const QString& typed) const;

private:
    struct Limits {
        double low, high;
        bool whole;
        const char* unit;
    };
    Limits limits() const;
    QString what() const;   // "34-44℃之间的数字"
    QString problem(const QString& value) const;

    Kind kind_ = Kind::Free;
    QString name_;
    QString classic_;   // the short text of the column, empty where there is none
};
