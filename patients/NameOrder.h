#pragma once
// The name order of the cards ("按姓名排序"): character by character by pinyin, as a
// Chinese reader looks a name up, not by the characters' code points: first the initial
// (MP_SRFDZB's Pyjm, as the short codes are made), then within one initial the whole
// reading (胡 before 黄, 周 before 朱); cards of one name in the order they came.

#include "patients/TRoomDate.h"

#include <vector>

class TDataBase;

class NameOrder {
public:
    static void sort(std::vector<TRoomDate>& cards, TDataBase& db);
};
