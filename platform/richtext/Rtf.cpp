#include "platform/richtext/Rtf.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/RtfReader.h"
#include "platform/richtext/impl/RtfWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

QByteArray Rtf::save(const Document& doc) { return RtfWriter(doc).write(); }

bool Rtf::saveFile(const Document& doc, const QString& path, QString* error) {
    QSaveFile f(path);
    // A record saved as RTF is its owner's alone.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(save(doc)) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool Rtf::looksRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

LoadResult Rtf::load(Document& doc, const QByteArray& rtf, const PictureBudget& pictures) {
    return load(doc, rtf, nullptr, pictures);
}

namespace {

LoadResult loadBytes(Document& doc, QByteArray rtf, int* bodyLength, const PictureBudget& pictures) {
    if (!Rtf::looksRtf(rtf)) return {false, QStringLiteral("不是可以读取的 RTF 文件。")};
    doc.clear();
    // Without a page size nothing is laid out while the parts fill; one layout follows.
    for (Part p : AllParts) doc.part(p)->setPageSize(QSizeF(0, 0));
    // Read as one edit with no undo, as the stored form is: Qt otherwise keeps an undo step
    // of every insert and goes over the whole part again after every table.
    QList<QTextCursor> edits;
    bool undo[PartCount];
    for (Part p : AllParts) {
        undo[int(p)] = doc.part(p)->isUndoRedoEnabled();
        doc.part(p)->setUndoRedoEnabled(false);
        edits << QTextCursor(doc.part(p));
        edits.last().beginEditBlock();
    }
    LoadResult r;
    {
        RtfReader reader(doc, pictures);
        r = reader.read(rtf);
        // A file's bytes are let go once read (where they are ours alone): the layout takes
        // their memory, the process's already, before asking the system for more.
        rtf = QByteArray();
        r.notice = reader.pictures().notice();
        if (bodyLength) *bodyLength = reader.bodyEnd();
        // The body's edit ends while it has no page size and the file's pages are set before
        // the header's and footer's edits end (each of which sets the pages again): the body
        // is laid out once, on its own pages.
        edits[0].endEditBlock();
        doc.setPageSetup(reader.pageSetup());
        for (int i = 1; i < int(edits.size()); ++i) edits[i].endEditBlock();
    }
    for (Part p : AllParts) doc.part(p)->setUndoRedoEnabled(undo[int(p)]);
    doc.setModified(false);
    return r;
}

}  // namespace

LoadResult Rtf::load(Document& doc, const QByteArray& rtf, int* bodyLength, const PictureBudget& pictures) {
    return loadBytes(doc, rtf, bodyLength, pictures);
}

LoadResult Rtf::loadFile(Document& doc, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {false, QStringLiteral("无法打开文件“%1”。").arg(path)};
    return loadBytes(doc, f.readAll(), nullptr, PictureBudget());
}

}  // namespace richtext
