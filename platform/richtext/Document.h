#pragma once
// A page document: body, header and footer (and a title page's own header and footer), each
// a QTextDocument, sharing one style sheet and one page set-up (later sections may bring their
// own); the picture store; the walk over items; page geometry and painting.
//
// Positions are those of the part's QTextDocument. Build content with the insert*
// functions (they set the style number, tag and hint properties the walk and the stored
// form rely on); callers may use QTextCursor for everything else (moving, selecting,
// removing). Every QTextCursor edit is undoable in that part.
//
//   richtext::Document doc;
//   QTextCursor c(doc.part(richtext::Part::Body));
//   doc.insertText(c, "体温 ", 0);
//   doc.insertText(c, "36.5", 1, guid);            // an element: style 1, tagged by its GUID
//   doc.walkItems(richtext::Part::Body, [&](const richtext::Item& it) { ... });

#include "platform/richtext/Item.h"
#include "platform/richtext/PageSetup.h"
#include "platform/richtext/StyleSheet.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;
class QTextTable;

namespace richtext {

struct TableLook {
    double border = 1;        // grid line width in pixels, 0: no lines
    double cellPadding = 2;
    QList<double> columnPercents;  // empty: equal columns
};

class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    QTextDocument* part(Part p) const;

    StyleSheet& styles();
    const StyleSheet& styles() const;
    // Re-applies every style's look to the text that uses it (after setTextStyle on a used
    // number). Clears the undo history; leaves the modified flags alone.
    void refreshStyles();

    // The first section's page set-up, the document's. A later section may have one of its
    // own, carried by the page break that begins it: pageSetup(page) is that of a page.
    const PageSetup& pageSetup() const;
    PageSetup pageSetup(int page) const;
    bool hasSectionPages() const;  // some page break brings a set-up of its own
    // A change of the body margins (page set-up, or a header or footer that grows past its
    // margin) ends the body's undo history: margins are not undoable edits.
    void setPageSetup(const PageSetup& setup);

    // --- pages (pixels at 100 %; page coordinates have (0,0) at the paper's top-left) ---
    int pageCount() const;
    // The share of the body's strip each page takes: the page, or where later sections have
    // larger paper, the largest (page `page` of the body begins at page * height).
    QSizeF pageSize() const;
    QRectF headerRect() const;  // where the header part is drawn on the first section's pages
    QRectF footerRect() const;
    QRectF bandRect(Part band) const;  // where a header or footer part is drawn on such a page
    // The header and footer page `page` shows: a title page's own on the first page.
    Part headerOf(int page) const;
    Part footerOf(int page) const;
    QRectF bodyRect() const;    // the body band of such a page (between the effective margins)
    // The same for page `page`, by its own set-up.
    QSizeF pageSize(int page) const;
    QRectF bandRect(Part band, int page) const;
    QRectF bodyRect(int page) const;
    // Draws page `page` (0-based): white paper, header, body band, footer. `forPrint`
    // leaves out what only the screen shows (hover highlights, caret).
    void drawPage(QPainter* painter, int page, bool forPrint = true) const;
    // Page of a body position (0-based).
    int pageOfPosition(int position) const;

    // --- building ---
    QTextCharFormat textFormat(int styleNo, const QString& tag = {}, const QString& hint = {}) const;
    void insertText(QTextCursor& c, const QString& text, int styleNo, const QString& tag = {},
                    const QString& hint = {});
    // Keeps `encoded` (the file's bytes) for the stored form; `name` is the picture's name
    // such as ".JPG". False when the bytes are no picture (nothing is inserted).
    // `size` is the size shown (empty: the picture's own size).
    bool insertPicture(QTextCursor& c, const QByteArray& encoded, const QString& name,
                       VAlign align = VAlign::Baseline, const QString& tag = {}, const QString& hint = {},
                       const QSizeF& size = {});
    void insertPicture(QTextCursor& c, const QImage& image, const QString& name,
                       VAlign align = VAlign::Baseline, const QString& tag = {}, const QString& hint = {});
    void insertCheckBox(QTextCursor& c, bool checked, const QString& tag = {}, const QString& hint = {});
    // The page it is printed on, the page count or today's date, in text style `styleNo`.
    void insertField(QTextCursor& c, Field field, int styleNo, const QString& tag = {}, const QString& hint = {});
    // A horizontal line or a page break is a paragraph of its own: inserted after the
    // cursor's paragraph (an empty paragraph is reused), the cursor lands after it.
    void insertHLine(QTextCursor& c, const QString& tag = {}, const QString& hint = {});
    void insertBreak(QTextCursor& c);
    QTextTable* insertTable(QTextCursor& c, int rows, int columns, const TableLook& look = {},
                            const QString& tag = {}, const QString& hint = {});
    void setParagraphStyle(QTextCursor& c, int paraNo);

