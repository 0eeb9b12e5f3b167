/*
 * Shows a path as wrapping plain text by placing invisible break points in it. The untouched path
 * is kept apart in path_ and the tooltip, because text() contains the extra characters.
 */
#include "platform/ui/PathLabel.h"

namespace ui {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    // Keeps characters such as < in a file name from being read as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void PathLabel::setPath(const QString& path, const QString& lead) {
    path_ = path;
    setText(path.isEmpty() ? QString() : lead + Breakable(path));
    setToolTip(path);
}

QString PathLabel::Breakable(const QString& text) {
    static const QString separators = QStringLiteral("/\\_-.");
    const QChar breakHere(0x200B);   // zero-width space: a line may end after it, nothing shows
    QString out;
    // Twice the length is enough even if every character is a separator.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out += c;
        if (separators.contains(c)) out += breakHere;
    }
    return out;
}

}  // namespace ui
