/*
 * Opens Qt's folder and file dialogs or, while a hook is set, passes the request to it and shows
 * nothing. One hook serves the whole program until setHook replaces it.
 */
#include "platform/ui/FileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace ui {

namespace {

FileChooser::Hook hook;

// No answer becomes an empty string, as Qt's dialogs return on cancel; entries after the first are
// dropped.
QString first(const QStringList& answer) { return answer.isEmpty() ? QString() : answer.first(); }

}  // namespace

void FileChooser::setHook(Hook h) { hook = std::move(h); }

QString FileChooser::folder(QWidget* parent, const QString& caption, const QString& start) {
    if (hook) return first(hook({Request::Folder, caption, start, {}, {}}));
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString FileChooser::saveFile(QWidget* parent, const QString& start, const QString& proposed, const QString& filter) {
    // The hook gets folder and proposed name apart, while the dialog takes them joined into one
    // path.
    if (hook) return first(hook({Request::SaveFile, {}, start, proposed, filter}));
    return QFileDialog::getSaveFileName(parent, QString(), QDir(start).filePath(proposed), filter);
}

QStringList FileChooser::openFiles(QWidget* parent, const QString& start, const QString& filter) {
    if (hook) return hook({Request::OpenFiles, {}, start, {}, filter});
    return QFileDialog::getOpenFileNames(parent, QString(), start, filter);
}

QString FileChooser::openFile(QWidget* parent, const QString& start, const QString& filter) {
    if (hook) return first(hook({Request::OpenFile, {}, start, {}, filter}));
    return QFileDialog::getOpenFileName(parent, QString(), start, filter);
}

}  // namespace ui
