#pragma once
// "基本模板管理": the doctor's place for templates. It lists the local templates by template
// group and business category, adds personal templates and changes, designs and deletes
// personal ones, imports and exports templates through the exchange dialog, puts
// templates into the department's or the hospital-wide template set, marks the default
// template of a business item and stores the workstation-wide template-set mode.

#include "design/TFm_MbXj.h"
#include "design/Tfm_MbDaoCR.h"
#include "elements/Tfm_MdSx.h"
#include "platform/db/DbQuery.h"

#include <QDialog>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CEmr;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class Tfm_BaseMbEdt : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' forms of the dialog.
    struct Options {
        enum class Search { Personal, All, NursingItems };

        QStringList roots{QStringLiteral("标准模板"), QStringLiteral("专科模板"), QStringLiteral("个人模板"),
                          QStringLiteral("本科模板套餐")};
        // Properties, design and deletion of personal templates only; new ones are personal.
        bool personalOnly = true;
        // What the name search looks through: the user's personal templates, every
        // template, or the templates of the nursing items.
        Search search = Search::Personal;
        // The grid's "设置为" menu.
        bool templateSets = true;
        // The default marks, the template-set mode and "在线模板".
        bool doctorCommands = true;
        // "医生方案模板设置" (the administration workstation's department template sets).
        bool planButton = false;
        // What it opens: the administration workstation's set editor (the notice without).
        std::function<void(QWidget* owner)> openPlanSets;
        // The program's waiting notice while "在线模板" fetches the list (none without).
        std::function<void(bool shown, const QString& text)> waitingNotice;
        Tfm_MdSx::Options properties = Tfm_MdSx::Options::Doctor();
        Tfm_MbDaoCR::Options exchange = Tfm_MbDaoCR::Options::Doctor();
        TFm_MbXj::Options designer = TFm_MbXj::Options::Doctor();

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
        static Options Administration();
    };

    // One row of the list.
    struct Row {
        QString gsmc, isSingle, sex, must, bz, ywhdno, gsbh, kind;
    };

    explicit Tfm_BaseMbEdt(QWidget* owner, const Options& options = Options::Doctor());
    ~Tfm_BaseMbEdt() override;

    void FormCreate();
    void TreeView1Change(QTreeWidgetItem* node);
    void suiButton1Click();   // 新增模板
    void suiButton2Click();   // 修改模板
    void DBGridEh1DblClick();
    void suiButton3Click();   // 删除模板
    void suiButton4Click();   // 编辑模板
    void suiButton5Click();   // 导入
    void suiButton6Click();   // 导出
    void btn_webmbClick();    // 在线模板
    void suiButton8Click();   // 退出
    void suiButton10Click();  // 医生方案模板设置
    void Edit1Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void suiButton7Click();   // 模板查询
    void N2Click();           // 设置为 本科模板套餐
    void N1Click();           // 设置为 全院模板套餐
    void N4Click();           // 设为默认显示模板
    void N5Click();           // 取消默认显示模板
    void suiButton9Click();   // 保存设置

    void SearchPersonalTemplates();
    static QString RootCaption(QTreeWidgetItem* node);

    const QList<Row>& Rows() const { return rows_; }
    const Row* CurrentRow() const;
    static const QStringList& ColumnTitles();

    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton5;
    QPushButton* suiButton6;
    QPushButton* suiButton8;
    QPushButton* btn_webmb;
    QPushButton* suiButton10;
    QTreeWidget* TreeView1;
    QTableWidget* DBGridEh1;
    QLineEdit* Edit1;
    QPushButton* suiButton7;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QRadioButton* RadioButton2;   // 本科模板套餐
    QRadioButton* RadioButton4;   // 自由添加模板
    QPushButton* suiButton9;
    QMenu* suiPopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N4;
    QAction* N5;

private:
    void buildForm();
    void runList(const QString& sql, const QVariantList& values);
    void reopenList();
    void showRows();
    // The current row with a template number, or null after "请先选择模板！".
    const Row* chosenRow();
    // Whether the row may be changed here; otherwise `refusal` has been shown.
    bool mayChange(const Row& row, const QString& refusal);
    void relistSelectedNode();
    void openProperties(const QString& gsbh);
    void addToSet(const QString& kbno);
    void notProvided(const QString& feature);

    Options options_;
    std::unique_ptr<CEmr> emr_;
    bool ready_ = false;
    db::Query ADOQuery1;
    QString listSql_;
    QVariantList listValues_;
    QList<Row> rows_;
};
