#pragma once
// What to print: range, copies and where to (a printer or a PDF file).

#include <QString>
#include <functional>

namespace printing {

struct PrintRequest {
    enum Range { AllPages, CurrentPage, PageRange };
    Range range = AllPages;
    int fromPage = 1;     // 1-based, PageRange only
    int toPage = 0;       // 0: to the last page
    int currentPage = 1;  // 1-based, the page CurrentPage prints
    int copies = 1;
    bool collate = true;
    QString pdfFile;      // not empty: write this PDF file instead of printing
    QString printerName;  // empty: the system's default printer
    QString title;        // the job's name in the printer queue
};

struct PrintResult {
    bool ok = false;
    bool cancelled = false;  // the user closed the dialog; nothing was printed, no error
    int sheets = 0;          // pages put out, copies counted
    QString message;         // for the user when !ok && !cancelled, e.g. "请安装打印机！"
};

// What a print from the preview passes first and leaves behind: the owner's check (a
// print right) before anything is put out, and its record of a print that was.
struct PrintGate {
    std::function<bool()> allow;                       // empty: always
    std::function<void(const PrintResult&)> printed;   // after a print that put pages out
};

}  // namespace printing
