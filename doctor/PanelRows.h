#pragma once
// What the main window's side panels share: the user they work for and their reads.

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QString>
#include <QVariantList>

namespace panels {

inline QString userName() { return DMod ? DMod->person.XM : QString(); }
inline QString userDepartment() { return DMod ? DMod->person.ksmc : QString(); }

// The rows of one statement; false (after the database's box) when it failed.
inline bool rows(db::Query& q, const QString& sql, const QVariantList& values) {
    if (!DMod || !DMod->db) return false;
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    return ok;
}

}  // namespace panels
