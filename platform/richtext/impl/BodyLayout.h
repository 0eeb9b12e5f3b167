#pragma once
// The document layout of the body part. It paginates as Qt's own layout does (same line
// and page breaks, tables split over pages, margins on every page), but keeps each
// paragraph's and table's layout: an edit lays out again only the paragraph or the cells it
// touched, moves what follows (lines are broken again nowhere, only spread over the page
// breaks that move through them), and stops as soon as the flow is back where it was.
// It reports the body rectangles an edit changed through update(). Footnotes referred to
// in the body are set at the foot of their reference's page (see NoteBook.h); an edit of a
// paragraph anchoring floating text boxes reports its whole pages, where the boxes stand. A
// page break beginning a section of its own page set-up puts the pages after it in that
// section's band (PageBands.h).

#include "platform/richtext/PageSetup.h"
#include "platform/richtext/impl/FlowLayouter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextFrameFormat>
#include <functional>

namespace richtext {

class BodyLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit BodyLayout(QTextDocument* doc);
    ~BodyLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Takes what Qt still holds as changed for what the layout just did, when nothing was
    // edited since it laid out the whole body.
    void settle();

    // Where the body's footnotes come from; the pieces of them set on a page, in order.
    void setNotes(NoteBook* notes) { m_notes = notes; }
    NoteBook* notes() const { return m_notes; }
    std::vector<const NotePiece*> notesOn(int page) const;
    // What they take at the foot of the page's body band, the rule above them included.
    static Fixed notesHeight(const std::vector<const NotePiece*>& pieces);

    // Where sections of their own page set-up stand (the document keeps them); the set-up
    // of a page whose section has one (none: the document's).
    void setBands(const PageBands* bands) { m_bands = bands; }
    const PageSetup* sectionSetupOf(int page) const;
    // Laid out as the bands now are (with or without sections, of their revision).
    bool laidWith(const PageBands& bands) const;

    // Paragraphs, those in table cells too, that may have lines between two body heights;
    // `anchorsOnly`: only those anchoring floating text boxes.
    void forEachBlockIn(qreal top, qreal bottom, const std::function<void(const QTextBlock&)>& visit,
                        bool anchorsOnly = false) const;

protected:
    void documentChanged(int from, int oldLength, int length) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format) override;

private:
    FlowState bodyState() const;
    void layoutAll();
    void layoutChange(int from, int oldLength, int length);
    void finish(const FlowState& s, QRectF changed);
    std::vector<FlowItem> scan(int from, int to, std::vector<FlowItem>& old);
    // Index of the first body item that may reach down to `y`.
    int firstItemReaching(qreal y) const;
    const TableBox* findTable(const QTextFrame* frame) const;

    FlowLayouter m_layouter;
    NoteBook* m_notes = nullptr;
    const PageBands* m_bands = nullptr;
    int m_bandsRevision = -1;
    bool m_bandsAny = false;
    std::vector<std::pair<int, PageSetup>> m_sections;  // first page, set-up; by page
    FlowBox m_body;
    bool m_valid = false;
    bool m_settling = false;
    int m_laidRevision = -1;  // the document's revision at the last whole layout
    QTextFrameFormat m_frameFormat;
    QSizeF m_pageSize;
    QSizeF m_size;
    int m_pages = 1;
};

}  // namespace richtext
