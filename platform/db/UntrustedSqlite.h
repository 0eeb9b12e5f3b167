#pragma once
// SQLite files that come from outside (an exchange file a user picked, a download): looked
// at before any SQL runs on them, then opened for reading alone, with the file's own schema
// not trusted to call the functions this program registers. A file cut short in a copy or
// a download is told apart from one that is no database at all.

#include "platform/db/DbConnection.h"

#include <QString>

namespace db {

enum class FileState {
    Whole,       // an SQLite database as long as its header says
    Missing,     // no such file, or it cannot be read
    NotSqlite,   // not an SQLite database
    Truncated,   // an SQLite database cut short
    Unreadable,  // SQLite refused it (damaged inside)
};

// Reads the file's header only; a file of any size costs the same.
FileState inspectSqliteFile(const QString& path);

// Opens `connection` read-only on the file. False with the state saying why; Unreadable
// leaves SQLite's own text in connection.lastError().
bool openUntrustedSqlite(Connection& connection, const QString& path, FileState* state = nullptr);

}  // namespace db
