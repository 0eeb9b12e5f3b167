#include "core/TIniFile.h"

#include "platform/os/PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// "[name]" → name; false when the line is no section header.
bool sectionOf(QStringView t, QString* name) {
    t = t.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    *name = t.mid(1, t.size() - 2).trimmed().toString();
    return true;
}

bool quotedPair(QStringView v) {
    return v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                             (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))));
}

// Views, not copies: a large file has hundreds of thousands of lines.
bool keyOf(QStringView t, QString* key, QString* value) {
    t = t.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    *key = t.left(eq).trimmed().toString();
    if (value) {
        QStringView v = t.mid(eq + 1).trimmed();
        if (quotedPair(v)) v = v.mid(1, v.size() - 2);
        *value = v.toString();
    }
    return true;
}

bool same(const QString& a, const QString& b) { return a.toCaseFolded() == b.toCaseFolded(); }

// The value as a line holds it so that keyOf reads it back: a value the reading would
// change (blanks or a form feed at an end, which are trimmed; an enclosing pair of quotes,
// which is dropped) goes inside a pair of quotes of its own.
QString storedValue(const QString& value) {
    if (value.isEmpty() || (value.trimmed() == value && !quotedPair(value))) return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) {}

namespace {

QString fold(const QString& name) { return name.toCaseFolded(); }

QStringList splitLines(QByteArray data) {
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    // Line by line: replacing every "\r\n" of a large file first moves its tail again and
    // again (seconds for 40 MB).
    QStringList list = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (QString& line : list)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!list.isEmpty() && list.last().isEmpty()) list.removeLast();
    return list;
}

}  // namespace

std::shared_ptr<TIniFile::Contents> TIniFile::parse(const QStringList& lines) {
    auto c = std::make_shared<Contents>();
    c->lines = lines;
    QString current, k, v;
    bool inSection = false;
    QString section;
    for (const QString& line : lines) {
        if (sectionOf(line, &current)) {
            inSection = true;
            section = fold(current);
            c->keys[section];  // the section exists, keys or not
        } else if (inSection && keyOf(line, &k, &v)) {
            c->keys[section].append(k);
            QHash<QString, QString>& values = c->values[section];
            const QString key = fold(k);
            if (!values.contains(key)) values.insert(key, v);
        }
    }
    return c;
}

std::shared_ptr<const TIniFile::Contents> TIniFile::contents() const {
    // Settings are read many times at start-up; a large file must not be read each time.
    const QFileInfo info(fileName_);
    const bool exists = info.isFile();
    const qint64 size = exists ? info.size() : -1;
    const QDateTime modified = exists ? info.lastModified() : QDateTime();
    QMutexLocker lock(&mutex_);
    if (cache_ && cache_->exists == exists && cache_->size == size && cache_->modified == modified) return cache_;
    QStringList lines;
    QFile f(fileName_);
    if (exists && f.open(QIODevice::ReadOnly)) lines = splitLines(f.readAll());
    auto fresh = parse(lines);
    fresh->exists = exists;
    fresh->size = size;
    fresh->modified = modified;
    cache_ = fresh;
    return cache_;
}

bool TIniFile::store(const QStringList& lines) {
    QSaveFile f(fileName_);
    // The settings may hold passwords, sealed or not: the owner's alone.
    if (!f.open(QIODevice::WriteOnly) || !os::ownerOnly(f)) return false;
    QByteArray data;
    for (const QString& l : lines) data += l.toUtf8() + "\r\n";
    f.write(data);
    if (!f.commit()) return false;
    // What was just written is what the file holds: no need to read it again.
    const QFileInfo info(fileName_);
    auto fresh = parse(splitLines(data));
    fresh->exists = true;
    fresh->size = info.size();
    fresh->modified = info.lastModified();
    QMutexLocker lock(&mutex_);
    cache_ = fresh;
    return true;
}

bool TIniFile::find(const QString& section, const QString& key, QString* value) const {
    const auto c = contents();
    const auto s = c->values.constFind(fold(section));
    if (s == c->values.constEnd()) return false;
    const auto v = s->constFind(fold(key));
    if (v == s->constEnd()) return false;
    if (value) *value = *v;
    return true;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    QString v;
    return find(section, key, &v) ? v : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    QString v;
    if (!find(section, key, &v)) return def;
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(QLatin1Char('$'))))
        n = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    return ok ? n : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& raw) {
    // A line break would end the line and make the rest another line of the file.
    if (raw.contains(QLatin1Char('\n')) || raw.contains(QLatin1Char('\r'))) return false;
    const QString value = storedValue(raw);
    QStringList list = contents()->lines;
    QString current, k;
    int sectionLine = -1, lastInSection = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (sectionOf(list[i], &current)) {
            if (sectionLine >= 0) break;
            if (same(current, section)) sectionLine = lastInSection = i;
        } else if (sectionLine >= 0) {
            if (keyOf(list[i], &k, nullptr) && same(k, key)) {
                list[i] = k + QLatin1Char('=') + value;
                return store(list);
            }
            if (!list[i].trimmed().isEmpty()) lastInSection = i;
        }
    }
    const QString entry = key + QLatin1Char('=') + value;
    if (sectionLine < 0) {
        if (!list.isEmpty() && !list.last().trimmed().isEmpty()) list.append(QString());
        list.append(QLatin1Char('[') + section + QLatin1Char(']'));
        list.append(entry);
    } else {
        list.insert(lastInSection + 1, entry);
    }
    return store(list);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const { return contents()->keys.contains(fold(section)); }

bool TIniFile::ValueExists(const QString& section, const QString& key) const { return find(section, key, nullptr); }

QStringList TIniFile::ReadSection(const QString& section) const { return contents()->keys.value(fold(section)); }

bool TIniFile::DeleteKey(const QString& section, const QString& key) {
    QStringList list = contents()->lines;
    QString current, k;
    bool inSection = false;
    for (int i = 0; i < list.size(); ++i) {
        if (sectionOf(list[i], &current)) {
            inSection = same(current, section);
        } else if (inSection && keyOf(list[i], &k, nullptr) && same(k, key)) {
            list.removeAt(i);
            return store(list);
        }
    }
    return true;
}
