#pragma once
// An INI file read and written the way the workstations expect: sections in square
// brackets, key=value lines, names compared without regard to case, values trimmed (one
// pair of enclosing quotes dropped), booleans stored as integers. UTF-8 text; every read
// looks at the file as it is now (the file is read again only when it changed on disk),
// every write goes to the file at once and keeps the other lines (comments included) as
// they were. A value is written so that it reads back as it was (in quotes of its own
// when its ends are blanks or quotes); one holding a line break is refused.

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    QString FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Missing or not an integer: the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // An integer: 0 false, any other true; missing or not an integer: the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // False when the file cannot be written or the value holds a line break.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;   // the keys, in file order
    bool DeleteKey(const QString& section, const QString& key);

private:
    // The file's lines and, per section, its keys in file order and the first value of
    // each; names folded to one case.
    struct Contents {
        QStringList lines;
        QHash<QString, QStringList> keys;
        QHash<QString, QHash<QString, QString>> values;
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
    };
    std::shared_ptr<const Contents> contents() const;
    static std::shared_ptr<Contents> parse(const QStringList& lines);
    bool store(const QStringList& lines);
    bool find(const QString& section, const QString& key, QString* value) const;

    QString fileName_;
    mutable QMutex mutex_;
    mutable std::shared_ptr<const Contents> cache_;
};
