/*
 * Keeps a rich text as separate Qt documents, one for the body and one for each header or footer,
 * and lays them out together as pages. Edits that change a band's size, or bring in a page break
 * with a set-up of its own, lead to relayout(), which measures the bands, then sets the body's
 * margins and page size. A changed page count re-measures the page number fields and is announced
 * by pagesChanged. Pictures, check boxes, fields and notes are single characters whose formats
 * carry their data. Items come from walking a part and hold plain positions, so they must be
 * fetched again once the text has changed.
 */
#include "platform/richtext/Document.h"

#include "platform/richtext/PageBackground.h"

#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/CheckBoxHandler.h"
#include "platform/richtext/impl/FieldHandler.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/ItemWalker.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/NoteHandler.h"
#include "platform/richtext/impl/PageBands.h"
#include "platform/richtext/impl/PagePainter.h"
#include "platform/richtext/impl/SectionPage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QUrl>

namespace richtext {

namespace {

// The resource added to the documents and the name in an image format must be the same URL, or Qt
// finds no picture to draw; key 3 gives "emrpic:3" for both.
QUrl pictureUrl(int key) { return QUrl(QStringLiteral("emrpic:%1").arg(key)); }

}  // namespace

// State shared by layout, building and item access. The body's layout holds pointers to the notes
// and the bands in here, so the struct stays at one address for the life of the Document.
struct Document::Impl {
    StyleSheet sheet;
    PageSetup setup;
    // Indexed by Part. The documents are QObject children of the Document, which deletes them;
    // these pointers own nothing.
    QTextDocument* docs[PartCount] = {};
    CheckBoxHandler* checkBoxes = nullptr;
    FieldHandler* fields = nullptr;
    NoteHandler* noteMarks = nullptr;
    std::unique_ptr<NoteBook> notes;
    int fieldDigits = 1;  // digits of the page count the fields were measured with
    // The bytes as they were handed in, by picture key; storePicture() fills this and the decoded
    // images together, so a key is in both or in neither.
    QHash<int, QByteArray> pictures;
    QHash<int, QImage> images;
    // Starts at 1 because 0 is storePicture()'s sign of failure, and also what intProperty() gives
    // for a format without a key.
    int nextPicture = 1;
    // Written by relayout() and read by bodyRect(); they include the room an overflowing header or
    // footer takes.
    double top = 0, bottom = 0;  // effective body margins
    PageBands bands;
    // Spares relayout() a scan of the body while no such break has come in; the scan itself sets
    // it back once none is left.
    bool sectionsSeen = false;  // some body page break may carry a set-up of its own
    // The count last announced; a new one is compared with it, so pagesChanged follows real
    // changes of the count.
    int pages = 1;
    // Set while relayout() works: its own width and margin changes emit the signals that call it.
    bool relayingOut = false;
    TextRunPainter runPainter;

    QTextDocument* doc(Part p) const { return docs[int(p)]; }
};

// Sets up each part in full before the band and body connections are made, since those look the
// parts up by Part; the closing relayout() then gives the body its first page size.
Document::Document(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    d->checkBoxes = new CheckBoxHandler(this);
    d->fields = new FieldHandler(this);
    d->noteMarks = new NoteHandler(this);
    d->notes = std::make_unique<NoteBook>(*this, d->noteMarks);
    for (int i = 0; i < PartCount; ++i) {
        auto* td = new QTextDocument(this);
        // Margins come from the page set-up alone; Qt's default document margin would be added to
        // them.
        td->setDocumentMargin(0);
        td->setDefaultFont(d->sheet.font(0));
        // The body keeps its layout between edits; header and footer are short.
        if (i == int(Part::Body)) {
            auto* body = new BodyLayout(td);
            body->setNotes(d->notes.get());
            body->setBands(&d->bands);
            td->setDocumentLayout(body);
        }
        // Handlers belong to a layout, not to the document, so they are registered after the body
        // has got its own layout; replacing the layout later would lose them.
        td->documentLayout()->registerHandler(fmt::CheckBoxObject, d->checkBoxes);
        td->documentLayout()->registerHandler(fmt::FieldObject, d->fields);
        td->documentLayout()->registerHandler(fmt::NoteObject, d->noteMarks);
        td->documentLayout()->registerHandler(fmt::BoxObject, d->noteMarks);  // a box's anchor: no mark
        QTextCursor(td).setBlockCharFormat(textFormat(0));
        // Switching the history off empties it, and switching it on again starts a fresh one.
        td->setUndoRedoEnabled(false);  // the first block's format is no user step
        td->setUndoRedoEnabled(true);
        // Comes before the connections, so setting up a part is not reported as a change by the
        // user.
        td->setModified(false);
        d->docs[i] = td;
        connect(td, &QTextDocument::contentsChanged, this, &Document::contentsChanged);
        // One part's flag says little about the whole, so the signal carries the state of all
        // parts together. It may repeat the same value when a second part changes.
        connect(td, &QTextDocument::modificationChanged, this, [this] { emit modificationChanged(isModified()); });
    }
    for (Part p : BandParts) {
        connect(d->doc(p)->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &Document::relayout);
        // The first character typed into an empty band gives it room (its height stays).
        connect(d->doc(p), &QTextDocument::contentsChanged, this, &Document::relayout);
    }
    // A page break with a set-up of its own coming in (a document read, a paste) may need
    // pages of another size: the strip is measured again.
    connect(d->doc(Part::Body), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        // The margins relayout() sets are a document change as well; without this test that change
        // would be scanned for breaks again.
        if (d->relayingOut) return;
        QTextDocument* body = d->doc(Part::Body);
        // When from + added lies behind the last block, this is an invalid block and the loop
        // below simply runs to the end of the body.
        const QTextBlock end = body->findBlock(from + added);
        for (QTextBlock b = body->findBlock(from); b.isValid(); b = b.next()) {
            if (SectionPage::begins(b.blockFormat())) {
                // Must be set before relayout() runs, which looks for section set-ups only when
                // this is true.
                d->sectionsSeen = true;
                // A part being filled without a page is laid out when it gets one; a paste
                // puts its page back itself, and the strip follows after it.
                if (body->pageSize().isNull()) QTimer::singleShot(0, this, &Document::relayout);
                else relayout();
                // One such break is enough, since relayout() goes through the body for the others
                // itself.
                return;
            }
            // Tested after the block was looked at, so the last block the change touches is
            // checked too.
            if (b == end) break;
        }
    });
    connect(d->doc(Part::Body)->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] {
                // This also runs while relayout() is setting the page size. It stores the new
                // count, so the comparison at the end of relayout() then finds no difference and
                // the change is not announced twice.
                const int n = pageCount();
                if (n != d->pages) {
                    d->pages = n;
                    remeasureFields();
                    emit pagesChanged();
                }
            });
    relayout();
}

