#pragma once
// "ICD_10编码": the ICD-10 codes under a tree of big kinds and kinds, or found by code,
// name and pinyin head letters. In its pick mode the "插入" button (or a double click on a
// row) closes it with OK and hands the chosen code back in PickedText (the disease name)
// and PickedCode.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class ReferenceGrid;

class Tfm_ICD10 : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_ICD10(QWidget* owner);                      // browse
    Tfm_ICD10(QWidget* owner, const QString& modeText);      // pick ("病历编辑", "子模板设计")

    void LoadTree();
    void TreeView1Change();
    void Search();
    void suiEdit1Change();
    void DBGrid1DblClick();
    void suiButton1Click();  // "插入" / "确定"
    void suiButton2Click();  // "退出"

    QString PickedText;
    QString PickedCode;

    QTreeWidget* TreeView1;
    QLineEdit* suiEdit1;  // 编码
    QLineEdit* suiEdit2;  // 名称
    QLineEdit* suiEdit3;  // 拼音
    ReferenceGrid* DBGrid1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;

private:
    void build();
};
