#pragma once
// Qt's line breaker, asked to wrap at word boundaries, scans a run without any break
// opportunity to its end for every line it breaks out of it: a paragraph of one such run
// of a million characters takes minutes. Text holding a run longer than this is wrapped
// anywhere, which breaks it in linear time (ordinary text has no such runs).

#include <QString>

namespace richtext {

inline constexpr int LongestWordToWrap = 1000;

// True when the text has a run without a line break opportunity longer than LongestWordToWrap.
bool holdsOverlongWord(const QString& text);

}  // namespace richtext
