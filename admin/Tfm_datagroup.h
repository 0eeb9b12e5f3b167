#pragma once
// "数据组管理": every data group with its kind (默认/自定义), switch and parent, a name
// filter, and new, edit and delete. Default groups are only switched on and off.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace admin {

class Tfm_datagroup : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_datagroup(QWidget* owner = nullptr);

    void LoadList(const QString& filter);
    void suiButton7Click();   // 查询
    void AdvEdit1Change();
    void suiButton1Click();   // 新增
    void suiButton2Click();   // 编辑
    void suiButton3Click();   // 删除
    void DBGridEhDblClick();

    QTableWidget* DBGridEh;   // 数据组ID, 数据组名称, 是否自定义数据组, 是否启用, 从属于数据组ID
    QLineEdit* AdvEdit1;
    QPushButton* suiButton7;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;

private:
    QString cell(int column) const;
};

}  // namespace admin
