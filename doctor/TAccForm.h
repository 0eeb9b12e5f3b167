#pragma once
// "病人授权管理界面": the attending doctor lets other doctors see his in-hospital patients.
// A grant is one EMR_SQBRB row linking one stay to one doctor. Patient nodes carry their
// stay and doctor nodes their user's work card: every tick, look-up, save and delete goes
// by these keys, never by the names shown.

#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TAccForm : public QDialog {
    Q_OBJECT
public:
    explicit TAccForm(QWidget* owner);

    // One chosen stay and one chosen doctor of a save.
    struct data {
        int RuYuanCount = 0;
        QString ZhuYuanNo, XM, ZhuZhiYiShengUid;
    };
    struct data1 {
        QString KBBH, GZKH, XM;
    };

    // Roles of the nodes' keys.
    enum Role { ZyhRole = Qt::UserRole + 1, CountRole, AttendingRole, CardRole, DepartmentRole };

    void btnClick();    // 保存授权
    void btn1Click();   // 退出
    void btn2Click();   // patient search
    void btn3Click();   // doctor search
    void btn4Click();   // 取消全部授权
    void RzCheckTreeClick();

    QTreeWidget* RzCheckTree;    // 在院病人
    QTreeWidget* RzCheckTree1;   // 全院医生
    QTreeWidget* tv;             // 已授权医生
    QLineEdit* edt;
    QLineEdit* edt_t;
    QPushButton* btn2;
    QPushButton* btn3;
    QPushButton* btn;
    QPushButton* btn4;
    QPushButton* btn1;

private:
    void LoadPatients(const QString& zyhPrefix = QString());
    void LoadDoctors();
    // Ticks the stays with a grant: by the user (grantor) or, empty, by anyone.
    void MarkGrantedPatients(const QString& grantor);
    bool SaveGrants();
    void ShowGrantedDoctors(const QString& zyh, int count);
    // After a save: the grants of the clicked or first ticked patient.
    void showSavedGrants();
    // A department node with its users (rows of KBBH, XM, GZKH) as children.
    void addDepartment(const QString& bh, const QString& name, const std::vector<data1>& users);
    std::vector<QTreeWidgetItem*> checked(QTreeWidget* tree) const;

    QString gzkh_;
    std::vector<data> patients_;
    std::vector<data1> doctors_;
    int patientCount_ = 0;
    int doctorCount_ = 0;
};
