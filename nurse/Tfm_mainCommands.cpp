// The nurse main window's commands, its window messages and the barcode selection.

#include "nurse/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "editor/Tfm_AddBl.h"
#include "design/Tfm_BaseMbEdt.h"
#include "nurse/Tfm_Workremind.h"
#include "editor/Tfm_Edt_Bl.h"
#include "patients/Tfm_BrList.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/WindowMessage.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
#include "shell/StationFrame.h"
#include "shell/StaySelection.h"

#include <QStackedWidget>
#include <QTreeWidget>

namespace nurse {

namespace {

const QString kError = QStringLiteral("错误：");
const QString kDocumentRight = QStringLiteral("护理文档录入权限");
const QString kTemplateRight = QStringLiteral("护理模板管理权限");

}  // namespace

void Tfm_main::WndProc(int message, qintptr) {
    switch (message) {
    case WM_EMR_PATIENTCHANGED:
        // The chart of the previous patient must not stay behind its page.
        closeChart();
        LoadRecordTree();
        ShowPatientInfo();
        // A barcode or another page may have made it current: its card shows it too, also
        // one of another ward.
        if (BrList()) BrList()->RevealCurrentPatient();
        break;
    case WM_EMR_SHOWPATIENTLIST:
        nb_main->setCurrentIndex(0);
        break;
    case WM_EMR_RELOADRECORDTREE:
        LoadRecordTree();
        break;
    case WM_EMR_CLEARPATIENT:
        TreeView1->clear();
        break;
    case WM_EMR_SELECTRECORD:
        nb_main->setCurrentIndex(0);
        closeChart();
        LoadRecordTree();
        break;
    default:   // 4005 and the rest are not this window's
        break;
    }
}

void Tfm_main::openChart() {
    if (chart_) return;
    ChartOptions options = ChartOptions::Nurse();
    options.checkPower = [](const QString& card, const QString& right) { return CheckPowerOrAuthorise(card, right); };
    chart_ = new Tfm_twd(pl_twd, this, DMod->ZhuYuanNo, DMod->RuYuanCount, options);
    StationFrame::Embed(pl_twd, chart_);
}

void Tfm_main::closeChart() {
    if (!chart_) return;
    if (nb_main->currentIndex() == 2) nb_main->setCurrentIndex(0);
    // Its own "返回" may be what sent the message being handled.
    chart_->hide();
    chart_->deleteLater();
    chart_ = nullptr;
}

bool Tfm_main::patientChosen() {
    if (DMod && !DMod->ZhuYuanNo.isEmpty()) return true;
    DMod->ErrorBox.ShowError(kError, QStringLiteral("请先选择病人！"));
    return false;
}

bool Tfm_main::mayAddDocument() {
    if (!patientChosen()) return false;
    if (DMod->GuiDang) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("患者已归档,不能增加新病历！"));
        return false;
    }
    return true;
}

void Tfm_main::RzBmpButton1Click() {
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要返回病人主界面!"))) return;
    if (BrList()) nb_main->setCurrentIndex(0);
    ui::WindowMessage::send(this, WM_EMR_SELECTRECORD);
}

void Tfm_main::RzBmpButton2Click() {
    if (!patientChosen()) return;
    openChart();
    chart_->show();
    nb_main->setCurrentIndex(2);
}

void Tfm_main::addDocumentFromTemplate() {
    // The new record takes the page: a changed one is settled first.
    if (page_ && page_->ConfirmLeave() == Tfm_Edt_Bl::Leave::Kept) {
        nb_main->setCurrentIndex(1);
        return;
    }
    Tfm_AddBl dialog(this, this, Tfm_AddBl::Options::Nurse());
    if (dialog.exec() != QDialog::Accepted) return;
    if (!page_) return;
    page_->NewFromTemplate(dialog.ChosenGsbh, dialog.ChosenYwhdno);
    nb_main->setCurrentIndex(1);
}

void Tfm_main::RzBmpButton3Click() {
    if (!CheckPowerOrAuthorise(DMod->person.GZKH, kDocumentRight)) return;
    if (!mayAddDocument()) return;
    addDocumentFromTemplate();
}

