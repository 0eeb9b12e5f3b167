#pragma once
// "体温单数据编辑": the chart days of one stay. The day list by date range and operator;
// browse, add and edit modes; a day's values (blood pressure, intake and output, weight,
// days after operation, day of the stay) and its six time slots (temperatures, pulse,
// respiration, heart rate, event and its time, physical cooling). A day is saved in one
// transaction: the day it replaces goes with it or nothing changes. Values a column cannot
// hold are refused before the write, with the cell or field named.

#include "chart/ChartOptions.h"
#include "chart/TTwdDate.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace ui {
class StringGrid;
}

class Tfm_twdDateEdt : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Add, Edit };

    // A day value on the form: control name, label, column, shown.
    struct DayField {
        QString name;
        QString label;
        QString column;
        bool shown = true;
    };

    Tfm_twdDateEdt(QWidget* owner, const QString& zyh, int ruyuancount,
                   const ChartOptions& options = ChartOptions::Doctor());
    ~Tfm_twdDateEdt() override;

    void btn_addClick();
    void btn_edtClick();
    void btn_deleteClick();
    void btn_saveClick();
    void btn_canleClick();
    void btn_QueryClick();
    void btn_PreClick();
    void btn_NextClick();
    void date_inputtimeChange();
    void ADOQuery1AfterScroll();
    // The grid's hooks: each column's editor, and the check of an edited value (false,
    // with the value emptied, when it is refused).
    int AdvStringGrid1GetEditorType(int column, int row) const;
    bool AdvStringGrid1EditCellDone(int column, int row, QString& value);
    // What is wrong with a slot value of the column (empty: nothing): a number column takes
    // a finite number only, within its limits where the form has range checks.
    QString SlotValueProblem(int column, const QString& value) const;
    // The slot values and every text's length against its column, before a save; false
    // after the message, with the cell at fault current.
    bool CheckDay();

    void QueryDays();
    void SetEditMode(Mode mode);
    void ClearSlotGrid();
    void LoadDay();
    QString NewDayId();
    // Writes the shown day; false when nothing was written (declined, refused, failed).
    bool SaveDay();
    void DeleteDay();
    void HospitalDays();

    Mode EditMode() const { return mode_; }
    const ChartOptions& Options() const { return options_; }
    QString AdmissionDate() const { return admissionDate_; }
    // The day fields of the form's kind, in order; the edits by column.
    const QList<DayField>& DayFields() const { return fields_; }
    QLineEdit* Field(const QString& column) const { return edits_.value(column.toLower()); }
    // The idNo of the list's current row, empty when the list is empty.
    QString CurrentDayId() const;

    static QList<DayField> DoctorDayFields();
    static QList<DayField> OlderDayFields();

    QGroupBox* GroupInput;    // "录入数据"
    QGroupBox* GroupQuery;    // "数据查询"
    QLineEdit* edt_xyhight;
    QLineEdit* edt_xyhightl;
    QLineEdit* Edt_xy_row;
    QLineEdit* Edt_xy_rowl;
    QDateEdit* date_inputtime;
    QPushButton* btn_Pre;
    QPushButton* btn_Next;
    ui::StringGrid* AdvStringGrid1;
    QDateEdit* date_1;
    QDateEdit* date_2;
    QLineEdit* edt_Operate;
    QPushButton* btn_Query;
    QTableWidget* DBGridEh1;
    QPushButton* btn_add;
    QPushButton* btn_edt;
    QPushButton* btn_delete;
    QPushButton* btn_save;
    QPushButton* btn_canle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListedDay {
        QString idNo, date, op;
    };
    void build();
    QWidget* buildInput();
    QWidget* buildQuery();
    QString stayCondition() const;
    QVariantList stayValues() const;
    QStringList daysOn(const QString& date, const QString& except) const;
    QList<Ttwdatesub> slotRows() const;
    // The day row's columns and values but its key, with the label of each for messages.
    void dayRow(QStringList& columns, QVariantList& values, QStringList& labels) const;
    bool CheckLengths();
    bool run(const QString& sql, const QVariantList& values, QString& error);

    QString zyh_;
    int ruyuancount_;
    ChartOptions options_;
    QString admissionDate_;
    Mode mode_ = Mode::Browse;
    std::vector<ListedDay> days_;
    QString editedId_, editedDate_;   // the day "修改" works on
    QList<DayField> fields_;
    QMap<QString, QLineEdit*> edits_;   // by lower-case column
    bool loading_ = false;
};
