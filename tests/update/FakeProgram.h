#pragma once
// Program files for the updater's tests: small ELF files that carry a version mark as the
// build writes it, without being real programs.

#include <QByteArray>
#include <QString>

namespace updatetest {

struct FakeElf {
    QByteArray mark;              // content of the mark section; empty: no mark section
    bool wide = true;             // 64-bit; else 32-bit
    bool littleEndian = true;
    QByteArray body = "program";  // further bytes, so images of one version can differ
};

QByteArray fakeElf(const FakeElf& spec);
QByteArray fakeProgram(const QString& version, const QByteArray& body = "program");

// Writes the bytes as an executable file (mode 755).
bool writeProgram(const QString& path, const QByteArray& bytes);

}  // namespace updatetest
