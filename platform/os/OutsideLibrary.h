#pragma once
// An outside library loaded at run time by absolute path from the program folder, so a
// missing library is found missing rather than picked up from elsewhere on the machine, and
// only a file the installer wrote is run (InstalledFile).

#include <QLibrary>
#include <QString>
#include <memory>

namespace os {

class OutsideLibrary {
public:
    explicit OutsideLibrary(const QString& baseName);  // "Plexcodec" → <program folder>/libPlexcodec.so
    ~OutsideLibrary();

    bool load();
    bool isLoaded() const;
    QString path() const;
    QString errorString() const;
    // The entry point, or null when the library is not loaded or lacks it.
    QFunctionPointer resolve(const char* symbol) const;

private:
    QString path_;
    int fd_ = -1;
    QString refusal_;
    std::unique_ptr<QLibrary> lib_;
    bool loaded_ = false;
};

}  // namespace os
