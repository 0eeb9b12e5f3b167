#pragma once
// "典型病例属性": the header of a typical case (department, name and its short code, owner,
// hospital, applicable sex, scope) for a document about to be stored as one. It checks the
// name and, on "确定", writes the header into the document; it stores nothing itself.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class RadioGroup;
class TDoc;

class Tfm_datagroupsx : public QDialog {
    Q_OBJECT
public:
    Tfm_datagroupsx(QWidget* owner, TDoc* doc);

    // Whether EMR_DataGroupMB holds a typical case of that name, scope and department.
    static bool TypicalCaseNameExists(const QString& name, const QString& scope, const QString& department);

    void adv_mbnameChange();
    void dblkcbbClick();
    void btn_okClick();
    void btn_exitClick();

    TDoc* Doc;                  // not owned
    bool EditExisting = false;  // a stored typical case is edited: its name may exist

    QComboBox* dblkcbb;         // "科室：", the department number as item data
    QLineEdit* adv_mbname;      // "模板名称"
    QLineEdit* adv_py;          // "拼音简码"
    QLineEdit* adv_peoplename;  // "所有人"
    QLineEdit* adv_hospitalname;  // "所在医院"
    RadioGroup* rg;             // "适用性别": "通用", "男", "女"
    RadioGroup* rglx;           // "适用范围": "个人模板", "专科模板"
    QPushButton* btn_ok;
    QPushButton* btn_exit;
};
