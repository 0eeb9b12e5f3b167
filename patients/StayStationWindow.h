#pragma once
// The main window the nurse and records office workstations share: the top bar with the
// station's title (the station adds its buttons), on the left the current stay's header,
// document tree and data panel, on the right a notebook whose first pages hold the patient
// list (page 0), the record page (1) and the chart (2), and the status bar. The embedded
// pages drive the window with window messages; another program of this user can make a
// patient current by barcode.

#include "patients/BrListOptions.h"
#include "patients/StayHeader.h"
#include "patients/StayRecordTree.h"
#include "shell/StationWindow.h"

#include <QString>
#include <QStyle>
#include <memory>

class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QToolButton;
class StayLeftPanel;
class Tfm_BrList;
class WorkstationStatusBar;
namespace os {
class CopyDataServer;
}

class StayStationWindow : public StationWindow {
    Q_OBJECT
public:
    struct Frame {
        QString caption;   // the window's, before the version
        QString logo;      // the top bar's title
        QString colour;    // of that title
        QString program;   // whose barcode requests the window takes
        StayHeader::Options header;
        StayRecordTree::Options tree;
    };

    using TTreeRootDate = StayRecordTree::TTreeRootDate;
    using TMydate = StayRecordTree::TMydate;
    using NodeKind = StayRecordTree::NodeKind;

    ~StayStationWindow() override;

    void FormCreate();
    // Stops the barcode requests, frees the station's own forms, then the patient list.
    void FormClose() override;

    void ShowPatientInfo();
    void LoadRecordTree() { TreeView1->LoadRecordTree(); }
    virtual void TreeView1Click() = 0;
    virtual void N8Click() = 0;   // "删除病历"
    virtual void BarcodeRequested(const QByteArray& data) = 0;

    Tfm_BrList* BrList() const { return brList_; }
    const os::CopyDataServer* BarcodeServer() const { return barcodeServer_; }
    // The stay's header: picture, name, number, bed and the "病人信息" grid.
    const StayHeader& Header() const;

    QWidget* pl_Top = nullptr;
    QWidget* pl_left = nullptr;
    StayRecordTree* TreeView1 = nullptr;
    QStackedWidget* nb_main = nullptr;
    QWidget* Pl_BrList = nullptr;
    QWidget* Pl_BrEdt = nullptr;
    QWidget* pl_twd = nullptr;
    WorkstationStatusBar* RzStatusBar1 = nullptr;
    QMenu* TreePopMenu = nullptr;
    QAction* N8 = nullptr;

protected:
    // Makes the window and its top bar; the station adds its buttons (BarButton, TopRow)
    // and then calls BuildBody.
    StayStationWindow(QWidget* owner, Frame frame);

    QToolButton* BarButton(const char* name, QStyle::StandardPixmap icon, const QString& text);
    QHBoxLayout* TopRow() const { return topRow_; }
    // The left column, the notebook with its first three pages, and the status bar.
    void BuildBody();
    // A further page of the notebook; answers the panel the page's form goes in.
    QWidget* AddPage(const QString& pageName, const QString& panelName);
    // The patient list on page 0; its rights are checked with authorisation.
    void ShowPatientList(BrListOptions options);
    // The forms the station put on its pages, freed before the patient list when it closes.
    virtual void FreeForms() = 0;

    bool closed_ = false;

private:
    Frame frame_;
    QHBoxLayout* topRow_ = nullptr;
    std::unique_ptr<StayLeftPanel> left_;
    Tfm_BrList* brList_ = nullptr;
    os::CopyDataServer* barcodeServer_ = nullptr;
};
