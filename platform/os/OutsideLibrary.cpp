#include "platform/os/OutsideLibrary.h"

#include "platform/os/ProgramInfo.h"

#include <QFileInfo>

namespace os {

OutsideLibrary::OutsideLibrary(const QString& baseName)
    : lib_(std::make_unique<QLibrary>(programFile(QStringLiteral("lib") + baseName + QStringLiteral(".so")))) {}

OutsideLibrary::~OutsideLibrary() {
    if (lib_->isLoaded()) lib_->unload();
}

bool OutsideLibrary::load() {
    if (lib_->isLoaded()) return true;
    // QLibrary would search the system paths for a relative name; ours is always absolute,
    // and a missing file must fail here.
    if (!QFileInfo::exists(lib_->fileName())) return false;
    return lib_->load();
}

bool OutsideLibrary::isLoaded() const { return lib_->isLoaded(); }

QString OutsideLibrary::path() const { return lib_->fileName(); }

QString OutsideLibrary::errorString() const { return lib_->errorString(); }

QFunctionPointer OutsideLibrary::resolve(const char* symbol) const {
    return lib_->isLoaded() ? lib_->resolve(symbol) : nullptr;
}

}  // namespace os
