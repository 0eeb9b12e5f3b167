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

}  // namespace DateTimePattern
