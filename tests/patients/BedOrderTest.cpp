/*
 * Checks the order in which BedOrder::sort puts patient cards. Lists of bed names are made into
 * cards, sorted and turned back into names for comparison.
 */
#include "patients/BedOrder.h"

#include <gtest/gtest.h>

namespace {

// Each card gets its index in the input as its number, so cards with equal beds can be told apart
// after sorting.
std::vector<TRoomDate> cards(const QStringList& beds) {
    std::vector<TRoomDate> c;
    for (int i = 0; i < beds.size(); ++i) {
        TRoomDate card;
        card.chuanghao = beds[i];
        card.ZhuYuanNo = QString::number(i);
        c.push_back(card);
    }
    return c;
}

// Takes the cards by value, since sort works in place. With numbers, a card reads bed#index, such
// as 2#1.
QStringList order(std::vector<TRoomDate> c, bool withNumbers = false) {
    BedOrder::sort(c);
    QStringList out;
    for (const TRoomDate& card : c) out << (withNumbers ? card.chuanghao + QLatin1Char('#') + card.ZhuYuanNo : card.chuanghao);
    return out;
}

TEST(BedOrderTest, NumberedBedsFirstThenOtherBedsThenNone) {
    struct Case {
        const char* name;
        QStringList in, out;
    };
    const std::vector<Case> cases = {
        {"by number", {"10", "2", "1"}, {"1", "2", "10"}},
        {"added beds after the numbered ones", {"+1", "10", "2", "1"}, {"1", "2", "10", "+1"}},
        {"no bed last", {"10", "2", "00", "", "A1", "1"}, {"1", "2", "10", "A1", "00", ""}},
        {"bed 0 is a number", {"3", "0", "00"}, {"0", "3", "00"}},
        {"digit runs by value", {"A10", "A2", "+10", "+2", "A1"}, {"+2", "+10", "A1", "A2", "A10"}},
        {"long numbers do not overflow", {"123456789012345678901", "99999999999999999999", "5"},
         {"5", "99999999999999999999", "123456789012345678901"}},
        {"leading zeros", {"02", "1", "10"}, {"1", "02", "10"}},
        {"empty list", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(order(cards(c.in)), c.out) << c.name;
}

TEST(BedOrderTest, EqualBedsAndCardsWithoutBedKeepTheirOrder) {
    // The two beds "2" keep indexes 1 and 3. "00" counts as no bed, so it stays between the two
    // empty ones.
    EXPECT_EQ(order(cards({"", "2", "00", "2", "1", ""}), true),
              (QStringList{"1#4", "2#1", "2#3", "#0", "00#2", "#5"}));
}

}  // namespace
