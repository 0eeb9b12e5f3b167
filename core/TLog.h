#pragma once
// The program's log file "LOG.DATE" beside it, opened for appending at start. A file that
// cannot be opened leaves the log closed and the program goes on.

#include <QFile>
#include <QString>

class TLog {
public:
    TLog();
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    bool IsOpen() const;
    void Write(const QString& line);   // one line, UTF-8; nothing when closed
    // The line with the time before it, into the program's log, or into the file for this
    // line alone where the program keeps none open.
    static void Append(const QString& line);

private:
    QFile file_;
};

extern TLog* Log;   // the program's one instance, made by the program entry
