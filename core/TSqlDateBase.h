#pragma once
// The dialect of the networked PostgreSQL database: it writes the SQL of the dialect operations
// for that engine.

#include "core/TDataBase.h"

class TSqlDateBase : public TDataBase {
public:
    explicit TSqlDateBase(const Options& options = Options::Doctor());
    ~TSqlDateBase() override;
};
