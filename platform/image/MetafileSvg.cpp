/*
 * Rebuilds an SVG text so that it holds only listed elements and attributes. MetafileSvg::clean()
 * walks the input with a stream reader and writes what it keeps as it goes; what is not listed is
 * left out, not repaired. When the text contains a `use`, pictureIds() walks the whole of it
 * first, so a `use` may stand before the picture it names. A failure at any point goes through
 * refused(), which gives an empty array in place of what was written so far.
 */
#include "platform/image/MetafileSvg.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace image {

namespace {

// Deeper than the saved states a metafile may hold (MetafileLimits) is no drawing of one.
constexpr int MaxDepth = 1100;

// Names are compared as written, prefix and case included: `svg:rect` or `RECT` is not in the set,
// and such an element goes with everything inside it.
const QSet<QString>& drawingElements() {
    static const QSet<QString> names{
        QStringLiteral("svg"),      QStringLiteral("g"),        QStringLiteral("defs"),    QStringLiteral("desc"),
        QStringLiteral("title"),    QStringLiteral("clipPath"), QStringLiteral("path"),    QStringLiteral("rect"),
        QStringLiteral("ellipse"),  QStringLiteral("circle"),   QStringLiteral("line"),    QStringLiteral("polyline"),
        QStringLiteral("polygon"),  QStringLiteral("text"),     QStringLiteral("tspan"),   QStringLiteral("image"),
        QStringLiteral("use"),      QStringLiteral("pattern"),
    };
    return names;
}

// `href` and `xlink:href` are not in this set because clean() checks a reference apart and writes
// it itself. Listed here, the value from the input would be written as well, without that check.
const QSet<QString>& drawingAttributes() {
    static const QSet<QString> names{
        QStringLiteral("width"),          QStringLiteral("height"),          QStringLiteral("x"),
        QStringLiteral("y"),              QStringLiteral("x1"),              QStringLiteral("y1"),
        QStringLiteral("x2"),             QStringLiteral("y2"),              QStringLiteral("cx"),
        QStringLiteral("cy"),             QStringLiteral("r"),               QStringLiteral("rx"),
        QStringLiteral("ry"),             QStringLiteral("d"),               QStringLiteral("points"),
        QStringLiteral("transform"),      QStringLiteral("style"),           QStringLiteral("fill"),
        QStringLiteral("fill-opacity"),   QStringLiteral("fill-rule"),       QStringLiteral("stroke"),
        QStringLiteral("stroke-width"),   QStringLiteral("stroke-opacity"),  QStringLiteral("stroke-dasharray"),
        QStringLiteral("stroke-linecap"), QStringLiteral("stroke-linejoin"), QStringLiteral("stroke-miterlimit"),
        QStringLiteral("clip-path"),      QStringLiteral("clip-rule"),       QStringLiteral("opacity"),
        QStringLiteral("id"),             QStringLiteral("font-family"),     QStringLiteral("font-size"),
        QStringLiteral("font-weight"),    QStringLiteral("font-style"),      QStringLiteral("text-anchor"),
        QStringLiteral("text-decoration"), QStringLiteral("writing-mode"),   QStringLiteral("patternUnits"),
        QStringLiteral("viewBox"),        QStringLiteral("preserveAspectRatio"), QStringLiteral("version"),
    };
    return names;
}

// A value may name another part of the same drawing (a clip, a pattern), nothing else.
bool onlyLocalReferences(const QString& value) {
    // A value with none of `url`, backslash or `@` needs no pattern run over it.
    if (!value.contains(QLatin1String("url"), Qt::CaseInsensitive) && !value.contains(QLatin1Char('\\')) &&
        !value.contains(QLatin1Char('@')))
        return true;
    static const QRegularExpression url(QStringLiteral("url\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression local(QStringLiteral("^url\\s*\\(\\s*#[A-Za-z0-9_.:-]+\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Every `url(` must go on with `#` and a plain id. In `fill:url(#p1);stroke:url(other.svg)`
    // the first match passes and the second fails, so the whole value is refused. A quoted id, as
    // in `url('#p1')`, fails too.
    for (auto m = url.globalMatch(value); m.hasNext();) {
        const auto at = m.next();
        if (!local.match(QStringView(value).mid(at.capturedStart())).hasMatch()) return false;
    }
    // In CSS a backslash starts an escape that can spell `url` in a way the pattern above does not
    // see, so a value with one is refused even if its plain references are local.
    return !value.contains(QLatin1Char('\\')) && !value.contains(QLatin1String("@import"), Qt::CaseInsensitive);
}

// A picture held in the drawing: PNG or JPEG bytes in a data address, written again in one
// form; anything else (a file, an address, other bytes) gives an empty answer.
QString heldPicture(const QString& href) {
    static const QRegularExpression data(QStringLiteral("^data:image/(png|jpe?g);base64,"), QRegularExpression::CaseInsensitiveOption);
    const auto m = data.match(href);
    if (!m.hasMatch()) return {};
    const QByteArray bytes = QByteArray::fromBase64(href.mid(m.capturedEnd()).toLatin1());
    // The decoded bytes decide the kind, not the address: data announced as png that starts like a
    // JPEG comes out as image/jpeg.
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n"), jpeg = bytes.startsWith("\xFF\xD8\xFF");
    if (!png && !jpeg) return {};
    return (png ? QStringLiteral("data:image/png;base64,") : QStringLiteral("data:image/jpeg;base64,")) +
           QString::fromLatin1(bytes.toBase64());
}

// Characters an XML text may hold; within text the stand-in becomes its bracket again.
QString textOf(QStringView in, bool text) {
    // Printable ASCII is returned unchanged; a single character outside 0x20 to 0x7E sends the
    // whole string through the loop below.
    const bool plain = std::all_of(in.begin(), in.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F && c.unicode() != MetafileSvg::BracketStandIn;
    });
    if (plain) return in.toString();
    QString out;
    out.reserve(in.size());
    // Surrogates stay only as a pair, whose second half is taken along with the first. A lone
    // half, 0xFFFE, 0xFFFF and control characters other than tab and line ends are dropped,
    // because XML 1.0 does not allow them.
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (text && c.unicode() == MetafileSvg::BracketStandIn) out += QLatin1Char(']');
        else if (c.isHighSurrogate() && i + 1 < in.size() && in[i + 1].isLowSurrogate()) out += c, out += in[++i];
        else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
        else if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) out += c;
    }
    return out;
}

// An empty array is how clean() reports failure, so it can return this result directly; `why` may
// be null.
QByteArray refused(QString* why, const QString& text) {
    if (why) *why = text;
    return {};
}

// The ids of the drawing's held pictures, the only things a `use` may show.
bool pictureIds(const QByteArray& svg, QSet<QString>& ids, QString* why) {
    QXmlStreamReader in(svg);
    // Without namespace processing names keep their prefix and an undeclared prefix is no error.
    // clean() reads the same way, so both walks see the same names.
    in.setNamespaceProcessing(false);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.qualifiedName() == QLatin1String("image")) {
            const QString id = in.attributes().value(QLatin1String("id")).toString();
            if (!id.isEmpty()) ids.insert(id);
        }
    }
    if (!in.hasError()) return true;
    refused(why, QStringLiteral("not well-formed: %1").arg(in.errorString()));
    return false;
}

}  // namespace

