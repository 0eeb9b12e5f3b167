/*
 * Names the codec for the text bytes of an RTF file and translates symbol fonts, which no codec
 * covers. Code pages and font character sets are looked up in fixed tables. Symbol text goes
 * character by character through symbolChar, whether it arrives as raw bytes or as private-range
 * characters, so both forms show the same signs.
 */
#include "platform/richtext/impl/RtfCharsets.h"

namespace richtext {

namespace {

// The Symbol font's letters are Greek, as medical text writes β or μ with it.
const char16_t SymbolUpper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
// Both tables are indexed by the distance from 'A' or 'a', so they must keep 26 single-unit
// entries in the order of the Latin letters: 'm' is entry 12, μ.
const char16_t SymbolLower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";

// Takes the code within the font. The Wingdings branch always returns, so the Greek letters and
// signs below are for the other symbol fonts.
QChar symbolChar(uchar code, bool wingdings) {
    if (wingdings) {
        switch (code) {
        case 0x6C: return QChar(0x25CF);  // ●
        case 0x6E: return QChar(0x25A0);  // ■
        case 0x71: return QChar(0x2751);  // ❑
        case 0x75: return QChar(0x25C6);  // ◆
        case 0x76: return QChar(0x2756);  // ❖
        case 0xA7: return QChar(0x25AA);  // ▪
        case 0xA8: return QChar(0x25FB);  // ◻
        case 0xD8: return QChar(0x27A2);  // ➢
        case 0xFB: return QChar(0x2717);  // ✗
        case 0xFC: return QChar(0x2713);  // ✓
        default: return QChar(0x2022);    // the rest of its pictures are bullets
        }
    }
    if (code >= 'A' && code <= 'Z') return QChar(SymbolUpper[code - 'A']);
    if (code >= 'a' && code <= 'z') return QChar(SymbolLower[code - 'a']);
    switch (code) {
    case 0x2D: return QChar(0x2212);  // −
    case 0xA3: return QChar(0x2264);  // ≤
    case 0xA5: return QChar(0x221E);  // ∞
    case 0xAC: return QChar(0x2190);  // ←
    case 0xAD: return QChar(0x2191);  // ↑
    case 0xAE: return QChar(0x2192);  // →
    case 0xAF: return QChar(0x2193);  // ↓
    case 0xB0: return QChar(0x00B0);  // °
    case 0xB1: return QChar(0x00B1);  // ±
    case 0xB3: return QChar(0x2265);  // ≥
    case 0xB4: return QChar(0x00D7);  // ×
    case 0xB7: return QChar(0x2022);  // •
    case 0xB8: return QChar(0x00F7);  // ÷
    case 0xB9: return QChar(0x2260);  // ≠
    case 0xBB: return QChar(0x2248);  // ≈
    case 0xD6: return QChar(0x221A);  // √
    case 0xE5: return QChar(0x2211);  // ∑
    // Digits, spaces and other codes below 0x80 stay as they are; a high code without an entry
    // becomes a bullet.
    default: return code >= 0x80 ? QChar(0x2022) : QChar(code);
    }
}

// Compares only the beginning of the name, so "Wingdings 2" and "Wingdings 3" use the same table.
bool isWingdings(const QString& font) {
    return font.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
           font.startsWith(QLatin1String("Webdings"), Qt::CaseInsensitive);
}

}  // namespace

QByteArray RtfCharsets::codecForCodePage(int codePage) {
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift-JIS";
    case 949: return "windows-949";
    case 65001: return "UTF-8";
    case 10000: return "macintosh";
    // Builds the name from the number without testing whether such a codec exists.
    default: return "Windows-" + QByteArray::number(codePage);
    }
}

QByteArray RtfCharsets::codecForCharset(int charset) {
    switch (charset) {
    case 77: return "macintosh";
    case 128: return "Shift-JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "Windows-1253";
    case 162: return "Windows-1254";
    case 163: return "Windows-1258";
    case 177: return "Windows-1255";
    case 178: return "Windows-1256";
    case 186: return "Windows-1257";
    case 204: return "Windows-1251";
    case 222: return "windows-874";
    case 238: return "Windows-1250";
    default: return {};
    }
}

// One character comes out for each byte, so the text is as long as the input.
QString RtfCharsets::symbolText(const QByteArray& bytes, const QString& fontName) {
    const bool wingdings = isWingdings(fontName);
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) out += symbolChar(uchar(b), wingdings);
    return out;
}

QString RtfCharsets::withoutSymbolRange(const QString& text, const QString& fontName) {
    QString out = text;
    const bool wingdings = isWingdings(fontName);
    // Replaced in place, one for one, so positions in the text stay valid. In Symbol, U+F062 keeps
    // its low byte 0x62, 'b', and becomes β.
    for (QChar& c : out)
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF) c = symbolChar(uchar(c.unicode() & 0xFF), wingdings);
    return out;
}

}  // namespace richtext
