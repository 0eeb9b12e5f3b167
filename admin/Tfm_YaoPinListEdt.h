#pragma once
// "药品信息编辑": one drug entry, new when its ID is empty and then filed under the
// directory given. OK after 保  存; 保存后新增 stores and starts the next new entry. A drug
// name is held once in the library; leaving with typed changes asks first.

#include "admin/DictionaryEntryEditor.h"

namespace admin {

class Tfm_YaoPinListEdt : public DictionaryEntryEditor {
    Q_OBJECT
public:
    Tfm_YaoPinListEdt(QWidget* owner, const QString& entryId, const QString& directoryId);

    void Button3Click();  // 保存后新增

    QString EntryID;  // empty while a new entry is pending
    const QString DirectoryID;

    QLineEdit* DBAdvEdit2 = nullptr;  // 拼  音
    QPushButton* Button3 = nullptr;   // 保存后新增

protected:
    bool SaveChanges() override;

private:
    bool save();
};

}  // namespace admin
