/*
 * Converts JPEG-2000 bytes to QImage and back by calling OpenJPEG through a table of function
 * pointers. decode() and encode() first call opened(), which fills the table, then set up codec,
 * stream and image in owning pointers and let the library work on a memory Buffer through the
 * callbacks. The table is shared by the whole process, while the codec objects belong to one call.
 * The library's first error message is kept in a local string and becomes the caller's error when
 * a step fails.
 */
#include "platform/image/Jpeg2000.h"

#include "platform/image/LateLibrary.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace image {

namespace {

// OpenJPEG is opened the first time a picture needs it (LateLibrary); these are the entry
// points this file calls, each under its own name and type.
#define EMR_OPENJPEG_ENTRIES(X) \
    X(opj_create_compress) \
    X(opj_create_decompress) \
    X(opj_decode) \
    X(opj_destroy_codec) \
    X(opj_encode) \
    X(opj_end_compress) \
    X(opj_end_decompress) \
    X(opj_image_create) \
    X(opj_image_destroy) \
    X(opj_read_header) \
    X(opj_set_default_decoder_parameters) \
    X(opj_set_default_encoder_parameters) \
    X(opj_set_error_handler) \
    X(opj_set_info_handler) \
    X(opj_set_warning_handler) \
    X(opj_setup_decoder) \
    X(opj_setup_encoder) \
    X(opj_start_compress) \
    X(opj_stream_create) \
    X(opj_stream_destroy) \
    X(opj_stream_set_read_function) \
    X(opj_stream_set_seek_function) \
    X(opj_stream_set_skip_function) \
    X(opj_stream_set_user_data) \
    X(opj_stream_set_user_data_length) \
    X(opj_stream_set_write_function)

// One slot for each listed name, typed from its declaration in openjpeg.h; decltype does not call
// or link the function. To use another OpenJPEG function, add it to the list above, or there is no
// member to call.
struct OpenJpeg {
#define EMR_SLOT(name) decltype(&::name) name = nullptr;
    EMR_OPENJPEG_ENTRIES(EMR_SLOT)
#undef EMR_SLOT
};
// The slots are null until opened() has returned true, so nothing may be called through them
// before that.
OpenJpeg openJpeg;

// The static library object does its loading once; later calls get the same outcome, a failure
// included. Each list entry pairs a function's name with the address of its slot.
bool opened(QString* error) {
    static LateLibrary library("libopenjp2.so.7");
#define EMR_ENTRY(name) LateLibrary::entry(#name, openJpeg.name),
    return library.open({EMR_OPENJPEG_ENTRIES(EMR_ENTRY)}, error);
#undef EMR_ENTRY
}

// OpenJPEG reads and writes through callbacks; these keep the stream in memory, so that a
// file is written only once the whole picture is encoded.
struct Buffer {
    // Exactly one of `in` and `out` is set, and it tells the direction; size() dereferences `out`
    // when `in` is null. Neither array is owned.
    const QByteArray* in = nullptr;
    QByteArray* out = nullptr;
    qint64 pos = 0;
    qint64 size() const { return in ? in->size() : out->size(); }
};

// A short read is allowed, and the value -1 is OpenJPEG's sign for the end of the stream. With 10
// bytes, pos 8 and n 4, this gives 2 bytes, and the next call returns -1.
OPJ_SIZE_T readFn(void* data, OPJ_SIZE_T n, void* user) {
    auto* b = static_cast<Buffer*>(user);
    const qint64 left = b->size() - b->pos;
    if (left <= 0) return OPJ_SIZE_T(-1);
    const qint64 take = std::min<qint64>(left, qint64(n));
    std::memcpy(data, b->in->constData() + b->pos, size_t(take));
    b->pos += take;
    return OPJ_SIZE_T(take);
}

// Grows the array only past its end, so after a seek backwards bytes are overwritten in place.
// With size 100, pos 90 and n 20, the size becomes 110.
OPJ_SIZE_T writeFn(void* data, OPJ_SIZE_T n, void* user) {
    auto* b = static_cast<Buffer*>(user);
    if (b->pos + qint64(n) > b->out->size()) b->out->resize(b->pos + qint64(n));
    std::memcpy(b->out->data() + b->pos, data, n);
    b->pos += qint64(n);
    return n;
}

// On input a skip is cut to what is left and the real distance is returned: size 10, pos 8 and n 5
// move by 2. A move to before the start is refused. On output the gap is filled with zeros.
OPJ_OFF_T skipFn(OPJ_OFF_T n, void* user) {
    auto* b = static_cast<Buffer*>(user);
    if (b->in && b->pos + n > b->size()) n = b->size() - b->pos;
    if (b->pos + n < 0) return -1;
    b->pos += n;
    if (b->out && b->pos > b->out->size()) b->out->resize(b->pos, '\0');
    return n;
}

OPJ_BOOL seekFn(OPJ_OFF_T pos, void* user) {
    auto* b = static_cast<Buffer*>(user);
    // The end itself is a valid place on input; only what lies beyond it is refused.
    if (pos < 0 || (b->in && pos > b->size())) return OPJ_FALSE;
    b->pos = pos;
    if (b->out && b->pos > b->out->size()) b->out->resize(b->pos, '\0');
    return OPJ_TRUE;
}

// Later messages do not replace the first. `user` must point to a real string, which is why the
// callers pass a local one and not their `error`, which may be null.
void noteError(const char* msg, void* user) {
    auto* text = static_cast<QString*>(user);
    if (text->isEmpty()) *text = QString::fromUtf8(msg).trimmed();
}
void ignore(const char*, void*) {}

// The deleters go through the table too. unique_ptr skips them for null, so they run only for
// objects that were made after the library was opened.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { openJpeg.opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { openJpeg.opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { openJpeg.opj_image_destroy(i); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

Stream makeStream(Buffer& b, bool input) {
    Stream s(openJpeg.opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!s) return s;
    // The stream keeps the address of the buffer but does not own it (no free function), so the
    // buffer must outlive the stream. Both callers declare it first, and it is therefore destroyed
    // last.
    openJpeg.opj_stream_set_user_data(s.get(), &b, nullptr);
    if (input) {
        openJpeg.opj_stream_set_user_data_length(s.get(), OPJ_UINT64(b.size()));
        openJpeg.opj_stream_set_read_function(s.get(), readFn);
    } else {
        openJpeg.opj_stream_set_write_function(s.get(), writeFn);
    }
    openJpeg.opj_stream_set_skip_function(s.get(), skipFn);
    openJpeg.opj_stream_set_seek_function(s.get(), seekFn);
    return s;
}

void handlers(opj_codec_t* codec, QString* error) {
    openJpeg.opj_set_error_handler(codec, noteError, error);
    openJpeg.opj_set_warning_handler(codec, ignore, nullptr);
    openJpeg.opj_set_info_handler(codec, ignore, nullptr);
}

// One sample of a component as 8 bits.
int sample8(const opj_image_comp_t& c, int x, int y, int dx0, int dy0) {
    // x counts samples of the first component; dx0 takes it to the common grid and c.dx to this
    // component's own samples. With dx0 1 and c.dx 2, x 5 reads column 2. The upper bound keeps
    // the last columns inside a component that is rounded down.
    const int cx = std::min(int(c.w) - 1, x * dx0 / int(std::max<OPJ_UINT32>(1, c.dx)));
    const int cy = std::min(int(c.h) - 1, y * dy0 / int(std::max<OPJ_UINT32>(1, c.dy)));
    int v = c.data[size_t(cy) * c.w + size_t(cx)];
    const int prec = int(c.prec);
    // Moves signed samples to start at zero: at 8 bits, -128..127 becomes 0..255.
    if (c.sgnd) v += 1 << (prec - 1);
    // Deeper samples lose their low bits, so 4095 at 12 bits becomes 255. Shallower ones are
    // stretched to the full range: 7 at 4 bits becomes 7 * 255 / 15 = 119.
    if (prec > 8) v >>= prec - 8;
    else if (prec < 8 && prec > 0) v = v * 255 / ((1 << prec) - 1);
    return std::clamp(v, 0, 255);
}

int clamp8(double v) { return std::clamp(int(v + 0.5), 0, 255); }

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool Jpeg2000::isJp2(const QByteArray& head) {
    // The signature starts with zero bytes, so it is compared by length and not as a C string.
    static const char sig[] = "\x00\x00\x00\x0CjP  \r\n\x87\n";
    return head.size() >= 12 && std::memcmp(head.constData(), sig, 12) == 0;
}

bool Jpeg2000::isCodestream(const QByteArray& head) {
    // A bare code stream begins with the SOC marker (FF 4F), followed at once by SIZ (FF 51).
    return head.size() >= 4 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0x4F && quint8(head[2]) == 0xFF &&
           quint8(head[3]) == 0x51;
}

QImage Jpeg2000::decode(const QByteArray& data, QString* error) {
    QString message;
    const bool jp2 = isJp2(data);
    if (!jp2 && !isCodestream(data)) {
        fail(error, QStringLiteral("not a JPEG-2000 stream"));
        return {};
    }
    if (!opened(error)) return {};
    Codec codec(openJpeg.opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    handlers(codec.get(), &message);
    opj_dparameters_t params;
    openJpeg.opj_set_default_decoder_parameters(&params);
    Buffer buffer;
    buffer.in = &data;
    Stream stream = makeStream(buffer, true);
    opj_image_t* raw = nullptr;
    if (!stream || !openJpeg.opj_setup_decoder(codec.get(), &params) || !openJpeg.opj_read_header(stream.get(), codec.get(), &raw)) {
        // Until `img` takes it over below, nothing owns `raw`, so a header that failed halfway is
        // released by hand.
        if (raw) openJpeg.opj_image_destroy(raw);
        fail(error, message.isEmpty() ? QStringLiteral("unreadable JPEG-2000 header") : message);
        return {};
    }
    Image img(raw);
    if (!openJpeg.opj_decode(codec.get(), stream.get(), img.get()) || !openJpeg.opj_end_decompress(codec.get(), stream.get()) ||
        img->numcomps < 1 || !img->comps[0].data) {
        fail(error, message.isEmpty() ? QStringLiteral("unreadable JPEG-2000 data") : message);
        return {};
    }
    const opj_image_comp_t* comps = img->comps;
    const int n = int(img->numcomps);
    for (int i = 0; i < n; ++i) {
        // sample8() relies on these limits: a zero width or height would give index -1, and zero
        // precision a negative shift. At 31 bits, 1 << 30 and the sample range still fit an int.
        if (!comps[i].data || comps[i].w == 0 || comps[i].h == 0 || comps[i].prec == 0 || comps[i].prec > 31) {
            fail(error, QStringLiteral("unsupported JPEG-2000 components"));
            return {};
        }
    }
    const int w = int(comps[0].w), h = int(comps[0].h);
    const int dx0 = int(std::max<OPJ_UINT32>(1, comps[0].dx)), dy0 = int(std::max<OPJ_UINT32>(1, comps[0].dy));
    // One component is grey, two are grey with alpha, three are colour, and four are colour with
    // alpha; further ones are ignored. Only sYCC is converted, and other colour spaces are taken
    // as RGB.
    const bool colour = n >= 3;
    const bool alpha = n == 2 || n >= 4;
    const bool ycc = colour && img->color_space == OPJ_CLRSPC_SYCC;
    QImage out(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) {
        fail(error, QStringLiteral("JPEG-2000 picture too large"));
        return {};
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            const int a = alpha ? sample8(comps[colour ? 3 : 1], x, y, dx0, dy0) : 255;
            if (!colour) {
                r = g = b = sample8(comps[0], x, y, dx0, dy0);
            } else if (ycc) {
                const double Y = sample8(comps[0], x, y, dx0, dy0);
                // Chroma is centred on 128. With Y 100, Cb 128 and Cr 228, cr is 100 and the pixel
                // becomes red 240, green 29, blue 100.
                const double cb = sample8(comps[1], x, y, dx0, dy0) - 128.0;
                const double cr = sample8(comps[2], x, y, dx0, dy0) - 128.0;
                r = clamp8(Y + 1.402 * cr);
                g = clamp8(Y - 0.344136 * cb - 0.714136 * cr);
                b = clamp8(Y + 1.772 * cb);
            } else {
                r = sample8(comps[0], x, y, dx0, dy0);
                g = sample8(comps[1], x, y, dx0, dy0);
                b = sample8(comps[2], x, y, dx0, dy0);
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

bool Jpeg2000::encode(const QImage& source, bool codestream, QByteArray& out, QString* error) {
    if (source.isNull()) return fail(error, QStringLiteral("no picture"));
    if (!opened(error)) return false;
    const bool alpha = source.hasAlphaChannel();
    // Both formats hold a pixel as one QRgb with 8 bits a channel and alpha not multiplied in,
    // which the cast of the scan lines below relies on. Deeper sources are reduced to 8 bits here.
    const QImage img = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int n = alpha ? 4 : 3;
    opj_image_cmptparm_t parms[4];
    // Zeroing also puts the origin of each component at 0, as the loop does not set it.
    std::memset(parms, 0, sizeof parms);
    for (int i = 0; i < n; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = OPJ_UINT32(w);
        parms[i].h = OPJ_UINT32(h);
        parms[i].prec = 8;
        parms[i].sgnd = 0;
    }
    Image j(openJpeg.opj_image_create(OPJ_UINT32(n), parms, OPJ_CLRSPC_SRGB));
    if (!j) return fail(error, QStringLiteral("cannot make a JPEG-2000 picture"));
    // The area of the whole picture is set apart from the component sizes; with a spacing of 1 the
    // two are equal.
    j->x0 = j->y0 = 0;
    j->x1 = OPJ_UINT32(w);
    j->y1 = OPJ_UINT32(h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Component data has no padding between rows, unlike scan lines: at width 10, the
            // pixel (3, 2) is entry 23.
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            j->comps[0].data[i] = qRed(line[x]);
            j->comps[1].data[i] = qGreen(line[x]);
            j->comps[2].data[i] = qBlue(line[x]);
            if (alpha) j->comps[3].data[i] = qAlpha(line[x]);
        }
    }
    // OpenJPEG's defaults use the reversible wavelet, which with rate 0 loses nothing. The
    // component transform (tcp_mct) works on the first three components, which are there in both
    // cases; alpha is coded by itself. The loop at the end lowers the resolutions until the
    // smallest fits: for a shorter side of 20 it stops at 5, as 1 << 4 is 16.
    opj_cparameters_t params;
    openJpeg.opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;  // lossless
    params.cp_disto_alloc = 1;
    params.tcp_mct = 1;
    // Each resolution level halves the picture; a small picture has fewer of them.
    while (params.numresolution > 1 && (1 << (params.numresolution - 1)) > std::min(w, h)) --params.numresolution;

    QString message;
    Codec codec(openJpeg.opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    handlers(codec.get(), &message);
    // The stream is built here and not in `out`, so a failed encoding leaves the caller's bytes as
    // they were.
    QByteArray bytes;
    Buffer buffer;
    buffer.out = &bytes;
    Stream stream = makeStream(buffer, false);
    // The order is fixed, and the chain stops at the first step that fails. The bytes are complete
    // only after opj_end_compress().
    if (!stream || !openJpeg.opj_setup_encoder(codec.get(), &params, j.get()) ||
        !openJpeg.opj_start_compress(codec.get(), j.get(), stream.get()) || !openJpeg.opj_encode(codec.get(), stream.get()) ||
        !openJpeg.opj_end_compress(codec.get(), stream.get()))
        return fail(error, message.isEmpty() ? QStringLiteral("JPEG-2000 encoding failed") : message);
    out = bytes;
    return true;
}

}  // namespace image
