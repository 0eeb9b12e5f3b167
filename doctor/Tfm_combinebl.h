#pragma once
// "合并病历": the doctor picks which of the patient's records take part in a merge and in
// which order. The left list offers every record of the inpatient number (all admissions,
// oldest first); the right list holds the records to merge, in merge order. After OK the
// caller reads RecordNumbers.

#include <QDialog>
#include <QString>
#include <vector>

class QListWidget;
class QPushButton;

class Tfm_combinebl : public QDialog {
    Q_OBJECT
public:
    Tfm_combinebl(QWidget* owner, const QString& zyh);

    // Record numbers of the right list, first to last; empty until OK.
    std::vector<QString> RecordNumbers;

    // Item data: the record number.
    static constexpr int NumberRole = Qt::UserRole;

    void suiButton1Click();   // "添  加"
    void suiButton2Click();   // "撤 销"
    void suiButton3Click();   // "确  定"
    void suiButton4Click();   // "退  出"
    void suiButton5Click();   // "全 选"
    void suiButton6Click();   // "全不选"
    void suiButton7Click();   // "向上"
    void suiButton8Click();   // "向下"

    QListWidget* ListBox1 = nullptr;   // "可以合并的病历:"
    QListWidget* ListBox2 = nullptr;   // "待合并的病历:"
    QPushButton* suiButton1 = nullptr;
    QPushButton* suiButton2 = nullptr;
    QPushButton* suiButton3 = nullptr;
    QPushButton* suiButton4 = nullptr;
    QPushButton* suiButton5 = nullptr;
    QPushButton* suiButton6 = nullptr;
    QPushButton* suiButton7 = nullptr;
    QPushButton* suiButton8 = nullptr;

private:
    void loadRecords(const QString& zyh);
    // Moves the selected items of one list, in list order, to the end of the other.
    static void moveSelected(QListWidget* from, QListWidget* to);
    // Swaps the current item of the right list with its neighbour (-1 up, +1 down).
    void moveCurrent(int step);
};
