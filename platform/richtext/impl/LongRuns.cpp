/*
 * Measures the distance between neighbouring line break opportunities and stops at the first one
 * above LongestWordToWrap; text no longer than that needs no scan.
 */
#include "platform/richtext/impl/LongRuns.h"

#include <QTextBoundaryFinder>

namespace richtext {

bool holdsOverlongWord(const QString& text) {
    if (text.size() <= LongestWordToWrap) return false;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        if (at - last > LongestWordToWrap) return true;
        last = at;
    }
    return false;
}

}  // namespace richtext
