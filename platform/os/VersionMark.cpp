/*
 * Finds a program's version by walking the ELF section table and then checking the text found
 * there. readVersionMark opens the file and asks ElfReader for the section; the identification
 * bytes are read first, because they set the word size and byte order by which the later fields
 * are found. A failure inside the reader gives empty bytes, which the form check then refuses.
 */
#include "platform/os/VersionMark.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace os {

namespace {

// Just enough of an ELF file to find one section by name: the header, the section table
// and the table of section names, in either word size and byte order.
class ElfReader {
public:
    explicit ElfReader(QFile& file) : file_(file) {}

    QByteArray section(const QByteArray& wanted, qint64 maxSize) {
        const QByteArray ident = read(0, 16);
        if (ident.size() < 16 || !ident.startsWith("\x7f" "ELF")) return {};
        wide_ = ident[4] == 2;
        little_ = ident[5] == 1;
        if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) return {};
        const QByteArray header = read(0, wide_ ? 64 : 52);
        if (header.size() < (wide_ ? 64 : 52)) return {};
        const quint64 tableOffset = wide_ ? word(header, 40, 8) : word(header, 32, 4);
        const quint64 entrySize = word(header, wide_ ? 58 : 46, 2);
        const quint64 count = word(header, wide_ ? 60 : 48, 2);
        const quint64 namesIndex = word(header, wide_ ? 62 : 50, 2);
        // The least entry size keeps the field reads in offsetOf and sizeOf inside an entry.
        if (count == 0 || namesIndex >= count || entrySize < (wide_ ? 64u : 40u)) return {};
        const QByteArray table = read(qint64(tableOffset), qint64(entrySize * count));
        // A table cut short by the end of the file is refused, so each entry below is complete.
        if (quint64(table.size()) != entrySize * count) return {};
        const auto entry = [&](quint64 i) { return table.mid(qsizetype(i * entrySize), qsizetype(entrySize)); };
        const QByteArray namesEntry = entry(namesIndex);
        const QByteArray names = read(qint64(offsetOf(namesEntry)), qint64(qMin<quint64>(sizeOf(namesEntry), 1 << 20)));
        // Entry 0 is reserved in ELF and names no section.
        for (quint64 i = 1; i < count; ++i) {
            const QByteArray e = entry(i);
            const quint64 nameAt = word(e, 0, 4);
            if (nameAt >= quint64(names.size())) continue;
            const char* name = names.constData() + nameAt;
            // The length is measured within the name table only, so a last name without its end
            // mark is not followed further.
            if (qstrnlen(name, names.size() - nameAt) == size_t(wanted.size()) && wanted == name)
                return read(qint64(offsetOf(e)), qint64(qMin<quint64>(sizeOf(e), quint64(maxSize))));
        }
        return {};
    }

private:
    QByteArray read(qint64 at, qint64 size) {
        // An offset too large for qint64 arrives here negative and is refused.
        if (at < 0 || size < 0 || at > file_.size() || !file_.seek(at)) return {};
        return file_.read(size);
    }

    // Puts the most significant byte first in either order: the little-endian bytes 34 12 (hex)
    // are taken as 12, then 34, giving 0x1234.
    quint64 word(const QByteArray& b, int at, int size) const {
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const quint8 byte = quint8(b[at + (little_ ? size - 1 - i : i)]);
            v = (v << 8) | byte;
        }
        return v;
    }
    quint64 offsetOf(const QByteArray& e) const { return wide_ ? word(e, 24, 8) : word(e, 16, 4); }
    quint64 sizeOf(const QByteArray& e) const { return wide_ ? word(e, 32, 8) : word(e, 20, 4); }

    QFile& file_;
    bool wide_ = true;
    bool little_ = true;
};

}  // namespace

QString readVersionMark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    ElfReader elf(file);
    QByteArray mark = elf.section(QByteArray(kVersionMarkSection), 64);
    const qsizetype end = mark.indexOf('\0');
    if (end >= 0) mark.truncate(end);
    // At most five digits a part, so toUInt cannot overflow; 70000 still fits the form and is
    // refused by the range check below.
    static const QRegularExpression form(QStringLiteral(R"(^\d{1,5}\.\d{1,5}\.\d{1,5}\.\d{1,5}$)"));
    const QString text = QString::fromLatin1(mark);
    if (!form.match(text).hasMatch()) return {};
    // Each part is one 16-bit half of the version, as in a file's fixed version.
    QStringList parts;
    for (const QString& p : text.split(QLatin1Char('.'))) {
        const uint v = p.toUInt();
        if (v > 0xFFFF) return {};
        parts << QString::number(v);
    }
    return parts.join(QLatin1Char('.'));
}

}  // namespace os
