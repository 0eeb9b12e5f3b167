#pragma once
// The files the programs make hold patients' records, settings with secrets and copies of
// the database: each is made readable and writable by its owner alone, whatever the umask,
// and a copy is never more open than what it copies. Folders they make are the owner's too.

#include <QFileDevice>
#include <QString>

class QFile;

namespace os {

inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Gives an opened file (a QSaveFile's new file included) the owner-only mode.
bool ownerOnly(QFileDevice& file);
// Opens a new, empty file of that name for writing, owner only, never following a link:
// a file or link of that name is removed first. With a source, the mode is also no more
// open than the source's. False with the reason.
bool openPrivateFile(QFile& file, const QString& path, const QString& source = {}, QString* error = nullptr);
// The same without keeping it open (for a library that opens the path itself).
bool createPrivateFile(const QString& path, const QString& source = {}, QString* error = nullptr);
// Makes the folder (and, withParents, its missing parents) with the owner-only mode.
bool makePrivateFolder(const QString& path, bool withParents = true);
// A folder (not a link) of this user's that nobody else may enter.
bool isPrivateFolder(const QString& path);

}  // namespace os
