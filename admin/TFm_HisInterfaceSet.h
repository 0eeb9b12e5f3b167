#pragma once
// "数据接口配置": the HIS field mapping of wards, departments, users and patients with the
// import by it, and the connections of the LIS (row '02' of EMR_InterfaceConfig) and PACS
// (row '01') databases. The HIS connection lives as long as the form. A mapping or a
// connection typed but not saved is asked about before another page's mapping replaces it
// and before the form is left.

#include "admin/EditingDialog.h"
#include "platform/db/DbConnection.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace ui {
class StringGrid;
}

namespace admin {

class THisInterface;

class TFm_HisInterfaceSet : public EditingDialog {
    Q_OBJECT
public:
    explicit TFm_HisInterfaceSet(QWidget* owner = nullptr);
    ~TFm_HisInterfaceSet() override;

    THisInterface* Interface() const { return his_.get(); }

    void AdvOfficeTabSet1Change(int tab);
    void AdvStringGrid1SelectCell(int col, int row);
    void btn1Click();       // 按配置导入
    void Button1Click();    // 保存
    void Button2Click();    // 退出
    void suiButton3Click();   // LIS 测试连接
    void suiButton6Click();   // LIS 确定
    void suiButton1Click();   // PACS 测试连接
    void suiButton5Click();   // PACS 确定

    QTabBar* AdvOfficeTabSet1;
    QStackedWidget* Pages;
    ui::StringGrid* AdvStringGrid1;
    QPushButton* btn1;
    QCheckBox* chk1;
    QCheckBox* chk2;   // users: the HIS passwords replace those of users this system holds
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit *AdvEdit5, *AdvEdit6, *AdvEdit7, *AdvEdit8;   // LIS
    QCheckBox* chklis;
    QPushButton *suiButton3, *suiButton6;
    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4;   // PACS
    QCheckBox* chkpacs;
    QPushButton *suiButton1, *suiButton5;

protected:
    bool HasChanges() const override;
    bool SaveChanges() override;

private:
    // The table and field chosen for each row of the mapping shown.
    QStringList mapping() const;
    bool saveMapping();
    struct Link {
        QLineEdit *server, *database, *user, *password;
        QCheckBox* enabled;
        QString bh;
        QStringList stored;   // the values as last loaded or saved
        QStringList values() const;
    };
    // A connection page: its four fields, "是否启用", "测试连接" and "确定", under the
    // object names given (edits, check box, test button, save button).
    QWidget* linkPage(Link& link, const QStringList& names, QPushButton*& test, QPushButton*& save,
                      void (TFm_HisInterfaceSet::*onTest)(), void (TFm_HisInterfaceSet::*onSave)());
    void loadLink(Link& link);
    void testLink(const Link& link);
    bool saveLink(Link& link);

    std::unique_ptr<THisInterface> his_;
    db::Connection con;   // the connection tests only
    Link lis_, pacs_;
    bool loading_ = false;
    int shownTab_ = -1;            // whose mapping the grid holds
    QStringList storedMapping_;
};

}  // namespace admin
