#include "platform/db/UntrustedSqlite.h"

#include "platform/db/UntrustedFile.h"

#include <QFile>
#include <QtEndian>

namespace db {

namespace {

constexpr qint64 kHeader = 100;
// A file the user picked may be large: its statements get more time than a download's.
constexpr int kPickedFileLimitMs = 60000;

quint32 be32(const char* p) { return qFromBigEndian<quint32>(p); }

}  // namespace

FileState inspectSqliteFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return FileState::Missing;
    const QByteArray head = f.read(kHeader);
    const qint64 size = f.size();
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!head.startsWith(magic)) return FileState::NotSqlite;
    if (head.size() < kHeader) return FileState::Truncated;
    // The page size (1 stands for 65536) and, when the header's count of pages is current
    // (its version number equals the change counter), the length the file must have.
    quint32 pageSize = qFromBigEndian<quint16>(head.constData() + 16);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return FileState::NotSqlite;
    if (size % pageSize != 0) return FileState::Truncated;
    const quint32 pages = be32(head.constData() + 28);
    const bool pagesCurrent = pages > 0 && be32(head.constData() + 92) == be32(head.constData() + 24);
    if (pagesCurrent && size < qint64(pages) * pageSize) return FileState::Truncated;
    return FileState::Whole;
}

bool openUntrustedSqlite(Connection& connection, const QString& path, FileState* state) {
    connection.close();
    FileState s = inspectSqliteFile(path);
    if (s == FileState::Whole && !UntrustedFile::Open(connection, path, kPickedFileLimitMs)) s = FileState::Unreadable;
    if (state) *state = s;
    return s == FileState::Whole;
}

}  // namespace db
