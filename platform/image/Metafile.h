#pragma once
// Windows metafiles as pictures: ".wmf" through libwmf, ".emf" through libemf2svg, both
// turned into SVG, cleaned of all a metafile's drawing does not make (MetafileSvg) and drawn
// by Qt's SVG picture plugin at the size the metafile gives itself. The readers and the
// plugin are opened when the first metafile is read (LateLibrary); one that cannot be is
// said on the log and the metafile does not read. Reading and drawing happen in a copy of
// the process bounded by MetafileLimits; this process gets back pixels only.

#include "platform/image/MetafileLimits.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace image {

class Metafile {
public:
    enum Kind { Wmf, Emf };

    // The drawing as SVG text; empty when the bytes are no metafile of that kind, or when
    // reading them passes one of the limits.
    static QByteArray toSvg(const QByteArray& bytes, Kind kind);
    static QByteArray toSvg(const QByteArray& bytes, Kind kind, const MetafileLimits& limits);
    // The drawing on white at its own size, as PNG (and its size); empty when it does not read
    // and draw within the limits.
    static QByteArray png(const QByteArray& bytes, Kind kind, const MetafileLimits& limits = {}, QSize* size = nullptr);
    // The same as an image; null when it does not read (within the limits).
    static QImage render(const QByteArray& bytes, Kind kind);
    static QImage render(const QByteArray& bytes, Kind kind, const MetafileLimits& limits);
    // The kind by a file's extension ("wmf", "emf", any case); false for other files.
    static bool kindOf(const QString& path, Kind& kind);
};

}  // namespace image
