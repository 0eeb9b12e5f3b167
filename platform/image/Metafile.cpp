#include "platform/image/Metafile.h"

#include "platform/image/LateLibrary.h"
#include "platform/image/MetafileCheck.h"
#include "platform/image/MetafileSvg.h"
#include "platform/os/ChildCall.h"

#include <QColor>
#include <QFileInfo>
#include <QStringDecoder>
#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>
#include <functional>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/svg.h>

namespace image {

namespace {

// The readers are opened the first time a metafile is read (LateLibrary): these are the
// entry points this file calls, each under its own name and type.
#define EMR_WMF_ENTRIES(X) \
    X(wmf_api_create) X(wmf_api_destroy) X(wmf_mem_open) X(wmf_mem_close) X(wmf_scan) \
    X(wmf_display_size) X(wmf_play) X(wmf_svg_function)
#define EMR_EMF_ENTRIES(X) X(emf2svg)
#define EMR_SLOT(name) decltype(&::name) name = nullptr;
struct {
    EMR_WMF_ENTRIES(EMR_SLOT)
} wmf;
struct {
    EMR_EMF_ENTRIES(EMR_SLOT)
} emf;
#undef EMR_SLOT
#define EMR_ENTRY(name) LateLibrary::entry(#name, wmf.name),
bool wmfOpened(QString* why) {
    static LateLibrary library("libwmf-0.2.so.7");
    return library.open({EMR_WMF_ENTRIES(EMR_ENTRY)}, why);
}
#undef EMR_ENTRY
#define EMR_ENTRY(name) LateLibrary::entry(#name, emf.name),
bool emfOpened(QString* why) {
    static LateLibrary library("libemf2svg.so.1");
    return library.open({EMR_EMF_ENTRIES(EMR_ENTRY)}, why);
}
#undef EMR_ENTRY

// The drawing is drawn by Qt's SVG picture plugin, which Qt loads when first asked: asked
// here once, in this process, so each copy that draws finds it loaded.
bool svgDrawable(QString* why) {
    static const bool drawable = [] {
        QBuffer svg;
        svg.setData("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>");
        svg.open(QIODevice::ReadOnly);
        return !QImageReader(&svg, "svg").read().isNull();
    }();
    if (!drawable && why) *why = QStringLiteral("Qt's SVG picture plugin cannot be loaded");
    return drawable;
}

// Anything larger than a wall poster at screen resolution is taken as a damaged header.
constexpr int MaxSide = 10000;

// A size a picture may be drawn at: checked by the copy before it draws and again here on
// the picture it sends back.
bool drawable(const QSize& size, const MetafileLimits& limits) {
    return !size.isEmpty() && size.width() <= MaxSide && size.height() <= MaxSide &&
           qint64(size.width()) * size.height() <= limits.maxPixels;
}

// libwmf's SVG device names each colour by the nearest SVG colour name and writes text in
// the metafile's own code page, which no XML reader takes. Its drawing calls are wrapped: what
// each call wrote gets the metafile's exact colours, and text its characters as UTF-8.
struct WmfCapture {
    QByteArray svg;
    wmfFunctionReference device;  // the SVG device's own calls
};
thread_local WmfCapture* capture = nullptr;

int putText(char* text, void* context) {
    static_cast<QByteArray*>(context)->append(text);
    return 0;
}
int restart(void* context) {
    static_cast<QByteArray*>(context)->clear();
    return 0;
}

QByteArray hex(const wmfRGB& c) { return QColor(c.r, c.g, c.b).name().toLatin1(); }

// A colour name after `key` ("fill:", "stroke:") between `from` and `to` becomes `colour`;
// answers how much longer that made the text.
qsizetype recolour(QByteArray& svg, qsizetype from, qsizetype to, const QByteArray& key, const QByteArray& colour) {
    qsizetype grown = 0;
    for (qsizetype at = svg.indexOf(key, from); at >= 0 && at < to + grown; at = svg.indexOf(key, at + 1)) {
        const qsizetype start = at + key.size();
        qsizetype end = start;
        while (end < svg.size() && svg[end] >= 'a' && svg[end] <= 'z') ++end;
        if (end == start || svg.mid(start, end - start) == "none") continue;
        svg.replace(start, end - start, colour);
        grown += colour.size() - (end - start);
    }
    return grown;
}

const wmfRGB* brushColour(const wmfDC* dc) { return dc && dc->brush ? &dc->brush->lbColor : nullptr; }
const wmfRGB* penColour(const wmfDC* dc) { return dc && dc->pen ? &dc->pen->lopnColor : nullptr; }

// What the device wrote from `from` on: fills in `fill`, lines in `stroke`.
void recolour(qsizetype from, const wmfRGB* fill, const wmfRGB* stroke) {
    QByteArray& svg = capture->svg;
    if (fill) recolour(svg, from, svg.size(), "fill:", hex(*fill));
    if (stroke) recolour(svg, from, svg.size(), "stroke:", hex(*stroke));
}

// Shapes: filled with the brush, outlined with the pen.
template <typename Data, void (*wmfFunctionReference::*Call)(wmfAPI*, Data*)>
void shape(wmfAPI* api, Data* d) {
    const qsizetype from = capture->svg.size();
    (capture->device.*Call)(api, d);
    recolour(from, brushColour(d->dc), penColour(d->dc));
}

// Pixels and floods carry their own colour.
template <typename Data, void (*wmfFunctionReference::*Call)(wmfAPI*, Data*)>
void coloured(wmfAPI* api, Data* d) {
    const qsizetype from = capture->svg.size();
    (capture->device.*Call)(api, d);
    recolour(from, &d->color, &d->color);
}

// The text's bytes in the code page of its font's character set, without the control
// characters that XML does not hold.
QString decodedText(const char* bytes, int charset) {
    const char* name = "windows-1252";
    switch (charset) {
    case 1:  // the default set of the machines that write our metafiles
    case 134: name = "GBK"; break;
    case 136: name = "Big5"; break;
    case 128: name = "Shift_JIS"; break;
    case 129: name = "windows-949"; break;
    default: break;
    }
    QStringDecoder decoder(name);
    QString text = charset == 2 || !decoder.isValid() ? QString::fromLatin1(bytes) : decoder.decode(QByteArray(bytes));
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
    return text;
}

// Text: its characters and its font's own name go in as UTF-8, in the text colour; an
// opaque background drawn before it keeps the background colour. The device writes both as
// the file gives them, markup and all: it is handed stand-ins that hold none, which are then
// replaced by the real ones, escaped whole.
void xmlText(wmfAPI* api, wmfDrawText_t* d) {
    QByteArray& svg = capture->svg;
    const qsizetype from = svg.size();
    const wmfDC* dc = d->dc;
    wmfFont* font = dc ? dc->font : nullptr;
    const int charset = font ? font->lfCharSet : 0;
    char* const str = d->str;
    char* const faceName = font ? font->lfFaceName : nullptr;
    QByteArray standIn(str ? qsizetype(qstrlen(str)) : 0, 'x');
    char standInFace[] = "Sans";
    d->str = standIn.data();
    if (faceName) font->lfFaceName = standInFace;
    capture->device.draw_text(api, d);
    d->str = str;
    if (faceName) font->lfFaceName = faceName;
    const qsizetype tag = svg.indexOf("<text", from);
    const qsizetype open = tag < 0 ? -1 : svg.indexOf('>', tag);
    const qsizetype close = open < 0 ? -1 : svg.lastIndexOf("</text>");
    if (close < open) return recolour(from, dc ? &dc->textcolor : nullptr, nullptr);
    svg.replace(open + 1, close - open - 1, decodedText(str ? str : "", charset).toHtmlEscaped().toUtf8());
    // The family the device names (a font it matched) is the file's own face name again.
    const QByteArray key = "font-family:";
    const qsizetype family = svg.indexOf(key, tag);
    qsizetype end = family < 0 || family > open ? -1 : family + key.size();
    while (end >= 0 && end < open && svg[end] != ';' && svg[end] != '"') ++end;
    if (end >= 0 && end < open && faceName && *faceName) {
        QString face = decodedText(faceName, charset);
        face.remove(QLatin1Char(';')).remove(QLatin1Char('"')).remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
        svg.replace(family + key.size(), end - family - key.size(), face.toHtmlEscaped().toUtf8());
    }
    if (!dc) return;
    // Colours are set in the tags only: the text may itself say "fill:".
    const qsizetype grown = recolour(svg, from, tag, "fill:", hex(dc->bgcolor));
    const qsizetype tagEnd = svg.indexOf('>', tag + grown);
    recolour(svg, tag + grown, tagEnd, "fill:", hex(dc->textcolor));
}

// A picture inside the metafile is placed by its attributes and then moved and scaled a
// second time by a transform, which puts it beside its place: the transform goes.
void picture(wmfAPI* api, wmfBMP_Draw_t* d) {
    QByteArray& svg = capture->svg;
    const qsizetype from = svg.size();
    capture->device.bmp_draw(api, d);
    const QByteArray key = "transform=\"";
    const qsizetype tag = svg.indexOf("<image", from);
    const qsizetype at = tag < 0 ? -1 : svg.indexOf(key, tag);
    const qsizetype end = at < 0 ? -1 : svg.indexOf('"', at + key.size());
    if (end >= 0) svg.remove(at, end + 1 - at);
}

void wrapDevice(wmfAPI* api, WmfCapture& c) {
    auto* table = static_cast<wmfFunctionReference*>(api->function_reference);
    c.device = *table;
    using F = wmfFunctionReference;
    // A call the device leaves out stays out.
    const auto wrap = [](auto& call, auto wrapper) {
        if (call) call = wrapper;
    };
    wrap(table->flood_interior, coloured<wmfFlood_t, &F::flood_interior>);
    wrap(table->flood_exterior, coloured<wmfFlood_t, &F::flood_exterior>);
    wrap(table->draw_pixel, coloured<wmfDrawPixel_t, &F::draw_pixel>);
    wrap(table->draw_pie, shape<wmfDrawArc_t, &F::draw_pie>);
    wrap(table->draw_chord, shape<wmfDrawArc_t, &F::draw_chord>);
    wrap(table->draw_arc, shape<wmfDrawArc_t, &F::draw_arc>);
    wrap(table->draw_ellipse, shape<wmfDrawArc_t, &F::draw_ellipse>);
    wrap(table->draw_line, shape<wmfDrawLine_t, &F::draw_line>);
    wrap(table->poly_line, shape<wmfPolyLine_t, &F::poly_line>);
    wrap(table->draw_polygon, shape<wmfPolyLine_t, &F::draw_polygon>);
    wrap(table->draw_polypolygon, shape<wmfPolyPoly_t, &F::draw_polypolygon>);
    wrap(table->draw_rectangle, shape<wmfDrawRectangle_t, &F::draw_rectangle>);
    wrap(table->region_frame, shape<wmfPolyRectangle_t, &F::region_frame>);
    wrap(table->region_paint, shape<wmfPolyRectangle_t, &F::region_paint>);
    wrap(table->draw_text, xmlText);
    wrap(table->bmp_draw, picture);
}

QByteArray wmfToSvg(const QByteArray& bytes) {
    wmfAPI_Options options{};
    options.function = wmf.wmf_svg_function;
    wmfAPI* api = nullptr;
    if (wmf.wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None) {
        if (api) wmf.wmf_api_destroy(api);
        return {};
    }
    WmfCapture c;
    wrapDevice(api, c);
    wmfStream out{&c.svg, putText, restart};
    QByteArray input = bytes;
    bool played = false;
    wmfD_Rect box{};
    unsigned int width = 0, height = 0;
    if (wmf.wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None) {
        if (wmf.wmf_scan(api, 0, &box) == wmf_E_None &&
            wmf.wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = &out;
            device->Description = const_cast<char*>("picture");
            device->bbox = box;
            device->width = width;
            device->height = height;
            // Pictures inside the metafile go into the SVG itself, not into files beside it.
            device->flags |= WMF_SVG_INLINE_IMAGES;
            capture = &c;
            played = wmf.wmf_play(api, 0, &box) == wmf_E_None;
            capture = nullptr;
        }
        wmf.wmf_mem_close(api);
    }
    wmf.wmf_api_destroy(api);
    return played ? c.svg : QByteArray();
}

// libemf2svg writes each text into a CDATA section as the file gives it, so a text holding
// "]]>" would end the section and go on as markup. Its readers are handed texts without
// brackets: each stands in the text records as a character no text needs, which the cleaned
// SVG turns back (MetafileSvg). The records were checked to lie within the file.
void bracketsStandIn(QByteArray& bytes) {
    const auto u32 = [&](qint64 at) {
        return at >= 0 && at + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0u;
    };
    // `count` characters of `width` bytes at `at`, within [record, end).
    const auto text = [&](qint64 at, qint64 count, int width, qint64 end) {
        if (at < 0 || count < 0 || at + count * width > end) return;
        char* c = bytes.data() + at;
        for (qint64 i = 0; i < count; ++i, c += width)
            if (c[0] == ']' && (width == 1 || c[1] == 0)) c[0] = char(MetafileSvg::BracketStandIn);
    };
    // EMF+ records inside a comment: strings of DrawString and DrawDriverString.
    const auto emfPlus = [&](qint64 at, qint64 end) {
        while (at + 12 <= end) {
            const quint32 type = u32(at) & 0xFFFF, size = u32(at + 4), data = u32(at + 8);
            if (size < 12 || at + size > end) return;
            const qint64 d = at + 12, dataEnd = std::min<qint64>(end, d + data);
            if (type == 0x401C) text(d + 28, u32(d + 8), 2, dataEnd);                         // DrawString
            else if (type == 0x4036 && (u32(d + 4) & 1)) text(d + 16, u32(d + 12), 2, dataEnd);  // DrawDriverString of characters
            at += size;
        }
    };
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        const quint32 type = u32(at);
        const qint64 length = u32(at + 4), end = at + length;
        if (length < 8 || end > bytes.size()) return;
        if (type == 83 || type == 84)   // ExtTextOutA, ExtTextOutW
            text(at + u32(at + 48), u32(at + 44), type == 84 ? 2 : 1, end);
        else if (type == 96 || type == 97)   // PolyTextOutA, PolyTextOutW
            for (quint32 i = 0, n = u32(at + 36); i < n && at + 40 + (i + 1) * 40 <= end; ++i)
                text(at + u32(at + 40 + i * 40 + 12), u32(at + 40 + i * 40 + 8), type == 97 ? 2 : 1, end);
        else if (type == 108) {   // SmallTextOut: bounds unless ETO_NO_RECT, bytes if ETO_SMALL_CHARS
            const quint32 options = u32(at + 20);
            text(at + 36 + (options & 0x100 ? 0 : 16), u32(at + 16), options & 0x200 ? 1 : 2, end);
        } else if (type == 70 && u32(at + 12) == 0x2B464D45u)   // a comment of EMF+ records
            emfPlus(at + 16, std::min<qint64>(end, at + 12 + u32(at + 8)));
        if (type == 14) return;
        at = end;
    }
}

QByteArray emfToSvg(const QByteArray& bytes) {
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    QByteArray input = bytes;
    bracketsStandIn(input);
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf.emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
    QByteArray svg = ok && out ? QByteArray(out, qsizetype(length)) : QByteArray();
    std::free(out);
    return svg;
}

// The picture's size from an EMF header's inclusive bounds; empty when they make none.
QSize emfSize(const QByteArray& bytes) {
    const auto at = [&](int offset) { return qFromLittleEndian<qint32>(bytes.constData() + offset); };
    if (bytes.size() < 24) return {};
    return QSize(at(16) - at(8) + 1, at(20) - at(12) + 1);
}

// In the copy: the reader's SVG with only what a metafile's drawing makes in it.
QByteArray cleanSvg(const QByteArray& bytes, Metafile::Kind kind) {
    const QByteArray made = kind == Metafile::Wmf ? wmfToSvg(bytes) : emfToSvg(bytes);
    if (made.isEmpty()) return {};
    QString why;
    const QByteArray svg = MetafileSvg::clean(made, &why);
    if (svg.isEmpty()) qWarning("metafile refused: its drawing is %s", qPrintable(why));
    return svg;
}

// In the copy: the drawing on white at its own size, as PNG.
QByteArray drawnPng(const QByteArray& bytes, Metafile::Kind kind, const MetafileLimits& limits) {
    QBuffer svg;
    svg.setData(cleanSvg(bytes, kind));
    if (svg.data().isEmpty()) return {};
    svg.open(QIODevice::ReadOnly);
    QImageReader renderer(&svg, "svg");
    const QSize own = renderer.size();
    if (own.isEmpty()) return {};
    // An EMF's bounds include their last pixel; the SVG made from them leaves it out.
    QSize size = kind == Metafile::Emf ? emfSize(bytes) : own;
    if (size.isEmpty()) size = own;
    if (!drawable(size, limits)) return {};
    if (size != own) renderer.setScaledSize(size);
    renderer.setBackgroundColor(Qt::white);
    const QImage picture = renderer.read().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return {};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    return picture.save(&out, "PNG") ? out.data() : QByteArray();
}

// Runs `work` in a copy of this process stopped at the limits; empty past any of them.
QByteArray inChild(const std::function<QByteArray()>& work, const MetafileLimits& limits) {
    os::ChildLimits child;
    child.timeMs = limits.timeMs;
    child.waitMs = limits.waitMs;
    child.memoryBytes = limits.memoryBytes;
    child.maxAnswerBytes = limits.maxSvgBytes;
    QByteArray answer;
    switch (os::callInChild(work, child, &answer)) {
    case os::ChildResult::Done: return answer;
    case os::ChildResult::TooSlow: qWarning("metafile refused: its reader ran past %d ms", limits.timeMs); break;
    case os::ChildResult::TooLarge: qWarning("metafile refused: its drawing is larger than the cap"); break;
    case os::ChildResult::Failed: qWarning("metafile refused: its reader failed or ran out of memory"); break;
    }
    return {};
}

// The readers play whatever the file says: its structure is looked at first.
bool checked(const QByteArray& bytes, Metafile::Kind kind, const MetafileLimits& limits) {
    if (bytes.size() < 16) return false;
    QString why;
    if (MetafileCheck::acceptable(bytes, kind, limits, &why)) return true;
    qWarning("metafile refused: %s", qPrintable(why));
    return false;
}

// The reader of that kind (and, to draw, the SVG plugin) opened in this process before a copy
// of it reads; false, with the reason, when one cannot be.
bool readerOpened(Metafile::Kind kind, bool draw) {
    QString why;
    const bool opened = (kind == Metafile::Wmf ? wmfOpened(&why) : emfOpened(&why)) && (!draw || svgDrawable(&why));
    if (!opened) qWarning("metafile refused: %s", qPrintable(why));
    return opened;
}

}  // namespace

