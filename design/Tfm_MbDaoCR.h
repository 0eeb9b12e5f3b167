#pragma once
// "模板导出导入": moves templates (Emr_BlGSNew) and sub-templates (EMR_SUBMB) between the
// database and exchange files (".emr", ".subemr"). It lists candidate rows with check
// boxes, narrows the list by name and sex, and on "确  定" hands the ticked rows to the
// editor support object, which does the file work, then reports the outcome and logs it.
// Four modes: template export and import, sub-template import and export.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class CEmr;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class Tfm_MbDaoCR : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' forms of the dialog.
    struct Options {
        // "导出成多个文件": one file per template.
        bool severalFiles = true;
        // The operation log rows of exports and imports.
        bool writeLog = true;
        // The name and sex search above the list.
        bool searchPanel = true;

        static Options Doctor();
        // The administration and nurse workstations: templates only, one file, no log.
        static Options Administration();
        static Options Nurse();
        // The records office: no search, one file, the opened file imported as it is.
        static Options RecordsOffice();
    };

    // List columns: the name, 是否多份, 适应性别, 是否必须, 备注, then the hidden key and file.
    static constexpr int KeyColumn = 5;
    static constexpr int FileColumn = 6;

    // Templates: export (templateNo listed when given) or import.
    Tfm_MbDaoCR(QWidget* owner, const QString& templateNo, bool import, const Options& options = Options::Doctor());
    // Sub-template import (kind 1; the number is not used).
    Tfm_MbDaoCR(QWidget* owner, int kind, const QString& number, bool import);
    // Sub-template export of the given numbers (the first also passed on its own).
    Tfm_MbDaoCR(QWidget* owner, const QStringList& numbers, int kind, const QString& firstNumber, bool import);
    ~Tfm_MbDaoCR() override;

    void FormCreate();
    void TreeView1Click();
    void Edit1Change();
    void suiButton7Click();   // "查询"
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void suiButton1Click();   // "全  选"
    void suiButton2Click();   // "清  空"
    void suiButton5Click();   // "打开模板"
    void suiButton4Click();   // "取  消"
    void suiButton3Click();   // "确  定"

    void ListGivenTemplates(const QString& number);
    void SearchTemplates(const QString& name);

    bool ImportMode() const { return import_; }
    int Kind() const { return kind_; }
    // "导出" or "导入", of the last "确  定".
    QString OperationType;
    // The keys of the rows chosen by the last export.
    QStringList ChosenKeys;

    QTreeWidget* TreeView1;
    QTreeWidget* ListView1;
    QWidget* Panel7;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QPushButton* suiButton7;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton2;
    QPushButton* suiButton1;
    QPushButton* suiButton5;
    QCheckBox* check;
    QProgressBar* ProgressBar1;

private:
    Tfm_MbDaoCR(QWidget* owner, int kind, bool import, const Options& options);
    void buildForm();
    void finishConstruction();
    void listQuery(const QString& sql, const QVariantList& values);
    void tickAll(bool ticked);
    QList<QTreeWidgetItem*> tickedRows() const;
    void exportRows(const QList<QTreeWidgetItem*>& rows);
    void importRows(const QList<QTreeWidgetItem*>& rows);
    void log(const QString& content);

    Options options_;
    std::unique_ptr<CEmr> emr_;
    bool import_ = false;
    bool ready_ = false;
    int kind_ = 0;
    QStringList givenKeys_;
};
