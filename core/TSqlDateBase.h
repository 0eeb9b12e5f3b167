#pragma once
// The dialect of the networked PostgreSQL database: the server spelling of the dialect
// operations (coalesce, case, substring), the chart through the function P_TWD, and an
// advisory lock on the stay while its records are added.

#include "core/TDialectDataBase.h"

class TSqlDateBase : public TDialectDataBase {
public:
    explicit TSqlDateBase(const Options& options = Options::Doctor());
    ~TSqlDateBase() override;

    void OpenTemperatureChart(db::Query& query) override;

    void LockStay(const QString& zyh, const QString& ruyuancount) override;
};