    // --- items ---
    // Walks a part's items in order; a table's cells follow the table item, row by row,
    // column by column, nested tables recursively, merged-away cells skipped.
    void walkItems(Part p, const std::function<void(const Item&)>& visit) const;
    // Header, then body, then footer, then the first page's header and footer.
    void walkAllItems(const std::function<void(const Item&)>& visit) const;
    std::vector<Item> items(Part p) const;
    // The innermost item at a caret position: the item holding the character before the
    // caret within its paragraph, else the paragraph's first item.
    Item itemAt(Part p, int position) const;
    // The innermost table holding `position`, or an invalid item.
    Item tableAt(Part p, int position) const;
    std::vector<Item> cellItems(const Item& table, int row, int column) const;
    QTextTable* table(const Item& tableItem) const;

    QString itemText(const Item& item) const;
    // Replaces a text item's text keeping its style, tag and hint (one undo step).
    bool setItemText(const Item& item, const QString& text);
    // Works for text, pictures, check boxes, lines and tables.
    bool setItemTag(const Item& item, const QString& tag);
    bool setItemHint(const Item& item, const QString& hint);
    // Calls `change` for every item of the part; a returned text replaces the item's text
    // (style and tag kept). One undo step; returns how many items changed.
    int rewriteItemTexts(Part p, const std::function<std::optional<QString>(const Item&)>& change);

    QImage picture(const Item& item) const;
    QByteArray pictureData(const Item& item) const;
    QString pictureName(const Item& item) const;
    VAlign pictureAlign(const Item& item) const;
    // Replaces the picture of a picture item (name and tag kept unless given).
    bool setPicture(const Item& item, const QByteArray& encoded);
    bool isChecked(const Item& checkBox) const;
    bool setChecked(const Item& checkBox, bool checked);

    // --- footnotes ---
    // A footnote is printed at the foot of the page of its reference, a character of the
    // text that shows the note's mark; deleting it deletes the note (undo brings it back).
    struct Footnote {
        int position = -1;  // of the reference in its part
        QString mark;
        QString text;       // the note's paragraphs, its own number (the mark) first
    };
    std::vector<Footnote> footnotes(Part p = Part::Body) const;
    // The note referred to at `position` (none where no reference is).
    std::optional<Footnote> footnote(Part p, int position) const;
    // Gives the note referred to at `position` the paragraphs of `text` (lines), its own
    // number and the look of its first text kept; one undo step. False where no note is.
    bool setFootnoteText(Part p, int position, const QString& text);

    // Empties all parts and their undo stacks; styles and page set-up stay.
    void clear();
    bool isModified() const;
    void setModified(bool modified);

    // Line breaking of all parts: anywhere (also inside a word), or at word
    // boundaries where a line has one.
    void setWrapAnywhere(bool anywhere);
    bool wrapsAnywhere() const;

    // The picture store (used by the stored form and the clipboard).
    int storePicture(const QByteArray& encoded);
    QByteArray storedPicture(int key) const;

    // Called after a part's text is drawn, once per piece of a line in one text style, in
    // the coordinates the text was drawn in, the pen in the text's colour: marks over text.
    using TextRunPainter = std::function<void(QPainter* painter, int styleNo, const QRectF& run)>;
    void setTextRunPainter(TextRunPainter painter);
    const TextRunPainter& textRunPainter() const;

signals:
    void pagesChanged();       // page count or page geometry changed
    void contentsChanged();    // any part changed
    void modificationChanged(bool modified);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void relayout();
    void remeasureFields();
};

}  // namespace richtext
