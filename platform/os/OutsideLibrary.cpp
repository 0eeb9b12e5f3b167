#include "platform/os/OutsideLibrary.h"

#include "platform/os/InstalledFile.h"
#include "platform/os/ProgramInfo.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <unistd.h>

namespace os {

OutsideLibrary::OutsideLibrary(const QString& baseName)
    : path_(programFile(QStringLiteral("lib") + baseName + QStringLiteral(".so"))), lib_(std::make_unique<QLibrary>()) {}

namespace {

// QLibrary objects of one file share one handle, and the first unload() of any of them
// closes it under the others (a second registration dialog lost its decoder when the
// first was freed). So the loads of a file are counted here, and only the last gives it
// back.
// Never destroyed: a library held by a static object is given back after static
// destruction has begun.
QMutex& loadsMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}
QHash<QString, int>& loads() {
    static auto* counts = new QHash<QString, int>;
    return *counts;
}

}  // namespace

OutsideLibrary::~OutsideLibrary() {
    if (loaded_) {
        QMutexLocker lock(&loadsMutex());
        if (--loads()[lib_->fileName()] == 0) {
            loads().remove(lib_->fileName());
            lib_->unload();
        }
    }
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
    QMutexLocker lock(&loadsMutex());
    loaded_ = lib_->load();
    if (loaded_) ++loads()[lib_->fileName()];
    return loaded_;
}

bool OutsideLibrary::isLoaded() const { return loaded_; }

QString OutsideLibrary::path() const { return path_; }

QString OutsideLibrary::errorString() const { return refusal_.isEmpty() ? lib_->errorString() : refusal_; }

QFunctionPointer OutsideLibrary::resolve(const char* symbol) const {
    return loaded_ ? lib_->resolve(symbol) : nullptr;
}

}  // namespace os
