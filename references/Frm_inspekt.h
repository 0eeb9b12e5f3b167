#pragma once
// The form TTFRM_inspeck; the file takes the name of its module, Frm_inspekt.
// "检查检验": the health-check items as a flat tree; a click shows the item's result text
// and its detail rows. Only reads: "插入" and "查询" do nothing yet.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class ReferenceGrid;

class TTFRM_inspeck : public QDialog {
    Q_OBJECT
public:
    explicit TTFRM_inspeck(QWidget* owner);

    // 1 fills the tree with the items; 2 shows the selected item.
    void LoadData(int kind);
    void tv1Click();
    void btnClick();   // "插入" and "查询"
    void btn1Click();  // "退出"
    void dbgrdh1DblClick();

    QTreeWidget* tv1;
    ReferenceGrid* dbgrdh1;
    QPlainTextEdit* mmo;
    QPushButton* btn;   // 插入
    QPushButton* btn2;  // 查询
    QPushButton* btn1;  // 退出
};
