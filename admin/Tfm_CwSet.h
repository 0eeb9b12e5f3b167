#pragma once
// The beds dialog "床位号设置" over EMR_CWSET: bed number, unique over every ward, and its ward.

#include "admin/Tfm_OrgSet.h"

namespace admin {

class Tfm_CwSet : public Tfm_OrgSet {
    Q_OBJECT
public:
    explicit Tfm_CwSet(QWidget* owner = nullptr);
};

}  // namespace admin
