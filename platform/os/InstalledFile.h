#pragma once
// What the programs take as code or configuration from beside them (the font set, the news
// module, outside libraries) must come from the installer: a shared installation lets every
// desk user write scratch files there, and a file one of them planted would run or configure
// the next user's program. A file passes when it is a regular file (not a link) owned by root
// or by the owner of the running program, and nobody else may write it. The check is made on
// the opened file, and what was checked is what is used.

#include <QByteArray>
#include <QString>

namespace os {

class InstalledFile {
public:
    // Opens the file for reading and checks it; -1 with the reason when it is missing or does
    // not pass. The caller closes the descriptor.
    static int open(const QString& path, QString* why = nullptr);
    // The bytes of a file that passes, at most maxBytes; false with the reason.
    static bool read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why = nullptr);
    // The owner taken as the installer besides root: the owner of the running program's file.
    static uint installerUid();
};

}  // namespace os