QByteArray Metafile::toSvg(const QByteArray& bytes, Kind kind) { return toSvg(bytes, kind, MetafileLimits{}); }

QByteArray Metafile::toSvg(const QByteArray& bytes, Kind kind, const MetafileLimits& limits) {
    if (!checked(bytes, kind, limits) || !readerOpened(kind, false)) return {};
    return inChild([&] { return cleanSvg(bytes, kind); }, limits);
}

QByteArray Metafile::png(const QByteArray& bytes, Kind kind, const MetafileLimits& limits, QSize* size) {
    if (!checked(bytes, kind, limits) || !readerOpened(kind, true)) return {};
    const QByteArray drawn = inChild([&] { return drawnPng(bytes, kind, limits); }, limits);
    if (drawn.isEmpty()) return {};
    // What comes back is looked at as any picture from outside would be.
    QBuffer in;
    in.setData(drawn);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, "PNG");
    const QSize got = reader.size();
    if (!drawable(got, limits)) return {};
    if (size) *size = got;
    return drawn;
}

QImage Metafile::render(const QByteArray& bytes, Kind kind) { return render(bytes, kind, MetafileLimits{}); }

QImage Metafile::render(const QByteArray& bytes, Kind kind, const MetafileLimits& limits) {
    const QByteArray drawn = png(bytes, kind, limits);
    return drawn.isEmpty() ? QImage() : QImage::fromData(drawn, "PNG").convertToFormat(QImage::Format_RGB32);
}

bool Metafile::kindOf(const QString& path, Kind& kind) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("wmf")) kind = Wmf;
    else if (ext == QLatin1String("emf")) kind = Emf;
    else return false;
    return true;
}

}  // namespace image
