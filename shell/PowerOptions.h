#pragma once
// How the shared rights check works in the workstation it runs in: the rights catalogue it
// asks (EMR_QX.workstation) and the flag column of EMR_YHB that lets a user on.

#include "core/TDialectDataBase.h"

#include <QString>

struct PowerOptions {
    using Workstation = TDialectDataBase::Workstation;

    QString workstation;   // the catalogue, also the workstation's name in its log rows
    QString flagColumn;

    static PowerOptions Of(Workstation workstation);
    // Those of the data module's workstation: its database object's, else its product's.
    static PowerOptions Current();

    // "医生工作站", "护士工作站", "病案管理工作站", "系统管理工作站".
    static QString WorkstationName(Workstation workstation);
};
