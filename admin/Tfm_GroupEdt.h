#pragma once
// "元素组编辑": the data groups as a tree ("全部" and one node a group) and, for the node
// clicked, its element groups; 增加 and 修改 through the properties dialog, a double click
// opening the element-group designer. It has no OK: closing answers cancel.

#include <QDialog>
#include <memory>

class QListWidget;
class QPushButton;
class QTreeWidget;
class TDoc;

namespace admin {

class Tfm_GroupEdt : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_GroupEdt(QWidget* owner);
    ~Tfm_GroupEdt() override;

    void TreeView1Click();
    void Button1Click();  // 增加
    void Button2Click();  // 修改
    void Button3Click();  // 删除: reloads the list
    void ListView1DblClick();

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QTreeWidget* TreeView1;
    QListWidget* ListView1;

private:
    void reloadList();
    QString chosenGuid() const;
    std::unique_ptr<TDoc> doc_;
};

}  // namespace admin
