#pragma once
// "存为数据组": picks one enabled data group of the catalogue, searched by name, and hands
// back its UID and code. Shown modally; the results are set only by "确定".

#include "platform/db/DbQuery.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;

class Tfm_datagroupset : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_datagroupset(QWidget* owner = nullptr);

    void LoadDataGroupList(const QString& search);

    void suiButton7Click();
    void AdvEdit1Change();
    void btn_okClick();
    void btn_closeClick();

    QString SelectedUID;
    QString SelectedDataGroupID;
    QString SelectedDataGroupName;   // the administration workstation shows it

    QTableWidget* DBGridEh;   // 数据组ID, 数据组名称
    QLineEdit* AdvEdit1;      // "数据组名称"
    QPushButton* suiButton7;  // "查询"
    QPushButton* btn_ok;      // "确定"
    QPushButton* btn_close;   // "退出"

private:
    db::Query qry;
};
