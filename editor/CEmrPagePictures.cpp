// CEmr: medical pictures on a page: inserting a picture file and handing the selected
// picture to the picture processor.
#include "editor/CEmr.h"

#include "core/CEmrError.h"
#include "platform/image/Metafile.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ScratchFile.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextCursor>

namespace {

// Holds the one processor shared by all editors. It stays empty until SetPictureProcessor is
// called, and EditSelectedPicture tests for that.
CEmr::PictureProcessor& processor() {
    static CEmr::PictureProcessor p;
    return p;
}

// A picture's name goes into a file name: nothing in it may lead out of the folder.
QString safeName(QString name) {
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.replace(QStringLiteral(".."), QStringLiteral("."));
    return name;
}

QString tempPicture(const QString& prefix, const QString& name) { return os::scratchFile(prefix + safeName(name)); }

}  // namespace

// Replaces any earlier processor; passing an empty one makes picture editing unavailable.
void CEmr::SetPictureProcessor(PictureProcessor p) { processor() = std::move(p); }

// Judges by the last suffix alone, in any case, without opening the file: "scan.old.jpg" is a
// JPEG. Zero means no supported kind.
int CEmr::PictureKindOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")) return JpegPicture;
    if (ext == QLatin1String("BMP") || ext == QLatin1String("DIB")) return BitmapPicture;
    if (ext == QLatin1String("ICO")) return IconPicture;
    if (ext == QLatin1String("WMF") || ext == QLatin1String("EMF")) return MetafilePicture;
    if (ext == QLatin1String("PNG")) return PngPicture;
    return 0;
}

void CEmr::InsertPictureFile(richtext::PageView& editor) {
    const QString path = richtext::CommandDialogs::chooseFile(
        &editor, QStringLiteral("选择医学图片"),
        QStringLiteral("图片文件(*.bmp *.dib *.wmf *.emf *.ico *.jpg *.jpeg *.png);;所有文件(*.*)"), false);
    if (path.isEmpty()) return;
    // The "all files" filter lets the user pick any file; one of unknown kind gives 0 and is
    // dropped without a message.
    const int kind = PictureKindOf(path);
    if (kind) InsertPicture(editor, path, kind);
}

// The range test relies on JpegPicture being the lowest kind and PngPicture the highest.
bool CEmr::InsertPicture(richtext::PageView& editor, const QString& path, int kind) {
    if (path.isEmpty() || kind < JpegPicture || kind > PngPicture || editor.isReadOnly()) return false;
    const QString name = QLatin1Char('.') + QFileInfo(path).suffix().toUpper();
    image::Metafile::Kind metafile;
    // A file with a metafile suffix that kindOf does not recognise takes the ordinary picture
    // route. `metafile` is used only after kindOf has returned true.
    if (kind != MetafilePicture || !image::Metafile::kindOf(path, metafile))
        return richtext::Editing::insertPictureFile(editor, path, name);
    // A metafile is drawn once at its own size and kept as that picture, so it is saved,
    // shown and printed as every other picture is.
    QFile file(path);
    const QImage drawn = image::Metafile::render(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), metafile);
    if (drawn.isNull()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("无法读取图片文件“%1”：文件不存在或不是可识别的图片。")
                                                        .arg(QFileInfo(path).fileName()));
        return false;
    }
    // The selection is removed only once the drawing has succeeded, so an unreadable metafile
    // leaves the selected text in place.
    QTextCursor c = editor.textCursor();
    c.removeSelectedText();
    editor.document()->insertPicture(c, drawn, name);
    editor.setTextCursor(c);
    return true;
}

// The picture travels through two scratch files: its bytes are written to `source`, the processor
// leaves its work in `result`, and that is read back. Until setPicture, every early return leaves
// the document as it was.
void CEmr::EditSelectedPicture(richtext::PageView& editor) {
    if (!editor.hasSelection() || editor.isReadOnly()) return;
    const richtext::Item item = editor.caretItem();
    if (item.kind != richtext::ItemKind::Picture) return;
    if (!processor()) {
        CEmrError().ShowError(QStringLiteral("提示："), QStringLiteral("图片处理程序不可用，无法编辑图片。"));
        return;
    }
    richtext::Document& doc = *editor.document();
    const QString name = doc.pictureName(item);
    // For a picture named "A.JPG" the processor reads tempimage1A.JPG and writes tempimageA.JPG,
    // so its output does not overwrite its input.
    const QString source = tempPicture(QStringLiteral("tempimage1"), name);
    const QString result = tempPicture(QStringLiteral("tempimage"), name);
    QFile out;
    if (!os::openPrivateFile(out, source) || out.write(doc.pictureData(item)) < 0) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("无法写入临时图片文件：") + source);
        return;
    }
    // Closing flushes the buffered bytes, so the processor finds the whole picture on disk.
    out.close();
    // A result left from an earlier edit must not come back as this one.
    QFile::remove(result);
    if (!processor()(editor.window(), name, source, result)) return;
    QFile in(result);
    // With the old result removed, a missing file here means that the processor saved nothing, and
    // the picture stays unchanged.
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = in.readAll();
    // Decoding is only a test; the processor's bytes are stored as they are, without being encoded
    // again.
    if (QImage::fromData(bytes).isNull()) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("编辑后的图片无法读取，原图片保持不变。"));
        return;
    }
    doc.setPicture(item, bytes);
    editor.viewport()->update();
}
