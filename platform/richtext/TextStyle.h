#pragma once
// One numbered text style and one numbered paragraph style of a document's style sheet.
// Text keeps only its style number; everything visible is taken from the style, so a
// formatting command is a "style conversion": copy the style, change it, find or append.

#include <QColor>
#include <QString>

namespace richtext {

struct TextStyle {
    QString name;
    QString fontFamily = QStringLiteral("宋体");  // Windows names are mapped to installed fonts
    double pointSize = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = QColor(0, 0, 0);
    QColor background;       // invalid: none
    QColor hoverColor;       // invalid: text colour unchanged under the mouse
    QColor hoverBackground;  // invalid: no hover highlight
    bool hypertext = false;  // a jump style (element captions)
    bool protectModify = false;
    bool protectDelete = false;
    double charSpacing = 0;  // extra pixels between characters
    bool standard = true;    // false for styles appended by conversions
    bool overline = false;
    bool allCaps = false;
    enum Position { NormalPosition, Superscript, Subscript };
    Position position = NormalPosition;

    // Equal in everything that shows (all but name and the standard flag).
    bool sameLook(const TextStyle& other) const;
};

struct ParaStyle {
    QString name;
    Qt::Alignment alignment = Qt::AlignLeft;
    double leftIndent = 0;   // pixels at 100 %
    double rightIndent = 0;
    double firstIndent = 0;  // negative: hanging indent
    int lineSpacingPercent = 100;
    // Lines of a set height, as other word processors give them: exactly that high, or at
    // least that high (the font's own height when taller). Proportional: lineSpacingPercent.
    enum LineRule { Proportional, Exact, AtLeast };
    LineRule lineRule = Proportional;
    double lineHeight = 0;  // pixels at 100 %, for Exact and AtLeast
    double spaceBefore = 0;
    double spaceAfter = 0;
    bool standard = true;
    QColor background;     // invalid: none
    bool noWrap = false;   // lines are not broken at the right margin
    // Where pages may break: on the page of the next paragraph's first lines, never inside,
    // and never leaving a paragraph's first or last line alone on a page.
    bool keepWithNext = false;
    bool keepTogether = false;
    bool widowControl = false;

    bool sameLook(const ParaStyle& other) const;
};

}  // namespace richtext
