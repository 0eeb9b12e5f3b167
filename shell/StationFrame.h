#pragma once
// The pieces of the workstations' main window frames: the top bar with the workstation's
// title and its buttons, and the panels and notebook pages the embedded forms fill.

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
// An empty panel of that name whose column of forms has no margins.
QWidget* PanelHost(QWidget* parent, const QString& name);
// A page of the notebook holding one client panel, which answers.
QWidget* AddPage(QStackedWidget* notebook, const QString& pageName, const QString& panelName);
// Puts a form made for the panel into its column and shows it.
void Embed(QWidget* panel, QWidget* form);

}  // namespace StationFrame
