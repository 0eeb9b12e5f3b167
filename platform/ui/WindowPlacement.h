#pragma once
// Placing top-level windows on the screen.

class QRect;
class QWidget;

namespace ui {

// Moves the window so that its frame stands in the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

// Where a window's frame goes to stand in the middle of its owner's frame.
QRect CentredOn(const QRect& frame, const QRect& owner);

// Each time the window shows, its frame goes to the middle of its owner window (of the
// screen when it has none shown), and again once the window manager has framed it. The
// owner's place is taken from the owner as laid out, not from where the platform last
// reported the owner's window: a frameless window placed before it was mapped may never
// be reported again, and dialogs centred by that stood off to its top left.
void KeepCentredOnOwner(QWidget* window);

// Where a window's frame goes so that it lies within the free area of its screen: moved in
// as little as it takes; one larger than the area gets its top left corner (title bar,
// close box) in the area.
QRect KeptOnScreen(const QRect& frame, const QRect& area);

// From now on every window that shows (dialogs and main windows, not menus or tips) is
// kept on the screen it opens on, however it was placed.
void KeepWindowsOnScreen();

}  // namespace ui
