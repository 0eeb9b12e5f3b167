/*
 * Turns a picture from an RTF file into encoded image bytes together with the size to show it at,
 * in pixels. control() gathers format and sizes first, and decode() then works from these and the
 * hex or binary data. decode() lets drawn() do the work and charges its time and pixels to a
 * budget shared between pictures; what the budget cannot bear becomes a placeholder box. PNG and
 * JPEG bytes pass through unchanged, while bitmaps and Windows metafiles get the header RTF leaves
 * out before they are drawn and stored as PNG.
 */
#include "platform/richtext/impl/RtfPicture.h"

#include "platform/image/Metafile.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace richtext {

namespace {

// A picture shown larger than this many pixels a side is a fault of the file.
constexpr double MaxShownPx = 10000;

// These readers take little-endian values at any byte position and do not check the length, so
// each caller has to test the size first.
int u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
int i16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

void put16(QByteArray& b, int v) {
    const quint16 le = qToLittleEndian(quint16(v));
    b.append(reinterpret_cast<const char*>(&le), 2);
}
void put32(QByteArray& b, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}

QByteArray png(const QImage& image) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return buf.data();
}

// A device-independent bitmap with the file header a BMP file begins with.
QByteArray bmpFile(const QByteArray& dib) {
    if (dib.size() < 40) return {};
    const quint32 header = u32(dib, 0);
    // The header gives its own length; one shorter than 40 bytes lacks the fields read below.
    if (header < 40 || header > quint32(dib.size())) return {};
    const int bits = u16(dib, 14);
    const quint32 compression = u32(dib, 16), used = u32(dib, 32);
    // A count of 0 means the full palette for up to 8 bits a pixel, and none above that. With a
    // 40-byte header and 8 bits, the pixels begin at 14 + 40 + 256 * 4 = 1078.
    const quint64 palette = used ? used : bits <= 8 ? 1u << bits : 0;
    // With compression 3, three colour masks of 4 bytes each follow a 40-byte header; longer
    // headers hold them inside.
    const quint64 masks = compression == 3 && header == 40 ? 12 : 0;
    const quint64 offset = 14 + header + palette * 4 + masks;
    if (offset > quint64(14 + dib.size())) return {};
    QByteArray file("BM");
    put32(file, quint32(14 + dib.size()));
    put32(file, 0);
    put32(file, quint32(offset));
    return file + dib;
}

// RTF holds a Windows metafile without the placeable header the metafile reader takes its
// size from: one is made from the metafile's window, in units that draw it `drawnPx` wide.
QByteArray placeable(const QByteArray& wmf, double drawnPx, int himetricW, int himetricH) {
    // Already begins with the placeable key, so it is passed on as it is.
    if (wmf.size() >= 4 && u32(wmf, 0) == 0x9AC6CDD7) return wmf;
    if (wmf.size() < 18) return {};
    int orgX = 0, orgY = 0, extX = 0, extY = 0;
    bool ext = false, org = false;
    // Walks the records from the end of the header, whose length is counted in 16-bit words like
    // that of each record. The 10 bytes asked for cover a record's size, function and two
    // parameters.
    for (qsizetype at = qsizetype(u16(wmf, 2)) * 2; at + 10 <= wmf.size();) {
        const quint32 words = u32(wmf, at);
        const int function = u16(wmf, at + 4);
        // A record takes at least 3 words; a smaller size would hold the walk in place or let it
        // creep. Function 0 ends the file.
        if (words < 3 || function == 0) break;
        // Parameters are stored y before x, and only the first extent and the first origin count.
        if (function == 0x020C && !ext) extY = i16(wmf, at + 6), extX = i16(wmf, at + 8), ext = true;
        if (function == 0x020B && !org) orgY = i16(wmf, at + 6), orgX = i16(wmf, at + 8), org = true;
        if (ext && org) break;
        if (words > quint32(wmf.size())) break;
        at += qsizetype(words) * 2;
    }
    int left = 0, top = 0, right = himetricW, bottom = himetricH;
    if (ext && extX != 0 && extY != 0) {
        // An extent may be negative where an axis runs the other way: origin 100 with extent -100
        // gives the range 0 to 100.
        left = std::min(orgX, orgX + extX), right = std::max(orgX, orgX + extX);
        top = std::min(orgY, orgY + extY), bottom = std::max(orgY, orgY + extY);
    }
    const int w = right - left, h = bottom - top;
    // The header stores the edges as signed 16-bit numbers, so a window that is empty or does not
    // fit them is refused.
    if (w <= 0 || h <= 0 || right > 32767 || bottom > 32767 || left < -32768 || top < -32768) return {};
    // Without a wanted width, one window unit becomes one pixel; without a window, the width in
    // hundredths of a millimetre is converted at 96 dpi.
    if (drawnPx <= 0) drawnPx = ext ? w : himetricW * 96.0 / 2540;
    // Units an inch: the drawing `drawnPx` wide at 96 dpi, no side beyond the limit.
    double inch = w * 96.0 / std::max(1.0, drawnPx);
    // More units an inch make a smaller drawing, so the larger value wins. A window 3000 wide
    // wanted at 300 pixels needs 3000 * 96 / 300 = 960.
    inch = std::max(inch, std::max(w, h) * 96.0 / RtfPicture::MaxDrawnSide);
    // Rounded up so that the drawing does not grow past the limit, and held to what the 16-bit
    // field can store.
    const int units = int(std::clamp(std::ceil(inch), 1.0, 65535.0));
    QByteArray head;
    put32(head, 0x9AC6CDD7);
    put16(head, 0);
    for (int v : {left, top, right, bottom}) put16(head, v);
    put16(head, units);
    put32(head, 0);
    // The checksum is the XOR of the ten 16-bit words before it, so it can be formed only after
    // all the other fields are in place.
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= quint16(u16(head, i));
    put16(head, sum);
    return head + wmf;
}

}  // namespace

