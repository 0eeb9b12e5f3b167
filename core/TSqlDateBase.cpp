#include "core/TSqlDateBase.h"

TSqlDateBase::TSqlDateBase(const Options& options) : TDataBase(options) {}

TSqlDateBase::~TSqlDateBase() = default;
