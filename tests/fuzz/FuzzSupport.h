#pragma once
// What the fuzz harnesses share. Each harness defines LLVMFuzzerTestOneInput; a broken
// property aborts, so libFuzzer keeps the input and the corpus run of the suite fails.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The application object Qt's text layout needs (offscreen), made once.
void ensureApp();
// Where the harness may write files (the program folder of document code points there).
QString scratchFolder();
// Reports the broken property and aborts.
[[noreturn]] void fail(const char* what);
inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}
// The input as bytes, without a copy.
inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
