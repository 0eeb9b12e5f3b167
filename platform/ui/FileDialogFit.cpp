#include "platform/ui/FileDialogFit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace ui {

namespace {

const char* const kFitTimer = "emrFileDialogFit";

void fitColumns(QFileDialog* dialog, QTreeView* view) {
    QHeaderView* header = view->header();
    const QAbstractItemView* items = view;   // QTreeView hides the measure QAbstractItemView offers
    int widened = 0;
    // Column 0 (the name) keeps what Qt gives it; the others take their whole texts.
    for (int c = 1; c < header->count(); ++c) {
        const int wanted = qMax(items->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (wanted > header->sectionSize(c)) {
            widened += wanted - header->sectionSize(c);
            header->resizeSection(c, wanted);
        }
    }
    if (widened == 0 || dialog->isMaximized()) return;
    // The dialog grows by what the columns grew, within its screen's free area.
    const QScreen* screen = dialog->screen();
    const int room = screen ? screen->availableGeometry().width() - (dialog->frameGeometry().width() - dialog->width())
                            : dialog->width();
    const int width = qMin(dialog->width() + widened, room);
    if (width > dialog->width()) dialog->resize(width, dialog->height());
}

void fit(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!view || !model) return;
    auto* later = view->findChild<QTimer*>(QLatin1String(kFitTimer));
    if (!later) {
        // One fit for each burst of changes, after the view has taken them.
        later = new QTimer(view);
        later->setObjectName(QLatin1String(kFitTimer));
        later->setSingleShot(true);
        later->setInterval(0);
        // The timer goes with the view, and the view with the dialog.
        QObject::connect(later, &QTimer::timeout, view, [dialog, view] { fitColumns(dialog, view); });
        const auto start = [later] { later->start(); };
        // The rows come in on another thread, also while the folder is shown; a folder that
        // was read before (by the completer of the name box too) is there at once when entered.
        QObject::connect(model, &QFileSystemModel::directoryLoaded, later, start);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, later, start);
        QObject::connect(model, &QFileSystemModel::rootPathChanged, later, start);
    }
    later->start();
}

class FileDialogFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) fit(dialog);
        return false;
    }
};

}  // namespace

void FitFileDialogs() {
    static QPointer<FileDialogFitter> fitter;
    if (fitter || !QCoreApplication::instance()) return;
    fitter = new FileDialogFitter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(fitter);
}

}  // namespace ui
