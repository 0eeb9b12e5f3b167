#include "core/TSqlDateBase.h"

#include "platform/db/AdvisoryLock.h"

namespace {

TDialectDataBase::Spelling serverSpelling() {
    TDialectDataBase::Spelling s;
    s.textOf = QStringLiteral("cast(%1 as varchar(50))");
    s.prefix7 = QStringLiteral("substring(%1, 1, 7)");
    // A code shorter than two characters gives the empty text instead of failing the list.
    s.withoutLast2 = QStringLiteral("left(%1, greatest(length(%1) - 2, 0))");
    s.nullAs = QStringLiteral("coalesce(%1, %2)");
    s.switchFunction = false;
    // The server's text comparison minds case; the searches never did.
    s.contains = QStringLiteral("ilike");
    // A key that is no whole number sorts last instead of failing the cast.
    s.numberOrder = QStringLiteral("case when %1 ~ '^ *[0-9]+ *$' then cast(trim(%1) as bigint) end desc nulls last");
    // The clock at the moment of the call, also inside a long transaction.
    s.serverTime = QStringLiteral("select clock_timestamp() as dt");
    return s;
}

}  // namespace

TSqlDateBase::TSqlDateBase(const Options& options) : TDialectDataBase(options, serverSpelling()) {}

TSqlDateBase::~TSqlDateBase() = default;

void TSqlDateBase::LockStay(const QString& zyh, const QString& ruyuancount) {
    db::Query q;
    Query(q, db::AdvisoryLock::Statement(db::AdvisoryLock::StayRecords), true,
          {zyh + QChar(0x1f) + ruyuancount.trimmed()});
}

void TSqlDateBase::OpenTemperatureChart(db::Query& query) {
    Query(query, QStringLiteral("select * from P_TWD(?, ?)"), true, {StayNo(), StayCount().trimmed()});
}
