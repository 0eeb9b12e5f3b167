#pragma once
// A database file from outside (a download, an exchange file) opened as untrusted: read-only,
// none of its views or triggers run nor a function its schema names, a file whose tables
// compute columns (generated columns, virtual tables) is refused at the open, and every
// statement is stopped after the time limit. A download is bounded further: no value may
// be larger than a cap, nor may all that is read from the file together; a caller that
// offers a cancel may stop a statement on the way. The same connection opened by
// Connection::open afterwards is an ordinary one again.

#include "platform/db/DbConnection.h"

#include <functional>

namespace db {

class UntrustedFile {
public:
    static constexpr int kStatementLimitMs = 2000;

    struct Limits {
        int statementMs = kStatementLimitMs;
        qint64 maxValueBytes = 0;   // any one text or blob; 0: SQLite's own limit
        qint64 maxReadBytes = 0;    // every value read on the connection together; 0: none
        // Asked while a statement runs (on the connection's thread): true stops it.
        std::function<bool()> stop;
    };

    // Why the last open or statement of an untrusted connection was refused.
    enum class Refusal { None, ComputedColumns, ValueTooLarge, ReadTooLarge, TooSlow, Stopped, Other };

    // Closes the connection and opens it on the SQLite file so; false with its lastError().
    // A missing file is refused, never made.
    static bool Open(Connection& connection, const QString& path, int statementLimitMs = kStatementLimitMs);
    static bool Open(Connection& connection, const QString& path, const Limits& limits);

    static Refusal LastRefusal(const Connection& connection);
};

}  // namespace db
