#pragma once
// The dialect of the local SQLite file "emr.mdb": the Jet spelling of the dialect
// operations (iif, Switch, CStr, Mid, len), and the chart table built inside the file.

#include "core/TDialectDataBase.h"

class TAccessDateBase : public TDialectDataBase {
public:
    explicit TAccessDateBase(const Options& options = Options::Doctor());
    ~TAccessDateBase() override;

    void OpenTemperatureChart(db::Query& query) override;
    // Rebuilds Emr_TWDMAIN from VIEW_TWDB for one stay and opens it on the query.
    static void BuildTemperatureChart(TDataBase& database, db::Query& query, const QString& zyh,
                                      const QString& ruyuancount);
};
