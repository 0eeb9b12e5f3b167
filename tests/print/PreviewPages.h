#pragma once
// Driving a print preview in tests as a user does: shown, then paged through with "下一页".

#include "platform/print/PreviewDialog.h"

#include <QAction>
#include <QCoreApplication>

namespace previewpages {

inline QAction* action(QDialog& dialog, const QString& text) {
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

// Shows the preview and pages through it to its last page; the preview paints the pages
// that come into view.
inline void showEveryPage(QDialog& dialog) {
    dialog.show();
    QCoreApplication::processEvents();
    auto* preview = dynamic_cast<printing::PreviewDialog*>(&dialog);
    QAction* next = action(dialog, QStringLiteral("下一页"));
    if (!preview || !next) return;
    for (int page = 1; page < preview->view()->pageCount(); ++page) {
        next->trigger();
        QCoreApplication::processEvents();
    }
}

}  // namespace previewpages
