// CEmr: printing a page, with or without the print dialog.
#include "editor/CEmr.h"

#include "core/CEmrError.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/PageView.h"

printing::PrintResult CEmr::Print(richtext::PageView& editor, const printing::DocumentPrinter& printer,
                                  bool withDialog, const printing::PrintRequest& where) {
    printing::PrintRequest request = where;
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
    if (!result.ok && !result.cancelled)
        CEmrError().ShowError(QStringLiteral("错误："), printing::DocumentPrinter::noPrinterMessage());
    return result;
}