// Returns whether the word belongs to the picture. A size or scale word without a number is not
// taken and changes nothing.
bool RtfPicture::control(std::string_view w, bool has, int n) {
    if (w == "pngblip") format = Png;
    else if (w == "jpegblip") format = Jpeg;
    else if (w == "emfblip") format = Emf;
    else if (w == "wmetafile") format = Wmf;
    else if (w == "dibitmap") format = Dib;
    else if (w == "wbitmap" || w == "macpict" || w == "pmmetafile") format = Unknown;
    else if (w == "picw" && has) picW = n;
    else if (w == "pich" && has) picH = n;
    else if (w == "picwgoal" && has) goalW = n;
    else if (w == "pichgoal" && has) goalH = n;
    else if (w == "picscalex" && has) scaleX = n;
    else if (w == "picscaley" && has) scaleY = n;
    else return false;
    return true;
}

// Binary data goes before hex. fromHex skips characters that are not hex digits, so line breaks in
// the data do no harm.
QByteArray RtfPicture::data() const { return binary.isEmpty() ? QByteArray::fromHex(hex) : binary; }

// Goals are in twips, 15 to a pixel, and scales in percent, where 0 or less counts as 100. A goal
// of 3000 at 50 percent gives 100 pixels. An empty result means that no size is known.
QSizeF RtfPicture::shownSize(const QSizeF& own) const {
    const double sx = scaleX > 0 ? scaleX / 100.0 : 1, sy = scaleY > 0 ? scaleY / 100.0 : 1;
    const double w = goalW > 0 ? goalW / 15.0 * sx : own.width() * sx;
    const double h = goalH > 0 ? goalH / 15.0 * sy : own.height() * sy;
    if (!(w > 0 && h > 0)) return {};
    return {std::min(w, MaxShownPx), std::min(h, MaxShownPx)};
}

// An unknown format or missing data gives an empty result and costs nothing. An exhausted budget
// is asked before any decoding, so later pictures cost little more than their box.
RtfPicture::Result RtfPicture::decode(const QSizeF& shownTwips, PictureBudget& budget) const {
    if (format == Unknown || (hex.isEmpty() && binary.isEmpty())) return {};
    if (budget.exhausted()) {
        budget.leaveOut();
        return placeholder(shownTwips);
    }
    // Both values are read before drawing and spending, as they describe what this picture had to
    // work with.
    const bool cutShort = budget.cutsShort();
    const qint64 bytesLeft = budget.bytesLeft();
    QElapsedTimer clock;
    clock.start();
    Result r = drawn(shownTwips, budget);
    // Counted as 4 bytes for each pixel, not by the encoded length: 2000 x 1000 costs 8,000,000.
    const qint64 bytes = r.encoded.isEmpty() ? 0 : qint64(r.own.width()) * r.own.height() * 4;
    const bool fits = bytes <= bytesLeft;
    // Time is charged in any case, but bytes only if the picture is kept.
    budget.spend(clock.elapsed(), fits ? bytes : 0);
    // A picture cut short by what was left of the budget, or larger than that, is left out,
    // not unreadable.
    if (!fits || (r.encoded.isEmpty() && (cutShort || budget.exhausted()))) {
        budget.leaveOut();
        return placeholder(shownTwips);
    }
    return r;
}

