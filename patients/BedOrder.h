#pragma once
// The bed order of the cards: numbered beds by their number (1, 2, 10), then the other
// beds ("+1", "A1") with their digit runs compared as numbers, then the cards without a
// real bed ("00" or empty) in the order they came.

#include "patients/TRoomDate.h"

#include <vector>

class BedOrder {
public:
    static bool less(const QString& a, const QString& b);
    static bool withoutBed(const QString& bed);
    // Stable: cards with equal beds keep their order.
    static void sort(std::vector<TRoomDate>& cards);
};
