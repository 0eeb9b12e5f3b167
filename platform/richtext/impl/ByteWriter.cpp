/*
 * Appends values to the caller's byte array in the layout ByteReader reads back, with lengths and
 * signed numbers going through count().
 */
#include "platform/richtext/impl/ByteWriter.h"

#include <cstring>

namespace richtext {

void ByteWriter::count(quint32 v) {
    // The test comes last, so zero still takes one byte.
    do {
        quint8 b = v & 0x7f;
        v >>= 7;
        if (v) b |= 0x80;
        m_out.append(char(b));
    } while (v);
}

// Keeps small negative numbers short: -2 gives 0xfffffffc ^ 0xffffffff = 3.
void ByteWriter::sint(qint32 v) { count((quint32(v) << 1) ^ quint32(v >> 31)); }

void ByteWriter::dbl(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) m_out.append(char((bits >> (8 * i)) & 0xff));
}

void ByteWriter::str(const QString& s) { bytes(s.toUtf8()); }

void ByteWriter::bytes(const QByteArray& b) {
    count(quint32(b.size()));
    m_out.append(b);
}

void ByteWriter::color(const QColor& c) {
    u8(c.isValid() ? 1 : 0);
    if (!c.isValid()) return;
    const QRgb rgba = c.rgba();
    for (int i = 0; i < 4; ++i) u8(int((rgba >> (8 * i)) & 0xff));
}

}  // namespace richtext
