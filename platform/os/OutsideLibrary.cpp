#include "platform/os/OutsideLibrary.h"

#include "platform/os/ProgramInfo.h"

#include <QFileInfo>

namespace os {

OutsideLibrary::OutsideLibrary(const QString& baseName)
    : lib_(std::make_unique<QLibrary>(programFile(QStringLiteral("lib") + baseName + QStringLiteral(".so")))) {}

OutsideLibrary::~OutsideLibrary() {
    if (loaded_) lib_->unload();
}

// QLibrary objects of one file share their state: isLoaded() is true once any of them has
// loaded it, so each object counts its own load and gives back only that.
bool OutsideLibrary::load() {
    if (loaded_) return true;
    // QLibrary would search the system paths for a relative name; ours is always absolute,
    // and a missing file must fail here.
    if (!QFileInfo::exists(lib_->fileName())) return false;
    loaded_ = lib_->load();
    return loaded_;
}

bool OutsideLibrary::isLoaded() const { return loaded_; }

QString OutsideLibrary::path() const { return lib_->fileName(); }

QString OutsideLibrary::errorString() const { return lib_->errorString(); }

QFunctionPointer OutsideLibrary::resolve(const char* symbol) const {
    return loaded_ ? lib_->resolve(symbol) : nullptr;
}

}  // namespace os
