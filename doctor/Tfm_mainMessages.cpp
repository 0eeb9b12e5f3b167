// The main window's private window messages and the barcode selection of a patient.

#include "doctor/Tfm_main.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "shell/BarcodeRequest.h"
#include "shell/StaySelection.h"
#include "doctor/PatientPanel.h"
#include "doctor/PatientRecordTree.h"
#include "patients/Tfm_BrList.h"
#include "platform/ui/ToolPanelTab.h"
#include "platform/ui/WindowMessage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

// Turns the application's private messages into calls on the main window's panels: the record
// tree, the patient panel, the data groups and the sub-template search. A barcode takes the same
// path, since a successful selection ends in the patient-changed case, called directly with a zero
// lParam. Cases that need a text read it out of lParam, and messages not listed do nothing.
void Tfm_main::WndProc(int message, qintptr lParam) {
    switch (message) {
    case WM_EMR_PATIENTCHANGED:
        LoadRecordTree();
        ShowPatientInfo();
        clearDataGroups();
        if (brList_) brList_->ShowCurrentPatient();
        break;
    case WM_EMR_SHOWPATIENTLIST:
        nb_main->setCurrentIndex(0);
        break;
    case WM_EMR_RELOADRECORDTREE:
        LoadRecordTree();
        break;
    case WM_EMR_CLEARPATIENT:
        RecordTree->Clear();
        ShowPatientInfo();
        clearDataGroups();
        break;
    case WM_EMR_SELECTRECORD:
        SelectRecordNode(WindowMessageText(lParam));
        break;
    case WM_EMR_SHOWSUBTEMPLATES:
        // The filter has to be set first: LoadSubTemplateList, reached through AdvEdit1Change,
        // binds it as the item number.
        SubTemplateFilter = WindowMessageText(lParam);
        AdvEdit1Change();
        break;
    case WM_EMR_RECORDLISTROLLIN:
        // The lock comes off before rolling in and goes on only after rolling out, so the tab is
        // never moved here while locked.
        AdvToolPanelTab2->SetLocked(false);
        AdvToolPanelTab2->RollIn();
        break;
    case WM_EMR_RECORDLISTROLLOUT:
        AdvToolPanelTab2->RollOut(0);
        AdvToolPanelTab2->SetLocked(true);
        break;
    case WM_EMR_REFRESHTYPICALCASES:
        ResetDataGroupPanel();
        LoadTypicalCases(DMod ? DMod->person.ksmc : QString(), 0);
        break;
    case WM_EMR_REFRESHDATAGROUPS:
        Memo->clear();
        if (lParam)
            LoadDataGroup(WindowMessageText(lParam));
        else
            LoadDocDataGroups();
        break;
    default:   // 4005 and the rest are not the main window's
        break;
    }
}

void Tfm_main::LoadRecordTree() { RecordTree->LoadRecordTree(); }

void Tfm_main::ShowPatientInfo() { spnl1->ShowPatientInfo(); }

void Tfm_main::SelectRecordNode(const QString& recordNumber) { RecordTree->SelectRecordNode(recordNumber); }

void Tfm_main::BarcodeRequested(const QByteArray& data) { SelectPatientByBarcode(BarcodeRequest::Text(data)); }

void Tfm_main::SelectPatientByBarcode(const QString& barcode) {
    // A barcode that selects no stay leaves the panels as they are.
    if (!StaySelection::ByBarcode(barcode, true)) return;
    // As a card's click does.
    WndProc(WM_EMR_PATIENTCHANGED, 0);
}

void Tfm_main::ResetDataGroupPanel() {
    AdvEdit2->clear();
    // A button group returns null when no button has the id 0.
    if (QAbstractButton* personal = rglx->button(0)) personal->setChecked(true);
    datagroupmemo->clear();
}

