#include "document/XmlText.h"

namespace XmlText {

namespace {

bool legalChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls `visit` with each character's code and the number of UTF-16 units it takes; a lone
// surrogate is a character of its own (and no legal one).
template <class Visit>
void eachChar(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]), i, 2);
            i += 2;
        } else {
            visit(c.isSurrogate() ? char32_t(0xFFFF) : char32_t(c.unicode()), i, 1);
            ++i;
        }
    }
}

}  // namespace

bool isLegal(const QString& text) {
    bool legal = true;
    eachChar(text, [&](char32_t c, qsizetype, int) { legal = legal && legalChar(c); });
    return legal;
}

QString legal(const QString& text) {
    if (isLegal(text)) return text;
    QString out;
    out.reserve(text.size());
    eachChar(text, [&](char32_t c, qsizetype at, int units) {
        if (legalChar(c))
            out += text.mid(at, units);
        else
            out += QLatin1Char(' ');
    });
    return out;
}

}  // namespace XmlText
