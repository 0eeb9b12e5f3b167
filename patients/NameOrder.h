#pragma once
// The name order of the cards ("按姓名排序"): by the names' pinyin initials (MP_SRFDZB's
// Pyjm, as the short codes are made), as a Chinese reader looks a name up, not by the
// characters' code points; names of equal initials by the name itself, cards of one name
// in the order they came.

#include "patients/TRoomDate.h"

#include <vector>

class TDataBase;

class NameOrder {
public:
    static void sort(std::vector<TRoomDate>& cards, TDataBase& db);
};
