#include "platform/image/MetafileCheck.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace image {

namespace {

// Little-endian reads that never pass the end; reading past it gives 0.
struct Bytes {
    const QByteArray& b;
    quint16 u16(qint64 at) const {
        return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
    }
    quint32 u32(qint64 at) const {
        return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
    }
    qint32 i32(qint64 at) const { return qint32(u32(at)); }
};

bool refuse(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

// A bitmap's header (BITMAPINFOHEADER and its later forms, or the older BITMAPCOREHEADER) at
// `at` in [at, end), looked at whole before a reader takes its sizes for allocations: its
// width, height, planes, bit count and compression one that exists, its colour table no
// larger than its bits allow, and the table and the pixels it says it has within the bytes
// there are. The pixels follow the table up to `end`, or lie in `bitsBytes` bytes of their
// own (>= 0). Entries of the table are colours, or 16-bit palette indices (`indices`).
bool bitmapWhole(const Bytes& in, qint64 at, qint64 end, qint64 bitsBytes, bool indices, const MetafileLimits& limits,
                 QString* why) {
    const auto bad = [&](const QString& what) { return refuse(why, QStringLiteral("a bitmap %1").arg(what)); };
    if (at < 0 || at + 4 > end) return bad(QStringLiteral("header cut short"));
    const quint32 size = in.u32(at);
    const bool core = size == 12;
    if (!core && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
        return bad(QStringLiteral("header of %1 bytes").arg(size));
    if (at + size > end) return bad(QStringLiteral("header past its record"));
    const qint64 width = core ? in.u16(at + 4) : in.i32(at + 4);
    const qint64 rows = core ? in.u16(at + 6) : in.i32(at + 8);
    const qint64 height = std::llabs(rows);
    const int planes = core ? in.u16(at + 8) : in.u16(at + 12);
    const int bits = core ? in.u16(at + 10) : in.u16(at + 14);
    const quint32 compression = core ? 0 : in.u32(at + 16);
    const qint64 claimed = core ? 0 : in.u32(at + 20);
    const qint64 used = core ? 0 : in.u32(at + 32);
    if (width <= 0 || height <= 0 || height > 0x7FFFFFFF)
        return bad(QStringLiteral("of %1 x %2 pixels").arg(width).arg(rows));
    if (width * height > limits.maxPixels) return bad(QStringLiteral("of %1 x %2 pixels").arg(width).arg(height));
    if (planes != 1) return bad(QStringLiteral("of %1 planes").arg(planes));
    // Each compression with the bit counts it takes; JPEG and PNG pixels say their own.
    const bool packed = compression == 4 || compression == 5;
    const bool fits = compression == 0   ? bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32
                      : compression == 1 ? bits == 8
                      : compression == 2 ? bits == 4
                      : compression == 3 || compression == 6 ? bits == 16 || bits == 32
                      : packed;
    if (!fits || (core && bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return bad(QStringLiteral("of %1 bits a pixel, compression %2").arg(bits).arg(compression));
    if ((compression == 1 || compression == 2) && rows < 0) return bad(QStringLiteral("compressed top-down"));
    const qint64 most = bits <= 8 && !packed ? qint64(1) << bits : 0;
    if (used > most && (bits <= 8 || used > 256)) return bad(QStringLiteral("of %1 colours at %2 bits").arg(used).arg(bits));
    const qint64 colours = used ? used : most;
    const qint64 masks = size == 40 ? (compression == 3 ? 12 : compression == 6 ? 16 : 0) : 0;
    const qint64 table = at + size + masks + colours * (indices ? 2 : core ? 3 : 4);
    if (table > end) return bad(QStringLiteral("colour table past its record"));
    const qint64 there = bitsBytes >= 0 ? bitsBytes : end - table;
    // Uncompressed rows are padded to four bytes; compressed pixels are as many as it says.
    const qint64 needed = compression == 0 || compression == 3 || compression == 6 ? (width * bits + 31) / 32 * 4 * height
                                                                                  : claimed;
    if (needed > there || claimed > there || (needed == 0 && compression != 0))
        return bad(QStringLiteral("claiming %1 bytes of pixels where there are %2").arg(std::max(needed, claimed)).arg(there));
    return true;
}

// The same for a record whose bitmap may be left out (a record too short to hold one).
bool bitmapFits(const Bytes& in, qint64 at, qint64 end, bool indices, const MetafileLimits& limits, QString* why) {
    return at + 4 > end || bitmapWhole(in, at, end, -1, indices, limits, why);
}

// Saved drawing states: a save goes one deeper, a restore back by its count (negative:
// relative) or to its level.
bool nest(int& depth, bool save, qint32 restoreTo, const MetafileLimits& limits, QString* why) {
    if (save) {
        if (++depth > limits.maxNesting) return refuse(why, QStringLiteral("more than %1 saved states").arg(limits.maxNesting));
        return true;
    }
    depth = restoreTo < 0 ? std::max(0, depth + restoreTo) : std::min(depth, std::max(0, restoreTo - 1));
    return true;
}

}  // namespace

bool MetafileCheck::acceptable(const QByteArray& bytes, Metafile::Kind kind, const MetafileLimits& limits, QString* why) {
    return kind == Metafile::Wmf ? wmf(bytes, limits, why) : emf(bytes, limits, why);
}

bool MetafileCheck::wmf(const QByteArray& bytes, const MetafileLimits& limits, QString* why) {
    const Bytes in{bytes};
    const qint64 size = bytes.size();
    // The placeable header of 22 bytes comes first where there is one.
    const qint64 meta = in.u32(0) == 0x9AC6CDD7u ? 22 : 0;
    if (meta + 18 > size) return refuse(why, QStringLiteral("no header"));
    const quint16 type = in.u16(meta), headerWords = in.u16(meta + 2);
    if ((type != 1 && type != 2) || headerWords != 9) return refuse(why, QStringLiteral("not a metafile header"));
    // libwmf takes a buffer of the largest record the header names: no record can be larger
    // than the file (a little room for writers that round it up).
    const qint64 maxRecordWords = in.u32(meta + 12);
    const qint64 fileWords = (size - meta) / 2;
    if (maxRecordWords < 3 || maxRecordWords > std::max<qint64>(fileWords, 32768))
        return refuse(why, QStringLiteral("a largest record of %1 words in a file of %2").arg(maxRecordWords).arg(fileWords));

    int records = 0, depth = 0;
    for (qint64 at = meta + 18; at < size;) {
        if (at + 6 > size) return refuse(why, QStringLiteral("a record cut short"));
        const qint64 words = in.u32(at);
        const quint16 function = in.u16(at + 4);
        if (words < 3 || at + words * 2 > size || words > std::max(maxRecordWords, qint64(3)))
            return refuse(why, QStringLiteral("a record of %1 words at byte %2").arg(words).arg(at));
        if (function == 0x0000) break;   // the last record
        if (++records > limits.maxRecords) return refuse(why, QStringLiteral("more than %1 records").arg(limits.maxRecords));
        const qint64 params = at + 6, end = at + words * 2;
        bool fine = true;
        switch (function) {
        case 0x001E: fine = nest(depth, true, 0, limits, why); break;                           // SaveDC
        case 0x0127: fine = nest(depth, false, qint16(in.u16(params)), limits, why); break;     // RestoreDC
        // The records that carry a bitmap, at the offset of its header among their parameters.
        // StretchDIB and SetDIBitsToDevice say whether their colours are palette indices.
        case 0x0F43: fine = bitmapFits(in, params + 22, end, in.u16(params + 4) == 1, limits, why); break;  // StretchDIB
        case 0x0B41: fine = bitmapFits(in, params + 20, end, false, limits, why); break;                    // DIBStretchBlt
        case 0x0940: fine = bitmapFits(in, params + 16, end, false, limits, why); break;                    // DIBBitBlt
        case 0x0D33: fine = bitmapFits(in, params + 18, end, in.u16(params) == 1, limits, why); break;      // SetDIBitsToDevice
        case 0x0142: fine = bitmapFits(in, params + 4, end, in.u16(params + 2) == 1, limits, why); break;   // DIBCreatePatternBrush
        default: break;
        }
        if (!fine) return false;
        at = end;
    }
    return true;
}

bool MetafileCheck::emf(const QByteArray& bytes, const MetafileLimits& limits, QString* why) {
    const Bytes in{bytes};
    const qint64 size = bytes.size();
    if (size < 88 || in.u32(0) != 1 || in.u32(40) != 0x464D4520u) return refuse(why, QStringLiteral("not an EMF header"));
    // The records that carry a bitmap: where, inside the record, the offset of its header is.
    const auto bitmapOffsetField = [](quint32 type) -> qint64 {
        switch (type) {
        case 76: case 77: case 78: case 114: case 116: return 84;   // BitBlt, StretchBlt, MaskBlt, AlphaBlend, TransparentBlt
        case 79: return 96;                                          // PlgBlt
        case 80: case 81: return 48;                                 // SetDIBitsToDevice, StretchDIBits
        case 93: case 94: return 16;                                 // mono and DIB pattern brushes
        default: return -1;
        }
    };
    int records = 0, depth = 0;
    for (qint64 at = 0; at < size;) {
        if (at + 8 > size) return refuse(why, QStringLiteral("a record cut short"));
        const quint32 type = in.u32(at);
        const qint64 length = in.u32(at + 4);
        if (length < 8 || length % 4 != 0 || at + length > size)
            return refuse(why, QStringLiteral("a record of %1 bytes at byte %2").arg(length).arg(at));
        if (++records > limits.maxRecords) return refuse(why, QStringLiteral("more than %1 records").arg(limits.maxRecords));
        const qint64 end = at + length;
        bool fine = true;
        if (type == 33) fine = nest(depth, true, 0, limits, why);                   // SaveDC
        else if (type == 34) fine = nest(depth, false, in.i32(at + 8), limits, why);  // RestoreDC
        else if (const qint64 field = bitmapOffsetField(type); field >= 0 && at + field + 16 <= end) {
            // Header and colours in one block, the pixels in another, both inside the record.
            const qint64 info = in.u32(at + field), infoBytes = in.u32(at + field + 4);
            const qint64 bits = in.u32(at + field + 8), bitsBytes = in.u32(at + field + 12);
            const bool indices = in.u32(at + (field == 48 ? 64 : field - 4)) == 1;
            if (infoBytes == 0) fine = true;
            else if (info + infoBytes > length || bits + bitsBytes > length)
                fine = refuse(why, QStringLiteral("a bitmap past its record at byte %1").arg(at));
            else fine = bitmapWhole(in, at + info, at + info + infoBytes, bitsBytes, indices, limits, why);
        }
        if (!fine) return false;
        if (type == 14) break;   // the last record
        at = end;
    }
    return true;
}

}  // namespace image
