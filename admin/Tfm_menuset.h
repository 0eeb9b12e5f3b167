#pragma once
// "菜单设置": edits Emr_FirstMenu and Emr_SecondMenu, the main window's two-level menu.
// Each button writes at once; the tree changes only after its statement worked. A new
// item is hidden until an icon is imported for it.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace admin {

class Tfm_menuset : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_menuset(QWidget* owner = nullptr);

    void FormCreate();     // loads the tree
    void Button1Click();   // "浏览<<<": imports the selected item's icon
    void Button3Click();   // "增加一级菜单"
    void Button4Click();   // "增加二级菜单"
    void Button5Click();   // "删除菜单"

    // "0" followed by the next number: of the first-level ids, or of the item codes of a
    // first-level menu (of the whole table when it has none).
    static QString NextFirstMenuId();
    static QString NextSecondMenuId(const QString& firstMenuId);

    QTreeWidget* TreeView1;
    QLabel* lbl1;
    QLabel* Image1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* lbl2;
    QLineEdit* Edit1;
    QLabel* lbl3;
    QLineEdit* Edit2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;

private:
    // The id of the first-level row of that name, empty when there is none.
    static QString firstMenuIdOf(const QString& name);
    bool execute(const QString& sql, const QVariantList& values);
};

}  // namespace admin
