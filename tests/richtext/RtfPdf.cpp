// Prints an RTF file to PDF from a process of its own, as a small print job starts cold:
//   rtf_pdf IN.rtf OUT.pdf          the pages put out on standard output
//   rtf_pdf --office-record N OUT   writes the office-written record of N notes as RTF
// The benchmarks time it; it is also handy to set our pages beside LibreOffice Writer's.

#include "OfficeRecord.h"
#include "platform/os/ProgramFonts.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    os::useProgramFonts(fixtures::binDir());
    QGuiApplication app(argc, argv);
    richtext::Document doc;
    const richtext::LoadResult read = richtext::Rtf::loadFile(doc, QString::fromLocal8Bit(argv[1]));
    if (!read.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(read.message));
        return 1;
    }
    printing::PrintRequest request;
    request.pdfFile = QString::fromLocal8Bit(argv[2]);
    const printing::PrintResult printed = printing::DocumentPrinter(doc).print(request);
    if (!printed.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(printed.message));
        return 1;
    }
    std::printf("%d\n", printed.sheets);
    return 0;
}
