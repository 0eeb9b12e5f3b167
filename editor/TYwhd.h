#pragma once
// One business-activity category (Emr_ywhd) and one item (Emr_ywhdmx) as the editor of the
// administration workstation reads and writes them.

#include <QString>

struct TYwhdMain {
    QString ywhdflbh;
    QString ywhdfl;
    bool Enable = false;
    bool kszy = false;
    QString ksbh;
    QString ksmc;   // the owning department's name, read only
    int sort = 0;
};

struct TYwhdSub {
    QString bh;
    QString mc;
    bool Enable = false;
    int sort = 0;
};
