#pragma once
// Bounds-checked reading of the stored form: after the first fault every read yields a
// neutral value and bad() is true, so damaged input ends loops instead of crashing them.

#include <QByteArray>
#include <QColor>
#include <QString>

namespace richtext {

class ByteReader {
public:
    explicit ByteReader(const QByteArray& in, int pos = 0) : m_in(in), m_pos(pos) {}
    bool bad() const { return m_bad; }
    void fail() { m_bad = true; }
    int remaining() const { return m_bad ? 0 : int(m_in.size()) - m_pos; }
    bool atEnd() const { return remaining() <= 0; }

    int u8();
    quint32 count();  // an element count: never more than the bytes left
    quint32 number(quint32 limit);  // a value that must stay below `limit`
    quint32 flags(quint32 allowed);  // bits that must all be among `allowed`
    quint32 value();  // any value; the caller checks it
    qint32 sint();
    double dbl();
    QString str();
    QByteArray bytes();
    QColor color();

private:
    const QByteArray& m_in;
    int m_pos = 0;
    bool m_bad = false;
};

}  // namespace richtext
