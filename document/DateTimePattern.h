#pragma once
// Date-time patterns as the element editor stores them ("yyyy-mm-dd hh:nn", "yyyy年mm月dd日"):
// yyyy/yy year, m/mm month (minutes right after an hour), d/dd day, ddd/dddd day name,
// h/hh hour, n/nn minute, s/ss second, z/zzz millisecond, am/pm and a/p, quoted literals;
// every other character is copied.

#include <QDateTime>
#include <QString>
#include <optional>

namespace DateTimePattern {

// None when the date-time is invalid. An empty pattern gives date and time of day.
std::optional<QString> format(const QDateTime& value, const QString& pattern);
// A date with an optional time of day, as the databases and the system write them
// ("2026-03-01 08:30:00", "2026/3/1 8:30", "2026-03-01T08:30:00"); anything else: none.
std::optional<QDateTime> parse(const QString& text);
// The part of a date-time text that a time format of the element key dialog names: "年",
// "月", "日", "时", "分", "秒" as plain numbers, "时:分" the two joined by ":", "上/下午" "上"
// before 13 o'clock and "下" after; any other name gives the date ("yyyy-MM-dd"). Empty
// input, or a text that is no date, comes back unchanged.
QString datePart(const QString& part, const QString& dateTime);

}  // namespace DateTimePattern
