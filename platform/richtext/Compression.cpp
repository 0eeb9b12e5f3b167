#include "platform/richtext/Compression.h"

#include <zlib.h>

namespace richtext {

QByteArray Compression::compress(const QByteArray& data, int level) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), level) != Z_OK)
        return {};
    out.resize(int(size));
    return out;
}

Compression::Inflated Compression::inflateStream(const QByteArray& data, qsizetype limit) {
    Inflated result;
    if (data.isEmpty()) {
        result.status = Inflated::Whole;
        return result;
    }
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return result;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    char buf[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = ::inflate(&s, Z_NO_FLUSH);
        const int got = int(sizeof buf - s.avail_out);
        if (limit >= 0 && result.data.size() + got > limit) {
            inflateEnd(&s);
            result.status = Inflated::OverLimit;
            return result;
        }
        result.data.append(buf, got);
        if (rc == Z_BUF_ERROR && s.avail_in == 0) break;  // ended early
    }
    inflateEnd(&s);
    if (rc == Z_STREAM_END) {
        result.status = Inflated::Whole;
        return result;
    }
    // A stream cut short: what came out is kept, as long as it was a zlib stream at all.
    const auto b0 = quint8(data[0]);
    const auto b1 = data.size() > 1 ? quint8(data[1]) : 0;
    const bool header = data.size() >= 2 && (b0 & 0x0f) == 8 && (b0 * 256 + b1) % 31 == 0;
    result.status = header && rc == Z_BUF_ERROR ? Inflated::Truncated : Inflated::NotZlib;
    return result;
}

QByteArray Compression::inflate(const QByteArray& data, bool* ok, bool* complete) {
    Inflated r = inflateStream(data);
    if (ok) *ok = r.status == Inflated::Whole || r.status == Inflated::Truncated;
    if (complete) *complete = r.status == Inflated::Whole;
    return r.data;
}

}  // namespace richtext
