// Tfm_EditSub: printing, continuation printing and the page decorations (page numbers,
// the continuation mark, the continuation line while it is placed).
//
// Printing works on hidden copies refilled from the body at each print, so hiding the
// background colours never touches the record being edited.
#include "editor/Tfm_EditSub.h"

#include "core/CEmrError.h"
#include "editor/CEmr.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/StyleSheet.h"
#include "platform/richtext/TableEditing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextTable>
#include <algorithm>

namespace {

// Kept as UTF-8 bytes, so it has to go through fromUtf8 before it is measured or drawn.
constexpr const char* ContinuationMark = "(续页)";

}  // namespace

// Meant to run once: another call would create further copies and connect the signals again. The
// copies are children of this widget, which deletes them. SRichViewEdit2 is the print copy of the
// body; SRichViewEdit3 is refilled by PrintFromPage for the sheet that carries the continuation
// line.
void Tfm_EditSub::setUpPrinting() {
    auto hiddenCopy = [this](const char* name) {
        auto* view = new richtext::PageView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->hide();
        return view;
    };
    SRichViewEdit2 = hiddenCopy("SRichViewEdit2");
    SRichViewEdit3 = hiddenCopy("SRichViewEdit3");
    // Revised text keeps its strike-through on paper.
    DrawRevisionsOn(*SRichViewEdit2);
    DrawRevisionsOn(*SRichViewEdit3);
    // The view counts pages from 0, the paint methods of this class from 1.
    connect(SRichViewEdit1, &richtext::PageView::paintOverPage, this,
            [this](QPainter* p, int page, const QRectF& r) { SRichViewEdit1PaintPage(*p, page + 1, r); });
    connect(SRichViewEdit1, &richtext::PageView::caretMoved, this, &Tfm_EditSub::SRichViewEdit1CaretMove);
    // handled is only set here and not cleared, so a true from another listener stays.
    connect(SRichViewEdit1, &richtext::PageView::keyDown, this, [this](QKeyEvent* e, bool* handled) {
        if (ContinuationKeyDown(e)) *handled = true;
    });
}

// --- placing the continuation line ---

void Tfm_EditSub::SRichViewEdit1CaretMove() {
    // The line follows the caret, stored as a distance from the page top at 100 percent zoom. A
    // caret at 350 on a page starting at 50, at 150 percent, gives (350 - 50) / 1.5 = 200. A caret
    // above the page top gives 0.
    if (!AdjustingContinuationLine) return;
    const QRect caret = SRichViewEdit1->caretRect();
    const QRectF page = SRichViewEdit1->pageRect(SRichViewEdit1->currentPage());
    const double zoom = SRichViewEdit1->zoomPercent() / 100.0;
    ContinuationLineY = std::max(0.0, (caret.top() - page.top()) / zoom);
    SRichViewEdit1->viewport()->update();
}

bool Tfm_EditSub::ContinuationKeyDown(QKeyEvent* e) {
    // While the line is being placed every key is reported as handled, also those that do not move
    // it, so that typing does not reach the record. The arrows move the line by 1, up only while
    // it is above 0 and down only while it is less than the page height.
    if (!AdjustingContinuationLine) return false;
    const double height = SRichViewEdit1->document()->pageSize().height();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (ContinuationLineY > 0) ContinuationLineY -= 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (ContinuationLineY < height) ContinuationLineY += 1;
        break;
    default: break;
    }
    SRichViewEdit1->viewport()->update();
    return true;
}

// --- decorations ---

