#pragma once
// "模板属性" of a sub-template: creates a row of EMR_SUBMB or edits where it is offered
// (name, business item, department, document section, kind, the user of a personal one,
// sex and pinyin code); the body is written elsewhere. After OK the caller reads
// TemplateNo, the number of the row saved.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class RadioGroup;

class Tfm_MbSubSx : public QDialog {
    Q_OBJECT
public:
    // A department of the department list.
    struct TKSDate {
        QString bh;     // EMR_KB.bh
        QString ksmc;   // EMR_KB.ksmc
    };

    // templateNo empty: a new sub-template; then each preset that is not empty applies:
    // kindText ("标准模板", "个人模板"), the business item's shown name, the section.
    Tfm_MbSubSx(QWidget* owner, const QString& templateNo, const QString& kindText = {},
                const QString& itemName = {}, const QString& sectionName = {});

    void OkClick();       // "确 定"
    void CancelClick();   // "退  出"
    void QueryClick();    // "查询": a name from the ICD-10 list

    QString TemplateNo;
    QString Icd10Code;    // of a name picked from the ICD-10 list; not stored
    // The workstation's own ICD-10 pick (name and code); null: the doctor's list.
    std::function<bool(QWidget* owner, QString& name, QString& code)> PickDiagnosis;

    QLineEdit* NameEdit;          // 模板名称
    QPushButton* QueryButton;     // 查询
    QComboBox* KindBox;           // 模板类型
    QComboBox* ItemBox;           // 所属业务域: "全部", then the items (id as data)
    QComboBox* DepartmentBox;     // 所属科室: "全部", then the departments (bh as data)
    QComboBox* UserBox;           // 用户 (GZKH as data)
    QLineEdit* PyEdit;            // 拼音简码
    RadioGroup* SexGroup;         // 通用模板, 男性模板, 女性模板
    QComboBox* SectionBox;        // 文档段 (hidden)
    QCheckBox* SectionEnabled;    // 启用 (hidden)
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    void buildForm();
    void fillLists();
    void loadSubTemplate();
    void kindChanged();
    // The first refusal, empty when every check passes.
    QString refusal() const;
    // The kind the row is stored with: 0 standard, 1 personal, 2 for the whole hospital.
    int storedKind() const;
    bool save();

    std::vector<TKSDate> departments_;
};
