#pragma once
// A name or code that a dictionary holds once: the check before a row is written, so a
// duplicate is refused in words ("该…已存在,请返回更改！") and the row is not written.

#include <QString>
#include <QVariantList>

namespace admin {

struct Duplicate {
    // Shows text when the query finds a row; true then, and when the check cannot be run
    // (the database object has said why).
    static bool Refuse(const QString& caption, const QString& sql, const QVariantList& values, const QString& text);
};

}  // namespace admin
