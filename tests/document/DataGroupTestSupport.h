#pragma once
// Small helpers of the data-group and typical-case tests.

#include "core/TDMod.h"
#include "document/TDocKey.h"

#include <gtest/gtest.h>

namespace doctest {

// Runs a statement through the data module's database object; a failure fails the test.
inline void runSql(const QString& sql, const QVariantList& values = {}) {
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, false, values, &ok);
    EXPECT_TRUE(ok) << qPrintable(sql);
}

// An element of kind "数据组" bound to the group.
inline TDocKey dataGroupKey(const QString& guid, const QString& code) {
    TDocKey k;
    k.GUID = guid;
    k.kind = QStringLiteral("数据组");
    k.DateGroupNo = code;
    return k;
}

}  // namespace doctest