// The members go before the QObject base deletes the child documents, so the layout is still there
// when the NoteBook is gone; its pointer is cleared while both exist.
Document::~Document() {
    // The body's layout outlives the notes it asks.
    static_cast<BodyLayout*>(d->doc(Part::Body)->documentLayout())->setNotes(nullptr);
}

QTextDocument* Document::part(Part p) const { return d->doc(p); }
StyleSheet& Document::styles() { return d->sheet; }
const StyleSheet& Document::styles() const { return d->sheet; }
const PageSetup& Document::pageSetup() const { return d->setup; }

void Document::setPageSetup(const PageSetup& setup) {
    // Kept within what the stored form holds, whoever sets it (an RTF file may ask for a
    // paper of a few millimetres): a saved record always opens again.
    d->setup = setup.bounded();
    relayout();
    // Sent even when the count stays the same, as the pages may have another size. If relayout()
    // finds a new count too, listeners get the signal twice.
    emit pagesChanged();
}

// Works in a fixed order, each step using the one before: largest paper, band width, band heights,
// body margins, page size. Calls that arrive while it runs return at once.
void Document::relayout() {
    if (d->relayingOut) return;
    d->relayingOut = true;
    QTextDocument* body = d->doc(Part::Body);
    // Each page takes the strip's share of the largest paper its sections have.
    QSizeF size = d->setup.pageSizePx();
    if (d->sectionsSeen) {
        // Found afresh on each scan, so deleting the last section break brings the document back
        // to a single set-up.
        d->bands.any = false;
        for (auto it = body->rootFrame()->begin(); !it.atEnd(); ++it) {
            // Only paragraphs directly in the root frame can start a section; tables and other
            // frames are stepped over whole.
            if (it.currentFrame()) continue;
            if (const std::optional<PageSetup> s = SectionPage::of(it.currentBlock().blockFormat())) {
                d->bands.any = true;
                // Width and height grow separately: papers of 800 x 1100 and 1100 x 800 give a
                // share of 1100 x 1100, in which either fits.
                size = size.expandedTo(s->pageSizePx());
            }
        }
        d->sectionsSeen = d->bands.any;
    }
    const QMarginsF m = d->setup.marginsPx();
    // Margins may leave next to nothing: a paper 800 wide with margins of 400 and 390 leaves 10,
    // and the bands are wrapped at 20 instead.
    const double width = std::max(20.0, d->setup.pageSizePx().width() - m.left() - m.right());
    // The width decides how the bands wrap, so it has to be set before their heights are read
    // below.
    for (Part p : BandParts) d->doc(p)->setTextWidth(width);
    // As other word processors: a header or footer taller than its margin pushes the body
    // back by what it overflows; an empty one takes no room. The body has one band on every
    // page, so a title page's own header or footer that overflows pushes back all pages.
    const auto band = [&](Part p) { return d->doc(p)->isEmpty() ? 0.0 : d->doc(p)->size().height(); };
    const bool title = d->setup.titlePage;
    // With heights of 30 for the header and 50 for the title page's, head is 50 when titlePage is
    // set and 30 when it is not.
    const double head = std::max(band(Part::Header), title ? band(Part::FirstHeader) : 0.0);
    const double foot = std::max(band(Part::Footer), title ? band(Part::FirstFooter) : 0.0);
    d->bands.update(size, head, foot);
    // Read after update(), since these depend on the band heights it has just been given.
    const double top = d->bands.top(d->setup), bottom = d->bands.bottom(d->setup);
    const QMarginsF frame = d->bands.margins(d->setup);
    QTextFrameFormat ff = body->rootFrame()->frameFormat();
    // Setting the format costs the undo history, so it is done only when a margin really differs;
    // typing that leaves the bands' heights alone keeps the history.
    if (ff.leftMargin() != frame.left() || ff.rightMargin() != frame.right() || ff.topMargin() != frame.top() ||
        ff.bottomMargin() != frame.bottom()) {
        ff.setLeftMargin(frame.left());
        ff.setRightMargin(frame.right());
        ff.setTopMargin(frame.top());
        ff.setBottomMargin(frame.bottom());
        // Qt records frame formats as edits; margins are no edit the user can undo, so the
        // body's undo history ends here rather than hold a step that breaks the pages.
        const bool modified = body->isModified();
        body->rootFrame()->setFrameFormat(ff);
        body->setUndoRedoEnabled(false);
        body->setUndoRedoEnabled(true);
        body->setModified(modified);
    }
    d->top = top;
    d->bottom = bottom;
    // A new page size has the whole body laid out again, so an equal one is not set. The margins
    // are already in place by now and that one layout uses them.
    if (body->pageSize() != size) {
        body->setPageSize(size);
        // Laying out a body just filled leaves Qt holding a change over all of it, handed
        // over with the next edit: the first key typed into a record just opened would lay
        // out every page again.
        static_cast<BodyLayout*>(body->documentLayout())->settle();
    }
    // Bands of later sections that changed with nothing the first section's pages show, or
    // sections come or gone: laid out again.
    if (!static_cast<BodyLayout*>(body->documentLayout())->laidWith(d->bands))
        body->markContentsDirty(0, body->characterCount());
    // Lowered before signals go out, so a slot that changes a band or the set-up gets a relayout
    // of its own.
    d->relayingOut = false;
    // Catches a count that changed without the size signal of the body's layout having reported
    // it.
    const int n = pageCount();
    if (n != d->pages) {
        d->pages = n;
        remeasureFields();
        emit pagesChanged();
    }
}

