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

// A bitmap's header (BITMAPINFOHEADER or the older BITMAPCOREHEADER) at `at`: its pixels
// within the limit. A record too short to hold one is left to the reader.
bool bitmapFits(const Bytes& in, qint64 at, qint64 end, const MetafileLimits& limits, QString* why) {
    if (at < 0 || at + 12 > end) return true;
    const quint32 size = in.u32(at);
    qint64 width = 0, height = 0;
    if (size == 12) {
        width = in.u16(at + 4);
        height = in.u16(at + 6);
    } else if (size >= 40 && at + 16 <= end) {
        width = std::llabs(in.i32(at + 4));
        height = std::llabs(in.i32(at + 8));
    } else {
        return true;
    }
    if (width * height > limits.maxPixels)
        return refuse(why, QStringLiteral("a bitmap of %1 x %2 pixels").arg(width).arg(height));
    return true;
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
        case 0x0F43: fine = bitmapFits(in, params + 22, end, limits, why); break;              // StretchDIB
        case 0x0B41: fine = bitmapFits(in, params + 20, end, limits, why); break;              // DIBStretchBlt
        case 0x0940: fine = bitmapFits(in, params + 16, end, limits, why); break;              // DIBBitBlt
        case 0x0D33: fine = bitmapFits(in, params + 18, end, limits, why); break;              // SetDIBitsToDevice
        case 0x0142: fine = bitmapFits(in, params + 4, end, limits, why); break;               // DIBCreatePatternBrush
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
        else if (const qint64 field = bitmapOffsetField(type); field >= 0 && at + field + 8 <= end)
            fine = in.u32(at + field + 4) == 0 || bitmapFits(in, at + in.u32(at + field), end, limits, why);
        if (!fine) return false;
        if (type == 14) break;   // the last record
        at = end;
    }
    return true;
}

}  // namespace image
