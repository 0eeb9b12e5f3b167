/*
 * Carries out picture commands on a VectorView that the caller owns; no state is kept here between
 * calls. Opening, saving as and writing the result report a failure to the user in an error box
 * and to the caller as false, while a file chooser left without a choice gives false and no box.
 * Most other commands pass straight on to the view.
 */
#include "editor/Emrpictureprocc.h"

#include "core/CEmrError.h"
#include "platform/image/ImageFile.h"
#include "platform/image/VectorView.h"
#include "platform/print/ImagePrinter.h"
#include "platform/ui/FileChooser.h"
#include "platform/os/PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Emrpictureprocc {

namespace {

void showError(const QString& text) { CEmrError().ShowError(QStringLiteral("错误："), text); }

const QString CannotOpen = QStringLiteral("无法打开所选择文件!");
const QString CannotSave = QStringLiteral("无法保存文件!");

// Copies through a QSaveFile, which writes a temporary file and replaces `to` only in commit. When
// an earlier step fails, the chain stops before commit and a file already at `to` is untouched.
// os::ownerOnly comes before the first byte is written.
bool copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    QSaveFile out(to);
    return out.open(QIODevice::WriteOnly) && os::ownerOnly(out) && out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace

// Shows no box itself, so a caller can load quietly; OpenImage adds the message. The zoom is
// fitted only after a successful load, so a failed one leaves the display alone.
bool LoadImage(image::VectorView& view, const QString& path) {
    if (!view.loadFile(path)) return false;
    view.fit();
    return true;
}

bool OpenImage(image::VectorView& view) {
    const QString path = ui::FileChooser::openFile(view.window(), {}, image::ImageFile::openFilter());
    if (path.isEmpty()) return false;
    if (LoadImage(view, path)) return true;
    showError(CannotOpen);
    return false;
}

bool SaveImage(image::VectorView& view) {
    QString path = ui::FileChooser::saveFile(view.window(), {}, {}, image::ImageFile::saveFilter());
    if (path.isEmpty()) return false;
    // A name without an extension takes that of the first entry of the list, JPEG.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".jpg");
    // The format is read from the completed path: "scan" has become "scan.jpg" by now and is saved
    // as JPEG, while "scan.png" keeps its own format.
    if (view.saveFile(path, image::ImageFile::formatOf(path))) return true;
    showError(CannotSave);
    return false;
}

void PrintImage(image::VectorView& view, const QString& jobName) {
    printing::PrintRequest request;
    request.title = jobName;
    printing::ImagePrinter(view.imageWithObjects(true)).preview(view.window(), request, QString());
}

// The order matters: clearing first would throw away the step that is to be undone.
void Undo(image::VectorView& view) {
    view.undo();
    view.clearUndo();
}

void CopyObjects(image::VectorView& view) { view.copySelected(); }
void CutObjects(image::VectorView& view) { view.cutSelected(); }
void PasteObjects(image::VectorView& view) { view.paste(QPointF(5, 5)); }
void SelectAll(image::VectorView& view) { view.selectAll(); }
void DeleteSelected(image::VectorView& view) { view.removeSelected(); }
void DeleteAll(image::VectorView& view) { view.removeAllObjects(); }

void Fit(image::VectorView& view) { view.fit(); }
void ZoomActual(image::VectorView& view) { view.setZoom(100); }
void ZoomIn(image::VectorView& view) { view.setZoom(view.zoom() * 2); }
void ZoomOut(image::VectorView& view) { view.setZoom(view.zoom() / 2); }
void Rotate(image::VectorView& view) { view.rotate90(); }

// The format comes from `pictureName`, not from `resultPath`, so the extension of the result file
// plays no part. With `unchanged` set, the view's picture is not used at all.
bool WriteResult(image::VectorView& view, bool unchanged, const QString& workingFile, const QString& pictureName,
                 const QString& resultPath) {
    // Ends a text still being typed before the objects are painted and the annotations read, so
    // that both see the finished text.
    view.finishTextEditing();
    bool ok;
    if (unchanged) {
        // Nothing to paint in: the record gets its picture back as it was, not re-encoded.
        ok = copyFile(workingFile, resultPath);
    } else {
        // The view keeps its objects: the doctor may go on after a save.
        ok = image::ImageFile::save(resultPath, image::ImageFile::formatOf(pictureName), view.imageWithObjects(true),
                                    view.annotations());
    }
    if (!ok) showError(CannotSave);
    return ok;
}

}  // namespace Emrpictureprocc
