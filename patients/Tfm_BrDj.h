#pragma once
// "病人登记": registers an inpatient stay by hand (an empty number: a new patient, also a
// readmission) or corrects an existing stay (the current admission count). It decodes a
// typed identity number through Cardpeek, computes the age from the birth date, offers the
// ICD-10 picker for the admission diagnosis and logs each save. It closes with OK exactly
// when a row was written.

#include "core/TDMod.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
namespace db {
class Query;
}
namespace os {
class OutsideLibrary;
}

class Tfm_BrDj : public QDialog {
    Q_OBJECT
public:
    // zhuYuanNo empty: new registration; otherwise the stay of that number and the data
    // module's current admission count is edited.
    Tfm_BrDj(QWidget* owner, const QString& zhuYuanNo);
    ~Tfm_BrDj() override;

    bool Editing() const { return !given_.isEmpty(); }
    bool CardpeekLoaded() const;

    void bu_okClick();            // "保存"
    void bu_exitClick();          // "退出"
    void suiEdit13Change();       // readmission look-up
    void suiEdit3Change();        // identity number typed
    void MaskEdit1Exit();         // birth date left
    void cb_OnlyYearClick();
    void suiComboBox6Change();    // the department's ward
    void advedtbtn_ryzdClickBtn();  // "查询": ICD-10
    bool CheckInput();
    // A typed identity number whose check character is wrong: "身份证号码校验位不正确" stands
    // under the field while it is so; the save asks whether to keep it as typed.
    void ShowIdentityCheck();
    bool IdentityNumberKept();
    // The age text of the three age fields: 35岁, 2月15天, 1岁3月, or empty.
    QString AgeText() const;

    QLabel* lb_Title;
    QLineEdit* suiEdit13;       // 住院号
    QLineEdit* suiEdit1;        // 姓名
    QRadioButton* suiRadioButton1;  // 男
    QRadioButton* suiRadioButton2;  // 女
    QComboBox* suiComboBox6;    // 所属科室
    QComboBox* suiComboBox7;    // 主治
    QLineEdit* suiComboBox12;   // 床号
    QLineEdit* MaskEdit1;       // 出生日期
    QSpinBox* suiSpinEdit1;     // 岁
    QSpinBox* suiSpinEdit2;     // 月
    QSpinBox* suiSpinEdit3;     // 天
    QCheckBox* cb_OnlyYear;
    QDateTimeEdit* DateTimePicker1;   // 入院时间
    QLabel* countLabel;
    QLineEdit* suiEdit14;       // 入院次数
    QDateTimeEdit* DateTimePicker2;   // 病史采集日期
    QLineEdit* advedtbtn_ryzd;  // 入院诊断
    QToolButton* ryzdButton;    // "查询"
    QComboBox* suiComboBox11;   // 病区
    QLineEdit* suiEdit2;        // 病案号
    QLineEdit* suiEdit3;        // 身份证
    QLabel* lb_IdCheck;         // "身份证号码校验位不正确" while it is so
    QComboBox* suiComboBox1;    // 医保类型
    QLineEdit* edt_1;           // 医保号
    QLineEdit* suiEdit15;       // 门诊号
    QComboBox* suiComboBox8;    // 入院类别
    QComboBox* suiComboBox9;    // 入院病情
    QComboBox* suiComboBox10;   // 发病节气
    QComboBox* suiComboBox2;    // 婚姻状况
    QComboBox* suiComboBox3;    // 民族
    QComboBox* suiComboBox5;    // 职业
    QLineEdit* suiEdit6;        // 现在住址
    QLineEdit* suiEdit4;        // 单位
    QLineEdit* suiEdit7;        // 联系人
    QLineEdit* suiEdit9;        // 与患者关系
    QLineEdit* suiEdit11;       // 联系人电话
    QComboBox* suiComboBox13;   // 陈述人
    QComboBox* suiComboBox14;   // 可靠程度
    QLineEdit* suiEdit5;        // 籍贯
    QLineEdit* Memo2;           // 备注
    QLineEdit* suiEdit10;       // 邮政编码
    QPushButton* bu_ok;
    QPushButton* bu_exit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void LoadLists();
    void loadStay();
    void computeAge(bool reportHalfFilled);
    void setBirthDate(const QString& text);
    // The birth date as typed: empty, a date, or not a date (half filled or impossible).
    enum class Birth { Empty, Date, Incomplete, NoDate };
    Birth birthDate(QDate* date) const;
    void writeFields(db::Query& row);
    bool saveNew(const QString& number);
    bool saveEdit(const QString& number);
    void FormClose();

    QString given_;
    QString loadedId_;   // the identity number the edited stay had
    std::unique_ptr<os::OutsideLibrary> cardpeek_;
    void* decode_ = nullptr;
};