void Tfm_EditSub::paintDecorations(QPainter& canvas, int page, const QRectF& r, int markTop) {
    // Page count, font and colour come from the body on screen, also when the canvas belongs to a
    // print copy.
    const richtext::Document* body = SRichViewEdit1->document();
    // With FirstPageNumber 5 the offset is 4 and page 1 is numbered 5.
    PageNumberOffset = FirstPageNumber - 1;
    const int total = body->pageCount();
    // This case is complete in itself: it returns before the continuation mark and ignores
    // ShowPageNumbers and PageNumberStyle.
    if (PrintingContinuation && m_options.continuationPageNumberAlone) {
        // Continued sheets carry the page number alone, by the tick of "是否显示页数".
        if (ShowPageNoItem) CEmr::PaintPageNumber(canvas, *body, 1, page + PageNumberOffset, total, r);
        return;
    }
    // Numbering that does not start at 1 turns the page numbers on. The flag is a member, so it
    // stays on for later paints as well.
    if (PageNumberOffset != 0) ShowPageNumbers = true;
    if (!ShowPageNumbers && !ShowContinuationMark) return;
    // The returns above come before this save, which keeps it paired with the restore at the end.
    canvas.save();
    canvas.setFont(body->styles().font(0));
    canvas.setPen(body->styles().textStyle(0).color);
    canvas.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(canvas.font());
    if (ShowPageNumbers) {
        // Can be zero or less: with FirstPageNumber 0 the first page gets no number and the second
        // gets 1.
        const int n = page + PageNumberOffset;
        // Any style but the page count gives the page number alone.
        if (n > 0) CEmr::PaintPageNumber(canvas, *body, PageNumberStyle == 2 ? 2 : 1, n, total, r);
    }
    if (ShowContinuationMark && page > 1) {
        const QString mark = QString::fromUtf8(ContinuationMark);
        // Places the mark six sevenths of the way across. For a page from 0 to 800 and a mark 100
        // wide this is 700 * 6 / 7 = 600, so it ends at 700.
        const int x = int(r.left() + r.right() - metrics.horizontalAdvance(mark)) * 6 / 7;
        // drawText takes the baseline, so the ascent is added to make markTop the distance to the
        // top of the mark.
        canvas.drawText(QPoint(x, int(r.top()) + markTop + metrics.ascent()), mark);
    }
    canvas.restore();
}

void Tfm_EditSub::SRichViewEdit1PaintPage(QPainter& canvas, int page, const QRectF& r) {
    if (!SRichViewEdit1) return;
    // Only the page with the caret shows the line; currentPage() counts from 0 and page from 1.
    if (AdjustingContinuationLine && page == SRichViewEdit1->currentPage() + 1) {
        const int y = int(ContinuationLineY + r.top() + 1);
        // What lies above the line is already on paper: it is covered.
        canvas.fillRect(QRectF(QPointF(0, 0), QPointF(r.right(), y)), Qt::white);
        canvas.save();
        // A pen of width 0 is cosmetic in Qt and stays one pixel wide at any zoom.
        canvas.setPen(QPen(Qt::red, 0, Qt::DotLine));
        canvas.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        canvas.restore();
    }
    // Drawn after the cover, so page number and mark stay visible above the line.
    paintDecorations(canvas, page, r, 30);
}

// Paints over the sheets printed from SRichViewEdit3. In a continuation run it blanks what the
// sheet already carries and leaves only the text between the line and the bottom margin.
void Tfm_EditSub::SRichViewEdit2PaintPage(QPainter& canvas, int page, const QRectF& r) {
    if (!PrintingContinuation) {
        paintDecorations(canvas, page, r, 10);
        return;
    }
    // The line belongs to the current page of the body on screen, so other pages get no cover
    // here.
    if (page != SRichViewEdit1->currentPage() + 1) return;
    // Placing ends once the sheet is really painted. A print dialog that is cancelled does not get
    // this far, so the line can still be moved.
    AdjustingContinuationLine = false;
    // One pixel short of the line, while the cover on screen ends one pixel past it. With the line
    // at 100 and r.top() at 0, paper is covered down to 99.
    const int y = int(ContinuationLineY + r.top() - 1);
    // Three areas are whitened: the page down to the line, whatever lies above the page rectangle,
    // and the bottom margin.
    const double bottom = r.bottom() - SRichViewEdit1->document()->pageSetup(page).marginsPx().bottom();
    canvas.fillRect(QRectF(QPointF(r.left(), r.top()), QPointF(r.right(), y)), Qt::white);
    canvas.fillRect(QRectF(QPointF(0, 0), QPointF(r.right(), r.top())), Qt::white);
    canvas.fillRect(QRectF(QPointF(0, bottom), QPointF(r.right(), r.bottom())), Qt::white);
    // Has to follow the fills, or they would wipe out the page number.
    if (m_options.continuationPageNumberAlone) paintDecorations(canvas, page, r, 10);
}

