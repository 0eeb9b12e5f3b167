#pragma once
// The record search, start page of the records office main window: filters over every
// inpatient stay of EMR_DOC_EMR_INFO and the grid of the stays found. The grid's current
// row is the data module's current patient; each change tells the main window (4009).

#include <QString>
#include <QVariantList>
#include <QWidget>

class DateBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace records {

class Tfm_BrInfo : public QWidget {
    Q_OBJECT
public:
    // mainWindow: where 4009 goes.
    Tfm_BrInfo(QWidget* owner, QObject* mainWindow);

    // The stays that meet the condition (" where …" with its bound values; empty: all),
    // in the database's order. The first becomes current, or with keepCurrent the current
    // patient's row when the list holds it; no row leaves no patient current.
    void ListStays(const QString& condition = QString(), const QVariantList& values = {}, bool keepCurrent = false);
    void btn1Click();   // "查询"
    void btn2Click();   // "重置"
    void qry1AfterScroll();
    // Moves the grid's current row to the current patient's stay made current elsewhere
    // (the ward list, a barcode), or to none when the grid does not hold it; tells nobody.
    void ShowCurrentStay();

    // The grid's columns, in order.
    static QStringList Columns();

    QComboBox* AdvComboBox1;   // 病区
    QComboBox* AdvComboBox2;   // 科室
    QLineEdit* AdvEdit1;       // 姓名
    QLineEdit* AdvEdit2;       // 病案号
    QLineEdit* AdvEdit3;       // 住院号
    QPushButton* btn1;
    QComboBox* AdvComboBox6;   // 状态
    QComboBox* AdvComboBox7;   // 主治医生
    DateBox* RzDateTimeEdit1;  // 入院时间
    DateBox* RzDateTimeEdit2;  // 出院时间
    QPushButton* btn2;
    QTableWidget* dbgrdh1;

private:
    void fillList(QComboBox* box, const QString& sql);

    QObject* mainWindow_;
    bool filling_ = false;
};

}  // namespace records
