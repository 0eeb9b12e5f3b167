#pragma once
// "药品信息编辑": one drug entry, new when its ID is empty and then filed under the
// directory given. OK after 保  存; 保存后新增 stores and starts the next new entry. A drug
// name is held once in the library; leaving with typed changes asks first.

#include "admin/EditingDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class Tfm_YaoPinListEdt : public EditingDialog {
    Q_OBJECT
public:
    Tfm_YaoPinListEdt(QWidget* owner, const QString& entryId, const QString& directoryId);

    void Button1Click();  // 保  存
    void Button3Click();  // 保存后新增
    void Button2Click();  // 退  出

    QString EntryID;  // empty while a new entry is pending
    const QString DirectoryID;

    QLineEdit* DBAdvEdit1;  // 名  称
    QLineEdit* DBAdvEdit2;  // 拼  音
    QPlainTextEdit* DBMemo1;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button2;

protected:
    QString ChangesName() const override;
    bool SaveChanges() override;

private:
    bool save();
};

}  // namespace admin
