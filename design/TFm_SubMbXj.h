#pragma once
// "子模板设计": the sub-template library. On the left a check tree of EMR_SUBMB by kind
// (标准全院模板, 标准专科模板, 个人模板), department, business item and document section,
// with 新建, 删除, 修改, 刷新, the department list, 导入 and 导出; on the right the template
// designer's editor side, in which the sub-template clicked in the tree is written and
// saved. Every change rebuilds the tree from the database. The administration
// workstation's library is a plain tree whose pop-up menu holds 新建子模板, 修改子模板 and
// 删除子模板, without the buttons and the ticks.

#include "design/TFm_MbXj.h"

#include <QStringList>
#include <functional>

class QPushButton;
class QTreeWidgetItem;

class TFm_SubMbXj : public TFm_MbXj {
    Q_OBJECT
public:
    // What the workstations' libraries differ in.
    struct Library {
        bool administration = false;
        // Picks a diagnosis for the properties dialog's 查询 (null: the doctor's ICD-10 list).
        std::function<bool(QWidget* owner, QString& name, QString& code)> pickDiagnosis;
    };

    explicit TFm_SubMbXj(QWidget* owner);
    TFm_SubMbXj(QWidget* owner, const Library& library);
    ~TFm_SubMbXj() override;

    void FillTree();
    void AddItemNodes(QTreeWidgetItem* department, int kind);
    void AddSectionNodes(QTreeWidgetItem* item, int kind);
    // A click on a node: a sub-template opens in the editor.
    void OpenNode(QTreeWidgetItem* node);
    bool SaveDesign() override;  // the current sub-template; "保存成功"
    void NewSubTemplate();
    void EditSelected();  // 修改: the selected sub-template's properties
    void EditProperties(const QString& number);
    void SelectNode(const QString& number);
    void DeleteTicked();              // 删除
    void DeleteSelected();            // 文件 > 删除子模板
    void DeleteSubTemplates(const QStringList& numbers);
    void ExportTicked();              // 导出
    void ImportSubTemplates();        // 导入
    void DepartmentChange();
    // Tree level of a node: 0 for the roots.
    static int Level(const QTreeWidgetItem* node);

    void done(int result) override;

    QString CurrentNo;     // SUBMBBH shown in the editor; empty: none
    int TransferKind = 0;  // 1 while the export or import dialog is open

    QTreeWidget* TreeView2 = nullptr;  // the library
    QComboBox* DepartmentBox = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    QMenu* TreePopup = nullptr;  // the administration library's pop-up menu

private:
    void buildPanel();
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& caption, const QString& number = {});
    QStringList tickedNumbers() const;
    // While the body is modified: "模板没有保存，确定退出?"; false keeps the current one.
    bool mayLeaveCurrent();
    void loadIntoEditor(const QString& number);
    Library library_;
};
