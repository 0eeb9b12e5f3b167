#pragma once
// The dialogs of the editing commands. Each is built when asked for and run through the
// dialog runner, so tests fill its fields (found by object name) and answer it without a
// modal loop. Every answer is empty when the dialog is cancelled.

#include "platform/richtext/Document.h"
#include "platform/richtext/Editing.h"

#include <QColor>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace richtext {

class CommandDialogs {
public:
    // Runs a modal dialog; answers its result code (QDialog::Accepted or Rejected).
    using DialogRunner = std::function<int(QDialog& dialog)>;
    static void setDialogRunner(DialogRunner runner);  // empty: QDialog::exec
    static int run(QDialog& dialog);

    // File choice ("open" or "save"); tests replace it.
    using FileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& filter,
                                              bool save)>;
    static void setFileChooser(FileChooser chooser);
    static QString chooseFile(QWidget* parent, const QString& title, const QString& filter, bool save);

    struct TableSize {
        int rows = 2;
        int columns = 2;
    };
    // Fields "rows", "columns".
    static std::optional<TableSize> askTableSize(QWidget* parent);
    // Fields "symbols" (a table of characters), "symbol" (the chosen text).
    static std::optional<QString> askSymbol(QWidget* parent);
    // Fields "family", "size", "bold", "italic", "underline", "strikeOut"; advanced adds
    // "overline", "allCaps", "superscript", "subscript", "spacing".
    static std::optional<TextStyle> askTextStyle(QWidget* parent, const TextStyle& initial, bool advanced);
    // Fields "alignment", "leftIndent", "rightIndent", "firstIndent", "spaceBefore",
    // "spaceAfter", "lineSpacing", "keepWithNext", "keepTogether", "widowControl". The dialog
    // is titled "段落" unless a title is given.
    static std::optional<ParaStyle> askParagraph(QWidget* parent, const ParaStyle& initial,
                                                 const QString& title = QString());
    // Fields "border", "cellPadding".
    static std::optional<TableLook> askTableLook(QWidget* parent, const TableLook& initial);
    // Field "kinds": 0 none, 1 bullets, 2 numbers.
    static std::optional<Editing::ListKind> askList(QWidget* parent, Editing::ListKind initial);
    // Field "formats": 0 with its formats, 1 as plain text.
    static std::optional<int> askPasteFormat(QWidget* parent);
    // Find (and replace) on the view's active part while the dialog is open: fields
    // "findText", "replaceText", "caseSensitive", "wholeWords"; buttons "findNext",
    // "replaceNext", "replaceAll".
    static void findReplace(QWidget* parent, PageView& view, bool replace);
    // Field "noteText": a footnote's text, its lines its paragraphs.
    static std::optional<QString> askNoteText(QWidget* parent, const QString& initial);
    // Field "color"; the "none" button answers an invalid colour.
    static std::optional<QColor> askColor(QWidget* parent, const QString& title, const QColor& initial,
                                          bool allowNone);
};

}  // namespace richtext
