#pragma once
// The SVG a metafile reader wrote, written again with only what a metafile's drawing makes:
// shapes, paths, text, groups, clips, patterns, pictures held inside it and a `use` of such a
// picture. Everything else goes: other elements (scripts, styles, foreign objects), references
// outside the drawing (a picture or `use` naming a file or address), a picture whose bytes
// are no PNG or JPEG, attributes no drawing needs. Text comes out as text, escaped whole.

#include <QByteArray>
#include <QString>

namespace image {

class MetafileSvg {
public:
    // The cleaned drawing; empty with the reason when the text is no well-formed SVG.
    static QByteArray clean(const QByteArray& svg, QString* why = nullptr);
    // What a text may hold so that no reader takes it for markup (see Metafile.cpp): the
    // character that stands for ']' in the text records handed to the EMF reader.
    static constexpr char16_t BracketStandIn = 0x7F;
};

}  // namespace image
