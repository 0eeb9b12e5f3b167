/*
 * Appends lines to the log file; each is flushed at once, so it is already with the system should
 * the program end abruptly.
 */
#include "core/TLog.h"

#include "platform/os/ProgramInfo.h"
#include "platform/os/PrivateFile.h"

#include <QDateTime>

TLog* Log = nullptr;

TLog::TLog() : file_(os::programFile(QStringLiteral("LOG.DATE"))) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    os::ownerOnly(file_);
}

TLog::~TLog() { file_.close(); }

bool TLog::IsOpen() const { return file_.isOpen(); }

void TLog::Write(const QString& line) {
    if (!file_.isOpen()) return;
    file_.write(line.toUtf8() + '\n');
    file_.flush();
}

void TLog::Append(const QString& line) {
    const QString text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line;
    if (Log) {
        Log->Write(text);
        return;
    }
    // Opened for this line alone and closed by its destructor at the end of the function.
    TLog own;
    own.Write(text);
}
