#pragma once
// A later section's own page set-up rides on the page break that begins it (a break
// paragraph, fmt::SectionPage): the pages after that break, up to the next such break, are
// laid out, shown and printed with it. Breaks without one keep the set-up of the pages
// before them.

#include "platform/richtext/PageSetup.h"
#include "platform/richtext/impl/Formats.h"

#include <QTextBlockFormat>
#include <optional>

namespace richtext {

class SectionPage {
public:
    static bool begins(const QTextBlockFormat& f) { return f.hasProperty(fmt::SectionPage); }
    static std::optional<PageSetup> of(const QTextBlockFormat& f);
    // Gives the break `f` the set-up `s` (bounded as every document's).
    static void set(QTextBlockFormat& f, const PageSetup& s);
    // The numbers the property holds, in the stored form's order.
    static constexpr int Numbers = 9;
    static QList<double> numbers(const PageSetup& s);
    static PageSetup fromNumbers(const QList<double>& n);
};

}  // namespace richtext
