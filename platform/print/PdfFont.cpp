/*
 * Builds an embedded PDF font that holds just the glyphs a document uses. code() gives each glyph
 * a number on first use and adds its outline to the font file, and setText() notes the characters
 * it stands for. Once all text is coded, objects() writes out the font's PDF objects, including
 * the map that lets readers search and copy the text.
 */
#include "platform/print/PdfFont.h"

#include "platform/print/PdfSyntax.h"
#include "platform/richtext/Compression.h"

#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qtextengine_p.h>
#include <cmath>

namespace printing {

namespace {

// Writes UTF-16 units, four digits each: U+4E2D gives 4E2D, and a character beyond U+FFFF gives
// eight digits, its surrogate pair.
QByteArray utf16Hex(const QString& text) {
    QByteArray hex;
    for (QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

QByteArray stream(const QByteArray& data, const QByteArray& extra = {}, int level = 6) {
    const QByteArray packed = richtext::Compression::compress(data, level);
    return "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n" +
           packed + "\nendstream";
}

// A name fit for a PDF name object.
QByteArray postscriptName(const QByteArray& name) {
    QByteArray out;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out += c;
    // A name with no usable character, such as one wholly in Chinese, still needs something after
    // the slash.
    return out.isEmpty() ? QByteArray("Font") : out;
}

}  // namespace

// Takes a reference on the engine, which the destructor gives back. The font file is built from
// m_unitsPerEm, so the class must declare that member before m_file. 16 is the smallest em
// TrueType allows.
PdfFont::PdfFont(QFontEngine* engine, int object)
    : m_engine(engine), m_object(object),
      m_unitsPerEm(std::max(16, qRound(engine->properties().emSquare.toReal()))),
      m_file(m_unitsPerEm, qRound(engine->properties().ascent.toReal()), qRound(engine->properties().descent.toReal())) {
    m_engine->ref.ref();
}

PdfFont::~PdfFont() {
    // deref() returns false when the last reference is gone, and only then is the engine deleted
    // here.
    if (!m_engine->ref.deref()) delete m_engine;
}

// Codes follow the order of first use and equal the glyph's index in m_file. The widths and texts
// are looked up by code too, so each new glyph must add one entry to both.
int PdfFont::code(quint32 glyph) {
    const auto found = m_codes.constFind(glyph);
    if (found != m_codes.constEnd()) return *found;
    QPainterPath outline;
    glyph_metrics_t metrics;
    m_engine->getUnscaledGlyph(glyph, &outline, &metrics);
    const int advance = qRound(metrics.xoff.toReal());
    m_file.add(outline, advance);
    const int code = m_file.glyphCount() - 1;
    // PDF widths are in thousandths of the em, kept to three decimals: an advance of 1229 in an em
    // of 2048 gives 600.098.
    m_widths.push_back(std::round(advance * 1000.0 / m_unitsPerEm * 1000) / 1000);
    m_codes.insert(glyph, code);
    m_texts.emplace_back();
    return code;
}

void PdfFont::setText(int code, const QString& text) {
    // The first text that is not empty stays. `code` must come from code(), as the index is not
    // checked.
    if (m_texts[size_t(code)].isEmpty()) m_texts[size_t(code)] = text;
}

QByteArray PdfFont::toUnicodeMap(const QMap<int, QString>& texts) {
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<int> codes;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (!it.value().isEmpty()) codes << it.key();
    // A CMap block may hold at most 100 entries, so 250 codes go out as blocks of 100, 100 and 50.
    for (qsizetype i = 0; i < codes.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, codes.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            out += '<' + QByteArray::number(codes[k], 16).rightJustified(4, '0').toUpper() + "> <" +
                   utf16Hex(texts[codes[k]]) + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

std::vector<std::pair<int, QByteArray>> PdfFont::objects(int& next) const {
    const QFontEngine::Properties p = m_engine->properties();
    // A subset's name begins with six capitals of its own.
    QByteArray tag;
    // The object number is mixed in so that two fonts of the same name get different tags. The
    // loop takes base 26 digits, lowest first: an h of 27 would give BBAAAA.
    uint h = qHash(p.postscriptName) ^ uint(m_object) * 2654435761u;
    for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
    const QByteArray name = tag + '+' + postscriptName(p.postscriptName);
    // The numbers are taken before anything is written because the objects refer to each other.
    // With next at 10 they are 10 to 13, and the caller goes on at 14.
    const int cidFont = next++, descriptor = next++, fontFile = next++, toUnicode = next++;
    const double scale = 1000.0 / m_unitsPerEm;
    const auto number = &PdfSyntax::number;

    std::vector<std::pair<int, QByteArray>> out;
    // Identity-H here and the Identity map below make the two-byte code in the page text directly
    // the glyph index in the embedded file.
    out.emplace_back(m_object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                   " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont) +
                                   " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
    // One run of widths starting at code 0, so the position in m_widths has to be the code.
    QByteArray widths = "[0 [";
    for (size_t i = 0; i < m_widths.size(); ++i) widths += (i ? " " : "") + number(m_widths[i]);
    widths += "]]";
    out.emplace_back(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                  " /FontDescriptor " + QByteArray::number(descriptor) +
                                  " 0 R /CIDToGIDMap /Identity /W " + widths + " >>");
    // Qt's y axis points down and PDF's up, so top and bottom change places: y -800 with height
    // 1000 in an em of 1000 gives a bottom of -200 and a top of 800.
    const QRectF box = p.boundingBox;
    out.emplace_back(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" +
                                     number(box.x() * scale) + ' ' + number(-(box.y() + box.height()) * scale) + ' ' +
                                     number((box.x() + box.width()) * scale) + ' ' + number(-box.y() * scale) +
                                     "] /ItalicAngle " + number(p.italicAngle.toReal()) + " /Ascent " +
                                     number(p.ascent.toReal() * scale) + " /Descent " +
                                     number(-p.descent.toReal() * scale) + " /CapHeight " +
                                     number(p.capHeight.toReal() * scale) + " /StemV " +
                                     number(p.lineWidth.toReal() * scale) + " /FontFile2 " +
                                     QByteArray::number(fontFile) + " 0 R >>");
    const QByteArray file = m_file.file(postscriptName(p.postscriptName));
    // Glyph outlines pack little better at zlib's default level than at 3, for thrice the time.
    out.emplace_back(fontFile, stream(file, " /Length1 " + QByteArray::number(file.size()), 3));
    QMap<int, QString> texts;
    // Starts at 1 because glyph 0 of a TrueType font is the missing glyph, which stands for no
    // text.
    for (size_t code = 1; code < m_texts.size(); ++code)
        if (!m_texts[code].isEmpty()) texts.insert(int(code), m_texts[code]);
    out.emplace_back(toUnicode, stream(toUnicodeMap(texts)));
    return out;
}

}  // namespace printing
