#include "platform/image/Metafile.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdlib>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace image {

namespace {

// Anything larger than a wall poster at screen resolution is taken as a damaged header.
constexpr int MaxSide = 10000;

QByteArray wmfToSvg(const QByteArray& bytes) {
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    wmfAPI* api = nullptr;
    if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    QByteArray input = bytes;
    QByteArray svg;
    wmfD_Rect box{};
    unsigned int width = 0, height = 0;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None) {
        if (wmf_scan(api, 0, &box) == wmf_E_None &&
            wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = wmf_stream_create(api, nullptr);
            device->Description = const_cast<char*>("picture");
            device->bbox = box;
            device->width = width;
            device->height = height;
            const bool played = wmf_play(api, 0, &box) == wmf_E_None;
            char* text = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(api, device->out, &text, &length);
            // The buffer is the library's; it goes with the API below.
            if (played && text) svg = QByteArray(text, qsizetype(length));
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

QByteArray emfToSvg(const QByteArray& bytes) {
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    QByteArray input = bytes;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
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

}  // namespace

QByteArray Metafile::toSvg(const QByteArray& bytes, Kind kind) {
    if (bytes.size() < 16) return {};
    return kind == Wmf ? wmfToSvg(bytes) : emfToSvg(bytes);
}

QImage Metafile::render(const QByteArray& bytes, Kind kind) {
    const QByteArray svg = toSvg(bytes, kind);
    if (svg.isEmpty()) return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    // An EMF's bounds include their last pixel; the SVG made from them leaves it out.
    QSize size = kind == Emf ? emfSize(bytes) : renderer.defaultSize();
    if (size.isEmpty()) size = renderer.defaultSize();
    if (size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide) return {};
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

bool Metafile::kindOf(const QString& path, Kind& kind) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("wmf")) kind = Wmf;
    else if (ext == QLatin1String("emf")) kind = Emf;
    else return false;
    return true;
}

}  // namespace image
