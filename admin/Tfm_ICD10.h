#pragma once
// "ICD_10编码" of the administration workstation: the tree of big kinds, kinds and
// sub-kinds with the codes filed under them, kept through the dialog Tfm_ICD10Edt. Its
// pick mode (a caller's title given) chooses a code by "选择" or a double click and hands
// back ChosenName and ChosenCode.

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantList>

class QLineEdit;
class QMenuBar;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class ReferenceGrid;

namespace admin {

class Tfm_ICD10 : public QDialog {
    Q_OBJECT
public:
    // One row of EMR_ICD10kind as read for the tree.
    struct TICD10kind {
        QString id, parentid, KindName, kindheadpy, ICDRANGE, Bigkindcode;
    };
    // Tree nodes: a big kind carries its code, a kind the index of its record.
    static constexpr int BigKindRole = 0x0101;
    static constexpr int KindRole = 0x0100;

    explicit Tfm_ICD10(QWidget* owner);
    Tfm_ICD10(QWidget* owner, const QString& callerTitle);  // pick mode

    bool picking() const { return picking_; }

    void LoadKindTree();
    void TreeView1Change();
    void SearchCodes();
    // Tree commands.
    void bsAddNodeClick();   // 添加项目
    void bbAddChildClick();  // 添加子项目
    void bbRenameNodeClick();  // 重命名项目
    void bbDeleteNodeClick();  // 删除项目
    // Code commands.
    void dxBarButton2Click();  // 增加信息
    void dxBarButton6Click();  // 修改信息
    void dxBarButton3Click();  // 删除信息
    void suiButton1Click();    // 选择 (pick mode)

    // The record of a kind node; null for a big kind or no node.
    const TICD10kind* KindOf(const QTreeWidgetItem* node) const;
    static int LevelOf(const QTreeWidgetItem* node);

    QList<TICD10kind> Kinds;
    QString ChosenName;
    QString ChosenCode;

    QMenuBar* MainMenu;
    QToolBar* DBTreeViewToolbar;
    QTreeWidget* TreeView1;
    QLineEdit* AdvEdit1;  // 编码
    QLineEdit* AdvEdit2;  // 名称
    QPushButton* Button3;  // 查询
    ReferenceGrid* DBGridEh1;
    QPushButton* suiButton1;  // 选择, shown in pick mode
    QPushButton* Button2;     // 退  出

private:
    void build();
    // Opens the tree-item dialog and rebuilds the tree after OK.
    void editTreeItem(const QString& bigKind, const QString& key, int level, const QString& parent);
    // Loads the code grid and remembers how, so that a change can show itself.
    void loadCodes(const QString& sql, const QVariantList& values);
    // The grid again as last loaded, the row of `id` current.
    void reloadCodes(const QString& id);
    bool picking_ = false;
    QString codesSql_;
    QVariantList codesValues_;
};

}  // namespace admin
