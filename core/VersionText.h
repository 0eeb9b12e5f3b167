#pragma once
// Program versions as the suite stores them in table ver ("6.3.4.0"): compared by their
// numeric parts, so 4.10.0 is newer than 4.6.2. Missing parts count as 0; an empty text
// sorts below every version.

#include <QString>

class TDataBase;
namespace db {
class Connection;
}

class VersionText {
public:
    // Negative, 0 or positive as a sorts below, equal to or above b.
    static int Compare(const QString& a, const QString& b);
    static bool Below(const QString& a, const QString& b) { return Compare(a, b) < 0; }

    // The version stored for a program: ver of the first row of table ver whose product is
    // the number; of the first row when the table has no column product; empty when the
    // table is missing or cannot be read.
    static QString ReadStored(TDataBase& db, int productNo);
    static QString ReadStored(db::Connection& c, int productNo);
};
