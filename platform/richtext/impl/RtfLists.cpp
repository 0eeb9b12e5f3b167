/*
 * Collects the list tables of an RTF file and then counts paragraphs to produce the numbers the
 * file leaves out. While the tables are read, the setters fill the level begun last in the list
 * begun last, and overrides map an \ls number to a list id. Afterwards next() follows that map,
 * advances the list's counters and builds the text from the level's pattern. It changes the
 * counters, so it has to be called once for each numbered paragraph, in document order.
 */
#include "platform/richtext/impl/RtfLists.h"

#include <algorithm>

namespace richtext {

namespace {

// Takes the largest value that still fits, over and over; the pairs such as CM and IV keep a
// letter from standing four times below 4000. 1994 gives M, CM, XC, IV. Needs `n` of at least 1.
QString roman(int n) {
    static const std::pair<int, const char*> parts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                        {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                        {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    for (const auto& [value, text] : parts)
        for (; n >= value; n -= value) out += QLatin1String(text);
    return out;
}

QString letters(int n, char first) {
    // a..z, then aa, bb, ... as word processors count on.
    const int repeat = (n - 1) / 26 + 1;
    // For 28, 27 / 26 + 1 gives two letters and 27 % 26 picks the second one: "bb".
    return QString(repeat, QChar(first + (n - 1) % 26));
}

// 一 .. 九十九 (larger numbers as digits).
QString chinese(int n) {
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    if (n >= 100) return QString::number(n);
    if (n < 10) return digits.mid(n, 1);
    // From 10 to 19 no digit stands before the ten: 15 is 十五, while 42 is 四十二.
    QString out = n >= 20 ? digits.mid(n / 10, 1) : QString();
    out += QStringLiteral("十");
    if (n % 10) out += digits.mid(n % 10, 1);
    return out;
}

// Starts again at the table's end: with the ten stems, 11 gives 甲 again. `n` must be at least 1.
QString fromTable(int n, const QString& table) { return table.mid((n - 1) % table.size(), 1); }

const QString Iroha = QStringLiteral("イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス");
const QString Aiueo = QStringLiteral("アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン");
const QString Circled = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳");
const QString Stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString Branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");

// Expects digits only, which holds because format() raises `n` to at least 1: '7' becomes U+FF17.
QString fullWidth(const QString& digits) {
    QString out;
    for (QChar c : digits) out += QChar(c.unicode() - u'0' + 0xFF10);
    return out;
}

}  // namespace

QString RtfLists::format(int n, int nfc) {
    // The letters and tables subtract 1 from `n`, so anything lower would index before their
    // start.
    if (n < 1) n = 1;
    switch (nfc) {
    case 1: return roman(n);
    case 2: return roman(n).toLower();
    case 3: return letters(n, 'A');
    case 4: return letters(n, 'a');
    case 10: case 11: case 16: case 17: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40:
        return chinese(n);
    case 12: case 20: return fromTable(n, Aiueo);
    case 13: case 21: return fromTable(n, Iroha);
    case 14: case 19: return fullWidth(QString::number(n));
    case 18: return n <= Circled.size() ? Circled.mid(n - 1, 1) : QString::number(n);
    case 22: return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
    case 30: return fromTable(n, Stems);
    case 31: return fromTable(n, Branches);
    // These formats write no number, so only the literal characters of the level's text remain.
    case 23: case 255: return {};
    default: return QString::number(n);
    }
}

void RtfLists::beginList() {
    flushOverride();
    m_lists.push_back({});
}

void RtfLists::setListId(int id) {
    if (!m_lists.isEmpty()) m_lists.last().id = id;
}

void RtfLists::beginLevel() {
    if (m_lists.isEmpty()) return;
    List& l = m_lists.last();
    // Stops at the array's size, so that level() never points past its end.
    if (l.levelCount < Levels) ++l.levelCount;
}

// The level being built, or null before the first one has begun; the setters then drop their
// value.
RtfLists::Level* RtfLists::level() {
    if (m_lists.isEmpty() || m_lists.last().levelCount == 0) return nullptr;
    return &m_lists.last().levels[m_lists.last().levelCount - 1];
}

void RtfLists::setLevelFormat(int nfc) {
    if (Level* l = level()) l->nfc = nfc;
}

void RtfLists::setLevelStart(int start) {
    if (Level* l = level()) l->start = start;
}

void RtfLists::setLevelFollow(int follow) {
    if (Level* l = level()) l->follow = follow;
}

void RtfLists::setLevelLeft(int twips) {
    if (Level* l = level()) l->left = twips;
}

void RtfLists::setLevelFirst(int twips) {
    if (Level* l = level()) l->first = twips;
}

void RtfLists::setLevelText(const QString& text) {
    Level* l = level();
    if (!l || text.isEmpty()) return;
    // The first character is the length, and what follows that many characters is cut off: 2,
    // place 0, '.', ';' leaves place 0 and '.'.
    l->text = text.mid(1, text.at(0).unicode());
}

void RtfLists::beginOverride() {
    flushOverride();
    m_overrideLs = 0;
    m_overrideList = 0;
}

void RtfLists::setOverrideList(int id) { m_overrideList = id; }

// Closes the entry with the list id given so far, so the id has to be set first.
void RtfLists::setOverrideNumber(int ls) {
    m_overrideLs = ls;
    flushOverride();
}

// Files an entry only if it has a positive number, then marks none as pending, so calling it again
// does nothing.
void RtfLists::flushOverride() {
    if (m_overrideLs > 0) m_overrides.insert(m_overrideLs, m_overrideList);
    m_overrideLs = -1;
}

RtfLists::Number RtfLists::next(int ls, int lvl) {
    flushOverride();
    const auto found = m_overrides.constFind(ls);
    if (found == m_overrides.constEnd()) return {};
    const List* list = nullptr;
    // Runs to the end, so of several lists with the same id the last one counts.
    for (const List& l : m_lists)
        if (l.id == *found) list = &l;
    if (!list || lvl < 0 || lvl >= list->levelCount) return {};
    // Counters belong to the list id and not to `ls`, so overrides naming the same list go on with
    // each other's numbers.
    std::array<int, Levels>& counts = m_counts[list->id];
    const Level& own = list->levels[lvl];
    // A level starting at 3 gives 3 the first time, then 4 and 5.
    counts[lvl] = counts[lvl] ? counts[lvl] + 1 : own.start;
    // Deeper levels begin anew below a new number: after 2.3 comes 3, and the next level below it
    // gives 3.1 if it starts at 1.
    std::fill(counts.begin() + lvl + 1, counts.end(), 0);
    Number n;
    for (const QChar c : own.text) {
        const int place = c.unicode();
        // Characters 0 to 8 stand for a level's number. With counts 2 and 1, the pattern place 0,
        // '.', place 1 gives "2.1". A level not counted yet shows its start, and one the list
        // lacks shows nothing.
        if (place < Levels) {
            if (place < list->levelCount) {
                const Level& at = list->levels[place];
                n.text += format(counts[place] ? counts[place] : at.start, at.nfc);
            }
        } else {
            n.text += c;
        }
    }
    if (own.follow == 0) n.text += QLatin1Char('\t');
    else if (own.follow == 1) n.text += QLatin1Char(' ');
    n.leftTwips = own.left;
    n.firstTwips = own.first;
    return n;
}

}  // namespace richtext
