#pragma once
// Replacing a file whole: the new content goes into a new file in the same folder, is
// flushed to disk, gets the old file's permissions and is renamed over the old one. A
// failure at any point leaves the old file as it was, and a program running from the old
// file keeps it.

#include <QByteArray>
#include <QString>

namespace os {

// False with a reason when the file could not be replaced; no new file is left behind.
bool replaceFileWhole(const QString& path, const QByteArray& content, QString* error = nullptr);

// Tests: the next writes fail once this many bytes of a new file are written (negative: never).
void failFileWritesAfterForTesting(qint64 bytes);

}  // namespace os