// Page number fields are as wide as the page count's digits: when those change, the
// paragraphs holding fields are laid out again.
void Document::remeasureFields() {
    // Going from 9 to 10 pages turns 1 digit into 2 and re-measures; going from 10 to 11 stops at
    // the next line.
    const int digits = int(QString::number(d->pages).size());
    if (digits == d->fieldDigits) return;
    d->fieldDigits = digits;
    for (QTextDocument* td : d->docs)
        for (QTextBlock b = td->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().objectType() == fmt::FieldObject) {
                    // The whole paragraph is marked, so one field in it is enough and the rest of
                    // its runs need no look.
                    td->markContentsDirty(b.position(), b.length());
                    break;
                }
}

// At least 1, so callers may clamp to pageCount() - 1 even before the body has a layout with
// pages.
int Document::pageCount() const { return std::max(1, d->doc(Part::Body)->pageCount()); }
// The room each page takes in the body's strip. With sections of different paper this can be
// larger than the page itself; pageSize(int) gives the paper.
QSizeF Document::pageSize() const { return d->bands.share(); }

bool Document::hasSectionPages() const { return d->bands.any; }

// Without sections the layout is not asked at all. A null answer from it means that the page
// follows the document's own set-up.
PageSetup Document::pageSetup(int page) const {
    if (!d->bands.any) return d->setup;
    const PageSetup* own = static_cast<const BodyLayout*>(d->doc(Part::Body)->documentLayout())->sectionSetupOf(page);
    return own ? *own : d->setup;
}

QSizeF Document::pageSize(int page) const { return d->bands.any ? pageSetup(page).pageSizePx() : pageSize(); }

// The band's text is wrapped once, for the document's set-up, so width and height are the same on
// each page and only the place follows the section. On a paper 1100 high with the footer 50 from
// the edge, a footer 30 high starts at 1020.
QRectF Document::bandRect(Part band, int page) const {
    if (!d->bands.any) return bandRect(band);
    const PageSetup s = pageSetup(page);
    const QRectF r = bandRect(band);
    const double y = isFooter(band) ? s.pageSizePx().height() - PageSetup::toPixels(s.footerMm) - r.height()
                                    : PageSetup::toPixels(s.headerMm);
    return {s.marginsPx().left(), y, r.width(), r.height()};
}

// The margins are worked out from the section's set-up here, because d->top and d->bottom hold
// those of the document's set-up.
QRectF Document::bodyRect(int page) const {
    if (!d->bands.any) return bodyRect();
    const PageSetup s = pageSetup(page);
    const QMarginsF m = s.marginsPx();
    const QSizeF size = s.pageSizePx();
    const double top = d->bands.top(s), bottom = d->bands.bottom(s);
    return {m.left(), top, size.width() - m.left() - m.right(), size.height() - top - bottom};
}

QRectF Document::headerRect() const { return bandRect(Part::Header); }
QRectF Document::footerRect() const { return bandRect(Part::Footer); }

// The width is the one relayout() wrapped the text at, not paper less margins, so drawing matches
// the line breaks. An empty band still has the height of its one line here, though relayout()
// counts it as 0.
QRectF Document::bandRect(Part band) const {
    const QMarginsF m = d->setup.marginsPx();
    const QTextDocument* td = d->doc(band);
    const double h = td->size().height();
    const double y = isFooter(band) ? d->setup.pageSizePx().height() - PageSetup::toPixels(d->setup.footerMm) - h
                                    : PageSetup::toPixels(d->setup.headerMm);
    return {m.left(), y, td->textWidth(), h};
}

// Pages count from 0, and only page 0 can be a title page; sections do not start a new one.
Part Document::headerOf(int page) const {
    return page == 0 && d->setup.titlePage ? Part::FirstHeader : Part::Header;
}

