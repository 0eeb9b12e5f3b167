#pragma once
// "医生工作站_医嘱": the long-term and temporary orders of one stay on two grids, with the
// patient header and the stay's orders header text. The orders and every dictionary live
// in the HIS and are read through the data module's HIS connection; only the patient line
// comes from the system's own database.

#include "platform/db/DbQuery.h"
#include "platform/ui/StringGrid.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TEmr_Yz;

class Tfm_YiZhu : public QDialog {
    Q_OBJECT
public:
    using EditorKind = ui::StringGrid::EditorKind;

    Tfm_YiZhu(QWidget* owner, int admissionCount, const QString& inpatientNo);
    ~Tfm_YiZhu() override;

    // Reload one sheet from the HIS, dropping every row its grid held.
    void LoadLongTermOrders(const QString& inpatientNo, int admissionCount);
    void LoadTemporaryOrders(const QString& inpatientNo, int admissionCount);

    // The grid events of both sheets (sheet 0 long-term, 1 temporary).
    EditorKind GetEditorType(int sheet, int col, int row) const;
    bool CanEditCell(int sheet, int col, int row) const;
    void SelectCell(int sheet, int col, int row);
    bool KeyDown(int sheet, int key);
    void AutoAdvance(int sheet, int fromRow, int toRow, bool appended);

    void PageControl1Change(int index);
    void CheckBox1Click();

    TEmr_Yz* Engine() const { return engine_.get(); }
    ui::StringGrid* Grid(int sheet) const { return sheet == 0 ? AdvStringGrid1 : AdvStringGrid2; }

    // "yyyy/MM/dd HH:mm", the form order times are shown and read back in.
    static QString FormatTime(const QDateTime& time);
    // A stored amount as the sheet shows it: general format, at most 15 significant digits.
    static QString FormatNumber(double value);

    QString InpatientNo;
    int AdmissionCount = 0;
    int PageIndex = 0;
    int LongTermCount = 0;
    int TemporaryCount = 0;
    QString XjbzValue = QStringLiteral("0");
    QString DispensingPharmacy;
    int RowsPerPage = 21;

    // The stay's EMR_YZ row (HIS), in insert or edit state while the sheet is open, and the
    // patient line that printing uses (system database).
    db::Query HeaderData;
    db::Query PatientData;

    ui::StringGrid* AdvStringGrid1;
    ui::StringGrid* AdvStringGrid2;
    QTabWidget* PageControl1;
    QLineEdit* edt_Name;
    QLineEdit* edt_Age;
    QLineEdit* edt_Department;
    QLineEdit* edt_Ward;
    QLineEdit* edt_InpatientNo;
    QLineEdit* edt_Sex;
    QLineEdit* edt_History;   // 病史、诊断、检查目的 (EMR_YZ.BS)
    QCheckBox* CheckBox1;     // 是否显示护士医嘱, hidden
    QAction* btn_Add;
    QAction* btn_Save;
    QAction* btn_del;
    QAction* btn_cancle;
    QToolButton* RzToolButton1;   // 打印, with 续打 and 补打
    QAction* N1;                  // 续打
    QAction* N2;                  // 补打

private:
    void BuildForm();
    void PrepareGrid(ui::StringGrid* grid, int sheet);
    void ReadXjbz();
    void OpenPatientLine();
    void ReadDispensingPharmacy();
    void OpenHeader();
    void FillLongTermRow(int row, const db::Query& q);
    void FillTemporaryRow(int row, const db::Query& q);
    // A grid row holding a loaded order that a nurse has transcribed.
    bool IsLoadedRowInEffect(int sheet, int row) const;
    // Moves to a cell of the row; a cell inside a merge moves to the first cell after it.
    void MoveTo(int sheet, int col, int row);
    void ShowUsageAmount(int row);
    void EnterItem(int sheet, int row);
    void FillItem(int sheet, int row, const QString& kind, const QString& code);
    void StampRow(int sheet, int row);

    std::unique_ptr<TEmr_Yz> engine_;
};
