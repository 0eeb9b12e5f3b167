#include "platform/image/LateLibrary.h"

#include <cstring>
#include <dlfcn.h>

namespace image {

LateLibrary::LateLibrary(const char* file) : file_(file) {}

bool LateLibrary::open(std::initializer_list<Entry> entries, QString* why) {
    std::call_once(once_, [&] {
        // Kept open for the process's life: the pointers handed out stay good.
        void* handle = ::dlopen(file_, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            why_ = QStringLiteral("%1 cannot be loaded: %2").arg(QString::fromLatin1(file_), QString::fromLocal8Bit(error ? error : ""));
            return;
        }
        for (const Entry& e : entries) {
            void* address = ::dlsym(handle, e.name);
            if (!address) {
                why_ = QStringLiteral("%1 lacks %2").arg(QString::fromLatin1(file_), QString::fromLatin1(e.name));
                return;
            }
            // POSIX lets a function's address travel as a data pointer of the same size.
            static_assert(sizeof(void (*)()) == sizeof(void*));
            std::memcpy(e.slot, &address, sizeof address);
        }
        opened_ = true;
    });
    if (!opened_ && why) *why = why_;
    return opened_;
}

}  // namespace image
