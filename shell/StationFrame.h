#pragma once
// The pieces of the nurse and records office main windows' frame: the top bar with the
// workstation's title and its buttons, and the notebook pages the embedded forms fill.

#include <QString>
#include <QStyle>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace StationFrame {

// The top bar "pl_Top" of the window with the title at its left; *row takes the buttons.
QWidget* TopBar(QWidget* window, const QString& title, const QString& colour, QHBoxLayout** row);
// A button of the top bar: its icon over its text.
QToolButton* BarButton(QWidget* bar, QHBoxLayout* row, const char* name, QStyle::StandardPixmap icon,
                       const QString& text);
// A page of the notebook holding one client panel, which answers.
QWidget* AddPage(QStackedWidget* notebook, const QString& pageName, const QString& panelName);

}  // namespace StationFrame
