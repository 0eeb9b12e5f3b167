#pragma once
// Small metafiles drawn here byte by byte: one filled rectangle, without outline, over the
// whole picture. A WMF with its placeable header (96 units an inch, so units are pixels) and
// an EMF whose frame is the same size at 96 dots an inch.

#include <QByteArray>
#include <QColor>
#include <QtEndian>

namespace metafiles {

inline void u16(QByteArray& b, int v) {
    const quint16 le = qToLittleEndian(quint16(v));
    b.append(reinterpret_cast<const char*>(&le), 2);
}
inline void u32(QByteArray& b, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}
inline quint32 colorRef(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

inline QByteArray wmf(int width, int height, const QColor& fill) {
    QByteArray head;
    u32(head, 0x9AC6CDD7);
    u16(head, 0);
    for (int v : {0, 0, width, height}) u16(head, v);
    u16(head, 96);
    u32(head, 0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= quint16(uchar(head[i]) | uchar(head[i + 1]) << 8);
    u16(head, sum);

    QByteArray records;
    const auto record = [&](int function, std::initializer_list<int> words, std::initializer_list<quint32> longs = {}) {
        u32(records, quint32(3 + words.size() + 2 * longs.size()));
        u16(records, function);
        for (quint32 l : longs) u32(records, l);
        for (int w : words) u16(records, w);
    };
    record(0x020B, {0, 0});                          // window origin
    record(0x020C, {height, width});                 // window extent
    u32(records, 7);                                 // solid brush
    u16(records, 0x02FC);
    u16(records, 0);
    u32(records, colorRef(fill));
    u16(records, 0);
    u32(records, 8);                                 // no pen
    u16(records, 0x02FA);
    u16(records, 5);
    u16(records, 0);
    u16(records, 0);
    u32(records, 0);
    record(0x012D, {0});
    record(0x012D, {1});
    record(0x041B, {height + 1, width + 1, 0, 0});   // rectangle: bottom, right, top, left
    record(0x0000, {});

    QByteArray meta;
    u16(meta, 1);
    u16(meta, 9);
    u16(meta, 0x0300);
    u32(meta, quint32((18 + records.size()) / 2));
    u16(meta, 2);
    u32(meta, 8);
    u16(meta, 0);
    return head + meta + records;
}

inline QByteArray emf(int width, int height, const QColor& fill) {
    QByteArray records;
    const auto record = [&](quint32 type, std::initializer_list<quint32> values) {
        u32(records, type);
        u32(records, quint32(8 + 4 * values.size()));
        for (quint32 v : values) u32(records, v);
    };
    record(39, {1, 0, colorRef(fill), 0});           // solid brush as object 1
    record(37, {1});
    record(37, {0x80000008});                        // the stock null pen
    record(43, {0, 0, quint32(width), quint32(height)});
    record(14, {0, 16, 20});

    // A device of 960 x 960 pixels on 254 x 254 mm: 96 dots an inch.
    const quint32 frameW = quint32(width * 2540 / 96), frameH = quint32(height * 2540 / 96);
    QByteArray header;
    const quint32 headerSize = 88;
    u32(header, 1);
    u32(header, headerSize);
    for (quint32 v : {0u, 0u, quint32(width - 1), quint32(height - 1)}) u32(header, v);
    for (quint32 v : {0u, 0u, frameW, frameH}) u32(header, v);
    u32(header, 0x464D4520);
    u32(header, 0x10000);
    u32(header, quint32(headerSize + records.size()));
    u32(header, 6);
    u16(header, 2);
    u16(header, 0);
    for (quint32 v : {0u, 0u, 0u, 960u, 960u, 254u, 254u}) u32(header, v);
    return header + records;
}

}  // namespace metafiles
