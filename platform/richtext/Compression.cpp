#include "platform/richtext/Compression.h"

#include <algorithm>
#include <cstring>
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

namespace {

enum class Ending { Whole, Early, Broken, OverLimit };

// Inflates `data` through a small buffer, handing each piece to `sink`, and stops as soon
// as more than `limit` bytes came out (negative: no limit). Nothing is kept here, so a
// stream that swells far beyond the limit costs the time to inflate up to it, not memory.
template <typename Sink>
Ending inflatePieces(const QByteArray& data, qsizetype limit, qsizetype* total, Sink sink) {
    z_stream s{};
    *total = 0;
    if (inflateInit(&s) != Z_OK) return Ending::Broken;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    char buf[64 * 1024];
    int rc = Z_OK;
    Ending ending = Ending::Broken;
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = ::inflate(&s, Z_NO_FLUSH);
        const qsizetype got = qsizetype(sizeof buf - s.avail_out);
        if (limit >= 0 && *total + got > limit) {
            ending = Ending::OverLimit;
            break;
        }
        sink(buf, got);
        *total += got;
        if (rc == Z_STREAM_END) ending = Ending::Whole;
        if (rc == Z_BUF_ERROR && s.avail_in == 0) ending = Ending::Early;
    }
    inflateEnd(&s);
    return ending;
}

// Bodies up to this size are kept on the first pass; a longer one is inflated again into
// a buffer of its exact size once it is known to fit: growing a buffer piece by piece
// costs a copy and fresh memory at every step.
constexpr qsizetype kKeptOnFirstPass = 4 * 1024 * 1024;

}  // namespace

Compression::Inflated Compression::inflateStream(const QByteArray& data, qsizetype limit) {
    Inflated result;
    if (data.isEmpty()) {
        result.status = Inflated::Whole;
        return result;
    }
    QByteArray& out = result.data;
    const qsizetype kept = limit >= 0 ? std::min(limit, kKeptOnFirstPass) : kKeptOnFirstPass;
    out.reserve(std::min(kept, std::max<qsizetype>(64 * 1024, data.size() * 4)));
    qsizetype total = 0;
    bool keeping = true;
    const Ending ending = inflatePieces(data, limit, &total, [&](const char* piece, qsizetype n) {
        keeping = keeping && out.size() + n <= kept;
        if (keeping) out.append(piece, n);
    });
    if (ending == Ending::OverLimit) {
        out.clear();
        result.status = Inflated::OverLimit;
        return result;
    }
    if (total > out.size()) {
        out = QByteArray(total, Qt::Uninitialized);
        qsizetype at = 0;
        inflatePieces(data, total, &total, [&](const char* piece, qsizetype n) {
            memcpy(out.data() + at, piece, size_t(n));
            at += n;
        });
    }
    if (ending == Ending::Whole) {
        result.status = Inflated::Whole;
        return result;
    }
    // A stream cut short: what came out is kept, as long as it was a zlib stream at all.
    const auto b0 = quint8(data[0]);
    const auto b1 = data.size() > 1 ? quint8(data[1]) : 0;
    const bool header = data.size() >= 2 && (b0 & 0x0f) == 8 && (b0 * 256 + b1) % 31 == 0;
    result.status = header && ending == Ending::Early ? Inflated::Truncated : Inflated::NotZlib;
    return result;
}

QByteArray Compression::inflateHead(const QByteArray& data, qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    z_stream s{};
    if (n <= 0 || data.isEmpty() || inflateInit(&s) != Z_OK) return {};
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(n);
    int rc = Z_OK;
    while (rc == Z_OK && s.avail_out > 0) rc = ::inflate(&s, Z_NO_FLUSH);
    out.resize(n - qsizetype(s.avail_out));
    inflateEnd(&s);
    return out;
}

QByteArray Compression::inflate(const QByteArray& data, bool* ok, bool* complete) {
    Inflated r = inflateStream(data);
    if (ok) *ok = r.status == Inflated::Whole || r.status == Inflated::Truncated;
    if (complete) *complete = r.status == Inflated::Whole;
    return r.data;
}

}  // namespace richtext
