#include "outside/Vaultmint/Vaultmint.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>
#include <string>

extern "C" {

__attribute__((visibility("default"))) void _createDb(const char* path, int length) {
    if (!path || length <= 0) return;
    const std::string file(path, static_cast<size_t>(length));
    // A new database every time: what the old file held must not survive into the new one.
    // It holds records, so it is its owner's alone; made anew, never through a link.
    std::remove(file.c_str());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return;
    ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
        // Writes the file header, so the file is a database and not just an empty file.
        sqlite3_exec(db, "create table vaultmint_init (a); drop table vaultmint_init;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // extern "C"
