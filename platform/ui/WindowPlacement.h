#pragma once
// Placing top-level windows on the screen.

class QRect;
class QWidget;

namespace ui {

// Moves the window so that its frame stands in the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

// Where a window's frame goes so that it lies within the free area of its screen: moved in
// as little as it takes; one larger than the area gets its top left corner (title bar,
// close box) in the area.
QRect KeptOnScreen(const QRect& frame, const QRect& area);

// From now on every window that shows (dialogs and main windows, not menus or tips) is
// kept on the screen it opens on, however it was placed.
void KeepWindowsOnScreen();

}  // namespace ui
