#pragma once
// The body is laid out as one strip of pages, each page taking an equal share of it. When
// later sections have page set-ups of their own (SectionPage.h) that share is the largest of
// their pages, and each page's body stands in the band its own paper and margins give it:
// the room below it within the share holds what the page is shorter than the share.
// Without such sections the share is the page and the band its margins, as always.

#include "platform/richtext/PageSetup.h"
#include "platform/richtext/impl/LayoutBoxes.h"

#include <QMarginsF>
#include <QSizeF>

namespace richtext {

class PageBands {
public:
    // Paper of the strip's share, the header's and footer's heights (0: empty); answers
    // whether anything a band depends on changed (the revision counts such changes).
    bool update(const QSizeF& share, double headerHeight, double footerHeight);
    QSizeF share() const { return m_share; }
    // The body's margins on a page of set-up `s`: left, top, and right and bottom within the
    // share (a header or footer taller than its margin pushes the body back).
    QMarginsF margins(const PageSetup& s) const;
    double top(const PageSetup& s) const;     // the body's top on its own page
    double bottom(const PageSetup& s) const;  // the room below it on its own page
    PageBand band(const PageSetup& s) const;
    // Whether some page break of the body carries a set-up (kept by the document).
    bool any = false;
    int revision() const { return m_revision; }

private:
    QSizeF m_share;
    double m_header = 0, m_footer = 0;
    int m_revision = 0;
};

}  // namespace richtext
