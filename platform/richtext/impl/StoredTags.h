#pragma once
// Record kinds of the stored form.

namespace richtext::stored {

constexpr char Prefix[] = "-8 ";
constexpr int Version = 1;
// Version 2 adds a byte of further character effects to each text style and a background
// and a no-wrap flag to each paragraph style; documents without them stay version 1.
constexpr int ExtendedVersion = 2;
// Version 3 is version 2 with a byte of the cell's own borders on each table cell;
// documents without such cells stay version 1 or 2.
constexpr int CellBorderVersion = 3;
// Version 4 is version 3 with the page background (colour, picture) after the page set-up;
// documents without a background stay version 1 to 3.
constexpr int BackgroundVersion = 4;
// Version 5 is version 4 with the padding a table cell gives its own sides after the cell's
// borders: a byte of those sides (left 1, top 2, right 4, bottom 8), then each one's padding
// in that order; documents without such cells stay version 1 to 4.
constexpr int CellPaddingVersion = 5;
// Version 6 is version 5 with each paragraph style's line rule (a byte: proportional 0,
// exact 1, at least 2) and line height after its other fields; documents whose lines all
// follow their percentage stay version 1 to 5.
constexpr int LineRuleVersion = 6;
// Version 7 is version 6 with a byte of page flags after the page set-up's lengths (1: the
// first page without header and footer) and with field runs (a byte of the field's kind);
// documents without either stay version 1 to 6.
constexpr int PageFlagsVersion = 7;
// Version 8 is version 7 with each table's left indent from the margin (a double, pixels;
// negative in the margin) after its alignment; documents whose tables all stand on the
// margin stay version 1 to 7.
constexpr int TableIndentVersion = 8;
// Version 9 is version 8 with a byte of each paragraph style's page keeping after its line
// rule (KeepRule flags); documents whose paragraphs keep nothing stay version 1 to 8.
constexpr int KeepVersion = 9;
// Version 10 is version 9 with note runs: a note's mark and, on its reference in the text, the
// note's paragraphs as a flow of their own; documents without notes stay version 1 to 9.
constexpr int NoteVersion = 10;
// Version 11 is version 10 with box runs: a floating text box's anchor, its place (eleven
// numbers, fmt::BoxPlaceIndex) and its paragraphs as a flow of their own; documents without
// boxes stay version 1 to 10.
constexpr int BoxVersion = 11;
// Version 12 is version 11 with two more flows after the footer: the first page's own header
// and footer (shown on a title page); documents whose first-page bands are empty stay
// version 1 to 11.
constexpr int FirstPageVersion = 12;
// Version 13 is version 12 with, on each page break paragraph, a byte telling whether it
// begins a section of its own page set-up and then that set-up (SectionPage::Numbers
// doubles); documents without such breaks stay version 1 to 12.
constexpr int SectionVersion = 13;
enum PageFlag { TitlePageFlag = 1 };
constexpr int EndMark = 0xEE;

enum Element { BlockElement = 1, TableElement = 2 };
enum RunType { TextRun = 1, PictureRun = 2, CheckBoxRun = 3, FieldRun = 4, NoteRun = 5, BoxRun = 6 };

constexpr int MaxDepth = 16;
constexpr int MaxBoxDepth = 3;  // boxes in boxes (a picture placed in a box's text)
constexpr int MaxCells = 100000;

}  // namespace richtext::stored
