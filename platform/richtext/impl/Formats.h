#pragma once
// Where tags, hints and style numbers live in Qt's formats, and how styles become formats.

#include "platform/richtext/Item.h"
#include "platform/richtext/StyleSheet.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTableFormat>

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
};

enum BlockKindValue { NormalBlock = 0, BreakBlock = 1, LineBlock = 2 };

constexpr int CheckBoxObject = QTextFormat::UserObject + 1;
constexpr double CheckBoxSize = 13;

QTextCharFormat textFormat(const StyleSheet& sheet, int styleNo, const QString& tag, const QString& hint);
QTextBlockFormat blockFormat(const StyleSheet& sheet, int paraNo);
int blockKind(const QTextBlockFormat& f);
// Sets the caret format of the cursor's paragraph. The first paragraph of a table cell
// keeps the cell's own format (spans, alignment) there, so it is merged, not replaced.
void setParagraphCaretFormat(QTextCursor& c, const QTextCharFormat& f);
// The grid every table is drawn with: solid black lines between cells.
void setTableGrid(QTextTableFormat& f);
VAlign vAlign(const QTextCharFormat& f);
void setVAlign(QTextCharFormat& f, VAlign a);

}  // namespace richtext::fmt
