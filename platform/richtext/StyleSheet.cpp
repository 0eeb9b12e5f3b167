/*
 * Keeps the numbered text and paragraph styles as two lists in which a style's number is its
 * index, and turns a text style into a QFont. The constructor and the list setters leave at least
 * one entry in each list, and the getters rely on that when they fall back to entry 0 for an
 * unknown number. Fonts go through fontOf(), which asks widthScale() how far the pixel-rounded
 * size strays from the wanted one and corrects the glyph advances for it.
 */
#include "platform/richtext/StyleSheet.h"

#include <QFontInfo>
#include <QHash>
#include <cmath>

namespace richtext {

StyleSheet::StyleSheet() {
    TextStyle normal;
    normal.name = QStringLiteral("Normal text");
    TextStyle keywords;
    keywords.name = QStringLiteral("Keywords");
    keywords.background = QColor(227, 253, 208);
    keywords.hoverBackground = QColor(190, 250, 146);
    keywords.hoverColor = QColor(0, 0, 0);
    keywords.hypertext = true;
    TextStyle modify;
    modify.name = QStringLiteral("Modify");
    modify.background = QColor(252, 214, 215);
    m_text = {normal, keywords, modify};

    ParaStyle plain;
    plain.name = QStringLiteral("Paragraph Style");
    ParaStyle centred = plain;
    centred.name = QStringLiteral("Centered");
    centred.alignment = Qt::AlignHCenter;
    m_para = {plain, centred};
}

const TextStyle& StyleSheet::textStyle(int no) const {
    return (no >= 0 && no < m_text.size()) ? m_text[no] : m_text[0];
}

// Past the end the style lands at the next free number, not at `no`: with three styles, number 7
// is stored as 3. A negative number is ignored.
void StyleSheet::setTextStyle(int no, const TextStyle& style) {
    if (no < 0) return;
    if (no >= m_text.size()) m_text.append(style);
    else m_text[no] = style;
}

int StyleSheet::appendTextStyle(const TextStyle& style) {
    m_text.append(style);
    return int(m_text.size()) - 1;
}

int StyleSheet::findOrAppendTextStyle(const TextStyle& style) {
    for (int i = 0; i < m_text.size(); ++i)
        if (m_text[i].sameLook(style)) return i;
    // The caller's style may be flagged standard in its own sheet; here the copy is an added one.
    TextStyle copy = style;
    copy.standard = false;
    return appendTextStyle(copy);
}

const ParaStyle& StyleSheet::paraStyle(int no) const {
    return (no >= 0 && no < m_para.size()) ? m_para[no] : m_para[0];
}

void StyleSheet::setParaStyle(int no, const ParaStyle& style) {
    if (no < 0) return;
    if (no >= m_para.size()) m_para.append(style);
    else m_para[no] = style;
}

int StyleSheet::appendParaStyle(const ParaStyle& style) {
    m_para.append(style);
    return int(m_para.size()) - 1;
}

int StyleSheet::findOrAppendParaStyle(const ParaStyle& style) {
    for (int i = 0; i < m_para.size(); ++i)
        if (m_para[i].sameLook(style)) return i;
    ParaStyle copy = style;
    copy.standard = false;
    return appendParaStyle(copy);
}

void StyleSheet::setTextStyles(const QList<TextStyle>& styles) {
    m_text = styles.isEmpty() ? QList<TextStyle>{TextStyle{}} : styles;
}

void StyleSheet::setParaStyles(const QList<ParaStyle>& styles) {
    m_para = styles.isEmpty() ? QList<ParaStyle>{ParaStyle{}} : styles;
}

QFont StyleSheet::font(int no) const { return fontOf(textStyle(no)); }

QFont StyleSheet::fontOf(const TextStyle& s) {
    QFont f(s.fontFamily);
    // A size of zero or less falls back to 11 pt, as setPointSizeF() accepts positive sizes only.
    f.setPointSizeF(s.pointSize > 0 ? s.pointSize : 11);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setStrikeOut(s.strikeOut);
    // Letter spacing holds either an absolute or a percentage value. Spaced text uses it for its
    // own spacing, so the width correction moves to the stretch; other text takes it as percentage
    // spacing, where 100 means unchanged.
    if (s.charSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, s.charSpacing);
        if (const int stretch = widthStretch(f.pointSizeF(), f); stretch != 100) f.setStretch(stretch);
    } else if (const double scale = widthScale(f.pointSizeF(), f); scale != 1)
        f.setLetterSpacing(QFont::PercentageSpacing, 100 * scale);
    return f;
}

double StyleSheet::widthScale(double pointSize, const QFont& face) {
    // Results are cached by point size alone, so the face of the first call for a size answers for
    // later faces too.
    static QHash<double, double> known;
    auto it = known.constFind(pointSize);
    if (it == known.constEnd()) {
        QFont f = face;
        f.setPointSizeF(pointSize);
        const double set = QFontInfo(f).pointSizeF();
        // With 11 pt set as 15 px at 96 dpi, `set` is 11.25 and the scale 11 / 11.25, about 0.978.
        // Differences up to 0.001 give exactly 1, which lets fontOf() compare with `!= 1`.
        const double scale = set > 0 && std::abs(set - pointSize) > 1e-3 ? pointSize / set : 1;
        it = known.insert(pointSize, scale);
    }
    return *it;
}

int StyleSheet::widthStretch(double pointSize, const QFont& face) {
    // A scale of 0.978 becomes a stretch of 98.
    return int(std::lround(100 * widthScale(pointSize, face)));
}

}  // namespace richtext
