// Prints an RTF file to PDF from a process of its own, as a small print job starts cold:
//   rtf_pdf IN.rtf OUT.pdf          the pages put out on standard output
//   rtf_pdf --office-record N OUT   writes the office-written record of N notes as RTF
// The benchmarks time it; it is also handy to set our pages beside LibreOffice Writer's.
// With RTF_PDF_TIMES set it tells on standard error when each step ended (from the start of
// main), to see where a cold run spends its time.

#include "OfficeRecord.h"
#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramHeap.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--office-record") {
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(sample::officeRecordRtf(QByteArray(argv[2]).toInt()));
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: rtf_pdf IN.rtf OUT.pdf | --office-record NOTES OUT.rtf\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    const bool times = !qEnvironmentVariableIsEmpty("RTF_PDF_TIMES");
    const auto mark = [&](const char* step) {
        if (times) std::fprintf(stderr, "%-8s %7.1f ms\n", step, clock.nsecsElapsed() / 1e6);
    };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    os::useProgramHeap();
    // The programs' font set, from their folder (EMR_BIN_DIR moves it, as for the tests).
    os::useProgramFonts(qEnvironmentVariable("EMR_BIN_DIR", QStringLiteral(RTF_PDF_PROGRAM_DIR)));
    QGuiApplication app(argc, argv);
    mark("app");
    auto doc = std::make_unique<richtext::Document>();
    mark("doc");
    const richtext::LoadResult read = richtext::Rtf::loadFile(*doc, QString::fromLocal8Bit(argv[1]));
    if (!read.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(read.message));
        return 1;
    }
    mark("read");
    printing::PrintRequest request;
    request.pdfFile = QString::fromLocal8Bit(argv[2]);
    const printing::PrintResult printed = printing::DocumentPrinter(*doc).print(request);
    if (!printed.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(printed.message));
        return 1;
    }
    mark("printed");
    mark("done");
    std::printf("%d\n", printed.sheets);
    // The file is written and closed: the process ends here and the system takes its
    // memory, fonts and libraries back whole, as a print job's helper may; tearing down a
    // long document, the font caches and Qt piece by piece is time nobody waits for.
    std::fflush(stdout);
    std::_Exit(0);
}
