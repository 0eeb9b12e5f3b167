#pragma once
// Little-endian primitives of the stored form.

#include <QByteArray>
#include <QColor>
#include <QString>

namespace richtext {

class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}
    void u8(int v) { m_out.append(char(v & 0xff)); }
    void count(quint32 v);  // LEB128
    void sint(qint32 v);    // zigzag LEB128
    void dbl(double v);
    void str(const QString& s);
    void bytes(const QByteArray& b);
    void color(const QColor& c);
    void raw(const QByteArray& b) { m_out.append(b); }  // bytes written by another writer

private:
    QByteArray& m_out;
};

}  // namespace richtext