bool Tfm_main::ChooseReminder(QString* zyh, QString* ruyuancount) {
    Tfm_Workremind reminders(this);
    if (reminders.exec() != QDialog::Accepted) return false;
    *zyh = reminders.SelZhuYuanNo;
    *ruyuancount = reminders.SelRuYuanCount;
    return true;
}

bool Tfm_main::mayChangePatient(const QString& zyh, const QString& ruyuancount) {
    if (!page_ || (page_->StayNo == zyh && page_->StayCount.trimmed() == ruyuancount.trimmed())) return true;
    if (page_->ConfirmLeave() == Tfm_Edt_Bl::Leave::Kept) {
        nb_main->setCurrentIndex(1);
        return false;
    }
    page_->ClearRecord();
    if (nb_main->currentIndex() == 1) nb_main->setCurrentIndex(0);
    return true;
}

void Tfm_main::makeStayCurrent(const QString& zyh, const QString& ruyuancount) {
    db::Query q;
    bool isNumber = false;
    const int count = ruyuancount.trimmed().toInt(&isNumber);
    DMod->db->Query(q, QStringLiteral("select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"), true,
                    {zyh, isNumber ? QVariant(count) : QVariant(ruyuancount)});
    if (!q.isOpen() || q.isEmpty()) return;
    q.first();
    StaySelection::Take(q);
    WndProc(WM_EMR_PATIENTCHANGED, 0);
}

void Tfm_main::RzBmpButton5Click() {
    QString zyh, count;
    if (!ChooseReminder(&zyh, &count) || !mayChangePatient(zyh, count)) return;
    makeStayCurrent(zyh, count);
    if (!CheckPowerOrAuthorise(DMod->person.GZKH, kDocumentRight)) return;
    if (!mayAddDocument()) return;
    addDocumentFromTemplate();
}

void Tfm_main::RzBmpButton7Click() { close(); }

void Tfm_main::OpenTemplateManager() {
    Tfm_BaseMbEdt form(nullptr, Tfm_BaseMbEdt::Options::Nurse());
    form.exec();
}

void Tfm_main::RzBmpButton8Click() {
    if (CheckPowerOrAuthorise(DMod->person.GZKH, kTemplateRight)) OpenTemplateManager();
}

void Tfm_main::suiForm1TitleBarCustomBtnsClick(int index) {
    if (index == 2) setWindowState(windowState() | Qt::WindowMinimized);
}

void Tfm_main::N8Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || node->childCount() > 0 || StayRecordTree::RootText(node) != NursingRoot()) return;
    if (StayRecordTree::KindOf(node) != NodeKind::Document) return;
    const THuLiJiLuDate* row = RowOf(node);
    if (!row) return;
    // A copy: the question's wait and the rebuild below replace the rows.
    const QString blbh = row->blbh;
    if (DMod->GuiDang) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("当前患者已经归档,不能删除病历!"));
        return;
    }
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("你确定要删除病人病历吗?"))) return;
    bool isNumber = false;
    const int bh = blbh.toInt(&isNumber);
    if (!isNumber) return;
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("delete from EMR_NURSEHULI where BH = ?"), false, {bh}, &ok);
    if (!ok) return;
    // Only the page that shows the deleted record loses it; another record keeps its edits.
    if (page_ && page_->ShownKind() == NursingRoot() && page_->ShownRecord() == blbh) page_->ClearRecord();
    LoadRecordTree();
    nb_main->setCurrentIndex(0);
}

void Tfm_main::BarcodeRequested(const QByteArray& data) {
    // A scan while the nurse answers a box waits in the barcode queue until it closes.
    SelectPatientByBarcode(BarcodeRequest::Text(data));
}

void Tfm_main::SelectPatientByBarcode(const QString& barcode) {
    db::Query row;
    if (!StaySelection::FindByBarcode(barcode, row)) {
        DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("没有找到条码为“%1”的病人！").arg(barcode));
        return;
    }
    if (!mayChangePatient(row.field(QStringLiteral("ZhuYuanNo")).toString(),
                          row.field(QStringLiteral("RuYuanCount")).toString()))
        return;
    // The whole stay of the found row, then tree and panel as a list choice does.
    StaySelection::Take(row);
    WndProc(WM_EMR_PATIENTCHANGED, 0);
}

}  // namespace nurse
