/*
 * Builds the frame of a main window out of Qt widgets and keeps no state of its own. TopBar makes
 * the bar and hands out its row, into which BarButton puts the buttons from left to right. AddPage
 * nests two PanelHost panels as one notebook page, and Embed fills the inner one.
 */
#include "shell/StationFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace StationFrame {

QWidget* PanelHost(QWidget* parent, const QString& name) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

QWidget* TopBar(QWidget* window, const QString& title, const QString& colour, QHBoxLayout** row) {
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("pl_Top"));
    bar->setFixedHeight(65);
    *row = new QHBoxLayout(bar);
    (*row)->setContentsMargins(8, 4, 8, 4);
    auto* logo = new QLabel(QStringLiteral("  ") + title + QStringLiteral("  "), bar);
    logo->setObjectName(QStringLiteral("Image1"));
    // The colour goes into the style sheet as text, so it must be in a form Qt style sheets
    // accept, such as "navy".
    logo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(colour));
    (*row)->addWidget(logo);
    (*row)->addSpacing(16);
    return bar;
}

QToolButton* BarButton(QWidget* bar, QHBoxLayout* row, const char* name, QStyle::StandardPixmap icon,
                       const QString& text) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setIcon(bar->style()->standardIcon(icon));
    b->setIconSize(QSize(28, 28));
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
}

QWidget* AddPage(QStackedWidget* notebook, const QString& pageName, const QString& panelName) {
    QWidget* host = PanelHost(notebook, pageName);
    QWidget* panel = PanelHost(host, panelName);
    host->layout()->addWidget(panel);
    notebook->addWidget(host);
    return panel;
}

// The panel must already have a layout, as PanelHost gives it; layout() of a bare widget is null.
// A second form in the same panel lands below the first.
void Embed(QWidget* panel, QWidget* form) {
    panel->layout()->addWidget(form);
    form->show();
}

}  // namespace StationFrame
