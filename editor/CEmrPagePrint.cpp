// CEmr: printing a page, with or without the print dialog.
#include "editor/CEmr.h"

#include "core/CEmrError.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StyleSheet.h"

#include <QPainter>

// Works on a copy of `where`, so the caller's request stays as it was. Without the dialog, nobody
// can choose a range, so range, copies and collation from `where` are overridden.
printing::PrintResult CEmr::Print(richtext::PageView& editor, const printing::DocumentPrinter& printer,
                                  bool withDialog, const printing::PrintRequest& where) {
    printing::PrintRequest request = where;
    // The view's page 0 goes into the request as page 1.
    request.currentPage = editor.currentPage() + 1;
    printing::PrintResult result;
    if (withDialog) {
        result = printer.printWithDialog(&editor, request);
    } else {
        request.range = printing::PrintRequest::AllPages;
        request.copies = 1;
        request.collate = true;
        result = printer.print(request);
    }
    // A cancelled job is no error and brings up no box; the caller can still tell it from the
    // returned result.
    if (!result.ok && !result.cancelled)
        CEmrError().ShowError(QStringLiteral("错误："), printing::DocumentPrinter::noPrinterMessage());
    return result;
}

// For page 3 of 10, style 1 gives "第 3 页" and style 2 "共 10 页   第 3 页". Any other style gives an
// empty text, which PaintPageNumber takes as nothing to draw.
QString CEmr::PageNumberText(int style, int number, int total) {
    const QString page = QStringLiteral("第 %1 页").arg(number);
    switch (style) {
    case 1: return page;
    case 2: return QStringLiteral("共 %1 页").arg(total) + QStringLiteral("   ") + page;
    default: return {};
    }
}

void CEmr::PaintPageNumber(QPainter& canvas, const richtext::Document& doc, int style, int number, int total,
                           const QRectF& r) {
    const QString text = PageNumberText(style, number, total);
    if (text.isEmpty()) return;
    canvas.save();
    canvas.setFont(doc.styles().font(0));
    canvas.setPen(doc.styles().textStyle(0).color);
    canvas.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(canvas.font());
    // Centred between the edges of `r`: with left 10, right 810 and a text 100 wide, x is (820 -
    // 100) / 2 = 360.
    const int x = int(r.left() + r.right() - metrics.horizontalAdvance(text)) / 2;
    // The top of the text, 15 below the upper edge of the bottom margin: bottom 1100 and margin 76
    // give 1039. drawText wants the baseline, so the ascent is added below.
    const int y = int(r.bottom() - doc.pageSetup().marginsPx().bottom() + 15);
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
    canvas.restore();
}
