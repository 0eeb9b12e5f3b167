#pragma once
// The page view between its rulers, as the record page and the designers lay it out: the
// horizontal ruler above the page, the vertical one to its left, both bound to the view,
// in a grid of the host widget. Below the page (row 2) the grid is free.

class QGridLayout;
class QWidget;

namespace richtext {
class PageView;
class Ruler;
}  // namespace richtext

class RuledPage {
public:
    RuledPage(QWidget* host, richtext::PageView* view);

    richtext::Ruler* const SclRVRuler1;  // horizontal
    richtext::Ruler* const SclRVRuler2;  // vertical
    QGridLayout* const Grid;
};
