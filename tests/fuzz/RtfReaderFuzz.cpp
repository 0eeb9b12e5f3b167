// libFuzzer harness of the RTF reader (see RtfFuzz.cmake); a broken property aborts, so
// libFuzzer keeps the input for tests/fuzz/RtfInputs.

#include "tests/fuzz/RtfFuzzCheck.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts for the layout. Never destroyed: at exit it would drop Qt's font caches out of
    // order and leave them behind as leaks, which stop a run in fork mode at its first input.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString broken = rtffuzz::check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "RTF property broken: %s\n", qPrintable(broken));
        std::abort();
    }
    return 0;
}
