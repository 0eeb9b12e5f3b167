#pragma once
// The three small code tables of one shape: positions (职位, EMR_ZW), titles (职称, EMR_ZC)
// and occupations (职业, EMR_Zy), each a two-digit code and a unique name. The kind given
// at creation chooses the table, the caption and the label. A position or title that users
// hold is not deleted; leaving with a typed name asks first.

#include "admin/EditingDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace admin {

class Tfm_PavrelSet : public EditingDialog {
    Q_OBJECT
public:
    Tfm_PavrelSet(QWidget* owner, const QString& kind);

    void FormCreate();
    void SetEditing(bool editing);
    void RefreshList();

    void suiButton1Click();   // 新增
    void suiButton6Click();   // 修改
    void suiButton2Click();   // 保存
    void suiButton3Click();   // 删除
    void suiButton4Click();   // 取消
    void suiButton5Click();   // 退出
    void ADOQuery1AfterScroll();

    QString Table() const { return table_; }
    bool Editing() const { return editing_; }

    QTableWidget* DBGridEh1;   // hidden code column, then the name
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* suiButton1;
    QPushButton* suiButton6;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton5;

protected:
    bool HasChanges() const override { return editing_ && FieldsChanged(); }
    QString ChangesName() const override;
    bool SaveChanges() override { return save(); }

private:
    bool save();
    bool saveNew(const QString& name);
    bool saveModification(const QString& name);
    QString cell(int column) const;
    bool run(const QString& sql, const QVariantList& values);

    QString kind_, table_;
    bool editing_ = false;
    bool adding_ = false;
};

}  // namespace admin
