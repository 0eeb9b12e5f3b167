// The records office main window's window messages, its buttons, archiving, the tree's
// "删除病历" and the barcode selection.

#include "records/Tfm_main.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "editor/Tfm_Edt_Bl.h"
#include "patients/Tfm_BrList.h"
#include "patients/Tfm_keyhistory.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/WindowMessage.h"
#include "records/RecordsMessages.h"
#include "records/Tfm_BrInfo.h"
#include "records/Tfm_zcSet.h"
#include "records/Tfrm_ZKFenShu.h"
#include "references/Tfm_ICD10.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
#include "shell/StaySelection.h"

#include <QStackedWidget>

namespace records {

namespace {

// Title of the error boxes for refused actions; database errors are shown under another title.
const QString kError = QStringLiteral("错误：");

}  // namespace

// The pages report back through these messages. The lParam is not used: handlers take the patient
// from the shared state in DMod, and unknown messages are ignored here.
void Tfm_main::WndProc(int message, qintptr) {
    switch (message) {
    case WM_EMR_PATIENTCHANGED:
    case WM_RECORDS_STAYCHOSEN:
        patientChanged();
        break;
    case WM_EMR_RELOADRECORDTREE:
        LoadRecordTree();
        break;
    case WM_EMR_SHOWPATIENTLIST:
    case WM_RECORDS_ORDERSBACK:
        nb_main->setCurrentIndex(BR_Info);
        break;
    case WM_RECORDS_CHARTBACK:
        nb_main->setCurrentIndex(BR_Info);
        // The next week click opens a chart of the then current patient.
        freeChart();
        break;
    case WM_EMR_CLEARPATIENT:
        // Only the tree is emptied; the record page, the chart and the orders sheet stay as they
        // are.
        TreeView1->clear();
        break;
    default:
        break;
    }
}

void Tfm_main::patientChanged() {
    // The orders sheet is bound to the stay it was made for.
    freeOrders();
    // The tree and the patient header are brought up to date before the two lists mark the
    // patient.
    LoadRecordTree();
    ShowPatientInfo();
    // Made current by one list, a barcode or the other list: both lists show it.
    if (BrList()) BrList()->ShowCurrentPatient();
    if (brInfo_) brInfo_->ShowCurrentStay();
}

// The form lives on the stack and runs modally, so it is gone when the call returns. OpenCodes and
// OpenRules work the same way.
void Tfm_main::OpenScoring() {
    Tfrm_ZKFenShu form(nullptr);
    form.exec();
}

void Tfm_main::OpenCodes() {
    // The records office keeps the codes: its form has the editing tool bar.
    Tfm_ICD10 form(nullptr, Tfm_ICD10::RecordsOffice);
    form.exec();
}

void Tfm_main::OpenRules() {
    Tfm_zcSet form(nullptr);
    form.exec();
}

void Tfm_main::RzBmpButton1Click() { OpenScoring(); }

void Tfm_main::RzBmpButton2Click() {
    // The permission is checked before setArchived looks at the patient, so a user without it gets
    // no further, whatever is selected.
    if (!CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历封存权限"))) return;
    setArchived(true);
}

void Tfm_main::RzBmpButton3Click() {
    if (!CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历解封权限"))) return;
    setArchived(false);
}

// Three guards come before the question: a patient must be chosen, an archived one cannot be
// archived again, and one that is not archived cannot be un-archived. Only after the confirmation
// is the flag written, as 1 or 0.
void Tfm_main::setArchived(bool archive) {
    if (DMod->ZhuYuanNo.isEmpty()) return DMod->ErrorBox.ShowError(kError, QStringLiteral("请先选择病人！"));
    if (archive && DMod->GuiDang) return DMod->ErrorBox.ShowError(kError, QStringLiteral("当前患者已经归档！"));
    if (!archive && !DMod->GuiDang) return DMod->ErrorBox.ShowError(kError, QStringLiteral("当前患者还未归档！"));
    const QString patient = QStringLiteral("患者[") + DMod->PeopleName + QStringLiteral("]");
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示："),
                                patient + (archive ? QStringLiteral("确认归档?") : QStringLiteral("确认反归档?"))))
        return;
    db::Query q;
    // Starts as false and is passed to the query by pointer, so success has to be reported
    // explicitly.
    bool ok = false;
    // Every stay of the number.
    DMod->db->Query(q, QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = ? where ZhuYuanNo = ?"), false,
                    {archive ? 1 : 0, DMod->ZhuYuanNo}, &ok);
    if (!ok) return DMod->ErrorBox.ShowError(QStringLiteral("提示"), CEmrError::DbErrorText(q));
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："),
                            patient + (archive ? QStringLiteral("归档成功!") : QStringLiteral("反归档成功!")));
    // Changed only after the update succeeded. TreeView1Click reads this flag to decide whether
    // unsaved changes are offered for saving, so it must not run ahead of the database.
    DMod->GuiDang = archive;
    // The stay list is read again so that it reflects the new flag.
    if (brInfo_) brInfo_->ListStays();
}

