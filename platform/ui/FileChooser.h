#pragma once
// The platform's folder and file choosers. Tests answer them through the hooks instead of
// a modal dialog; an empty answer is a cancel.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ui {

class FileChooser {
public:
    // A folder, starting at `start`.
    static QString folder(QWidget* parent, const QString& caption, const QString& start);
    // A file to write, starting in `start` with `proposed` as its name.
    static QString saveFile(QWidget* parent, const QString& start, const QString& proposed, const QString& filter);
    // Files to read; several may be chosen.
    static QStringList openFiles(QWidget* parent, const QString& start, const QString& filter);
    // One file to read.
    static QString openFile(QWidget* parent, const QString& start, const QString& filter);

    // What a hook is asked: which chooser, its caption, start folder, proposed name, filter.
    struct Request {
        enum Kind { Folder, SaveFile, OpenFiles, OpenFile } kind = Folder;
        QString caption, start, proposed, filter;
    };
    using Hook = std::function<QStringList(const Request& request)>;
    // Null restores the platform's dialogs.
    static void setHook(Hook hook);
};

}  // namespace ui
