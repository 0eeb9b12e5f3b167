#pragma once
// A system library that few documents need (the metafile readers, OpenJPEG), opened the first
// time one does instead of at every program start: the programs do not link it, so a print
// job or a form that never meets such a picture does not load it. A library that cannot be
// opened, or lacks one of its entry points, is found missing with the reason.

#include <QString>

#include <initializer_list>
#include <mutex>

namespace image {

class LateLibrary {
public:
    // Where one entry point goes: a function pointer of the entry's own type.
    struct Entry {
        const char* name;
        void* slot;
    };
    template <typename F>
    static Entry entry(const char* name, F*& slot) {
        return {name, &slot};
    }

    // `file` is the library's run-time name ("libopenjp2.so.7").
    explicit LateLibrary(const char* file);

    // Opens it and fills the entries, the first time only; false with the reason (in
    // `why`) when the library or one of the entries is missing.
    bool open(std::initializer_list<Entry> entries, QString* why = nullptr);

private:
    const char* file_;
    std::once_flag once_;
    bool opened_ = false;
    QString why_;
};

}  // namespace image
