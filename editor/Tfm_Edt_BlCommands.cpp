// Tfm_Edt_Bl: printing, the continuation line, preview, revision, refresh and the
// commands of the body's context menu.
#include "editor/Tfm_Edt_Bl.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "editor/Tfm_EditSub.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/SafeFileName.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ScratchFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>

namespace {

// N43's caption doubles as its toggle state: N43Click compares the text with this one to tell
// which way to switch. Code that changes Page->AdjustingContinuationLine must therefore set the
// matching caption too, as N42Click does.
const QString AdjustCaption = QStringLiteral("调整续打线");
const QString BackCaption = QStringLiteral("返回编辑");

}  // namespace

void Tfm_Edt_Bl::buildPrintMenu() {
    Pp_print = new QMenu(this);
    Pp_print->setObjectName(QStringLiteral("Pp_print"));
    // The action is returned so that the members keep hold of it; N43 needs this because its
    // caption is read and changed later.
    auto item = [this](const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = Pp_print->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    N41 = item("N41", QStringLiteral("页面设置"), [this] { PageSetupClick(); });
    N27 = item("N27", QStringLiteral("打印预览"), [this] { Page->PreviewRecord(); });
    N28 = item("N28", QStringLiteral("打    印"), [this] { printFromMenu(); });
    N43 = item("N43", AdjustCaption, [this] { N43Click(); });
    N42 = item("N42", QStringLiteral("续打印病历"), [this] {
        printing::PrintRequest where;
        where.pdfFile = PrintTarget;
        N42Click(where);
    });
}

void Tfm_Edt_Bl::printFromMenu() {
    printing::PrintRequest where;
    where.pdfFile = PrintTarget;
    PrintClick(where);
}

void Tfm_Edt_Bl::PageSetupClick() { Page->Emr()->PageSetup(*Page->SRichViewEdit1, QString()); }

// An empty result means the user declined to print the record of a discharged patient. For other
// patients no question is asked and the page's own result is passed on.
printing::PrintResult Tfm_Edt_Bl::PrintClick(const printing::PrintRequest& where) {
    if (IsDischarged() && !DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("病人已归档，是否打印?")))
        return {};
    return Page->PrintRecord(where);
}

void Tfm_Edt_Bl::N43Click() {
    // Entering the mode locks the editor; leaving it restores the lock from editable_. Both ways
    // end in a repaint, since the flag and caption alone do not redraw the body.
    if (N43->text() == AdjustCaption) {
        Page->AdjustingContinuationLine = true;
        Page->SRichViewEdit1->setReadOnly(true);
        Page->SRichViewEdit1CaretMove();  // the line starts at the caret
        N43->setText(BackCaption);
    } else {
        Page->AdjustingContinuationLine = false;
        // Back to the record's own mode: a read-only record stays read-only.
        Page->SRichViewEdit1->setReadOnly(!editable_);
        N43->setText(AdjustCaption);
    }
    Page->SRichViewEdit1->viewport()->update();
}

printing::PrintResult Tfm_Edt_Bl::N42Click(const printing::PrintRequest& where) {
    // Outside the adjusting mode neither the editor's lock nor the caption was changed, so there
    // is nothing to restore after this call.
    if (!Page->AdjustingContinuationLine) return Page->PrintContinuation(where);  // refused, shown
    // The page prints while AdjustingContinuationLine is still set; clearing the flag first would
    // make this the same call as the refused one above. The reset below runs whatever the result
    // says, so a print that fails also ends the mode.
    const printing::PrintResult result = Page->PrintContinuation(where);
    // The line was used: the record goes back to its own mode.
    Page->AdjustingContinuationLine = false;
    Page->SRichViewEdit1->setReadOnly(!editable_);
    N43->setText(AdjustCaption);
    Page->SRichViewEdit1->viewport()->update();
    return result;
}

void Tfm_Edt_Bl::PreviewClick() {
    CEmr& emr = *Page->Emr();
    richtext::PageView& view = *Page->SRichViewEdit1;
    // The mode is tested before it is toggled, so the caption names the way back: a view now in
    // preview is about to leave it, and the button offers 预览 again.
    RzToolButton3->setText(emr.IsPreviewMode(view) ? QStringLiteral("预览") : QStringLiteral("编辑"));
    emr.TogglePreviewMode(view);
}

void Tfm_Edt_Bl::SaveAsTemplateClick() {
    if (editable_) Page->SaveAsPersonalTemplate(ItemNo);
}

void Tfm_Edt_Bl::ReviseClick() {
    if (editable_) Page->ReviseRecord();
}

void Tfm_Edt_Bl::RefreshClick() {
    // A record that cannot be edited must not have its contents filled in again.
    if (!editable_) return;
    fillFromStay();
}

void Tfm_Edt_Bl::PropertiesClick() {
    richtext::PageView& view = *Page->SRichViewEdit1;
    const richtext::Item item = view.caretItem();
    // Both conditions are needed: a caret resting at a picture without a selection does nothing,
    // and neither does a selection whose caret item is not a picture.
    if (!view.hasSelection() || item.kind != richtext::ItemKind::Picture) return;
    const richtext::Document& doc = *view.document();
    // The picture's name is the document's: it cannot lead the file out of the folder.
    QFile out;
    const QString path = os::scratchFile(QStringLiteral("tempimage1") + os::safeFileName(doc.pictureName(item)));
    // An empty path or a file that cannot be opened ends the command without a message. The file
    // is closed when `out` goes out of scope.
    if (!path.isEmpty() && os::openPrivateFile(out, path))
        out.write(doc.pictureData(item));
}
