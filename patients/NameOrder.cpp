#include "patients/NameOrder.h"

#include "core/Pyjm.h"

#include <QHash>
#include <algorithm>

void NameOrder::sort(std::vector<TRoomDate>& cards, TDataBase& db) {
    const Pyjm pyjm(&db);
    // One look-up a character, however many names share it.
    QHash<QChar, QString> initials;
    const auto key = [&](const QString& name) {
        QString out;
        for (const QChar c : name) {
            auto it = initials.find(c);
            if (it == initials.end()) it = initials.insert(c, pyjm.PyjmOfText(QString(c)).toUpper());
            out += *it;
        }
        return out;
    };
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) keys.emplace_back(key(cards[i].PeopleName), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return cards[a.second].PeopleName < cards[b.second].PeopleName;
    });
    std::vector<TRoomDate> sorted;
    sorted.reserve(cards.size());
    for (const auto& k : keys) sorted.push_back(std::move(cards[k.second]));
    cards = std::move(sorted);
}
