#pragma once
// "医生工作站_医嘱": the long-term and temporary orders of one stay on two grids, with the
// patient header and the stay's orders header text. The orders and every dictionary live
// in the HIS and are read through the data module's HIS connection; only the patient line
// comes from the system's own database.

#include "orders/OrderAmount.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/print/PrintRequest.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/StringGrid.h"

#include <QColor>
#include <QDialog>
#include <memory>
#include <utility>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TEmr_Yz;
struct TCzDate;
struct LzDate;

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

    // The tool bar on the active sheet.
    void btn_AddClick();
    void btn_delClick();
    void btn_SaveClick();
    void btn_cancleClick();

    // Checking the active sheet's rows not in effect into the engine's new-order lists; the
    // first failure is shown with its cell selected and ends the check.
    bool CheckLongTermSheet();
    bool CheckTemporarySheet();
    bool ValidateOrderRow(int row);
    // Writing the checked rows in one transaction of the HIS connection; a failure is shown
    // and stores nothing.
    bool WriteLongTermOrders();
    bool WriteTemporaryOrders();
    // The drug has an insurance class other than 3 and 7.
    bool HasInsuranceClass(const QString& code);
    // The next line number of a stay's orders, taken under a lock that holds until the open
    // transaction of `his` ends; -1 with the reason.
    static int NextRowNumber(db::Connection& his, const QString& table, const QString& inpatientNo,
                             int admissionCount, QString* error);
    // A time as the sheet shows it, or as a user may type it; invalid when it is none.
    static QDateTime ParseTime(const QString& text);

    // The end of a cell edit, a double click and the colour of a cell (sheet 0 or 1).
    bool CellValidate(int sheet, int col, int row, QString& value);
    void DblClickCell(int sheet, int col, int row);
    QColor CellColor(int sheet, int col, int row) const;
    // The SQL of the HIS server's current time.
    static QString ServerNow(db::Engine engine);

    // "打印", "续打" and "补打" of the active sheet.
    void RzToolButton1Click();
    void N1Click();
    void N2Click();
    // The layout file of the data folder, its name compared without regard to case.
    static QString LayoutFile(const QString& name);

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
    // The last continuation: the rows it printed and the rows already on paper before them.
    QList<report::Values> LastSelection;
    int LastEndRowNo = 0;
    // What the print dialog starts from (tests give a PDF file).
    printing::PrintRequest PrintDefaults;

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

    bool FailAt(int col, int row, const QString& message);
    // A number of the row: finite, not negative and at most MaxAmount, else false after
    // the message at the cell.
    bool NumberAt(int col, int row, double* value);
    bool AmountInRange(int col, int row, double value);
    static constexpr double MaxAmount = OrderAmount::Max;
    bool TimeAt(int col, int row, QDateTime* value);
    bool CheckSheet(int sheet);
    void NoteFluid(int sheet, int row);
    bool DrugAt(int row, QString* code, double* dose, QString* unit, QString* stockUnit);
    bool ValidateLongTermRow(int row);
    bool ValidateTemporaryRow(int row);

    // A checked row as the writer stores it: its line number (0: new), kind, fluid number
    // and the columns with their values.
    struct PendingOrder {
        int HH = 0;
        QString YZXM;
        int DSYHH = 0;
        QList<std::pair<QString, QVariant>> values;
    };
    bool WriteOrders(const QString& table, const QList<PendingOrder>& rows, const QString& fluid,
                     const QString& additive);
    PendingOrder LongTermOrder(const TCzDate& r);
    PendingOrder TemporaryOrder(const LzDate& r);
    // The texts of the record just checked against the lengths of the order table's
    // columns; false after the message at the cell that holds the text too long.
    bool FitsColumns(int sheet, int row);

    bool LoadLayout(const QString& name, report::ReportLayout* layout);
    QList<report::Values> PrintRows(bool byStay, bool* ok);
    report::Values PrintFields();
    printing::PrintResult PrintSheet(const report::ReportLayout& layout, const QList<report::Values>& rows,
                                     const report::Continuation& continuation, bool preview);
    bool ConfirmAndMark(const QList<report::Values>& rows);

    int fluidNumber_ = 0;   // the fluid the additives below belong to, while checking

    std::unique_ptr<TEmr_Yz> engine_;
};
