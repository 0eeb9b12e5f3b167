#pragma once
// The scalar functions of the Jet dialect, registered on an SQLite connection so the
// local-file SQL texts can keep iif, Switch, cstr, cdate, Cint, Mid, len, now, date, time.

struct sqlite3;

namespace db {

class SqliteFunctions {
public:
    // Answers false when SQLite refused one of them.
    static bool registerAll(sqlite3* handle);
};

}  // namespace db
