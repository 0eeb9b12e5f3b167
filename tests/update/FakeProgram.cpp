/*
 * Builds small ELF images in memory, with or without a version mark section, and writes them to
 * disk as executable files. fakeProgram wraps a version and a body into a FakeElf, fakeElf lays
 * out the bytes, and writeProgram stores whatever bytes it is given.
 */
#include "tests/update/FakeProgram.h"

#include "platform/os/VersionMark.h"

#include <QFile>

namespace updatetest {

namespace {

// Appends numbers in the chosen byte order. Raw bytes go straight into out, so both kinds stay in
// one sequence.
class Writer {
public:
    explicit Writer(bool little) : little_(little) {}
    void put(quint64 v, int size) {
        for (int i = 0; i < size; ++i) {
            // put(62, 2) gives 3E 00 in little-endian order and 00 3E in big-endian, where the
            // shift starts at 8.
            const int shift = 8 * (little_ ? i : size - 1 - i);
            out.append(char((v >> shift) & 0xFF));
        }
    }
    QByteArray out;

private:
    bool little_;
};

}  // namespace

QByteArray fakeElf(const FakeElf& spec) {
    // Layout: header, body, mark data, section names, section table
    // (null, [.emr_version,] .shstrtab, .text-like body section).
    const int headerSize = spec.wide ? 64 : 52;
    const int entrySize = spec.wide ? 64 : 40;
    // The length is explicit because the text contains zero bytes. The names start at 1 and 11,
    // and a mark's name is added at 17.
    QByteArray names("\0.shstrtab\0.text\0", 17);
    const int shstrtabName = 1, textName = 11;
    int markName = 0;
    if (!spec.mark.isEmpty()) {
        markName = int(names.size());
        names.append(os::kVersionMarkSection);
        names.append('\0');
    }
    // All offsets are worked out before writing, since the header already holds tableAt. With wide
    // set, a 10-byte body and no mark they are 64, 74, 74 and 91.
    const quint64 bodyAt = quint64(headerSize);
    const quint64 markAt = bodyAt + quint64(spec.body.size());
    const quint64 namesAt = markAt + quint64(spec.mark.size());
    const quint64 tableAt = namesAt + quint64(names.size());
    const int count = spec.mark.isEmpty() ? 3 : 4;

    Writer w(spec.littleEndian);
    // Split in two because the hex escape would otherwise take in the E.
    w.out.append("\x7f" "ELF", 4);
    w.out.append(char(spec.wide ? 2 : 1));
    w.out.append(char(spec.littleEndian ? 1 : 2));
    w.out.append(char(1));
    // Fills the identification up to 16 bytes.
    w.out.append(QByteArray(9, '\0'));
    w.put(2, 2);                        // executable
    w.put(spec.wide ? 62 : 3, 2);       // machine
    w.put(1, 4);                        // version
    const int word = spec.wide ? 8 : 4;
    w.put(0, word);                     // entry
    w.put(0, word);                     // program headers
    w.put(tableAt, word);               // section headers
    w.put(0, 4);                        // flags
    w.put(quint64(headerSize), 2);
    w.put(0, 2);
    w.put(0, 2);
    w.put(quint64(entrySize), 2);
    w.put(quint64(count), 2);
    w.put(1, 2);                        // names are section 1
    w.out.append(spec.body);
    w.out.append(spec.mark);
    w.out.append(names);

    // Writes 64 bytes when wide and 40 otherwise, which must stay equal to entrySize.
    const auto section = [&](quint64 name, quint64 type, quint64 at, quint64 size) {
        w.put(name, 4);
        w.put(type, 4);
        w.put(0, word);      // flags
        w.put(0, word);      // address
        w.put(at, word);
        w.put(size, word);
        w.put(0, 4);         // link
        w.put(0, 4);         // info
        w.put(1, word);      // alignment
        w.put(0, word);      // entry size
    };
    // The names must stay second, as the header points to index 1; the mark comes last so that
    // leaving it out moves nothing.
    section(0, 0, 0, 0);
    section(quint64(shstrtabName), 3, namesAt, quint64(names.size()));
    section(quint64(textName), 1, bodyAt, quint64(spec.body.size()));
    if (!spec.mark.isEmpty()) section(quint64(markName), 1, markAt, quint64(spec.mark.size()));
    return w.out;
}

QByteArray fakeProgram(const QString& version, const QByteArray& body) {
    FakeElf spec;
    // The closing zero byte keeps the mark non-empty, so even an empty version gets its section.
    spec.mark = version.toLatin1() + '\0';
    spec.body = body;
    return fakeElf(spec);
}

// Replaces any existing content; false if opening, writing in full or setting permissions fails.
bool writeProgram(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOther);
}

}  // namespace updatetest
