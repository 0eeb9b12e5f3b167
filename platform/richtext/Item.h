#pragma once
// An item of a document as callers see it: a run of text in one style with one tag, a
// picture, a table, a break, a check box or a horizontal line. Items are found by walking
// a part (Document::walkItems) or at a position (Document::itemAt); an Item is a snapshot
// of positions and is stale after the part changes.

#include <QString>

namespace richtext {

// A title page (PageSetup::titlePage) shows the first-page header and footer in place of the
// running ones.
enum class Part { Body, Header, Footer, FirstHeader, FirstFooter };
constexpr int PartCount = 5;
constexpr Part AllParts[PartCount] = {Part::Body, Part::Header, Part::Footer, Part::FirstHeader, Part::FirstFooter};
// The header and footer parts.
constexpr Part BandParts[4] = {Part::Header, Part::Footer, Part::FirstHeader, Part::FirstFooter};
inline bool isFooter(Part p) { return p == Part::Footer || p == Part::FirstFooter; }

enum class ItemKind {
    Text,      // styleNo, tag and hint apply; text from Document::itemText
    Picture,   // name (".JPG"), vertical alignment, data from Document::pictureData
    Table,     // its cells are walked right after it (row by row, merged-away cells skipped)
    Break,     // page break: an empty paragraph after which a new page begins
    CheckBox,  // an inline check box control
    HLine,     // a horizontal line across the paragraph
};

enum class VAlign { Baseline, Middle, Top, Bottom };

// What a field shows: it is worked out as the document is laid out and printed. In the
// walk a field is a character of the text item around it.
enum class Field { PageNumber = 1, PageCount = 2, Date = 3 };

struct Item {
    Part part = Part::Body;
    ItemKind kind = ItemKind::Text;
    int start = -1;   // position in the part's QTextDocument
    int length = 0;   // characters; a table spans its whole frame
    bool paragraphStart = false;  // first item of its paragraph (or of its cell)
    int styleNo = 0;  // text style of text items (and of the paragraph's caret for others)
    QString tag;
    QString hint;
    int depth = 0;        // 0: top level of the part; n: inside n tables
    int index = 0;        // index among the items of its container (the part or the cell)
    int tableStart = -1;  // start of the innermost enclosing table, -1 at top level
    int row = -1;         // cell of the enclosing table holding the item
    int column = -1;

    bool isValid() const { return start >= 0; }
    int end() const { return start + length; }
};

}  // namespace richtext