// --- printing ---

printing::DocumentPrinter Tfm_EditSub::preparePrintCopy() {
    // Each call refills the same SRichViewEdit2, so a printer from an earlier call must not be
    // used after a new one is prepared.
    copyBodyInto(*SRichViewEdit1, *SRichViewEdit2);
    printing::DocumentPrinter SRVPrint2(*SRichViewEdit2->document());
    // Paper gets the decorations only: the line and its cover are for placing it on screen.
    SRVPrint2.setPaintOverPage(
        [this](QPainter& p, int page, const QRectF& r) { paintDecorations(p, page + 1, r, 30); });
    return SRVPrint2;
}

void Tfm_EditSub::copyBodyInto(const richtext::PageView& from, richtext::PageView& copy) {
    // The copy breaks its lines where the body does, or paper would not match the screen.
    copy.document()->setWrapAnywhere(from.document()->wrapsAnywhere());
    // The body goes through its stored form, so the copy shares no content with it. The colours
    // are hidden last, on the styles of the loaded copy.
    richtext::StoredForm::load(*copy.document(), richtext::StoredForm::save(*from.document()));
    copy.setTextCursor(QTextCursor(copy.document()->part(richtext::Part::Body)));
    m_emr->HideBackColors(copy, copy.document()->styles());
}

printing::PrintResult Tfm_EditSub::PrintRecord(const printing::PrintRequest& where) {
    const printing::DocumentPrinter SRVPrint2 = preparePrintCopy();
    // The caller's request stays as it is; the title is dropped from a copy.
    printing::PrintRequest request = where;
    request.title.clear();
    return m_emr->Print(*SRichViewEdit2, SRVPrint2, true, request);
}

printing::PrintResult Tfm_EditSub::PreviewRecord(const printing::PrintRequest& where, const printing::PrintGate& gate) {
    const printing::DocumentPrinter SRVPrint2 = preparePrintCopy();
    printing::PrintRequest request = where;
    request.title.clear();
    const printing::PrintResult result = SRVPrint2.preview(this, request, gate);
    // A preview the user cancels is no error and stays silent.
    if (!result.ok && !result.cancelled)
        CEmrError().ShowError(QStringLiteral("错误："), printing::DocumentPrinter::noPrinterMessage());
    return result;
}

printing::PrintResult Tfm_EditSub::PrintContinuation(const printing::PrintRequest& where) {
    // Without a line being placed there is no position to continue from, so nothing is printed and
    // a default result is returned.
    if (!AdjustingContinuationLine) {
        CEmrError().ShowError(QStringLiteral("提示："), QStringLiteral("请调整续打线！"));
        return {};
    }
    // The paint callbacks read this flag when a page is painted, not when they are set, so it has
    // to stay on until PrintFromPage returns. A new early return in between would leave it on for
    // ordinary printing.
    PrintingContinuation = true;
    const printing::DocumentPrinter SRVPrint2 = preparePrintCopy();
    // A record that starts with a table prints it without borders (the form's lines are
    // already on the sheet).
    richtext::Document* copy = SRichViewEdit2->document();
    // The empty paragraph a leading table stands after is no item of the record's.
    const std::vector<richtext::Item> items = copy->items(richtext::Part::Body);
    auto first = std::find_if(items.begin(), items.end(), [](const richtext::Item& it) {
        return !(it.kind == richtext::ItemKind::Text && it.length == 0);
    });
    if (m_options.continuationPlainLeadingTable && first != items.end() && first->kind == richtext::ItemKind::Table) {
        if (QTextTable* table = copy->table(*first)) {
            // tableLook and setTableLook are given only the view, so the caret has to be in the
            // table first. This must happen before PrintFromPage, which fills SRichViewEdit3 from
            // this copy and so takes over the missing border.
            SRichViewEdit2->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
            richtext::TableLook look = richtext::TableEditing::tableLook(*SRichViewEdit2);
            look.border = 0;
            richtext::TableEditing::setTableLook(*SRichViewEdit2, look);
        }
    }
    // The start page comes from the view on screen, because the caret of the copy was reset when
    // it was filled.
    const printing::PrintResult result =
        PrintFromPage(*SRichViewEdit2, SRVPrint2, true, SRichViewEdit1->currentPage() + 1, where);
    PrintingContinuation = false;
    return result;
}

