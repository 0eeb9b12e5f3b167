#pragma once
// "ICD-10国际编码": the ICD-10 codes under a tree of big kinds and kinds, or found by code,
// name and pinyin head letters. In its pick mode the "插入" button (or a double click on a
// row) closes it with OK and hands the chosen code back in PickedText (the disease name)
// and PickedCode.
//
// Each workstation opens its own form of it:
//   doctor         Tfm_ICD10(owner) to browse, Tfm_ICD10(owner, mode text) to pick;
//   nurse          Tfm_ICD10(owner, Tfm_ICD10::Nurse, "病历编辑"): pick only, "插入内容:"
//                  chooses whether the code or the name comes back, no double-click pick;
//   records office Tfm_ICD10(owner, Tfm_ICD10::RecordsOffice) to browse and edit the codes
//                  (its caller checks "编码管理权限" first), or with a mode text to pick
//                  the name only.

#include <QDialog>
#include <QHash>

namespace db {
class Query;
}
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;
class ReferenceGrid;

class Tfm_ICD10 : public QDialog {
    Q_OBJECT
public:
    enum Form { Doctor, Nurse, RecordsOffice };

    explicit Tfm_ICD10(QWidget* owner);                      // browse
    Tfm_ICD10(QWidget* owner, const QString& modeText);      // pick ("病历编辑", "子模板设计")
    // Another workstation's form; an empty mode text browses.
    Tfm_ICD10(QWidget* owner, Form form, const QString& modeText = {});

    // The question before a code is deleted, naming it.
    static QString DeleteQuestion(const QString& code, const QString& name);

    Form form() const { return form_; }
    bool picking() const { return picking_; }

    void LoadTree();
    void TreeView1Change();
    void Search();
    void suiEdit1Change();
    void DBGrid1DblClick();
    void suiButton1Click();  // "插入" / "确定"
    void suiButton2Click();  // "退出"
    void btn_queryClick();
    void btn_AddClick();
    void btn_edtClick();
    void btn_delClick();
    void btn_SaveClick();
    void btn_cancleClick();
    void btn_exitClick();
    // 0 browsing, 1 editing.
    void SetButtonState(int state);

    QString PickedText;
    QString PickedCode;
    bool IsNew = false;
    bool IsEditing = false;
    int EditKindID = 0;
    QString EditBigKindCode;

    QTreeWidget* TreeView1;
    QWidget* filterRow;
    QLineEdit* suiEdit1;  // 编码
    QLineEdit* suiEdit2;  // 名称
    QLineEdit* suiEdit3;  // 拼音
    QWidget* inputRow;    // what is being added or changed, in place of the filters
    QLineEdit* edt_code;
    QLineEdit* edt_name;
    QLineEdit* edt_py;
    ReferenceGrid* DBGrid1;
    QWidget* RzToolbar1;
    QPushButton* btn_Add;
    QPushButton* btn_edt;
    QPushButton* btn_del;
    QPushButton* btn_Save;
    QPushButton* btn_cancle;
    QPushButton* btn_query;
    QPushButton* btn_exit;
    QGroupBox* RadioGroup1;   // "插入内容:"
    QRadioButton* rb_name;
    QRadioButton* rb_code;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* btn_find;    // the nurse form's "查 询"

private:
    void build();
    // Whether the input row's texts may be stored: none empty, and no row but `id` (0: a
    // new row) holding the code.
    bool checkFields();
    bool checkClash(int id);
    bool writeFailed(const db::Query& q);
    bool store();
    QString initials() const;
    void endEditing();
    QString noKindText() const;

    Form form_ = Doctor;
    bool picking_ = false;
    int editId_ = 0;
    QHash<QString, QString> kindBigKind_;  // a kind's id → its Bigkindcode
};
