#include "patients/NameOrder.h"

#include "core/Pyjm.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>

void NameOrder::sort(std::vector<TRoomDate>& cards, TDataBase& db) {
    const Pyjm pyjm(&db);
    // One look-up a character, however many names share it.
    QHash<QChar, QString> initials;
    const auto initial = [&](QChar c) {
        auto it = initials.find(c);
        if (it == initials.end()) it = initials.insert(c, pyjm.PyjmOfText(QString(c)).toUpper());
        return *it;
    };
    // Characters of one initial by their whole reading (胡 hu before 黄 huang, 周 zhou
    // before 朱 zhu): the Chinese collation orders characters by pinyin.
    QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    const auto before = [&](const QString& a, const QString& b) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (a[i] == b[i]) continue;
            const QString ia = initial(a[i]), ib = initial(b[i]);
            if (ia != ib) return ia < ib;
            const int byReading = pinyin.compare(QString(a[i]), QString(b[i]));
            if (byReading != 0) return byReading < 0;
            return a[i] < b[i];
        }
        return a.size() < b.size();
    };
    std::vector<size_t> order(cards.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return before(cards[a].PeopleName, cards[b].PeopleName); });
    std::vector<TRoomDate> sorted;
    sorted.reserve(cards.size());
    for (size_t i : order) sorted.push_back(std::move(cards[i]));
    cards = std::move(sorted);
}