void Tfm_main::RzBmpButton4Click() {
    if (CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("编码管理权限"))) OpenCodes();
}

void Tfm_main::RzBmpButton5Click() {
    if (!page_) return;
    nb_main->setCurrentIndex(BR_Brinfo);
    // No record number is given here, only the type "5"; TreeView1Click passes both.
    page_->OpenRecord(QString(), QStringLiteral("5"));
}

void Tfm_main::RzBmpButton6Click() {
    if (CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历质控设置权限"))) OpenRules();
}

void Tfm_main::RzBmpButton7Click() { close(); }

// Deletes the chosen nursing document. Medical records are refused with a message, while a node
// without a numeric record number ends the call silently. After the delete, the tree is loaded
// again and the notebook goes to the patient list.
void Tfm_main::N8Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    if (StayRecordTree::RootText(node) != StayRecordTree::NursingRoot())
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("您不能删除住院病历！"));
    // The root itself carries no record.
    const TMydate* row = TreeView1->RowOf(node);
    if (!row || StayRecordTree::KindOf(node) != NodeKind::Document) return;
    bool isNumber = false;
    // The number is taken out of the row here, before the reload below replaces the tree's
    // content.
    const int bh = row->blbh.toInt(&isNumber);
    if (!isNumber) return;
    // A pop-up item can be taken by a slip of the mouse: ask as the nurse's desk does.
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("你确定要删除病人病历吗?"))) return;
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("delete from EMR_NURSEHULI where BH = ?"), false, {bh}, &ok);
    if (!ok) return DMod->ErrorBox.ShowError(QStringLiteral("提示"), CEmrError::DbErrorText(q));
    // A record page in front is emptied. One in the background only loses its modified mark, so
    // its content is not treated as unsaved work later.
    if (page_) {
        if (nb_main->currentIndex() == BR_Brinfo)
            page_->ClearRecord();
        else
            page_->SetModified(false);
    }
    LoadRecordTree();
    nb_main->setCurrentIndex(BR_list);
}

void Tfm_main::N9Click() {
    if (!DMod || DMod->ZhuYuanNo.isEmpty()) return DMod->ErrorBox.ShowError(kError, QStringLiteral("请先选择病人！"));
    QTreeWidgetItem* node = TreeView1->currentItem();
    const TMydate* row = TreeView1->RowOf(node);
    // On a document node the history covers that record and its name is added to the title. On a
    // root or a week node an empty number is passed instead.
    const bool record = row && StayRecordTree::KindOf(node) == NodeKind::Document;
    Tfm_keyhistory history(this, Tfm_keyhistory::Options::RecordsOffice(record ? row->blbh : QString()));
    if (record) history.setWindowTitle(history.windowTitle() + QStringLiteral(" - ") + row->blmc);
    history.exec();
}

void Tfm_main::BarcodeRequested(const QByteArray& data) { SelectPatientByBarcode(BarcodeRequest::Text(data)); }

void Tfm_main::SelectPatientByBarcode(const QString& barcode) {
    // Not trimmed: "A1 " is not "A1".
    if (!StaySelection::ByBarcode(barcode)) return;
    // A barcode runs the same refresh as a choice in a list, but only when it made a patient
    // current.
    patientChanged();
}

}  // namespace records
