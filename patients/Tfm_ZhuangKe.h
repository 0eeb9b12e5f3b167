#pragma once
// "病人转科": moves one stay to another department and a doctor of that department. The
// transfer writes the department, the receiving and the attending doctor, nothing else,
// and one log row; it closes with OK only when the stay was written.

#include <QDialog>
#include <QString>

class QPushButton;
class ReferenceGrid;

class Tfm_ZhuangKe : public QDialog {
    Q_OBJECT
public:
    Tfm_ZhuangKe(QWidget* owner, const QString& zhuYuanNo, const QString& ruYuanCount);

    void bu_okClick();    // "确  定"
    void bu_exitClick();  // "取  消"

    ReferenceGrid* DBGridEh1;   // 目标科室
    ReferenceGrid* DBGridEh2;   // 科室医生
    QPushButton* bu_ok;
    QPushButton* bu_exit;

private:
    void loadDoctors();

    QString zyh_, count_;
};
