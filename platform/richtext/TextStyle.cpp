/*
 * Decides whether two styles look alike by comparing tuples of references to their fields, so
 * nothing is copied.
 */
#include "platform/richtext/TextStyle.h"

#include <tuple>

namespace richtext {

bool TextStyle::sameLook(const TextStyle& o) const {
    // Sizes and spacings are compared exactly: 11 and 11.01 points are different looks. A field
    // added to the struct must go into both tuples in the same place.
    return std::tie(fontFamily, pointSize, bold, italic, underline, strikeOut, color, background,
                    hoverColor, hoverBackground, hypertext, protectModify, protectDelete, charSpacing, overline,
                    allCaps, position) ==
           std::tie(o.fontFamily, o.pointSize, o.bold, o.italic, o.underline, o.strikeOut, o.color,
                    o.background, o.hoverColor, o.hoverBackground, o.hypertext, o.protectModify,
                    o.protectDelete, o.charSpacing, o.overline, o.allCaps, o.position);
}

bool ParaStyle::sameLook(const ParaStyle& o) const {
    // lineHeight counts even under Proportional, so two such paragraphs with different unused
    // heights are unlike.
    return std::tie(alignment, leftIndent, rightIndent, firstIndent, lineSpacingPercent, lineRule, lineHeight,
                    spaceBefore, spaceAfter, background, noWrap, keepWithNext, keepTogether, widowControl) ==
           std::tie(o.alignment, o.leftIndent, o.rightIndent, o.firstIndent, o.lineSpacingPercent, o.lineRule,
                    o.lineHeight, o.spaceBefore, o.spaceAfter, o.background, o.noWrap, o.keepWithNext, o.keepTogether,
                    o.widowControl);
}

}  // namespace richtext