Part Document::footerOf(int page) const {
    return page == 0 && d->setup.titlePage ? Part::FirstFooter : Part::Footer;
}

// Uses the margins of the last relayout(), so the rectangle already makes way for a header or
// footer that overflows its own.
QRectF Document::bodyRect() const {
    const QMarginsF m = d->setup.marginsPx();
    const QSizeF s = d->setup.pageSizePx();
    return {m.left(), d->top, s.width() - m.left() - m.right(), s.height() - d->top - d->bottom};
}

void Document::drawPage(QPainter* painter, int page, bool) const {
    PagePainter::draw(*this, painter, page, nullptr, -1);
}

void Document::setTextRunPainter(TextRunPainter painter) { d->runPainter = std::move(painter); }

const Document::TextRunPainter& Document::textRunPainter() const { return d->runPainter; }

// Finds the line holding the position, not just its paragraph, as a paragraph may run over several
// pages. The line's y in the strip is divided by the height of a page's share: 2350 at 1000 a page
// is page 2, counted from 0. A position outside the text gives page 0.
int Document::pageOfPosition(int position) const {
    QTextDocument* body = d->doc(Part::Body);
    const QTextBlock block = body->findBlock(position);
    if (!block.isValid()) return 0;
    const QRectF r = body->documentLayout()->blockBoundingRect(block);
    double y = r.top();
    if (QTextLayout* l = block.layout()) {
        const QTextLine line = l->lineForTextPosition(position - block.position());
        // Without a valid line the top of the paragraph stands in for it.
        if (line.isValid()) y = r.top() + line.y();
    }
    return std::clamp(int(y / pageSize().height()), 0, pageCount() - 1);
}

// --- building ---

QTextCharFormat Document::textFormat(int styleNo, const QString& tag, const QString& hint) const {
    return fmt::textFormat(d->sheet, styleNo, tag, hint);
}

void Document::insertText(QTextCursor& c, const QString& text, int styleNo, const QString& tag,
                          const QString& hint) {
    c.insertText(text, textFormat(styleNo, tag, hint));
}

// Returns 0 and stores nothing when the bytes are no image Qt can read. Otherwise each call takes
// a new key, even for bytes stored before.
int Document::storePicture(const QByteArray& encoded) {
    QImage image;
    if (!image.loadFromData(encoded)) return 0;
    const int key = d->nextPicture++;
    d->pictures.insert(key, encoded);
    d->images.insert(key, image);
    // Each part gets the resource, so a picture's format can be resolved whichever part it ends up
    // in.
    for (QTextDocument* td : d->docs) td->addResource(QTextDocument::ImageResource, pictureUrl(key), image);
    return key;
}

QByteArray Document::storedPicture(int key) const { return d->pictures.value(key); }

// Inserts nothing and returns false when the bytes cannot be decoded.
bool Document::insertPicture(QTextCursor& c, const QByteArray& encoded, const QString& name, VAlign align,
                             const QString& tag, const QString& hint, const QSizeF& size) {
    const int key = storePicture(encoded);
    if (!key) return false;
    const QImage& image = d->images[key];
    QTextImageFormat f;
    f.setName(pictureUrl(key).toString());
    // A size counts as empty when either side is 0 or less, so 120 x 0 takes both sides from the
    // image's own pixels rather than only the missing one.
    f.setWidth(size.isEmpty() ? image.width() : size.width());
    f.setHeight(size.isEmpty() ? image.height() : size.height());
    fmt::setVAlign(f, align);
    f.setProperty(fmt::PictureKey, key);
    f.setProperty(fmt::PictureName, name);
    // Taken from the text at the cursor, so the picture has the same style number as the run it is
    // put into.
    f.setProperty(fmt::StyleNo, c.charFormat().intProperty(fmt::StyleNo));
    if (!tag.isEmpty()) f.setProperty(fmt::Tag, tag);
    if (!hint.isEmpty()) f.setProperty(fmt::Hint, hint);
    c.insertImage(f);
    return true;
}

// Goes through PNG, which loses nothing, so the picture also has encoded bytes to store. A null
// image yields no bytes and the other overload then inserts nothing.
void Document::insertPicture(QTextCursor& c, const QImage& image, const QString& name, VAlign align,
                             const QString& tag, const QString& hint) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    insertPicture(c, png, name, align, tag, hint);
}

