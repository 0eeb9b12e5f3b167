#pragma once
// The picture operations of the image processor's commands, each on the processor's view.

#include <QString>

namespace image {
class VectorView;
}

namespace Emrpictureprocc {

// A picture file into the view: fitted, its annotations as the objects. False when it
// cannot be read (the view keeps what it had).
bool LoadImage(image::VectorView& view, const QString& path);
// "打开": a file chosen by the user; "无法打开所选择文件!" when it cannot be read. True
// when another picture is in the view.
bool OpenImage(image::VectorView& view);
// "另存为": the picture under a name chosen by the user, in the format of its
// extension, with the objects as its annotations; "无法保存文件!" when that fails.
bool SaveImage(image::VectorView& view);
// "打印": the print preview of the picture with the objects painted in; they stay objects.
void PrintImage(image::VectorView& view, const QString& jobName);

// "撤消": the last change of the objects undone, and no further step back.
void Undo(image::VectorView& view);
void CopyObjects(image::VectorView& view);
void CutObjects(image::VectorView& view);
// Pasted 5 pixels right and 5 down of where they were copied.
void PasteObjects(image::VectorView& view);
void SelectAll(image::VectorView& view);
void DeleteSelected(image::VectorView& view);
void DeleteAll(image::VectorView& view);

void Fit(image::VectorView& view);
void ZoomActual(image::VectorView& view);  // 100 %
void ZoomIn(image::VectorView& view);      // twice the zoom
void ZoomOut(image::VectorView& view);     // half the zoom
void Rotate(image::VectorView& view);      // a quarter, the objects with it

// The result of an edit at `resultPath`: when `unchanged`, a copy of the working file's
// bytes; otherwise the picture with the objects painted in and kept as its annotations
// (the view itself keeps them as objects),
// in the format of the picture name's extension. "无法保存文件!" and false when it cannot
// be written; a file already there is then left as it was.
bool WriteResult(image::VectorView& view, bool unchanged, const QString& workingFile, const QString& pictureName,
                 const QString& resultPath);

}  // namespace Emrpictureprocc
