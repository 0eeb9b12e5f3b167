#pragma once
// One patient card: one stay as the patient list shows it.

#include <QString>

struct TRoomDate {
    QString chuanghao;          // bed
    QString PeopleName;
    QString ZhuYuanNo;
    QString RuYuanCount;        // admission count as text
    QString PeopleEmrState;     // "在院" or "出院"
    QString BingAnHao;          // case number
    QString age;                // age text
    QString RuYuanZhenDuan;     // admission diagnosis
    QString Sex;
    bool GuiDang = false;       // archived
    QString ZhuZhiYiShengName;
    QString ZhuZhiYiShengUid;

    bool sameStay(const TRoomDate& other) const {
        return ZhuYuanNo == other.ZhuYuanNo && RuYuanCount == other.RuYuanCount;
    }
};
