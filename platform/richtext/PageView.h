#pragma once
// The page editor widget: pages with gaps as on paper, header and footer on every page (a
// title page's own on the first), zoom, the active part (body, header, footer, first-page
// header and footer, each entered by a click in its band; a table cell is edited in its part),
// caret, selection, keyboard, mouse, clipboard and input-method editing with undo.
//
// Callers hook in through the signals; `keyDown` and `mousePressed` come before the view
// acts and can stop it; `paintOverPage` paints over each page in page pixels (100 %), the
// same coordinates printing uses, so decorations land on screen where they print.
//
// Formatting is done by style conversion: convertSelection() copies the text style of
// every selected run, lets the caller change it, and uses the first equal style of the
// sheet or appends one; tags and hints stay.

#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextCursor>
#include <functional>

namespace richtext {

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // The view shows `doc` (not owned); with none it owns an empty one.
    void setDocument(Document* doc);
    Document* document() const { return m_doc; }

    // --- zoom ---
    enum ZoomMode { CustomZoom, PageWidth, FullPage };
    void setZoomPercent(double percent);  // also switches to CustomZoom
    double zoomPercent() const { return m_zoom * 100; }
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_zoomMode; }
    static constexpr int PageGap = 16;

    // --- parts, caret and selection ---
    Part activePart() const { return m_active; }
    void setActivePart(Part part);  // the caret goes to where it last was in that part
    QTextCursor textCursor() const { return m_cursor[int(m_active)]; }
    void setTextCursor(const QTextCursor& cursor);  // a cursor on one of the three parts
    Item caretItem() const;         // the item at the caret of the active part
    int caretOffset() const;        // caret position within caretItem()
    Item caretTable() const;        // innermost table holding the caret (invalid: none)
    // Selects from an offset in one item to an offset in another (same part).
    void select(const Item& from, int fromOffset, const Item& to, int toOffset);
    bool hasSelection() const { return textCursor().hasSelection(); }
    QString selectedText() const;   // paragraphs separated by "\n"
    int currentPage() const;        // page of the caret (0-based)
    // sideways: also scroll left or right to the caret (inserted blocks keep the page's
    // left edge in view; typing follows the caret).
    void ensureCaretVisible(bool sideways = true);

    // --- styles ---
    int currentTextStyle() const;
    // The style typed text gets next (until the caret moves); with a selection it is applied.
    void setCurrentTextStyle(int styleNo);
    void convertSelection(const std::function<TextStyle(const TextStyle&)>& change);
    void setParagraphStyle(int paraNo);

    // --- editing (all refused while read-only) ---
    void insertText(const QString& text);  // in the current text style
    LoadResult insertStoredDocument(const QByteArray& bytes);
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void cut();
    void copy() const;
    // Ours, else RTF (another word processor's), else a picture, else the text.
    void paste();
    void pasteAsText();
    void selectAll();
    void setReadOnly(bool readOnly);
    // Closed, a tagged run (an element) grows only from inside: text typed at its end or
    // start, and a new paragraph after it, are its neighbours (the designers). Open, the
    // default, typed text takes the format before the caret, tag included.
    void setTaggedRunsClosed(bool closed) { m_closedRuns = closed; }
    bool isReadOnly() const { return m_readOnly; }
    bool isModified() const;
    void setModified(bool modified);

    // --- geometry ---
    QRectF pageRect(int page) const;  // in viewport coordinates
    // Page and page-pixel point under a viewport point; -1 when between pages.
    int pageAt(const QPoint& viewportPos, QPointF* pagePoint = nullptr) const;
    QRect caretRect() const;          // in viewport coordinates

    static constexpr const char* MimeType = "application/x-emr-richtext";

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void caretMoved();
    void currentTextStyleChanged(int styleNo);
    void activePartChanged(Part part);
    // Set *handled to stop the view from acting on the event.
    void mousePressed(QMouseEvent* event, Part part, bool* handled);
    void doubleClicked(Part part);
    void keyDown(QKeyEvent* event, bool* handled);
    void contextMenuRequested(const QPoint& globalPos);
    // *hint starts as the item's own hint; the handler may change it (empty: no tooltip).
    void itemHintRequested(const richtext::Item& item, QString* hint);
    void paintOverPage(QPainter* painter, int page, const QRectF& pageRect);
    void modificationChanged(bool modified);
    void zoomChanged(double percent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab stays in an editable page instead of moving the focus to the next control.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Hit {
        int page = -1;
        Part part = Part::Body;
        int position = -1;
        QPointF pagePoint;
    };
    Hit hitTest(const QPoint& viewportPos) const;
    QPointF pageOrigin(int page) const;
    // Where pages stand in the column of pages, at the zoom and before scrolling: the top of
    // a page, and the page at a height (pages of other sections have their own sizes).
    double pageTop(int page) const;
    int pageAtHeight(double y) const;
    QRectF caretRectOnPage(Part part, int position, int* page) const;
    // Whether page `page` shows header or footer part `band`; the page a band's caret is on.
    bool showsBand(int page, Part band) const;
    int showingPage(Part band) const;
    bool handleMove(QKeyEvent* e);
    bool handleEdit(QKeyEvent* e);
    // Tab and Shift+Tab: the next or previous cell in a table, a tab character in text.
    bool handleTab(QKeyEvent* e);
    bool editable() const;
    QTextCharFormat typingFormat() const;
    void insertTyped(const QString& text);
    void afterCursorChange(bool keepPending = false);
    void updateScrollBars();
    // Repaints a rectangle a part's layout reports (part coordinates) where pages show it.
    void updatePartRect(Part part, const QRectF& r);
    QRect viewportRectOf(int page, const QRectF& pageRect) const;
    void updateZoomForMode();
    void updateHover(const QPoint& viewportPos);
    void clearPreedit();
    QTextCursor& cursor() { return m_cursor[int(m_active)]; }

    Document* m_doc = nullptr;
    std::unique_ptr<Document> m_ownDoc;
    QTextCursor m_cursor[PartCount];
    Part m_active = Part::Body;
    double m_zoom = 1.0;
    ZoomMode m_zoomMode = CustomZoom;
    bool m_readOnly = false;
    bool m_closedRuns = false;
    bool m_caretOn = true;
    bool m_hadSelection = false;
    QRect m_caretShown;  // where the caret was last painted
    bool m_dragging = false;
    // Scrolling to the caret waits until the view has its real size (it is not shown yet).
    bool m_caretVisiblePending = false;
    int m_pendingStyle = -1;
    int m_lastStyle = -1;
    int m_lastPos = -1;
    Part m_lastPart = Part::Body;
    double m_preferredX = -1;
    QString m_preedit;
    QTextCursor m_hover;
    QColor m_hoverColor;
    QBasicTimer m_blink;
};

}  // namespace richtext
