#pragma once
// "元素组属性": the three properties of an element group, its data group ("类型"), its
// name and its rights kind ("权限"). It reads the group it was opened with and writes
// nothing; the owner stores the group from GroupDataGroupId, Edt_Name and GroupPowerKind.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class Tfm_GroupEdtPop : public QDialog {
    Q_OBJECT
public:
    // guid: the group to change, empty for a new one.
    Tfm_GroupEdtPop(QWidget* owner, const QString& guid);

    void OkClick();       // "确定"
    void CancelClick();   // "取消"

    QString Guid;
    QString GroupDataGroupId;   // after OK
    int GroupPowerKind = 0;     // after OK

    QComboBox* DataGroupList;   // "类型"
    QLineEdit* Edt_Name;        // "元素组名称"
    QComboBox* PowerList;       // "权限"
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    void load();
};
