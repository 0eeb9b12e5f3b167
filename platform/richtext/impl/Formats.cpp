#include "platform/richtext/impl/Formats.h"

#include <QTextLength>
#include <QTextTable>

namespace richtext::fmt {

QTextCharFormat textFormat(const StyleSheet& sheet, int styleNo, const QString& tag, const QString& hint) {
    const TextStyle& s = sheet.textStyle(styleNo);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{s.fontFamily});
    f.setFontPointSize(s.pointSize > 0 ? s.pointSize : 11);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strikeOut);
    if (s.overline) f.setFontOverline(true);
    if (s.allCaps) f.setFontCapitalization(QFont::AllUppercase);
    if (s.position == TextStyle::Superscript) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (s.position == TextStyle::Subscript) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (s.charSpacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(s.charSpacing);
    }
    f.setForeground(s.color);
    if (s.background.isValid()) f.setBackground(s.background);
    f.setProperty(StyleNo, styleNo >= 0 && styleNo < sheet.textStyleCount() ? styleNo : 0);
    if (!tag.isEmpty()) f.setProperty(Tag, tag);
    if (!hint.isEmpty()) f.setProperty(Hint, hint);
    return f;
}

QTextBlockFormat blockFormat(const StyleSheet& sheet, int paraNo) {
    const ParaStyle& p = sheet.paraStyle(paraNo);
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    f.setLeftMargin(p.leftIndent);
    f.setRightMargin(p.rightIndent);
    f.setTextIndent(p.firstIndent);
    f.setTopMargin(p.spaceBefore);
    f.setBottomMargin(p.spaceAfter);
    if (p.lineSpacingPercent != 100)
        f.setLineHeight(p.lineSpacingPercent, QTextBlockFormat::ProportionalHeight);
    if (p.background.isValid()) f.setBackground(p.background);
    if (p.noWrap) f.setNonBreakableLines(true);
    f.setProperty(ParaNo, paraNo >= 0 && paraNo < sheet.paraStyleCount() ? paraNo : 0);
    return f;
}

int blockKind(const QTextBlockFormat& f) { return f.intProperty(BlockKind); }

void setParagraphCaretFormat(QTextCursor& c, const QTextCharFormat& f) {
    if (QTextTable* t = c.currentTable()) {
        const QTextTableCell cell = t->cellAt(c);
        if (cell.isValid() && cell.firstPosition() == c.block().position()) {
            c.mergeBlockCharFormat(f);
            return;
        }
    }
    c.setBlockCharFormat(f);
}

void setTableGrid(QTextTableFormat& f) {
    // Separate borders with no spacing draw the same single grid as collapsed ones, and
    // Qt's paginated layout re-lays collapsed tables much more slowly at every keystroke.
    f.setBorderCollapse(false);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(Qt::black);
}

VAlign vAlign(const QTextCharFormat& f) {
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle: return VAlign::Middle;
    case QTextCharFormat::AlignTop: return VAlign::Top;
    case QTextCharFormat::AlignBottom: return VAlign::Bottom;
    default: return VAlign::Baseline;
    }
}

void setVAlign(QTextCharFormat& f, VAlign a) {
    static const QTextCharFormat::VerticalAlignment map[] = {
        QTextCharFormat::AlignBaseline, QTextCharFormat::AlignMiddle, QTextCharFormat::AlignTop,
        QTextCharFormat::AlignBottom};
    f.setVerticalAlignment(map[int(a)]);
}

}  // namespace richtext::fmt
