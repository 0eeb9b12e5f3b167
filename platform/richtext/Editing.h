#pragma once
// The editing commands on the active part of a page view, usable without any dialog:
// character formats (as style conversions), paragraph formats (as paragraph-style
// conversions), case changes, find and replace, page breaks and the inserting commands.
// Every command that changes the document is one undo step; all are refused while the
// view is read-only.

#include "platform/richtext/TextStyle.h"

#include <QColor>
#include <QString>
#include <functional>

namespace richtext {

class Document;
class PageView;

struct FindOptions {
    bool caseSensitive = false;
    bool wholeWords = false;
    bool backward = false;
};

class Editing {
public:
    // --- style conversion ---
    // The caller's handler gets the style under conversion and its code and returns the
    // changed copy; the result is the first equal style or a new one appended.
    using ConversionHandler = std::function<TextStyle(const TextStyle& style, int code)>;
    // Converts the selected text, or with no selection the style typed next.
    static void convertStyle(PageView& view, int code, const ConversionHandler& handler);
    // The style number a conversion gives for one style (find equal or append).
    static int convertedStyle(PageView& view, int styleNo, int code, const ConversionHandler& handler);

    // --- character ---
    enum Effect { Bold, Italic, Underline, StrikeOut, Overline, AllCaps, Superscript, Subscript };
    static bool hasEffect(const PageView& view, Effect effect);  // at the caret
    static void toggleEffect(PageView& view, Effect effect);
    static void setFontFamily(PageView& view, const QString& family);
    static void setPointSize(PageView& view, double points);
    static void growFont(PageView& view);    // to the next size of the size list
    static void shrinkFont(PageView& view);
    static void changePointSize(PageView& view, double delta);  // by points
    static void setTextColor(PageView& view, const QColor& color);
    static void setTextBackground(PageView& view, const QColor& color);  // invalid: none
    static void setTextStyleLook(PageView& view, const TextStyle& look);  // the font dialog
    enum Case { LowerCase, UpperCase, TitleCase, ToggleCase };
    static void changeCase(PageView& view, Case mode);

    // Stretches each short line of the caret's paragraph to its right limit (the width the
    // layout gives the line: page width less the margins and the paragraph's indents): its
    // first characters, one per missing pixel, get the style of conversion `code` (the
    // caller's handler gives them a spacing of 1 pixel), so every line keeps its break.
    // Lines already widened count only their plain characters. One undo step.
    static void justifyLines(PageView& view, int code, const ConversionHandler& handler);

    // --- paragraph ---
    static void convertParagraphs(PageView& view, const std::function<ParaStyle(const ParaStyle&)>& change);
    static ParaStyle currentParagraph(const PageView& view);
    static void setAlignment(PageView& view, Qt::Alignment alignment);
    static constexpr double IndentStep = 24;  // pixels
    static void increaseIndent(PageView& view);
    static void decreaseIndent(PageView& view);
    static void setLineSpacing(PageView& view, int percent);
    static void setParagraphColor(PageView& view, const QColor& color);  // invalid: none
    static void toggleWordWrap(PageView& view);
    // Bullets and numbers are text at the start of each paragraph, so they keep with the
    // document everywhere; applying the same kind again takes them away.
    enum ListKind { NoList, Bullets, Numbers };
    static ListKind listKind(const PageView& view);
    static void setList(PageView& view, ListKind kind);

    // --- edit ---
    // Selects the next match after the caret (wrapping round once); false when none.
    static bool find(PageView& view, const QString& text, const FindOptions& options = {});
    // Replaces the selection when it is a match, then finds the next one.
    static bool replaceNext(PageView& view, const QString& text, const QString& with,
                            const FindOptions& options = {});
    static int replaceAll(PageView& view, const QString& text, const QString& with,
                          const FindOptions& options = {});
    static void insertPageBreak(PageView& view);
    // Removes the page break at or right before the caret's paragraph; false when none.
    static bool removePageBreak(PageView& view);

    // --- insert ---
    static bool insertTable(PageView& view, int rows, int columns);
    static void insertHLine(PageView& view);
    static void insertSymbol(PageView& view, const QString& symbol);
    // JPEG, PNG, BMP and ICO; a file that cannot be read shows a message and inserts nothing.
    // The picture is named `name`, or without one by its extension (".JPG" for JPEG files).
    static bool insertPictureFile(PageView& view, const QString& path, const QString& name = {});
    static void insertCheckBox(PageView& view, bool checked = false);
    static QString pictureFilter();  // for the open dialog

    // --- preview ---
    // Preview hides the background colour of every text style (element highlights) and
    // gives them back when it ends. Leave preview before saving: the sheet is what is stored.
    static void setPreviewMode(Document& doc, bool on);
    static bool isPreviewMode(const Document& doc);
};

}  // namespace richtext
