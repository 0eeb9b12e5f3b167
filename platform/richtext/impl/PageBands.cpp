#include "platform/richtext/impl/PageBands.h"

#include <algorithm>

namespace richtext {

bool PageBands::update(const QSizeF& share, double headerHeight, double footerHeight) {
    if (share == m_share && headerHeight == m_header && footerHeight == m_footer) return false;
    m_share = share;
    m_header = headerHeight;
    m_footer = footerHeight;
    ++m_revision;
    return true;
}

double PageBands::top(const PageSetup& s) const {
    return std::max(s.marginsPx().top(), PageSetup::toPixels(s.headerMm) + m_header);
}

double PageBands::bottom(const PageSetup& s) const {
    return std::max(s.marginsPx().bottom(), PageSetup::toPixels(s.footerMm) + m_footer);
}

QMarginsF PageBands::margins(const PageSetup& s) const {
    const QSizeF page = s.pageSizePx();
    const QMarginsF m = s.marginsPx();
    return {m.left(), top(s), m.right() + std::max(0.0, m_share.width() - page.width()),
            bottom(s) + std::max(0.0, m_share.height() - page.height())};
}

PageBand PageBands::band(const PageSetup& s) const {
    // As the body's layout takes its frame's margins, so a section back on the first
    // section's set-up lies exactly as the first section does.
    const QMarginsF m = margins(s);
    const Fixed left = Fixed::from(m.left()), right = Fixed::from(m.right());
    const Fixed width = Fixed::from(m_share.width());
    return {left, left + (width - left - right), Fixed::from(m.top()), Fixed::from(m.bottom())};
}

}  // namespace richtext
