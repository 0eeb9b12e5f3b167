/*
 * Turns a control word into its number through a hash table built on first use and only read
 * afterwards. An exact match wins; a word not found is tried against the beginnings of a few
 * families, and the rest become Other. The table and the enum both expand RTF_WORDS, so a name's
 * index is its Word.
 */
#include "platform/richtext/impl/RtfWords.h"

#include <array>
#include <cstring>

namespace richtext {

namespace {

std::uint32_t hashOf(std::string_view w) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : w) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Open addressing over four times as many slots as words: a look-up mostly ends at its
// first slot.
class Table {
public:
    Table() {
        static constexpr std::string_view names[] = {
#define RTF_WORD_NAME(w) #w,
            RTF_WORDS(RTF_WORD_NAME)
#undef RTF_WORD_NAME
        };
        static_assert(std::size(names) * 4 <= Size, "the table wants more slots for its words");
        for (std::size_t i = 0; i < std::size(names); ++i) {
            std::string_view name = names[i];
            // Only the length is cut: do_ is stored with length 2 over the same literal, so names
            // are compared by length, not up to a terminator.
            if (name.ends_with('_')) name.remove_suffix(1);
            std::uint32_t at = hashOf(name) & (Size - 1);
            while (m_slots[at].text) at = (at + 1) & (Size - 1);
            m_slots[at] = {name.data(), std::uint8_t(name.size()), RtfWords::Word(i)};
            m_rowOrCell[i] = name.starts_with("tr") || name.starts_with("cl");
        }
    }
    RtfWords::Word find(std::string_view w) const {
        // An unknown word ends at the first empty slot. There is one, as the table is at most a
        // quarter full.
        for (std::uint32_t at = hashOf(w) & (Size - 1);; at = (at + 1) & (Size - 1)) {
            const Slot& s = m_slots[at];
            if (!s.text) return RtfWords::Other;
            if (s.length == w.size() && std::memcmp(s.text, w.data(), w.size()) == 0) return s.word;
        }
    }
    // The bound answers false for the families and Other, which come after the listed words.
    bool rowOrCell(RtfWords::Word w) const { return w < m_rowOrCell.size() && m_rowOrCell[w]; }

private:
    // A power of two, as masking with Size - 1 needs.
    static constexpr std::uint32_t Size = 1024;
    struct Slot {
        const char* text = nullptr;
        std::uint8_t length = 0;
        RtfWords::Word word = RtfWords::Other;
    };
    std::array<Slot, Size> m_slots{};
    std::array<bool, RtfWords::trpaddAny> m_rowOrCell{};
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

RtfWords::Word RtfWords::of(std::string_view w) {
    const Word found = table().find(w);
    if (found != Other) return found;
    // No word of the table begins as a family does.
    if (w.starts_with("trpadd")) return trpaddAny;
    if (w.starts_with("clpad")) return clpadAny;
    if (w.starts_with("trbrdr")) return trbrdrAny;
    for (std::string_view prefix : {"ftnn", "sftnn", "aftnn", "saftnn"})
        if (w.starts_with(prefix)) return noteNumbering;
    return Other;
}

bool RtfWords::rowOrCell(Word w) {
    return w == trpaddAny || w == clpadAny || w == trbrdrAny || table().rowOrCell(w);
}

}  // namespace richtext
