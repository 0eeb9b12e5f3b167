#pragma once
// zlib streams (RFC 1950) as stored bodies use them: level 6, so output begins 0x78 0x9C.

#include <QByteArray>

namespace richtext {

class Compression {
public:
    static QByteArray compress(const QByteArray& data, int level = 6);
    // Inflates a zlib stream. A stream that ends early is no error: what was inflated is
    // returned and `complete` is false. Data that is no zlib stream gives `ok` false.
    static QByteArray inflate(const QByteArray& data, bool* ok = nullptr, bool* complete = nullptr);

    struct Inflated {
        enum Status { Whole, Truncated, NotZlib, OverLimit };
        QByteArray data;  // what came out (up to the limit)
        Status status = NotZlib;
    };
    // Inflates a zlib stream and stops once more than `limit` bytes came out (negative: no
    // limit), so a small stream cannot make a huge one.
    static Inflated inflateStream(const QByteArray& data, qsizetype limit = -1);
    // The first `n` bytes a zlib stream inflates to (fewer when it holds fewer or is no
    // stream), the rest left uninflated.
    static QByteArray inflateHead(const QByteArray& data, qsizetype n);
};

}  // namespace richtext
