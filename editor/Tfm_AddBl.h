#pragma once
// "添加病历": the doctor picks the template a new record of the current patient starts
// from. Local templates are shown in a tree of template groups and business categories,
// web templates by department; the list is filtered by name and by the sex a template is
// meant for, the selected template can be previewed, and the choice is checked against the
// patient (a single-copy record that exists already, a sex conflict) before it is accepted.
// On OK the template's use count is raised and the main window is told the template's
// business item (message 4005). The opener reads RadioGroup1 (0 local, 1 web) and
// ChosenGsbh after OK and frees the dialog.

#include "platform/db/DbQuery.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CEmr;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class RadioGroup;

namespace richtext {
class PageView;
}

class Tfm_AddBl : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' forms of the dialog.
    struct Options {
        QString caption = QStringLiteral("添加病历");
        // Web templates, the department combo, preview and the use count (doctor workstation).
        bool doctorForm = true;
        // The single-copy check looks in the nursing records instead of EMR_BGBLB.
        bool nursingRecords = false;

        static Options Doctor();
        // "添加护理记录" of the nurse workstation.
        static Options Nurse();
    };

    // One row of the template list.
    struct Row {
        QString gsmc;       // 模板名称
        QString isSingle;   // 是否多份: "是" several copies allowed, "否" single copy
        QString sex;        // 适应性别: "通用", "男", "女"
        QString must;       // 是否必须
        QString bz;         // 备注
        QString useCount;   // 模板使用次数 (empty for the category lists)
        QString ywhdno;
        QString gsbh;
        QString kind;
    };

    // mainWindow: receives WM_EMR_TEMPLATECHOSEN; may be null.
    Tfm_AddBl(QWidget* owner, QObject* mainWindow, const Options& options = Options::Doctor());
    ~Tfm_AddBl() override;

    // The chosen template's number and business item, set by OK.
    QString ChosenGsbh;
    QString ChosenYwhdno;

    // Event handlers, as the controls call them.
    void FormCreate();
    void TreeView1Change(QTreeWidgetItem* node);
    void bu_okClick();
    void DBGridEh1DblClick();
    void bu_exitClick();
    void Edit1Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void suiButton7Click();
    void AdvComboBox1Click();
    void RadioGroup1Click();
    void DBGridEh1TitleBtnClick(int column);
    void ADOQuery1AfterScroll();
    void chkClick();

    // Searches and checks.
    void SearchLocalTemplates(const QString& text);
    void ListWebTemplates(const QString& department, const QString& text);
    // True when the choice of the current row is refused (the user has been told).
    bool CheckTemplateChoice();
    static QString RootCaption(QTreeWidgetItem* node);

    // The list as shown, in grid order; the current row or null.
    const QList<Row>& Rows() const { return rows_; }
    const Row* CurrentRow() const;
    bool PreviewOn() const { return previewOn_; }
    bool WebMode() const;

    QTreeWidget* TreeView1;
    QComboBox* AdvComboBox1;
    RadioGroup* RadioGroup1;
    QTableWidget* DBGridEh1;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QPushButton* suiButton7;
    QCheckBox* chk;
    richtext::PageView* SRichViewEdit1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;

    static const QStringList& ColumnTitles();

private:
    void buildForm();
    void buildLocalTree(bool withPlanRoot);
    void buildWebTree();
    void searchCurrentMode();
    QString sexFilter() const;
    void runList(const QString& sql, const QVariantList& values);
    void showRows();
    void raiseUseCount(const QString& table, const QString& gsbh);

    Options options_;
    std::unique_ptr<CEmr> emr_;
    QObject* mainWindow_ = nullptr;
    bool ready_ = false;
    bool orderByUse_ = false;
    bool previewOn_ = false;
    int sortTag_ = 0;
    db::Query ADOQuery1;
    QList<Row> rows_;
};