// The size a metafile gives itself in hundredths of a millimetre (a bitmap's in pixels),
// else the pixels drawn.
QSizeF RtfPicture::ownSize(const QSizeF& drawn) const {
    if (picW <= 0 || picH <= 0) return drawn;
    // Metafile sizes count 2540 to the inch, so a picW of 2540 becomes 96 pixels.
    if (format == Emf || format == Wmf) return QSizeF(picW * 96.0 / 2540, picH * 96.0 / 2540);
    return drawn.isEmpty() ? QSizeF(picW, picH) : drawn;
}

// A size given from outside wins over the picture's own goals and scales, but only if both its
// sides are positive.
QSizeF RtfPicture::shownAt(const QSizeF& shownTwips, const QSizeF& own) const {
    return shownTwips.width() > 0 && shownTwips.height() > 0
               ? QSizeF(std::min(shownTwips.width() / 15, MaxShownPx), std::min(shownTwips.height() / 15, MaxShownPx))
               : shownSize(own);
}

// A light box with a grey edge where the picture would be, at the size it would have.
RtfPicture::Result RtfPicture::placeholder(const QSizeF& shownTwips) const {
    // Nothing has been drawn, so only the sizes in the file can help; without them the box is 96 x
    // 96.
    QSizeF size = shownAt(shownTwips, ownSize({}));
    if (size.isEmpty()) size = QSizeF(96, 96);
    // The image stays between 8 and 1000 pixels a side, while the result keeps the full size and
    // the box is stretched when shown.
    QImage box(QSize(int(std::clamp(size.width(), 8.0, 1000.0)), int(std::clamp(size.height(), 8.0, 1000.0))),
               QImage::Format_RGB32);
    box.fill(QColor(0xF2, 0xF2, 0xF2));
    {
        // The inner block ends the painter before the image is encoded.
        QPainter p(&box);
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.drawRect(box.rect().adjusted(0, 0, -1, -1));
        p.drawLine(box.rect().topLeft(), box.rect().bottomRight());
        p.drawLine(box.rect().bottomLeft(), box.rect().topRight());
    }
    Result r;
    r.encoded = png(box);
    r.name = QStringLiteral(".PNG");
    r.size = size;
    return r;
}

// Does the decoding without deciding about the budget, of which it only hands the limits to the
// metafile reader. An empty `encoded` tells decode() that nothing could be drawn.
RtfPicture::Result RtfPicture::drawn(const QSizeF& shownTwips, PictureBudget& budget) const {
    const QByteArray bytes = data();
    if (bytes.isEmpty()) return {};
    Result r;
    r.name = QStringLiteral(".PNG");
    QSizeF own;  // the picture's size in pixels as the file gives it
    if (format == Png || format == Jpeg) {
        QBuffer buf;
        buf.setData(bytes);
        QImageReader reader(&buf);
        const QByteArray kind = reader.format();
        // The content decides and not the control word: a JPEG labelled as PNG is kept as it is
        // and named .JPG.
        if (kind == "png" || kind == "jpeg") {
            r.encoded = bytes;
            if (kind == "jpeg") r.name = QStringLiteral(".JPG");
            own = reader.size();
        } else {  // mislabelled: whatever Qt reads of it, as PNG
            const QImage image = QImage::fromData(bytes);
            if (image.isNull()) return {};
            r.encoded = png(image);
            own = image.size();
        }
        r.own = own.toSize();
    } else {
        // The width to aim at in pixels: the size given from outside, else the scaled goal, else 0
        // for unknown. A goal of 3000 at 50 percent asks for 100.
        const double wantedPx = shownTwips.width() > 0 ? shownTwips.width() / 15
                                : goalW > 0          ? goalW / 15.0 * std::max(1, scaleX) / 100
                                                     : 0;
        QSize drawnSize;
        // Only the Windows metafile is given a width to draw at, twice the wanted one, through the
        // header made for it.
        if (format == Emf) r.encoded = image::Metafile::png(bytes, image::Metafile::Emf, budget.limits(), &drawnSize);
        else if (format == Wmf)
            r.encoded = image::Metafile::png(placeable(bytes, wantedPx * 2, picW, picH), image::Metafile::Wmf, budget.limits(), &drawnSize);
        else {
            const QImage drawn = QImage::fromData(bmpFile(bytes), "BMP");
            if (!drawn.isNull()) r.encoded = png(drawn), drawnSize = drawn.size();
        }
        if (r.encoded.isEmpty()) return {};
        // The pixels actually drawn, which decode() charges to the budget; the size to show is
        // worked out separately.
        r.own = drawnSize;
        // A metafile's own size is in hundredths of a millimetre; a bitmap's in pixels.
        own = format == Dib ? QSizeF(drawnSize) : ownSize(QSizeF(drawnSize));
    }
    r.size = shownAt(shownTwips, own);
    return r;
}

}  // namespace richtext
