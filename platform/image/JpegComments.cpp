#include "platform/image/JpegComments.h"

namespace image {

namespace {

constexpr int MaxSegment = 65533;  // a segment's body: 65535 less its two length bytes

struct Segment {
    int start = 0;   // at the 0xFF of the marker
    int end = 0;     // one past the segment
    quint8 marker = 0;
    int body = 0;    // where the body begins
};

quint8 at(const QByteArray& b, int i) { return quint8(b[i]); }

// The segments from SOI up to (without) SOS; `dataStart` is where SOS begins, or the
// length when there is none. False when the bytes are no JPEG stream.
bool segments(const QByteArray& jpeg, QList<Segment>& out, int& dataStart) {
    if (jpeg.size() < 4 || at(jpeg, 0) != 0xFF || at(jpeg, 1) != 0xD8) return false;
    int i = 2;
    while (i + 1 < jpeg.size()) {
        if (at(jpeg, i) != 0xFF) return false;
        int m = i + 1;
        while (m < jpeg.size() && at(jpeg, m) == 0xFF) ++m;  // fill bytes
        if (m >= jpeg.size()) return false;
        const quint8 marker = at(jpeg, m);
        if (marker == 0xDA || marker == 0xD9) {
            dataStart = i;
            return true;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            out.append({i, m + 1, marker, m + 1});
            i = m + 1;
            continue;
        }
        if (m + 2 >= jpeg.size()) return false;
        const int len = (at(jpeg, m + 1) << 8) | at(jpeg, m + 2);
        if (len < 2 || m + 1 + len > jpeg.size()) return false;
        out.append({i, m + 1 + len, marker, m + 3});
        i = m + 1 + len;
    }
    dataStart = jpeg.size();
    return true;
}

QByteArray commentSegment(const QByteArray& body) {
    QByteArray s;
    const int len = int(body.size()) + 2;
    s.append(char(0xFF)).append(char(0xFE)).append(char(len >> 8)).append(char(len & 0xFF));
    s.append(body);
    return s;
}

}  // namespace

QList<QByteArray> JpegComments::read(const QByteArray& jpeg) {
    QList<Segment> segs;
    int data = 0;
    QList<QByteArray> out;
    if (!segments(jpeg, segs, data)) return out;
    for (const Segment& s : segs)
        if (s.marker == 0xFE) out.append(jpeg.mid(s.body, s.end - s.body));
    return out;
}

QByteArray JpegComments::joined(const QList<QByteArray>& comments, const QByteArray& prefix) {
    QByteArray text;
    for (const QByteArray& c : comments)
        if (c.startsWith(prefix)) text += c.mid(prefix.size());
    return text;
}

QByteArray JpegComments::replace(const QByteArray& jpeg, const QByteArray& prefix, const QByteArray& text) {
    QList<Segment> segs;
    int data = 0;
    if (!segments(jpeg, segs, data)) return {};
    QByteArray out = jpeg.left(2);
    int k = 0;
    // JFIF wants its APP0 right after SOI; the comments follow it.
    if (!segs.isEmpty() && segs.first().marker == 0xE0) {
        out += jpeg.mid(segs.first().start, segs.first().end - segs.first().start);
        k = 1;
    }
    const int room = MaxSegment - int(prefix.size());
    for (int pos = 0; pos < text.size(); pos += room) out += commentSegment(prefix + text.mid(pos, room));
    for (; k < segs.size(); ++k) {
        const Segment& s = segs[k];
        const QByteArray body = jpeg.mid(s.body, s.end - s.body);
        if (s.marker == 0xFE && body.startsWith(prefix)) continue;
        out += jpeg.mid(s.start, s.end - s.start);
    }
    out += jpeg.mid(data);
    return out;
}

}  // namespace image
