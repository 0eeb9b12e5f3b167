#include "platform/os/OutsideLibrary.h"

#include "platform/os/InstalledFile.h"
#include "platform/os/ProgramInfo.h"


#include <unistd.h>

namespace os {

OutsideLibrary::OutsideLibrary(const QString& baseName)
    : path_(programFile(QStringLiteral("lib") + baseName + QStringLiteral(".so"))), lib_(std::make_unique<QLibrary>()) {}

OutsideLibrary::~OutsideLibrary() {
    // Each loader has a name of its own (its descriptor's), so its handle is its own to give
    // back; the dynamic loader counts the loads of the one file underneath.
    if (loaded_) lib_->unload();
    lib_.reset();
    // Held until here: the name the library was loaded by stays this file's.
    if (fd_ >= 0) ::close(fd_);
}

bool OutsideLibrary::load() {
    if (loaded_) return true;
    // QLibrary would search the system paths for a relative name; ours is always absolute,
    // and a missing file must fail here. Only the installer's file is run, and the very file
    // checked is the one loaded (through its descriptor).
    if (fd_ < 0) {
        fd_ = InstalledFile::open(path_, &refusal_);
        if (fd_ < 0) return false;
        lib_->setFileName(QStringLiteral("/proc/self/fd/%1").arg(fd_));
    }
    loaded_ = lib_->load();
    return loaded_;
}

bool OutsideLibrary::isLoaded() const { return loaded_; }

QString OutsideLibrary::path() const { return path_; }

QString OutsideLibrary::errorString() const { return refusal_.isEmpty() ? lib_->errorString() : refusal_; }

QFunctionPointer OutsideLibrary::resolve(const char* symbol) const {
    return loaded_ ? lib_->resolve(symbol) : nullptr;
}

}  // namespace os
