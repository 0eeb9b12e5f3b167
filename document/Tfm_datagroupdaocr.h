#pragma once
// "典型病例导入导出": lists the typical cases of one scope for the user's department (the
// personal ones of the user only), exports the checked ones as exchange files into a
// folder, imports such files as typical cases, and deletes checked typical cases. After a
// delete and at the end of an import run the owner is told to reload its typical cases.

#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RadioGroup;
class TDoc;

class Tfm_datagroupdaocr : public QDialog {
    Q_OBJECT
public:
    // Data roles of a list row: the department and the scope as decimal text.
    enum Role { DepartmentRole = Qt::UserRole, ScopeRole };

    explicit Tfm_datagroupdaocr(QWidget* owner);
    ~Tfm_datagroupdaocr() override;

    void LoadTypicalCaseList(const QString& filter, int scope);
    // False (after "未选择任何典型病例！") when no row is checked.
    bool HasCheckedRows();

    void rglxClick();
    void edt_nameChange();
    void lvClick();
    void btn_allselClick();
    void btn_allnoselClick();
    void btn_dcClick();
    void btn_drClick();
    void btn_delClick();
    void btn_closeClick();

    QTreeWidget* lv;
    RadioGroup* rglx;   // "个人模板", "专科模板", "网上模板"
    QLineEdit* edt_name;
    QPushButton* btn_dc;
    QPushButton* btn_del;
    QPushButton* btn_allsel;
    QPushButton* btn_allnosel;
    QPushButton* btn_dr;
    QPushButton* btn_close;

protected:
    void done(int result) override;

private:
    QList<QTreeWidgetItem*> checkedRows() const;
    void appendRow(const QString& name, const QString& sex, const QString& department, int scope);
    // One checked row into a file of the folder; false (after its box) ends the export.
    bool exportRow(const QString& name, const QString& folder);
    enum class Imported { Stored, Skipped, Failed };
    Imported importFile(const QString& path);
    void log(const QString& operation, const QString& name);
    void refreshOwner();

    QWidget* owner_;
    std::unique_ptr<TDoc> doc_;
    bool ready_ = false;
};
