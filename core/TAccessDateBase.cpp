#include "core/TAccessDateBase.h"

TAccessDateBase::TAccessDateBase(const Options& options) : TDataBase(options) {}

TAccessDateBase::~TAccessDateBase() = default;
