#pragma once
// "模板属性": creates a template row or edits the properties of one (name, business item,
// sex, several copies, required, kind, the department of a specialty template, remark);
// it writes no body. The caller may check and disable the kind buttons before showing it
// and reads TemplateNo, the key of the row just saved, after OK.

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RadioGroup;

class Tfm_MdSx : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' forms of the dialog.
    struct Options {
        // "新增"/"修改" rows in the operation log.
        bool writeLog = true;
        // A new template is personal, its kind fixed; otherwise no kind is chosen beforehand.
        bool newTemplatesPersonal = true;
        // Opening a template chooses 标准模板 and 个人模板 from its kind too, not only 专科模板.
        bool kindFromStoredKind = true;
        // At most one template in the basic-information item '62'.
        bool basicInformationRule = true;
        // The department list of specialty templates.
        bool departmentList = true;

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
        static Options Administration();
    };

    static constexpr int StandardKind = 0;
    static constexpr int SpecialtyKind = 1;
    static constexpr int PersonalKind = 2;

    // templateNo empty: a new template.
    Tfm_MdSx(QWidget* owner, const QString& templateNo, const Options& options = Options::Doctor());

    void suiButton1Click();   // "保  存"
    void suiButton2Click();   // "退  出"
    void KindClick();         // a kind button chosen

    // The template worked on; after OK the key of the row that was written.
    QString TemplateNo;
    // The kind saved when no kind button is chosen.
    int Kind = PersonalKind;
    // "新增" or "修改", of the last save.
    QString OperationType;

    QLineEdit* Edit1;              // 模板名称
    QComboBox* ComboBox1;          // 所属业务域 (item id as data)
    RadioGroup* RadioGroup1;       // 通用模板, 男性模板, 女性模板
    QCheckBox* CheckBox1;          // 是否多份
    QCheckBox* CheckBox2;          // 是否必须
    QRadioButton* RadioButton1;    // 专科模板
    QRadioButton* RadioButton2;    // 标准模板
    QRadioButton* RadioButton3;    // 个人模板
    QComboBox* ComboBox2;          // 科室
    QLineEdit* Edit2;              // 备注
    QPushButton* suiButton1;
    QPushButton* suiButton2;

private:
    void buildForm();
    void fillLists();
    void loadTemplate();
    void chooseKind(QRadioButton* button);
    // The chosen kind, or -1 when none is chosen.
    int chosenKind() const;
    // The refusal of the first check that fails; empty when all pass.
    QString refusal() const;
    bool save();

    Options options_;
    QButtonGroup* kinds_;
};