void Document::insertCheckBox(QTextCursor& c, bool checked, const QString& tag, const QString& hint) {
    QTextCharFormat f;
    f.setObjectType(fmt::CheckBoxObject);
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    f.setProperty(fmt::Checked, checked);
    f.setProperty(fmt::StyleNo, c.charFormat().intProperty(fmt::StyleNo));
    if (!tag.isEmpty()) f.setProperty(fmt::Tag, tag);
    if (!hint.isEmpty()) f.setProperty(fmt::Hint, hint);
    // One placeholder character stands for the box; its object type makes the layout call the
    // handler registered for it. Item code relies on that length of 1.
    c.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

void Document::insertField(QTextCursor& c, Field field, int styleNo, const QString& tag, const QString& hint) {
    QTextCharFormat f = textFormat(styleNo, tag, hint);
    // Set on top of the full text format, so the field keeps the font and look of its style.
    f.setObjectType(fmt::FieldObject);
    f.setProperty(fmt::FieldKind, int(field));
    c.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

namespace {

// Makes the cursor's paragraph an empty one of its own for a line or break paragraph.
void openOwnParagraph(QTextCursor& c, const QTextCharFormat& caretFormat) {
    // A block's length counts its separator: an empty paragraph has 1 and is used as it is, while
    // "abc" has 4 and gets a new paragraph behind it. The text is not split at the cursor.
    if (c.block().length() > 1) {
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertBlock(QTextBlockFormat(), caretFormat);
    }
}

}  // namespace

void Document::insertHLine(QTextCursor& c, const QString& tag, const QString& hint) {
    // Joins the steps below into one, so a single undo takes the line away again.
    c.beginEditBlock();
    openOwnParagraph(c, textFormat(0));
    QTextBlockFormat f = fmt::blockFormat(d->sheet, 0);
    f.setProperty(fmt::BlockKind, fmt::LineBlock);
    f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    if (!tag.isEmpty()) f.setProperty(fmt::Tag, tag);
    if (!hint.isEmpty()) f.setProperty(fmt::Hint, hint);
    c.setBlockFormat(f);
    // The format is given explicitly because a new block would otherwise copy the line's, rule and
    // kind included. The cursor ends in this paragraph, ready for text.
    c.insertBlock(fmt::blockFormat(d->sheet, 0), textFormat(0));
    c.endEditBlock();
}

void Document::insertBreak(QTextCursor& c) {
    c.beginEditBlock();
    openOwnParagraph(c, textFormat(0));
    QTextBlockFormat f = fmt::blockFormat(d->sheet, 0);
    f.setProperty(fmt::BlockKind, fmt::BreakBlock);
    // The break paragraph ends its page, and the plain paragraph inserted after it opens the next
    // one.
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    c.setBlockFormat(f);
    c.insertBlock(fmt::blockFormat(d->sheet, 0), textFormat(0));
    c.endEditBlock();
}

// Asks for at least one row and one column, and moves the caller's cursor into the first cell.
QTextTable* Document::insertTable(QTextCursor& c, int rows, int columns, const TableLook& look,
                                  const QString& tag, const QString& hint) {
    QTextTableFormat f;
    f.setBorder(look.border);
    fmt::setTableGrid(f);
    f.setCellSpacing(0);
    f.setCellPadding(look.cellPadding);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Without percentages no constraints are set and Qt shares out the width itself.
    if (!look.columnPercents.isEmpty()) {
        QList<QTextLength> widths;
        for (double w : look.columnPercents) widths << QTextLength(QTextLength::PercentageLength, w);
        f.setColumnWidthConstraints(widths);
    }
    if (!tag.isEmpty()) f.setProperty(fmt::Tag, tag);
    if (!hint.isEmpty()) f.setProperty(fmt::Hint, hint);
    c.beginEditBlock();
    QTextTable* t = c.insertTable(std::max(1, rows), std::max(1, columns), f);
    // The cells' edges go in with their caret format (a cell's format is its first
    // paragraph's), so each cell's format is set once.
    QTextCharFormat caret = textFormat(0);
    fmt::setGridSides(caret, f);
    const QTextBlockFormat plain = fmt::blockFormat(d->sheet, 0);
    for (int r = 0; r < t->rows(); ++r)
        for (int col = 0; col < t->columns(); ++col) {
            QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
            cc.setBlockFormat(plain);
            fmt::setParagraphCaretFormat(cc, caret);
        }
    c.endEditBlock();
    // The cursor was left behind the table by the insertion; from here the caller can fill the
    // first cell at once.
    c = t->cellAt(0, 0).firstCursorPosition();
    return t;
}

void Document::setParagraphStyle(QTextCursor& c, int paraNo) {
    QTextBlockFormat f = fmt::blockFormat(d->sheet, paraNo);
    // setBlockFormat() replaces the whole format, so a page break on the paragraph would be lost
    // if it were not carried over.
    f.setPageBreakPolicy(c.blockFormat().pageBreakPolicy());
    c.setBlockFormat(f);
}

// --- items ---

void Document::walkItems(Part p, const std::function<void(const Item&)>& visit) const {
    // A callback that returns true ends the walk; this one goes through all items.
    ItemWalker w(p, [&](const Item& it) {
        visit(it);
        return false;
    });
    w.walkFrame(d->doc(p)->rootFrame());
}

void Document::walkAllItems(const std::function<void(const Item&)>& visit) const {
    for (Part p : {Part::Header, Part::Body, Part::Footer, Part::FirstHeader, Part::FirstFooter}) walkItems(p, visit);
}

std::vector<Item> Document::items(Part p) const {
    std::vector<Item> out;
    walkItems(p, [&](const Item& it) { out.push_back(it); });
    return out;
}

// Gives the item that ends at or spans the position, so at a border the one on the left wins: with
// items at 10 to 15 and 15 to 16, position 15 gives the first. At the very start of a paragraph
// none matches and its first item is returned.
Item Document::itemAt(Part p, int position) const {
    QTextDocument* td = d->doc(p);
    const QTextBlock block = td->findBlock(position);
    if (!block.isValid()) return {};
    const int bStart = block.position();
    const int bEnd = bStart + block.length() - 1;
    Item best, first;
    ItemWalker w(p, [&](const Item& it) {
        // Items come in document order, so nothing behind the paragraph can matter and the walk
        // stops.
        if (it.start > bEnd) return true;
        if (it.kind == ItemKind::Table || it.start < bStart) return false;
        if (!first.isValid()) first = it;
        if (it.start < position && position <= it.end()) best = it;
        return false;
    });
    w.walkFrame(td->rootFrame());
    return best.isValid() ? best : first;
}

// Finds the innermost table around the position, then walks the part to get its item. The position
// is clamped to the last one a cursor can take.
Item Document::tableAt(Part p, int position) const {
    QTextCursor c(d->doc(p));
    c.setPosition(std::clamp(position, 0, d->doc(p)->characterCount() - 1));
    QTextTable* t = c.currentTable();
    if (!t) return {};
    Item found;
    // A table item starts at the frame's opening character, one before the first position inside;
    // table() and the tag code compare the same value.
    const int start = t->firstPosition() - 1;
    ItemWalker w(p, [&](const Item& it) {
        if (it.kind == ItemKind::Table && it.start == start) {
            found = it;
            return true;
        }
        return it.start > start;
    });
    w.walkFrame(d->doc(p)->rootFrame());
    return found;
}

QTextTable* Document::table(const Item& item) const {
    if (item.kind != ItemKind::Table) return nullptr;
    QTextCursor c(d->doc(item.part));
    c.setPosition(item.start + 1);
    QTextTable* t = c.currentTable();
    // The cursor may land in a table nested inside the wanted one, so the search climbs outwards
    // until the start matches. It ends with null at a parent that is no table.
    while (t && t->firstPosition() - 1 != item.start) {
        QTextFrame* parent = t->parentFrame();
        t = parent ? qobject_cast<QTextTable*>(parent) : nullptr;
    }
    return t;
}

std::vector<Item> Document::cellItems(const Item& tableItem, int row, int column) const {
    std::vector<Item> out;
    QTextTable* t = table(tableItem);
    if (!t || row < 0 || column < 0 || row >= t->rows() || column >= t->columns()) return out;
    const QTextTableCell cell = t->cellAt(row, column);
    // For a place covered by a merged cell, Qt returns the merged cell. If the cell at (0, 0)
    // spans two columns, asking for (0, 1) gives back column 0, and the list stays empty so that
    // its items are not reported twice.
    if (cell.row() != row || cell.column() != column) return out;
    walkItems(tableItem.part, [&](const Item& it) {
        // The depth test keeps to items directly in the cell, leaving out the content of tables
        // nested in it.
        if (it.tableStart == tableItem.start && it.row == row && it.column == column &&
            it.depth == tableItem.depth + 1)
            out.push_back(it);
    });
    return out;
}

QString Document::itemText(const Item& item) const {
    if (item.kind != ItemKind::Text || item.length <= 0) return {};
    QTextCursor c(d->doc(item.part));
    c.setPosition(item.start);
    c.setPosition(item.end(), QTextCursor::KeepAnchor);
    // Qt writes a paragraph separator in a selection as U+2029, not as a newline.
    return c.selectedText();
}

// The item must describe the text as it stands. An end behind the document is refused, but a
// position that merely moved through an earlier edit is not noticed.
bool Document::setItemText(const Item& item, const QString& text) {
    if (item.kind != ItemKind::Text || !item.isValid()) return false;
    QTextDocument* td = d->doc(item.part);
    if (item.end() > td->characterCount()) return false;
    QTextCursor c(td);
    c.beginEditBlock();
    c.setPosition(item.start);
    c.setPosition(item.end(), QTextCursor::KeepAnchor);
    // Built from the item's own style, tag and hint, so the new text stays the same item whatever
    // format lies next to it.
    QTextCharFormat f = textFormat(item.styleNo, item.tag, item.hint);
    if (text.isEmpty()) c.removeSelectedText();
    else c.insertText(text, f);
    c.endEditBlock();
    return true;
}

namespace {

// The property lives where the kind keeps it: in the table's format, in the paragraph's for lines
// and breaks, otherwise in the characters'. An empty value removes the property instead of storing
// an empty string.
bool changeFormatProperty(QTextDocument* td, const Item& item, int property, const QString& value) {
    if (!item.isValid()) return false;
    QTextCursor c(td);
    if (item.kind == ItemKind::Table) {
        c.setPosition(item.start + 1);
        QTextTable* t = c.currentTable();
        while (t && t->firstPosition() - 1 != item.start)
            t = qobject_cast<QTextTable*>(t->parentFrame());
        if (!t) return false;
        QTextTableFormat tf = t->format();
        if (value.isEmpty()) tf.clearProperty(property);
        else tf.setProperty(property, value);
        t->setFormat(tf);
        return true;
    }
    if (item.kind == ItemKind::Break || item.kind == ItemKind::HLine) {
        c.setPosition(item.start);
        QTextBlockFormat bf = c.blockFormat();
        if (value.isEmpty()) bf.clearProperty(property);
        else bf.setProperty(property, value);
        c.setBlockFormat(bf);
        return true;
    }
    if (item.length <= 0) return false;
    c.setPosition(item.start);
    c.setPosition(item.end(), QTextCursor::KeepAnchor);
    if (!value.isEmpty()) {
        QTextCharFormat f;
        f.setProperty(property, value);
        // Merging touches this one property, so runs with different looks inside the item keep
        // them.
        c.mergeCharFormat(f);
        return true;
    }
    // A merge cannot take a property away: each run of the item gets its format without it.
    std::vector<std::pair<std::pair<int, int>, QTextCharFormat>> runs;
    for (QTextBlock b = td->findBlock(item.start); b.isValid() && b.position() < item.end(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // A run can reach beyond the item, so it is cut to it: a run from 10 to 20 and an item
            // from 12 to 15 give 12 to 15.
            const int from = std::max(fr.position(), item.start), to = std::min(fr.position() + fr.length(), item.end());
            if (from >= to) continue;
            QTextCharFormat f = fr.charFormat();
            f.clearProperty(property);
            runs.push_back({{from, to}, f});
        }
    c.beginEditBlock();
    // Written only after all runs were read, as setting a format can split or join the fragments
    // being walked. Formats move no text, so the ranges stay right.
    for (const auto& [range, f] : runs) {
        QTextCursor r(td);
        r.setPosition(range.first);
        r.setPosition(range.second, QTextCursor::KeepAnchor);
        r.setCharFormat(f);
    }
    c.endEditBlock();
    return true;
}

}  // namespace

bool Document::setItemTag(const Item& item, const QString& tag) {
    return changeFormatProperty(d->doc(item.part), item, fmt::Tag, tag);
}

bool Document::setItemHint(const Item& item, const QString& hint) {
    return changeFormatProperty(d->doc(item.part), item, fmt::Hint, hint);
}

// Asks for the new texts first and edits afterwards, since the walk cannot go on over text that
// changes. The callback sees items of all kinds, but its answer counts only for text that differs.
// Returns the number of items changed.
int Document::rewriteItemTexts(Part p, const std::function<std::optional<QString>(const Item&)>& change) {
    std::vector<std::pair<Item, QString>> edits;
    walkItems(p, [&](const Item& it) {
        if (auto text = change(it); text && it.kind == ItemKind::Text && *text != itemText(it))
            edits.emplace_back(it, *text);
    });
    if (edits.empty()) return 0;
    QTextCursor c(d->doc(p));
    // The edit blocks of setItemText() nest in this one, so the whole rewrite is a single undo
    // step.
    c.beginEditBlock();
    // Runs from the last item to the first: a longer text at 20 leaves an item at 5 where it was,
    // while the other way round the later positions would be off.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) setItemText(it->first, it->second);
    c.endEditBlock();
    return int(edits.size());
}

namespace {

// A cursor reports the format of the character before it, so it is placed one behind the item's
// start.
QTextCharFormat objectFormat(QTextDocument* td, const Item& item) {
    QTextCursor c(td);
    c.setPosition(item.start + 1);
    return c.charFormat();
}

}  // namespace

QImage Document::picture(const Item& item) const {
    if (item.kind != ItemKind::Picture) return {};
    // A key that is not in the table gives a null image.
    return d->images.value(objectFormat(d->doc(item.part), item).intProperty(fmt::PictureKey));
}

QByteArray Document::pictureData(const Item& item) const {
    if (item.kind != ItemKind::Picture) return {};
    return d->pictures.value(objectFormat(d->doc(item.part), item).intProperty(fmt::PictureKey));
}

QString Document::pictureName(const Item& item) const {
    if (item.kind != ItemKind::Picture) return {};
    return objectFormat(d->doc(item.part), item).stringProperty(fmt::PictureName);
}

VAlign Document::pictureAlign(const Item& item) const {
    return fmt::vAlign(objectFormat(d->doc(item.part), item));
}

// Gives the item the new picture at that picture's own pixel size, keeping its name, tag and hint.
// The old picture stays stored under its key, which undo brings back into the format.
bool Document::setPicture(const Item& item, const QByteArray& encoded) {
    if (item.kind != ItemKind::Picture) return false;
    const int key = storePicture(encoded);
    if (!key) return false;
    QTextCursor c(d->doc(item.part));
    c.setPosition(item.start);
    c.setPosition(item.start + 1, QTextCursor::KeepAnchor);
    // Starts from the existing format because setCharFormat() below replaces everything the
    // character has.
    QTextImageFormat f = c.charFormat().toImageFormat();
    f.setName(pictureUrl(key).toString());
    f.setWidth(d->images[key].width());
    f.setHeight(d->images[key].height());
    f.setProperty(fmt::PictureKey, key);
    c.setCharFormat(f);
    return true;
}

bool Document::isChecked(const Item& item) const {
    return item.kind == ItemKind::CheckBox && objectFormat(d->doc(item.part), item).boolProperty(fmt::Checked);
}

bool Document::setChecked(const Item& item, bool checked) {
    if (item.kind != ItemKind::CheckBox) return false;
    QTextCursor c(d->doc(item.part));
    c.setPosition(item.start);
    c.setPosition(item.start + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setProperty(fmt::Checked, checked);
    // A merge changes the checked state alone, so style, tag and hint stay with the box.
    c.mergeCharFormat(f);
    return true;
}

std::vector<Document::Footnote> Document::footnotes(Part p) const {
    std::vector<Footnote> out;
    QTextDocument* td = d->doc(p);
    for (QTextBlock b = td->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!fmt::isNoteReference(f.charFormat())) continue;
            // Neighbouring references with equal formats form one fragment, yet each character is
            // a note: a fragment at 7 of length 2 gives notes at 7 and 8.
            for (int i = 0; i < f.length(); ++i)
                out.push_back({f.position() + i, f.charFormat().stringProperty(fmt::NoteMark), d->notes->text(f.charFormat())});
        }
    return out;
}

std::optional<Document::Footnote> Document::footnote(Part p, int position) const {
    QTextDocument* td = d->doc(p);
    // The cursor has to stand one behind the mark. In a text of 10 characters 8 is the last
    // position looked at, as 9 is the closing paragraph separator.
    if (position < 0 || position + 1 >= td->characterCount()) return std::nullopt;
    QTextCursor c(td);
    c.setPosition(position + 1);
    const QTextCharFormat reference = c.charFormat();
    if (!fmt::isNoteReference(reference)) return std::nullopt;
    return Footnote{position, reference.stringProperty(fmt::NoteMark), d->notes->text(reference)};
}

// Returns false unless exactly one character is selected and it is a note reference. A position
// outside the text leaves the selection without that character and fails here too.
bool Document::setFootnoteText(Part p, int position, const QString& text) {
    QTextCursor c(d->doc(p));
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat reference = c.charFormat();
    if (c.selectedText().size() != 1 || !fmt::isNoteReference(reference)) return false;
    QTextCharFormat f;
    f.setProperty(fmt::NoteBody, d->notes->withText(reference, text));
    // Only the note's body is merged in, so its mark and the look of the reference remain.
    c.mergeCharFormat(f);
    return true;
}

void Document::clear() {
    for (QTextDocument* td : d->docs) {
        // Emptying the document is no step to undo, and the steps before it would refer to text
        // that is gone; the history starts anew below.
        td->setUndoRedoEnabled(false);
        QTextCursor c(td);
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        // Removing the text leaves one paragraph that still has its old format, so both formats
        // are set back to style 0.
        c.setBlockFormat(fmt::blockFormat(d->sheet, 0));
        c.setBlockCharFormat(textFormat(0));
        td->setUndoRedoEnabled(true);
        td->setModified(false);
    }
    // The key counter is not reset, so a picture stored later cannot share a key with one from
    // before.
    d->pictures.clear();
    d->images.clear();
    PageBackground::restore(*this, {});
    relayout();
}

bool Document::isModified() const {
    for (QTextDocument* td : d->docs)
        if (td->isModified()) return true;
    return false;
}

// Setting marks the body alone, which is enough for isModified() to say true; clearing has to
// reach each part, as a single one left marked would keep it true.
void Document::setModified(bool modified) {
    for (QTextDocument* td : d->docs) td->setModified(modified && td == d->doc(Part::Body));
}

void Document::setWrapAnywhere(bool anywhere) {
    for (QTextDocument* td : d->docs) {
        QTextOption option = td->defaultTextOption();
        // The other mode breaks inside a word only where the word does not fit on a line by
        // itself.
        option.setWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        td->setDefaultTextOption(option);
    }
    // Other line breaks can change the bands' heights, and with them the body's margins.
    relayout();
}

bool Document::wrapsAnywhere() const {
    // The body can answer for the other parts because setWrapAnywhere() sets them alike.
    return d->doc(Part::Body)->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
}

// Rebuilds the format of text runs from the style number, tag and hint they carry, after the style
// sheet has changed. Looks given to a run by other means are not carried over.
void Document::refreshStyles() {
    struct Run {
        int from, to;
        QTextCharFormat format;
    };
    for (QTextDocument* td : d->docs) {
        // The runs are read first and written in one edit block: the part is laid out once,
        // not once per run (a long record has thousands).
        std::vector<Run> runs;
        for (QTextBlock b = td->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const QTextCharFormat cf = frag.charFormat();
                // Pictures and check boxes take no font from a style, and a rebuilt text format
                // would drop their key, size or checked state.
                if (cf.isImageFormat() || cf.objectType() == fmt::CheckBoxObject) continue;
                QTextCharFormat look = textFormat(cf.intProperty(fmt::StyleNo), cf.stringProperty(fmt::Tag),
                                                  cf.stringProperty(fmt::Hint));
                // A field, a note's mark or a box's anchor stays one, with what it shows.
                for (int p : {int(QTextFormat::ObjectType), int(fmt::FieldKind), int(fmt::NoteMark), int(fmt::NoteBody),
                              int(fmt::BoxBody), int(fmt::BoxPlace)})
                    if (cf.hasProperty(p)) look.setProperty(p, cf.property(p));
                // Runs of styles that did not change keep their format.
                if (cf == look) continue;
                runs.push_back({frag.position(), frag.position() + frag.length(), look});
            }
        }
        // New looks are no edit of the content, so the modified flag is kept across the writing.
        const bool modified = td->isModified();
        const bool undo = td->isUndoRedoEnabled();
        // Keeps the restyling out of the undo history, at the price of the steps recorded before
        // it. This happens even when no run has changed.
        td->setUndoRedoEnabled(false);
        QTextCursor c(td);
        c.beginEditBlock();
        for (const Run& r : runs) {
            // The positions read above still hold, because setting formats neither adds nor
            // removes text.
            c.setPosition(r.from);
            c.setPosition(r.to, QTextCursor::KeepAnchor);
            c.setCharFormat(r.format);
        }
        c.endEditBlock();
        td->setUndoRedoEnabled(undo);
        td->setModified(modified);
    }
}

}  // namespace richtext
