#pragma once
// "常用诊疗规范编辑": one treatment plan, new when its ID is empty; the category is chosen
// among those of both kinds. OK after a save that succeeded. A disease has one plan in a
// category; leaving with typed changes asks first.

#include "admin/DictionaryEntryEditor.h"

class QComboBox;

namespace admin {

class Tfm_zlgfedt : public DictionaryEntryEditor {
    Q_OBJECT
public:
    Tfm_zlgfedt(QWidget* owner, const QString& planId);

    const QString PlanID;

    QComboBox* AdvDBLookupComboBox1 = nullptr;  // 类型 (UnitID as data)

protected:
    bool SaveChanges() override;

private:
    void load();
};

}  // namespace admin
