#pragma once
// The wards dialog "病区设置" over EMR_BQ: name, address, remarks.

#include "admin/Tfm_OrgSet.h"

namespace admin {

class Tfm_BqSet : public Tfm_OrgSet {
    Q_OBJECT
public:
    explicit Tfm_BqSet(QWidget* owner = nullptr);
};

}  // namespace admin
