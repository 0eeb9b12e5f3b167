#pragma once
// "页面自定义大小": the hospital's own paper sizes (EMR_CustPageSet: a name and a width and
// height in whole millimetres). Browsing shows the current row in the disabled edits;
// "新增" or "修改" enables them, "确定" or "保存并新增" writes the row after checking it.

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;

class Tfm_CustPrintPage : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_CustPrintPage(QWidget* owner);

    void N1Click();  // "新增"
    void N2Click();  // "修改"
    void N3Click();  // "删除"
    void Button1Click();  // "保存并新增"
    void Button2Click();  // "确定"
    void Button3Click();  // "退出"
    void ADOQuery1AfterScroll();

    int EditMode = 0;  // 0: the edits hold a new paper, 1: they change the current row

    QTableWidget* DBGridEh1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

private:
    void Reload();
    void BeginNew();
    void BeginChange();
    bool Validate(int& width, int& height);
    bool Save();
    void EndEdit();
    void DeleteCurrent();
    void setEditing(bool on);
    QString currentId() const;

    QList<QString> ids_;  // of the listed rows, in grid order
};
