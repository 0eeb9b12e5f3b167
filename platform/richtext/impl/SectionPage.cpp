/*
 * Turns a page set-up into a flat list of numbers and back, so that a break's block format can
 * hold it as one property. The order in numbers() and the indices in fromNumbers() must change
 * together. Limits are applied both before storing and after reading.
 */
#include "platform/richtext/impl/SectionPage.h"

namespace richtext {

QList<double> SectionPage::numbers(const PageSetup& s) {
    return {s.paperWidthMm, s.paperHeightMm, double(s.orientation), s.leftMm, s.topMm,
            s.rightMm,      s.bottomMm,      s.headerMm,            s.footerMm};
}

PageSetup SectionPage::fromNumbers(const QList<double>& n) {
    PageSetup s;
    // A list of another length gives the default set-up, so of() still returns a value for such a
    // break.
    if (n.size() != Numbers) return s;
    s.paperWidthMm = n[0];
    s.paperHeightMm = n[1];
    s.orientation = n[2] == 1 ? PageSetup::Landscape : PageSetup::Portrait;
    s.leftMm = n[3], s.topMm = n[4], s.rightMm = n[5], s.bottomMm = n[6];
    s.headerMm = n[7], s.footerMm = n[8];
    // A named paper keeps its name, so print dialogs offer it.
    s.paperName = PageSetup::paperNameOf(s.paperWidthMm, s.paperHeightMm);
    return s.bounded();
}

std::optional<PageSetup> SectionPage::of(const QTextBlockFormat& f) {
    if (!begins(f)) return std::nullopt;
    return fromNumbers(f.property(fmt::SectionPage).value<QList<double>>());
}

void SectionPage::set(QTextBlockFormat& f, const PageSetup& s) {
    f.setProperty(fmt::SectionPage, QVariant::fromValue(numbers(s.bounded())));
}

}  // namespace richtext
