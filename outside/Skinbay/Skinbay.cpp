/*
 * Colours the login form and the main window through Qt style sheets. Both entry points turn the
 * style code into one accent colour and put it into the sheet of the widgets they are given. A
 * null widget is skipped, and nothing is kept between calls.
 */
#include "outside/Skinbay/Skinbay.h"

#include <QString>
#include <QWidget>

namespace {

// One accent colour per workstation, so a glance tells which program is in front.
QString accent(int style) {
    switch (style) {
    case 2: return QStringLiteral("#2e8b57");
    case 3: return QStringLiteral("#8b5a2b");
    case 4: return QStringLiteral("#6a5acd");
    // Code 1 and any unknown code share this blue, so a caller gets a usable colour for every
    // number.
    default: return QStringLiteral("#1e6fb8");
    }
}

QString sheet(int style) {
    const QString a = accent(style);
    // Both %1 places take the same accent, since one arg call replaces each occurrence of the
    // lowest marker.
    return QStringLiteral(
               "QWidget { font-family: \"Noto Sans CJK SC\", \"宋体\"; }"
               "QPushButton { background: %1; color: white; border-radius: 3px; padding: 4px 14px; }"
               "QPushButton:disabled { background: #a0a0a0; }"
               "QLineEdit, QComboBox { border: 1px solid %1; border-radius: 2px; padding: 2px; }")
        .arg(a);
}

}  // namespace

void _SetLoginUI(int style, QWidget* background, QWidget* panel, QWidget* loginForm) {
    if (background) background->setStyleSheet(QStringLiteral("background: #eef3f8;"));
    if (panel) panel->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1;").arg(accent(style)));
    if (loginForm) loginForm->setStyleSheet(sheet(style));
}

void _SetMainUI(int style, QWidget* mainWindow, QWidget* statusPane) {
    if (mainWindow) mainWindow->setStyleSheet(sheet(style));
    if (statusPane) statusPane->setStyleSheet(QStringLiteral("color: %1;").arg(accent(style)));
}
