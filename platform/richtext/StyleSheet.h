#pragma once
// The numbered text and paragraph styles shared by body, header and footer of a document.
// Numbers are stable: styles are only ever appended, so stored text keeps its meaning.

#include "platform/richtext/TextStyle.h"

#include <QFont>
#include <QList>

namespace richtext {

class StyleSheet {
public:
    // The three text styles every document starts with: 0 "Normal text", 1 "Keywords",
    // 2 "Modify", and paragraph style 0 (plain) and 1 (centred).
    StyleSheet();

    int textStyleCount() const { return int(m_text.size()); }
    // An unknown number gives style 0, so damaged numbers never crash a caller.
    const TextStyle& textStyle(int no) const;
    void setTextStyle(int no, const TextStyle& style);  // no beyond the end appends
    int appendTextStyle(const TextStyle& style);
    // The first style that looks like `style`, or a new non-standard copy appended.
    int findOrAppendTextStyle(const TextStyle& style);

    int paraStyleCount() const { return int(m_para.size()); }
    const ParaStyle& paraStyle(int no) const;
    void setParaStyle(int no, const ParaStyle& style);
    int appendParaStyle(const ParaStyle& style);
    int findOrAppendParaStyle(const ParaStyle& style);

    // Replaces every style; an empty list keeps one default style so number 0 always exists.
    void setTextStyles(const QList<TextStyle>& styles);
    void setParaStyles(const QList<ParaStyle>& styles);
    const QList<TextStyle>& textStyles() const { return m_text; }
    const QList<ParaStyle>& paraStyles() const { return m_para; }

    QFont font(int textStyleNo) const;
    static QFont fontOf(const TextStyle& style);

    // Qt sets a font in whole pixels (11 pt at 96 dpi is 15 px, not 14.67): the scale of the
    // glyphs' advances that sets them as wide as at the font's own size, as on paper and in
    // other word processors (1 for sizes of whole pixels). Asked of the face the text is set
    // in (its family, weight and slant; every face of the programs' font set is scalable, so
    // each rounds the same): finding it out then loads no face the document does not use.
    static double widthScale(double pointSize, const QFont& face = QFont());
    // The same scale as a stretch of the glyphs, for spaced text: a font carries one letter
    // spacing only, and spaced text needs it for its spacing (a whole percentage: at most
    // half a percent of the glyphs' width off).
    static int widthStretch(double pointSize, const QFont& face = QFont());

private:
    QList<TextStyle> m_text;
    QList<ParaStyle> m_para;
};

}  // namespace richtext
