#pragma once
// Placing top-level windows on the screen.

class QWidget;

namespace ui {

// Moves the window so that its frame stands in the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

}  // namespace ui