QByteArray MetafileSvg::clean(const QByteArray& svg, QString* why) {
    QSet<QString> pictures;
    // A text without `<use` is spared the extra walk; the set then stays empty and no `use` could
    // pass.
    if (svg.contains("<use") && !pictureIds(svg, pictures, why)) return {};
    QXmlStreamReader in(svg);
    in.setNamespaceProcessing(false);
    QByteArray cleaned;
    QXmlStreamWriter out(&cleaned);
    out.writeStartDocument();
    int depth = 0;
    QStringList open;   // the elements written and not yet closed
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = in.qualifiedName().toString();
            const bool root = depth == 0;
            if (root && name != QLatin1String("svg")) return refused(why, QStringLiteral("no svg element"));
            // The root counts as 1, so 1100 open elements pass and the next one inside them is
            // refused.
            if (++depth > MaxDepth) return refused(why, QStringLiteral("nested deeper than %1").arg(MaxDepth));
            const QXmlStreamAttributes given = in.attributes();
            QString reference;
            if (name == QLatin1String("image") || name == QLatin1String("use")) {
                const QString href = given.hasAttribute(QLatin1String("xlink:href"))
                                         ? given.value(QLatin1String("xlink:href")).toString()
                                         : given.value(QLatin1String("href")).toString();
                // A picture gets its address written anew, a `use` keeps its `#id` only if
                // pictureIds() found that id. An empty reference makes `kept` false for both.
                reference = name == QLatin1String("image") ? heldPicture(href)
                            : href.startsWith(QLatin1Char('#')) && pictures.contains(href.mid(1)) ? href
                                                                                                  : QString();
            }
            const bool kept = drawingElements().contains(name) &&
                              (reference.size() || (name != QLatin1String("image") && name != QLatin1String("use")));
            if (!kept) {
                // This reads up to and including the matching end tag, so the loop does not meet
                // that end: depth has to be taken back here, and `open` got no entry.
                in.skipCurrentElement();
                --depth;
                continue;
            }
            out.writeStartElement(name);
            if (root) {
                // The two namespaces are not among the listed attributes, so they are written
                // here; `xlink:href` below needs its prefix declared.
                out.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
                out.writeAttribute(QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
            }
            for (const QXmlStreamAttribute& a : given) {
                const QString key = a.qualifiedName().toString();
                const QString value = textOf(a.value(), false);
                // Only the failing attribute is left out and the element stays, but a style with
                // one foreign reference is lost as a whole.
                if (drawingAttributes().contains(key) && onlyLocalReferences(value)) out.writeAttribute(key, value);
            }
            if (reference.size()) out.writeAttribute(QStringLiteral("xlink:href"), reference);
            open << name;
        } else if (token == QXmlStreamReader::EndElement) {
            if (open.isEmpty()) break;
            out.writeEndElement();
            open.removeLast();
            --depth;
        } else if (token == QXmlStreamReader::Characters && !open.isEmpty() && !in.isWhitespace()) {
            const QString& e = open.last();
            const bool text = e == QLatin1String("text") || e == QLatin1String("tspan");
            if (text || e == QLatin1String("desc") || e == QLatin1String("title")) out.writeCharacters(textOf(in.text(), text));
        }
    }
    // The reader meets an error such as a missing end tag only after part of the drawing has been
    // written, and that part must not be returned.
    if (in.hasError()) return refused(why, QStringLiteral("not well-formed: %1").arg(in.errorString()));
    out.writeEndDocument();
    if (out.hasError()) return refused(why, QStringLiteral("could not be written again"));
    return cleaned;
}

}  // namespace image
