#pragma once
// "工作提醒": what is due for the logged-in doctor. The records of the doctor's patients
// still to be written under the writing limits, the discharged patients of the department
// still to be archived, and the quality-control messages about the doctor's patients,
// which the doctor confirms as received. The archiving and message pages show their lists
// but take no input.

#include <QDateTime>
#include <QDialog>
#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace ui {
class QueryGrid;
}

class Tfm_remind : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The clock is the workstation's unless one is given.
    explicit Tfm_remind(QWidget* owner, Clock clock = nullptr);

    struct SickInfo {
        QString PeopleName, ZhuYuanNo, ruyuancount;
        QDateTime RuYuanDate, ChuYuanDate;   // an invalid discharge date: still in hospital
    };

    // The time left of a limit in hours counted from the base: "2小时5分钟", "50分钟",
    // "0小时0分钟"; empty when the limit is not a number.
    static QString RemainingTime(const QDateTime& now, const QDateTime& base, const QString& hours);

    void LoadWriteReminders();
    void AddWriteRemindersOf(const SickInfo& patient);
    void LoadArchiveReminders();
    void SearchQcMessages();

    void suiPageControl1Change(int page);
    void suiButton1Click();   // 全  选
    void suiButton2Click();   // 全不选
    void suiButton3Click();   // 归档
    void suiButton4Click();   // 退  出
    void btn1Click();         // 查  找
    void dbgrdh1DblClick();
    void dbgrdh1TitleBtnClick(int column);

    QTabWidget* suiPageControl1;
    QTreeWidget* ListView2;   // writing reminders
    QTreeWidget* ListView1;   // archiving reminders, with check boxes
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QLineEdit* edt_Name;
    QComboBox* AdvComboBox1;   // item
    QLineEdit* AdvEdit1;       // content
    QComboBox* AdvComboBox2;   // received: 全部, 是, 否
    QDateTimeEdit* DateTimePicker1;
    QDateTimeEdit* DateTimePicker2;
    QPushButton* btn1;
    ui::QueryGrid* dbgrdh1;

private:
    QDateTime now() const;
    void showGridRows();

    Clock clock_;
};
