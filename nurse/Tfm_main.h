#pragma once
// The nurse workstation's main window "住院护士工作站": the top bar of commands, on the left
// the current patient's header, document tree and data panel, on the right a notebook with
// the ward patient list (page 0), the nursing record page (1) and the chart (2). The tree
// has one root per EMR_NURSEROOT row: the stay's nursing records and inpatient records by
// business category and item, and the chart weeks. The embedded pages drive the window with
// window messages; another program of this user can make a patient current by barcode.

#include "editor/Tfm_Edt_Bl.h"
#include "patients/StayStationWindow.h"

#include <QList>
#include <QString>
#include <vector>

class QToolButton;
class QTreeWidgetItem;
class QWidget;
class Tfm_twd;

namespace nurse {

class Tfm_main : public StayStationWindow {
    Q_OBJECT
public:
    using THuLiJiLuDate = StayRecordTree::TMydate;

    static QString NursingRoot() { return StayRecordTree::NursingRoot(); }
    static QString MedicalRoot() { return StayRecordTree::MedicalRoot(); }
    static QString ChartRoot() { return StayRecordTree::ChartRoot(); }

    explicit Tfm_main(QWidget* owner = nullptr);
    ~Tfm_main() override;

    void FormShow() override;
    // A changed record is saved, left or kept (and the window with it) first.
    bool MayClose() override;

    // --- the tree ---
    void TreeView1Click() override;
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& position);

    // --- the commands and messages ---
    void RzBmpButton1Click();   // back
    void RzBmpButton2Click();   // chart
    void RzBmpButton3Click();   // new nursing document
    void RzBmpButton5Click();   // work reminders
    void RzBmpButton7Click();   // exit
    void RzBmpButton8Click();   // nursing templates
    void suiForm1TitleBarCustomBtnsClick(int index);
    void N8Click() override;    // "删除病历"
    void SelectPatientByBarcode(const QString& barcode);
    void BarcodeRequested(const QByteArray& data) override;

    // --- state ---
    Tfm_Edt_Bl* RecordPage() const { return page_; }
    Tfm_twd* ChartWindow() const { return chart_; }
    const QList<TTreeRootDate>& Roots() const { return TreeView1->Roots(); }
    const std::vector<THuLiJiLuDate>& Rows(const QString& kind) const { return TreeView1->Rows(kind); }
    // The row of a category, item or document node; null for roots and weeks.
    const THuLiJiLuDate* RowOf(const QTreeWidgetItem* node) const { return TreeView1->RowOf(node); }

    // --- controls ---
    QToolButton* RzBmpButton1 = nullptr;
    QToolButton* RzBmpButton2 = nullptr;
    QToolButton* RzBmpButton3 = nullptr;
    QToolButton* RzBmpButton4 = nullptr;
    QToolButton* RzBmpButton5 = nullptr;
    QToolButton* RzBmpButton6 = nullptr;
    QToolButton* RzBmpButton7 = nullptr;
    QToolButton* RzBmpButton8 = nullptr;
    QToolButton* MinimiseButton = nullptr;   // the title bar's custom button 2
    QWidget* Pl_YiZhu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // What the forms of later issues replace: the nursing record page, the work reminders
    // (true with the chosen stay) and the nursing template management.
    virtual Tfm_Edt_Bl* CreateRecordPage(QWidget* parent);
    virtual bool ChooseReminder(QString* zyh, QString* ruyuancount);
    virtual void OpenTemplateManager();

private:
    void buildTopBar();
    void FreeForms() override;
    void WndProc(int message, qintptr lParam) override;
    void openChart();
    void closeChart();
    // The stay of a found row made current as the patient list does, tree and panel rebuilt.
    void makeStayCurrent(const QString& zyh, const QString& ruyuancount);
    // Before another stay becomes current: the record page's changes are settled (false:
    // the user keeps them, and the patient) and the previous patient's record leaves it.
    bool mayChangePatient(const QString& zyh, const QString& ruyuancount);
    bool patientChosen();
    bool mayAddDocument();
    // The record-adding dialog and, on OK, the new document on the record page.
    void addDocumentFromTemplate();

    Tfm_Edt_Bl* page_ = nullptr;
    Tfm_twd* chart_ = nullptr;
};

}  // namespace nurse
