#pragma once
// "体温单数据编辑": the chart days of one stay, the same form at every desk with the desk's
// options. The day list by date range and operator; browse, add and edit modes; a day's
// values (blood pressure, intake and output, weight, days after operation, day of the
// stay) and its six time slots (temperatures, pulse, respiration, heart rate, event and its
// time, physical cooling). A day is read through TwdDayReader and written through
// TwdDayWriter (one transaction; a corrected day keeps its key; an archived stay or a day
// to come is refused). What is typed stays as typed: a character that cannot belong to a
// value gets a word under the grid, and a value no body can have, or one longer than its
// column, is refused before the write with the cell or field and the value named.

#include "chart/ChartOptions.h"
#include "chart/TTwdDate.h"
#include "chart/TwdValueCheck.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TwdDayWriter;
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
    // What is wrong with a slot value of the cell (empty: nothing, and `value` then holds
    // it as it is stored).
    QString SlotValueProblem(int column, int row, QString& value) const;
    // The slot table's column of grid column 1 to 9 (kb … wljw).
    static QString SlotColumnName(int column);
    // The check of a slot cell and of a day field, named as the messages name them.
    TwdValueCheck SlotCheck(int column, int row) const;
    TwdValueCheck DayCheck(const QString& column) const;
    // Every value against what it may be and every text's length against its column,
    // before a save, each value then as it is stored; false after the message, with the
    // cell or field at fault current.
    bool CheckDay();
    // The word for a character a field refused, under the grid and beside the field.
    void ShowRefused(const QString& word, QWidget* at);

    void QueryDays();
    void SetEditMode(Mode mode);
    void ClearSlotGrid();
    void LoadDay();
    QString NewDayId();
    // Writes the shown day; false when nothing was written (declined, refused, failed).
    bool SaveDay();
    void DeleteDay();
    void HospitalDays();
    // "手术天数": the days since the stay's last operation on or before the measurement date
    // (none on an operation's own day, also one entered in the grid), where the field holds
    // nothing typed.
    void OperationDays();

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
    QLabel* lb_Hint;   // why a typed character was refused
    QLabel* lb_Tip;    // the same under the field, for a few seconds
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
    bool CheckDayFields();
    // Holds the field to the characters its check takes, with the word when one is refused.
    void guardTyping(QLineEdit* edit, const TwdValueCheck& check);
    // The stay archived (read now): said, and true.
    bool refuseArchived();
    // What the writer refused or failed with, or the typed counts it left.
    void report(const TwdDayWriter& writer);
    // The word for typing that cannot make a value of the field (the text stays as typed).
    void sayTyping(QWidget* at, const TwdValueCheck& check, const QString& text);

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
    QString lastTyped_;   // the text of the last key pressed on the form
    QString hintAt_;      // the field or cell the word under the grid is about
    QString hintPlace(QWidget* w) const;
    void clearRefused();   // the word under the grid and the tip
    QTimer* tipTimer_ = nullptr;
    QString countedOperationDays_;   // what OperationDays last put in the field
};
