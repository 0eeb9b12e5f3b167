#pragma once
// The dialect of the local SQLite file "emr.mdb": it writes the SQL of the dialect operations
// for that engine.

#include "core/TDataBase.h"

class TAccessDateBase : public TDataBase {
public:
    explicit TAccessDateBase(const Options& options = Options::Doctor());
    ~TAccessDateBase() override;
};
