// CEmr: default margins and the page set-up of a page.
#include "editor/CEmr.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_PageSetUp.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"

#include <QComboBox>
#include <QLineEdit>
#include <cmath>
#include <vector>

namespace {

// A margin as the dialog shows it: two decimals at most, no trailing zeros (15, 25.4).
QString marginText(double mm) { return QString::number(std::trunc(mm * 100 + 0.5) * 0.01, 'g', 12); }

// The entry of the dialog's paper list that stands for the page's paper, or -1.
int paperIndex(const Tfm_PageSetUp& dialog, const richtext::PageSetup& page, const QString& templateNo) {
    if (const int standard = dialog.IndexOfPaper(page.paperName); standard >= 0) return standard;
    if (!templateNo.trimmed().isEmpty() && DMod && DMod->db) {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral(" select CustPageNo from Emr_BlGSNew where GSBH = ?"), true,
                            {templateNo.trimmed().toLongLong()}) <= 0)
            return -1;
        return dialog.IndexOfPaperId(q.field(QStringLiteral("CustPageNo")).toString().trimmed());
    }
    // A custom paper of a page that is no template: its entry by name and size.
    const QSize upright(qRound(page.paperWidthMm), qRound(page.paperHeightMm));
    for (int i = Tfm_PageSetUp::StandardPapers; i < dialog.ListPaper->count(); ++i)
        if (dialog.PaperName(i) == page.paperName && dialog.PaperSize(i) == upright) return i;
    return -1;
}

// The dialog's fields as a page set-up; false (after the error box) for a field that is
// no number, and then nothing of the dialog is applied. The older dialog has no size
// fields: the chosen paper gives the size.
bool readDialog(const Tfm_PageSetUp& dialog, richtext::PageSetup& page) {
    struct Field {
        const QLineEdit* edit;
        QString name;
        double value = 0;
    };
    std::vector<Field> fields = {{dialog.PageLeft, QStringLiteral("左边距")},
                                 {dialog.PageTop, QStringLiteral("顶端边距")},
                                 {dialog.PageRight, QStringLiteral("右边距")},
                                 {dialog.PageBottom, QStringLiteral("底端边距")}};
    const bool sizeFields = dialog.edtwidth && dialog.edtheight;
    if (sizeFields)
        fields.insert(fields.end(), {{dialog.edtwidth, QStringLiteral("宽度")}, {dialog.edtheight, QStringLiteral("高度")}});
    for (Field& f : fields) {
        bool ok = false;
        f.value = f.edit->text().trimmed().toDouble(&ok);
        if (!ok || f.value < 0 || !std::isfinite(f.value) || f.value > richtext::PageSetup::MaxLengthMm) {
            CEmrError().ShowError(QStringLiteral("错误："),
                                  QStringLiteral("“%1”不是有效的数值：%2").arg(f.name, f.edit->text().trimmed()));
            return false;
        }
    }
    const int index = dialog.ListPaper->currentIndex();
    const richtext::PageSetup::Orientation orientation =
        dialog.RadioGroup1->ItemIndex() != 0 ? richtext::PageSetup::Landscape : richtext::PageSetup::Portrait;
    double w = 0, h = 0;
    if (sizeFields) {
        // The fields show the paper as turned; the page keeps it upright.
        w = std::trunc(fields[4].value);
        h = std::trunc(fields[5].value);
        if (orientation == richtext::PageSetup::Landscape) std::swap(w, h);
    } else {
        const QSize size = dialog.PaperSize(index);
        w = size.width();
        h = size.height();
    }
    // A smaller paper could not be stored with the record.
    if (w < richtext::PageSetup::MinPaperMm || h < richtext::PageSetup::MinPaperMm) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("纸张的宽度和高度不能小于20毫米！"));
        return false;
    }
    // Margins go to whole millimetres, as the page keeps them.
    page.leftMm = std::floor(fields[0].value + 0.5);
    page.topMm = std::floor(fields[1].value + 0.5);
    page.rightMm = std::floor(fields[2].value + 0.5);
    page.bottomMm = std::floor(fields[3].value + 0.5);
    page.orientation = orientation;
    page.paperWidthMm = w;
    page.paperHeightMm = h;
    if (index >= 0) page.paperName = dialog.PaperName(index);
    return true;
}

}  // namespace

void CEmr::SetDefaultMargins(richtext::PageView& editor) {
    richtext::PageSetup page = editor.document()->pageSetup();
    page.leftMm = 15;
    page.topMm = 20;
    page.rightMm = 15;
    page.bottomMm = 20;
    editor.document()->setPageSetup(page);
    editor.viewport()->update();
}

void CEmr::PageSetup(richtext::PageView& editor, const QString& templateNo) {
    richtext::Document& doc = *editor.document();
    const richtext::PageSetup now = doc.pageSetup();
    Tfm_PageSetUp dialog(editor.window());
    // The orientation first: set after the margins it would turn them, and OK would then
    // give a landscape page other margins than it has.
    dialog.RadioGroup1->SetItemIndex(now.orientation == richtext::PageSetup::Landscape ? 1 : 0);
    dialog.PageLeft->setText(marginText(now.leftMm));
    dialog.PageTop->setText(marginText(now.topMm));
    dialog.PageRight->setText(marginText(now.rightMm));
    dialog.PageBottom->setText(marginText(now.bottomMm));
    dialog.ListPaper->setCurrentIndex(paperIndex(dialog, now, templateNo));
    // The size fields show the page's own size, so OK without changes keeps it.
    if (dialog.edtwidth && dialog.edtheight) {
        const QSizeF mm = now.pageSizeMm();
        dialog.edtwidth->setText(QString::number(qRound(mm.width())));
        dialog.edtheight->setText(QString::number(qRound(mm.height())));
    }

    if (richtext::CommandDialogs::run(dialog) != QDialog::Accepted) return;
    richtext::PageSetup next = now;
    if (!readDialog(dialog, next) || next == now) return;
    doc.setPageSetup(next);
    editor.setModified(true);
    editor.viewport()->update();
}
