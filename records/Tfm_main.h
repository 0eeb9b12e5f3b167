#pragma once
// The records office main window "病案管理工作站": the buttons of its actions on top, on the
// left the current patient's document tree and header, on the right a notebook with the
// patient list (page 0), the record page (1), the chart (2), the record search (3, the
// start page) and the long-term orders (4). The pages drive the window with window
// messages; another program of this user can make a patient current by barcode.

#include "patients/StayStationWindow.h"

#include <QList>

class QAction;
class QToolButton;
class QWidget;
class Tfm_Edt_Bl;

namespace records {

class Tfm_BrInfo;

class Tfm_main : public StayStationWindow {
    Q_OBJECT
public:
    // The nursing records under "护理记录", listed as the inpatient records are.
    using THuLiJiLuDate = StayRecordTree::TMydate;
    // A chart day of the stay (a row of Emr_TwdDate). The tree only counts the days into
    // its week nodes, so the list of them stays empty.
    struct TtwdDate {
        QString zyh, idNo, date, Operator;
    };

    enum Page { BR_list = 0, BR_Brinfo = 1, Twd = 2, BR_Info = 3, BR_YiZhu = 4 };

    explicit Tfm_main(QWidget* owner = nullptr);
    ~Tfm_main() override;

    void FormShow() override;

    void TreeView1Click() override;
    // What "短期医嘱" answers: this desk keeps long-term orders only.
    static QString TemporaryOrdersText() {
        return QStringLiteral("病案室的医嘱单只有长期医嘱，短期医嘱请在医生工作站查看。");
    }

    void RzBmpButton1Click();   // quality-control scoring
    void RzBmpButton2Click();   // archive
    void RzBmpButton3Click();   // un-archive
    void RzBmpButton4Click();   // ICD-10 codes
    void RzBmpButton5Click();   // front sheet
    void RzBmpButton6Click();   // quality-control rules
    void RzBmpButton7Click();   // exit
    void N8Click() override;    // "删除病历"
    // "病历修改记录": the element changes of the chosen record, or of the stay, as the doctor's
    // desk lists them, to read only.
    void N9Click();
    void SelectPatientByBarcode(const QString& barcode);
    void BarcodeRequested(const QByteArray& data) override;

    Tfm_Edt_Bl* RecordPage() const { return page_; }
    Tfm_BrInfo* BrInfo() const { return brInfo_; }
    QWidget* ChartWindow() const { return chart_; }
    QWidget* OrdersSheet() const { return orders_; }

    QToolButton* RzBmpButton1 = nullptr;
    QToolButton* RzBmpButton2 = nullptr;
    QToolButton* RzBmpButton3 = nullptr;
    QToolButton* RzBmpButton4 = nullptr;
    QToolButton* RzBmpButton5 = nullptr;
    QToolButton* RzBmpButton6 = nullptr;
    QToolButton* RzBmpButton7 = nullptr;
    QAction* N9 = nullptr;
    QWidget* Pl_BrInfo = nullptr;
    QWidget* Pl_YiZhu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // What tests and the forms of later issues replace: the record page, the chart (a
    // widget with the week list cb_Zhoushu), the long-term orders, and the three forms the
    // buttons open.
    virtual Tfm_Edt_Bl* CreateRecordPage(QWidget* parent);
    virtual QWidget* CreateChart(QWidget* parent);
    virtual QWidget* CreateOrdersSheet(QWidget* parent);
    virtual void OpenScoring();
    virtual void OpenCodes();
    virtual void OpenRules();

private:
    void buildTopBar();
    void FreeForms() override;
    void WndProc(int message, qintptr lParam) override;
    void patientChanged();
    void openChart(const QString& week);
    void freeChart();
    void freeOrders();
    // Archives (flag 1) or un-archives (0) every stay of the current number.
    void setArchived(bool archive);

    Tfm_Edt_Bl* page_ = nullptr;
    Tfm_BrInfo* brInfo_ = nullptr;
    QWidget* chart_ = nullptr;
    QWidget* orders_ = nullptr;
    QList<TtwdDate> twdDates_;
};

}  // namespace records
