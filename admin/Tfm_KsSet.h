#pragma once
// The departments dialog "科室设置" over EMR_KB: name, ward, address, remarks.

#include "admin/Tfm_OrgSet.h"

namespace admin {

class Tfm_KsSet : public Tfm_OrgSet {
    Q_OBJECT
public:
    explicit Tfm_KsSet(QWidget* owner = nullptr);
};

}  // namespace admin
