#pragma once
// "质控设置": the hospital's quality-control rules (Emr_ZhiKong). For a kind of document
// and one of its documents: by when, before, after or every so long from admission or
// discharge, the document is due, the defect its absence is, and what it costs. The nurse
// reminders and the scoring sheet read these rows.
//
// Three states: view (inputs disabled), edit (新增, 修改) and query (查询: every change of
// an input lists the rules matching the inputs that hold a value).

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace records {

class Tfm_zcSet : public QDialog {
    Q_OBJECT
public:
    enum class State { View, Edit, Query };
    // Columns of the rule list; the last three are hidden.
    enum Column { KindColumn, DocColumn, EventColumn, TimeColumn, NoteColumn, IdColumn, KindNoColumn, DocNoColumn };

    explicit Tfm_zcSet(QWidget* owner = nullptr);

    void FormCreate();
    void btn_AddClick();
    void btn_SaveClick();
    void btn_edtClick();
    void btn_delClick();
    void btn_cancleClick();
    void btn_StopClick();
    void cb_KindChange();
    void cb_DocChange();
    void RadioButton1Click();
    void ADOQuery1AfterScroll();

    State CurrentState() const { return state_; }
    bool QueryMode() const { return queryMode_; }
    const QString& EditedNo() const { return editedNo_; }
    // The list query of the database kind, ending in the conditions given.
    static QString ListSql(int conKind, const QString& conditions = QString());

    QToolBar* RzToolbar1;
    QToolButton* btn_Add;
    QToolButton* btn_Save;
    QToolButton* btn_edt;
    QToolButton* btn_del;
    QToolButton* btn_cancle;
    QToolButton* btn_Stop;
    QTableWidget* DBGridEh1;
    QComboBox* cb_Kind;
    QComboBox* cb_Doc;
    QComboBox* AdvComboBox2;   // 文档结构, hidden
    QComboBox* cb_event;
    QLineEdit* AdvEdit1;       // days
    QLineEdit* AdvEdit2;       // hours
    QRadioButton* RadioButton1;  // 之前
    QRadioButton* RadioButton2;  // 之后
    QRadioButton* RadioButton3;  // 间隔
    QComboBox* AdvComboBox4;   // 质量缺陷
    QLineEdit* AdvEdit3;       // 质控说明
    QLineEdit* edt_Deduction;
    QComboBox* cb_DeductionPer;

private:
    void buildForm();
    void fillKinds();
    void fillDocs();
    void setState(State state);
    // All rules, or those matching the query-mode conditions.
    void listRules(const QString& conditions = QString(), const QVariantList& values = {});
    // The query-mode conditions of the inputs; `kindChange` keeps a "0" day or hour.
    void listQueried(bool kindChange);
    void clearInputs();
    void clearRadios();
    int eventKind() const;   // 0: no time type chosen
    QString selectedNo() const;
    // Writes the rule; false (after the message) when nothing was written.
    bool writeRule();

    State state_ = State::View;
    bool queryMode_ = false;
    QString editedNo_;
    bool loading_ = false;   // set while code fills the inputs
    QButtonGroup* timeKinds_ = nullptr;
};

}  // namespace records
