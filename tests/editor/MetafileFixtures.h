#pragma once
// Small metafiles drawn here byte by byte: one filled rectangle, without outline, over the
// whole picture. A WMF with its placeable header (96 units an inch, so units are pixels) and
// an EMF whose frame is the same size at 96 dots an inch. The WMF may also hold a line of
// Chinese text in GBK, as Chinese Windows writes it, and a small bitmap.

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringEncoder>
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

// What a WMF holds besides its rectangle: a text at (4, 4) in 宋体 (or the face named)
// 24 px high, and a picture of one colour.
struct WmfExtras {
    QString text;
    QColor ink;
    QRect picture;
    QColor pictureColor;
    QString face = QStringLiteral("宋体");
};

inline QByteArray wmf(int width, int height, const QColor& fill, const WmfExtras& extras = {}) {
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
    int objects = 2;
    const auto bytes = [&](int function, const QByteArray& params) {
        u32(records, quint32(3 + params.size() / 2));
        u16(records, function);
        records += params;
    };
    if (!extras.text.isEmpty()) {
        QStringEncoder gbk("GBK");
        QByteArray font;
        for (int v : {-24, 0, 0, 0, 400}) u16(font, v);
        font += QByteArray::fromRawData("\0\0\0\x86\0\0\0\0", 8);  // GB2312 character set
        QByteArray face = QByteArray(gbk.encode(extras.face)).left(31);
        face.resize(32, '\0');
        bytes(0x02FB, font + face);                   // font as object 2
        record(0x012D, {objects++});
        u32(records, 5);                              // text colour
        u16(records, 0x0209);
        u32(records, colorRef(extras.ink));
        record(0x0102, {1});                          // transparent background
        QByteArray text = gbk.encode(extras.text);
        QByteArray params;
        u16(params, int(text.size()));
        if (text.size() % 2) text.append('\0');
        params += text;
        u16(params, 4);                               // y, x
        u16(params, 4);
        bytes(0x0521, params);
    }
    if (!extras.picture.isEmpty()) {
        // A bottom-up 24-bit DIB of 4 x 4 pixels, stretched over the picture's place.
        QByteArray dib;
        for (quint32 v : {40u, 4u, 4u}) u32(dib, v);
        u16(dib, 1);
        u16(dib, 24);
        for (int i = 0; i < 6; ++i) u32(dib, 0);
        for (int i = 0; i < 16; ++i)
            for (int c : {extras.pictureColor.blue(), extras.pictureColor.green(), extras.pictureColor.red()})
                dib.append(char(c));
        QByteArray params;
        u32(params, 0x00CC0020);                      // copy the source
        const QRect& r = extras.picture;
        for (int v : {0, 4, 4, 0, 0, r.height(), r.width(), r.top(), r.left()}) u16(params, v);
        bytes(0x0F43, params + dib);                  // stretched DIB
    }
    record(0x0000, {});

    QByteArray meta;
    u16(meta, 1);
    u16(meta, 9);
    u16(meta, 0x0300);
    u32(meta, quint32((18 + records.size()) / 2));
    u16(meta, objects);
    u32(meta, 512);                                   // largest record, in words: enough for these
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

// A WMF without placeable header: its metafile header, the records and the end.
inline QByteArray wmfOf(const QByteArray& records, quint32 maxRecordWords, int objects = 0) {
    QByteArray body = records;
    u32(body, 3);
    u16(body, 0x0000);
    QByteArray meta;
    u16(meta, 1);
    u16(meta, 9);
    u16(meta, 0x0300);
    u32(meta, quint32((18 + body.size()) / 2));
    u16(meta, objects);
    u32(meta, maxRecordWords);
    u16(meta, 0);
    return meta + body;
}

inline QByteArray wmfRecords(int count, int function, std::initializer_list<int> words = {}) {
    QByteArray one;
    u32(one, quint32(3 + words.size()));
    u16(one, function);
    for (int w : words) u16(one, w);
    return one.repeated(count);
}

// An EMF of 100 x 100 pixels with the records between its header and its end.
inline QByteArray emfOf(const QByteArray& records) {
    QByteArray end;
    for (quint32 v : {14u, 20u, 0u, 16u, 20u}) u32(end, v);
    const QByteArray body = records + end;
    QByteArray header;
    u32(header, 1);
    u32(header, 88);
    for (quint32 v : {0u, 0u, 99u, 99u, 0u, 0u, 2645u, 2645u}) u32(header, v);
    u32(header, 0x464D4520);
    u32(header, 0x10000);
    u32(header, quint32(88 + body.size()));
    u32(header, quint32(body.size() / 8 + 1));
    u16(header, 1);
    u16(header, 0);
    for (quint32 v : {0u, 0u, 0u, 960u, 960u, 254u, 254u}) u32(header, v);
    return header + body;
}

// An EMF of 100 x 100 pixels whose one record writes `text` (UTF-16) at (4, 4).
inline QByteArray emfText(const QString& text) {
    QByteArray r;
    const quint32 chars = quint32(text.size()), stringAt = 76, dxAt = stringAt + (chars * 2 + 3) / 4 * 4;
    u32(r, 84);                                        // ExtTextOutW
    u32(r, dxAt + chars * 4);
    for (quint32 v : {0u, 0u, 99u, 99u}) u32(r, v);   // bounds
    for (quint32 v : {1u, 0u, 0u}) u32(r, v);          // graphics mode, scales
    for (quint32 v : {4u, 4u, chars, stringAt, 0u, 0u, 0u, 0u, 0u, dxAt}) u32(r, v);
    for (QChar c : text) u16(r, c.unicode());
    r.resize(dxAt, '\0');
    for (quint32 i = 0; i < chars; ++i) u32(r, 8);
    return emfOf(r);
}

inline QByteArray emfRecords(int count, quint32 type, std::initializer_list<quint32> values = {}) {
    QByteArray one;
    u32(one, type);
    u32(one, quint32(8 + 4 * values.size()));
    for (quint32 v : values) u32(one, v);
    return one.repeated(count);
}

// A field of a bitmap header: its offset in the header, its width in bytes, its value.
struct HeaderField {
    int offset, bytes;
    qint64 value;
};

// A WMF of 40 x 40 pixels holding a blue 4 x 4 bitmap stretched over (8, 8, 16, 16), with the
// bitmap header's fields changed as given.
inline QByteArray wmfBitmap(std::initializer_list<HeaderField> changes = {}) {
    QByteArray b = wmf(40, 40, Qt::white, {{}, {}, QRect(8, 8, 16, 16), Qt::blue});
    const qsizetype header = b.indexOf(QByteArray::fromHex("280000000400000004000000"));
    for (const HeaderField& f : changes)
        for (int i = 0; i < f.bytes; ++i) b[header + f.offset + i] = char(quint64(f.value) >> (8 * i));
    return b;
}

// The hostile files that froze the record editor: 1.2 MB of WMF SaveDC records (105 s in
// libwmf) and 12 MB of EMF SaveDC records (26 s and 567 MB in libemf2svg).
inline QByteArray savedStatesWmf() { return wmfOf(wmfRecords(200000, 0x001E), 3); }
inline QByteArray savedStatesEmf() { return emfOf(emfRecords(1500000, 33)); }

}  // namespace metafiles
