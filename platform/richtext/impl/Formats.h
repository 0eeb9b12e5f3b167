#pragma once
// Where tags, hints and style numbers live in Qt's formats, and how styles become formats.

#include "platform/richtext/Item.h"
#include "platform/richtext/StyleSheet.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTableFormat>

class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace richtext::fmt {

enum Property {
    StyleNo = QTextFormat::UserProperty + 1,  // int: text style of a character
    Tag,                                      // QString, on characters, tables, line and break paragraphs
    Hint,                                     // QString, likewise
    PictureName,                              // QString, ".JPG"
    PictureKey,                               // int: key of the picture's bytes in the document
    Checked,                                  // bool, check boxes
    ParaNo,                                   // int: paragraph style of a block
    BlockKind,                                // int: BlockKindValue
    CellBorders,                              // int on a table cell: OwnBorders | visible sides
    FieldKind,                                // int: FieldKindValue of a field object
    ColumnEdges,                              // QList<int> on a table: the right edges of its
                                              // columns in twips, as an RTF file gave them
    KeepRules,                                // int on a block: KeepRule flags of its style
    NoteMark,                                 // QString: the mark a note object shows
    NoteBody,                                 // QByteArray on a note's reference: the note's
                                              // paragraphs as a stored flow (NoteBook.h)
    BoxBody,                                  // QByteArray on a box's anchor: the box's
                                              // paragraphs as a stored flow
    BoxPlace,                                 // QList<int> on a box's anchor: BoxPlaceIndex
    SectionPage,                              // QList<double> on a page break: the page set-up of
                                              // the pages after it (SectionPage.h)
};

// A floating text box's place: its edges in twips from the origins its kinds give, how text
// wraps around it (RTF's \shpwr numbers; the flow leaves it no room) and the room between its
// edges and its text in twips.
enum BoxPlaceIndex { BoxLeft, BoxTop, BoxRight, BoxBottom, BoxFromX, BoxFromY, BoxWrap,
                     BoxInsetLeft, BoxInsetTop, BoxInsetRight, BoxInsetBottom, BoxPlaceSize };
enum BoxOrigin { FromMargin = 0, FromPage = 1, FromParagraph = 2 };

// How a paragraph lets pages break (see ParaStyle).
enum KeepRule { KeepWithNext = 1, KeepTogether = 2, WidowControl = 4 };

// Fields the document shows as it is laid out and printed.
enum FieldKindValue { PageNumberField = 1, PageCountField = 2, DateField = 3 };

enum BlockKindValue { NormalBlock = 0, BreakBlock = 1, LineBlock = 2 };

// Sides of a table cell; a cell with borders of its own carries OwnBorders with its visible sides.
enum BorderSide { LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15, OwnBorders = 16 };

constexpr int CheckBoxObject = QTextFormat::UserObject + 1;
constexpr int FieldObject = QTextFormat::UserObject + 2;
// A footnote's mark: in the text, its reference carrying the note (NoteBody); in the note,
// the note's own number (no body).
constexpr int NoteObject = QTextFormat::UserObject + 3;
// A floating text box's anchor: shows nothing and takes no room; the box (BoxBody) is drawn at
// its place (BoxPlace) on the anchor's page.
constexpr int BoxObject = QTextFormat::UserObject + 4;
constexpr double CheckBoxSize = 13;

QTextCharFormat textFormat(const StyleSheet& sheet, int styleNo, const QString& tag, const QString& hint);
QTextBlockFormat blockFormat(const StyleSheet& sheet, int paraNo);
int blockKind(const QTextBlockFormat& f);
// Sets the caret format of the cursor's paragraph. The first paragraph of a table cell
// keeps the cell's own format (spans, alignment, background) there, so it is merged without
// the caret style's background and vertical alignment.
void setParagraphCaretFormat(QTextCursor& c, const QTextCharFormat& f);
// The same for a cursor known to stand in the first paragraph of a cell.
void setCellCaretFormat(QTextCursor& c, const QTextCharFormat& f);
// The grid every table is drawn with: solid black lines, one per edge between cells.
void setTableGrid(QTextTableFormat& f);
// Gives every cell its four edges as Qt's: tables are drawn collapsed, so an edge two cells
// (or a cell and the table's frame) share is one line of the table's line width; an edge
// a cell's own borders hide is hidden for the cell across it too. Without own borders a
// cell shows all four sides where the table has lines and none where it has not.
void applyCellBorders(QTextTable* t);
// The four edges applyCellBorders gives a cell of a table none of whose cells has borders
// of its own.
void setGridSides(QTextCharFormat& cell, const QTextTableFormat& table);
// Padding of a cell's sides that the cell gives itself (the rest are the table's), as
// LeftSide | TopSide | RightSide | BottomSide.
int ownPaddingSides(const QTextCharFormat& cell);
qreal cellPadding(const QTextCharFormat& cell, int side, const QTextTableFormat& table);
void setCellPadding(QTextCharFormat& cell, int side, qreal padding);
void clearCellPaddings(QTextCharFormat& cell);
bool hasCellPaddings(const QTextDocument* part);
// Visible sides of a cell: its own, else all with the grid on and none with it off.
int visibleSides(const QTextTableCell& cell, bool grid);
bool hasCellBorders(const QTextDocument* part);
// Some table stands off the left margin (a table of another word processor's file).
bool hasTableIndents(const QTextDocument* part);
// The widths of columns between right edges in twips, the first from `left` (the table's
// left edge), as percents of the whole; empty where the edges make none.
QList<double> columnPercents(const QList<int>& edges, int columns, int left = 0);
// The character format of a note object in text of format `text`.
QTextCharFormat noteFormat(const QTextCharFormat& text, const QString& mark, const QByteArray& body = {});
bool isNoteReference(const QTextFormat& f);
// The character format of a box's anchor in text of format `text`; `place` has BoxPlaceSize
// numbers.
QTextCharFormat boxFormat(const QTextCharFormat& text, const QByteArray& body, const QList<int>& place);
bool isBoxAnchor(const QTextFormat& f);
VAlign vAlign(const QTextCharFormat& f);
void setVAlign(QTextCharFormat& f, VAlign a);

}  // namespace richtext::fmt
