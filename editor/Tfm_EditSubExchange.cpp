// Tfm_EditSub: the body written to and read from a record file (".br") or RTF, and the page
// kept on the clipboard or in a file when its stay was archived. Only the text moves: no
// element side-car, no database row.
#include "editor/Tfm_EditSub.h"

#include "core/CEmrError.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/os/PrivateFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString RecordFilter = QStringLiteral("*.br");
const QString RtfFilter = QStringLiteral("*.rtf");

void tell(const QString& text) { ui::MessageBox::information(QStringLiteral("提示"), text); }

// The body alone as a stored document (no header, footer or side-car).
QByteArray storedBody(const richtext::Document& doc) {
    QTextCursor all(doc.part(richtext::Part::Body));
    all.select(QTextCursor::Document);
    return richtext::StoredForm::saveSelection(doc, all);
}

// Replaces the body by the body of a stored document; header and footer stay.
richtext::LoadResult replaceBody(richtext::PageView& view, const QByteArray& stored) {
    richtext::Document& doc = *view.document();
    QTextCursor c(doc.part(richtext::Part::Body));
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.endEditBlock();
    const richtext::LoadResult result = richtext::StoredForm::insert(doc, c, stored);
    view.setActivePart(richtext::Part::Body);
    view.setTextCursor(QTextCursor(doc.part(richtext::Part::Body)));
    return result;
}

// A locked page (signed, archived, someone else's) is not replaced from a file.
bool refusedReadOnly(const richtext::PageView& view) {
    if (!view.isReadOnly()) return false;
    tell(QStringLiteral("病历当前为只读，不能导入。"));
    return true;
}

// The chosen name, with `extension` added when it has none.
QString withExtension(const QString& path, const QString& extension) {
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + extension : path;
}

// The file to write, chosen with its extension; a file there is replaced only if the user
// says so. Empty when the user gives up.
QString chooseFileToReplace(QWidget* owner, const QString& caption, const QString& filter, const QString& extension) {
    const QString chosen = richtext::CommandDialogs::chooseFile(owner, caption, filter, true);
    if (chosen.isEmpty()) return {};
    const QString path = withExtension(chosen, extension);
    if (QFileInfo::exists(path) &&
        !CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("文件已存在，是否替换?")))
        return {};
    return path;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    // Written beside the old file and then swapped in, so a failed write keeps the old one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && os::ownerOnly(file) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("无法写入文件：") + path + QStringLiteral("\n") + file.errorString();
    return false;
}

}  // namespace

void Tfm_EditSub::MenuItem55Click() {
    if (refusedReadOnly(*SRichViewEdit1)) return;
    const QString path = richtext::CommandDialogs::chooseFile(this, QStringLiteral("导入病历"), RecordFilter, false);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(QStringLiteral("无法打开文件：") + path);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!richtext::StoredForm::looksStored(bytes)) {
        tell(QStringLiteral("文件不是病历文件：") + path);
        return;
    }
    hideChoices();
    const richtext::LoadResult result = replaceBody(*SRichViewEdit1, bytes);
    if (!result) tell(result.message);
}

void Tfm_EditSub::MenuItem56Click() {
    const QString path = chooseFileToReplace(this, QStringLiteral("导出病历"), RecordFilter, QStringLiteral("br"));
    if (path.isEmpty()) return;
    QString error;
    if (!writeFile(path, storedBody(*SRichViewEdit1->document()), &error)) tell(error);
}

void Tfm_EditSub::RTF1Click() {
    if (refusedReadOnly(*SRichViewEdit1)) return;
    const QString path = richtext::CommandDialogs::chooseFile(this, QStringLiteral("打开RTF"), RtfFilter, false);
    if (path.isEmpty()) return;
    // Read into a document of its own first: a file that cannot be read leaves the body as it was.
    richtext::Document read;
    read.styles() = SRichViewEdit1->document()->styles();
    const richtext::LoadResult loaded = richtext::Rtf::loadFile(read, path);
    if (!loaded) {
        ui::MessageBox::error(QStringLiteral("打开RTF"), loaded.message);
        return;
    }
    hideChoices();
    const richtext::LoadResult result = replaceBody(*SRichViewEdit1, storedBody(read));
    if (!result) ui::MessageBox::error(QStringLiteral("打开RTF"), result.message);
    else if (!loaded.notice.isEmpty()) ui::MessageBox::information(QStringLiteral("打开RTF"), loaded.notice);
}

void Tfm_EditSub::RTF2Click() {
    QString path = richtext::CommandDialogs::chooseFile(this, QStringLiteral("另存为RTF"), RtfFilter, true);
    if (path.isEmpty()) return;
    path = withExtension(path, QStringLiteral("rtf"));
    QString error;
    if (!writeFile(path, richtext::Rtf::save(*SRichViewEdit1->document()), &error))
        ui::MessageBox::error(QStringLiteral("另存为RTF"), error);
}

void Tfm_EditSub::KeepRefusedText() {
    ui::BoxRequest box;
    box.kind = ui::BoxKind::YesNoCancel;
    box.icon = ui::BoxIcon::Warning;
    box.caption = QStringLiteral("提示：");
    box.text = QStringLiteral("当前患者已经归档，本页的修改不能保存。\n"
                              "已录入的内容仍在本页：点击“复制到剪贴板”，可以粘贴到别处；点击“另存为文件”，"
                              "存为RTF文件；点击“取消”，回到本页。");
    box.buttons = {{QStringLiteral("复制到剪贴板"), ui::Yes}, {QStringLiteral("另存为文件"), ui::No},
                   {QStringLiteral("取消"), ui::Cancel}};
    const int answer = ui::MessageBox::show(box);
    const richtext::Document& doc = *SRichViewEdit1->document();
    if (answer == ui::Yes) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), richtext::Rtf::save(doc));
        data->setText(doc.part(richtext::Part::Body)->toPlainText());
        QApplication::clipboard()->setMimeData(data);
        tell(QStringLiteral("本页内容已复制到剪贴板。"));
    } else if (answer == ui::No) {
        const QString path = chooseFileToReplace(this, QStringLiteral("另存为文件"), RtfFilter, QStringLiteral("rtf"));
        if (path.isEmpty()) return;
        QString error;
        if (writeFile(path, richtext::Rtf::save(doc), &error))
            tell(QStringLiteral("本页内容已另存为：") + path);
        else
            ui::MessageBox::error(QStringLiteral("另存为文件"), error);
    }
}
