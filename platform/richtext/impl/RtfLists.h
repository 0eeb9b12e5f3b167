#pragma once
// The list table of an RTF file (\listtable, \listoverridetable) and the numbers it gives
// paragraphs that name a list (\ls, \ilvl) without writing their number (\listtext).

#include <QHash>
#include <QList>
#include <QString>
#include <array>

namespace richtext {

class RtfLists {
public:
    static constexpr int Levels = 9;

    // Building, in the order the tables give it.
    void beginList();
    void setListId(int id);
    void beginLevel();
    void setLevelFormat(int nfc);
    void setLevelStart(int start);
    void setLevelFollow(int follow);
    void setLevelLeft(int twips);
    void setLevelFirst(int twips);
    // The \leveltext as read: its length, then text with level places as characters 0..8.
    void setLevelText(const QString& text);
    void beginOverride();
    void setOverrideList(int id);
    void setOverrideNumber(int ls);

    struct Number {
        QString text;  // with what follows it (a tab, a space or nothing)
        int leftTwips = -1, firstTwips = 0;  // the level's indents; -1: none given
    };
    // The number of the next paragraph of list `ls` at `level`, counted; empty text where
    // the file's tables do not give it.
    Number next(int ls, int level);

    // `n` as list format `nfc` writes it (\levelnfc: 0 1, 1 I, 2 i, 3 A, 4 a, 13 イ, ...).
    static QString format(int n, int nfc);

private:
    struct Level {
        int nfc = 0, start = 1, follow = 0;
        int left = -1, first = 0;
        QString text;
    };
    struct List {
        int id = 0;
        std::array<Level, Levels> levels;
        int levelCount = 0;
    };
    QList<List> m_lists;
    QHash<int, int> m_overrides;  // \ls -> list id
    int m_overrideLs = -1, m_overrideList = 0;
    QHash<int, std::array<int, Levels>> m_counts;  // per list id; 0: not begun
    Level* level();
    void flushOverride();
};

}  // namespace richtext
