/*
 * Turns stored bytes back into the values ByteWriter wrote, in the order the caller asks for them.
 * Integers go through value(), whose result the checking variants test, and text goes through
 * bytes(). A failed check sets m_bad, which makes remaining() zero and so stops later reads.
 */
#include "platform/richtext/impl/ByteReader.h"

#include <cmath>
#include <cstring>

namespace richtext {

int ByteReader::u8() {
    if (remaining() < 1) {
        m_bad = true;
        return 0;
    }
    return quint8(m_in[m_pos++]);
}

quint32 ByteReader::value() {
    quint32 v = 0;
    // Seven bits a byte, lowest first: 0x96 0x01 gives 22 | 1 << 7 = 150. A fifth byte that still
    // announces another is a fault.
    for (int shift = 0; shift < 35; shift += 7) {
        const int b = u8();
        if (m_bad) return 0;
        v |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80)) return v;
    }
    m_bad = true;
    return 0;
}

quint32 ByteReader::count() {
    const quint32 v = value();
    if (v > quint32(remaining())) {
        m_bad = true;
        return 0;
    }
    return v;
}

quint32 ByteReader::number(quint32 limit) {
    const quint32 v = value();
    if (v >= limit) {
        m_bad = true;
        return 0;
    }
    return v;
}

quint32 ByteReader::flags(quint32 allowed) {
    const quint32 v = value();
    if (v & ~allowed) {
        m_bad = true;
        return 0;
    }
    return v;
}

qint32 ByteReader::sint() {
    const quint32 v = value();
    // Undoes the zigzag: 3 becomes 1 ^ 0xffffffff = -2, and 4 becomes 2.
    return qint32((v >> 1) ^ (~(v & 1) + 1));
}

double ByteReader::dbl() {
    if (remaining() < 8) {
        m_bad = true;
        return 0;
    }
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i) bits |= quint64(quint8(m_in[m_pos++])) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || std::fabs(v) > 1e6) {  // no length of a page is that large
        m_bad = true;
        return 0;
    }
    return v;
}

QByteArray ByteReader::bytes() {
    const quint32 n = count();
    if (m_bad) return {};
    QByteArray b = m_in.mid(m_pos, int(n));
    m_pos += int(n);
    return b;
}

QString ByteReader::str() { return QString::fromUtf8(bytes()); }

QColor ByteReader::color() {
    if (!u8()) return {};
    QRgb rgba = 0;
    for (int i = 0; i < 4; ++i) rgba |= QRgb(u8()) << (8 * i);
    return m_bad ? QColor() : QColor::fromRgba(rgba);
}

}  // namespace richtext