// Prints E with two printers: the first page of a chosen range from SRichViewEdit3, whose painter
// covers what is above the line, and the pages after it through P.
printing::PrintResult Tfm_EditSub::PrintFromPage(richtext::PageView& E, const printing::DocumentPrinter& P,
                                                 bool withDialog, int fromPage,
                                                 const printing::PrintRequest& where) {
    copyBodyInto(E, *SRichViewEdit3);
    printing::DocumentPrinter SRVPrint3(*SRichViewEdit3->document());
    SRVPrint3.setPaintOverPage(
        [this](QPainter& p, int page, const QRectF& r) { SRichViewEdit2PaintPage(p, page + 1, r); });
    // Every run prints one collated copy with an empty title.
    printing::PrintRequest job = where;
    job.copies = 1;
    job.collate = true;
    job.title.clear();
    // Builds a request from the shared job settings with only the page choice changed.
    auto pages = [&job](printing::PrintRequest::Range range, int from, int to) {
        printing::PrintRequest r = job;
        r.range = range;
        r.fromPage = from;
        r.toPage = to;
        r.currentPage = from;
        return r;
    };
    const int count = E.document()->pageCount();
    std::vector<printing::DocumentPrinter::JobPart> parts;
    if (withDialog) {
        // The dialog opens with fromPage to the last page and writes the user's choice back into
        // this request. Of that choice only the range and its pages are used below.
        printing::PrintRequest chosen = pages(printing::PrintRequest::PageRange, fromPage, count);
        if (!P.chooseWithDialog(&E, chosen, 0)) {
            printing::PrintResult cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        switch (chosen.range) {
        case printing::PrintRequest::AllPages:
            // All pages means the whole record from page 1 through P, without the cover for the
            // continuation line.
            parts.push_back({&P, pages(printing::PrintRequest::PageRange, 1, SRichViewEdit1->document()->pageCount())});
            break;
        case printing::PrintRequest::CurrentPage: {
            printing::PrintRequest current = pages(printing::PrintRequest::CurrentPage, 0, 0);
            current.currentPage = E.currentPage() + 1;
            parts.push_back({&P, current});
            break;
        }
        case printing::PrintRequest::PageRange: {
            // For pages 3 to 5, page 3 goes to SRVPrint3 and pages 4 to 5 to P. For 3 to 3 the
            // second part is left out. A start below 1 is raised to 1.
            const int from = std::max(1, chosen.fromPage);
            parts.push_back({&SRVPrint3, pages(printing::PrintRequest::PageRange, from, from)});
            if (chosen.toPage >= from + 1)
                parts.push_back({&P, pages(printing::PrintRequest::PageRange, from + 1, chosen.toPage)});
            break;
        }
        }
    } else {
        parts.push_back({&P, pages(printing::PrintRequest::PageRange, 1, count)});
    }
    // The parts point to P and to the local SRVPrint3, so they must be printed before this method
    // returns.
    const printing::PrintResult result = printing::DocumentPrinter::printParts(parts);
    if (!result.ok) CEmrError().ShowError(QStringLiteral("错误："), printing::DocumentPrinter::noPrinterMessage());
    return result;
}
