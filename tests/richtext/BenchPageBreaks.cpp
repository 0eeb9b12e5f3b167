// Page breaks beside LibreOffice Writer's: documents of varied look (OfficeCorpus.h) written
// by LibreOffice as RTF, each laid out here and by LibreOffice under the programs' own fonts
// (the benchmark's process has set them, soffice inherits them). Prints each document's page
// count against LibreOffice's, whether page 2 begins with the same line and how many pages
// begin with the same line as LibreOffice's: its pages of the RTF, or of the document it
// wrote the RTF from where it does not set the RTF as the file says (sourcePages). Both
// counts are printed for every document (rtf_same, source_same); under proportional spacing
// LibreOffice's pages of its RTF and of its own document differ, and the RTF is what is read.
// Run by hand: build/bench/bench_page_breaks; EMR_OFFICE_CORPUS_OUT=<folder> keeps the files,
// EMR_OFFICE_CORPUS_PARAGRAPHS=<n> makes every document n paragraphs long,
// EMR_PAGE_BREAKS_SHOW=1 prints the pages that begin elsewhere, EMR_PAGE_BREAKS_DUMP=1 writes
// each document's lines (see dumpLines) to <folder>/<name>.lines, EMR_PAGE_BREAKS_RTF=<a:b>
// those of the RTF files named to <file>.lines (to set beside LibreOffice's PDF of them).

#include "OfficeCorpus.h"
#include "SampleDocument.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "tests/fixtures/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <benchmark/benchmark.h>

namespace {

QString folder() {
    static const QString dir = qEnvironmentVariableIsEmpty("EMR_OFFICE_CORPUS_OUT")
                                   ? fixtures::scratchDir()
                                   : qEnvironmentVariable("EMR_OFFICE_CORPUS_OUT");
    return dir;
}

QString run(const QString& program, const QStringList& args, int timeoutMs = 300000) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder());  // soffice keeps its profile under HOME
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A profile past its first start: without the version it last ran as, every start of
// soffice redoes its first-start work.
void seedOfficeProfile(const QString& soffice) {
    const QString version = QRegularExpression(QStringLiteral("(\\d+\\.\\d+)")).match(run(soffice, {"--version"})).captured(1);
    const QString dir = folder() + QStringLiteral("/.config/libreoffice/4/user");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/registrymodifications.xcu"));
    if (f.exists() || !f.open(QIODevice::WriteOnly)) return;
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
            "<value>" + version.toUtf8() + "</value></prop></item>\n</oor:items>\n");
}

// Writes every document and has LibreOffice save each as RTF and print it to PDF (one start
// of soffice for each step); false without soffice.
bool prepare() {
    static const bool ready = [] {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) return false;
        seedOfficeProfile(soffice);
        QStringList odt, rtf;
        for (sample::OfficeLook look : sample::officeLooks()) {
            if (const int n = qEnvironmentVariableIntValue("EMR_OFFICE_CORPUS_PARAGRAPHS"); n > 0) look.paragraphs = n;
            QFile f(folder() + "/" + look.name + ".fodt");
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.write(sample::flatOdt(look));
            odt << f.fileName();
            rtf << folder() + "/" + look.name + ".rtf";
        }
        run(soffice, QStringList{"--headless", "--convert-to", "rtf:Rich Text Format", "--outdir", folder()} + odt);
        run(soffice, QStringList{"--headless", "--convert-to", "pdf", "--outdir", folder() + "/office"} + rtf);
        run(soffice, QStringList{"--headless", "--convert-to", "pdf", "--outdir", folder() + "/source"} + odt);
        return true;
    }();
    return ready;
}

QString squeezed(const QString& s) { return QString(s).remove(QRegularExpression(QStringLiteral("\\s"))); }

// LibreOffice's page 2: its first line of body text (header lines left out).
QString officePage2(const QString& pdf) {
    for (const QString& line : run(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", pdf, "-"}).split('\n')) {
        const QString s = squeezed(line);
        if (!s.isEmpty() && !s.startsWith(QStringLiteral("示范市人民医院"))) return s;
    }
    return {};
}

// The first line of body text of each of LibreOffice's pages (header lines left out; a
// table row's first cells, as many as make eight characters).
QStringList officePageStarts(const QString& pdf) {
    QStringList out;
    for (const QString& page : run(QStringLiteral("pdftotext"), {pdf, "-"}).split('\f')) {
        QString first;
        for (const QString& line : page.split('\n')) {
            const QString s = squeezed(line);
            if (s.startsWith(QStringLiteral("示范市人民医院"))) continue;
            if ((first += s).size() >= 8) break;
        }
        out << first;
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// Pages of ours that begin with the line LibreOffice's page of that number begins with; with
// `show` and EMR_PAGE_BREAKS_SHOW, the others are printed.
int samePageStarts(const richtext::Document& doc, const QStringList& theirs, bool show = false) {
    int same = 0;
    for (int p = 0; p < doc.pageCount() && p < theirs.size(); ++p) {
        // Empty lines (a page break's paragraph) print nothing there; a table row's cells
        // are one line of the PDF's text ("项目" alone is too short to tell one from another).
        QString ours;
        for (const QString& line : sample::lineTexts(doc, p))
            if ((ours += squeezed(line)).size() >= 8) break;
        const int n = int(std::min(ours.size(), theirs[p].size()));
        if ((n >= 4 && ours.left(n) == theirs[p].left(n)) || (ours.isEmpty() && theirs[p].isEmpty())) ++same;
        else if (show && qEnvironmentVariableIsSet("EMR_PAGE_BREAKS_SHOW"))
            std::fprintf(stderr, "  page %d: ours \"%s\" (after \"%s\"), LibreOffice \"%s\"\n", p + 1,
                         qPrintable(ours.left(16)), qPrintable(squeezed(sample::lineTexts(doc, p - 1).value(
                                                        sample::lineTexts(doc, p - 1).size() - 1)).left(16)),
                         qPrintable(theirs[p].left(16)));
    }
    return same;
}

// Our lines, one a row: page (1-based), top and baseline below the page's top, height, width
// and room (in points), text.
void dumpLines(const richtext::Document& doc, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    QTextDocument* body = doc.part(richtext::Part::Body);
    const double h = doc.pageSize().height(), pt = 72.0 / 96;
    for (QTextBlock b = body->begin(); b.isValid(); b = b.next()) {
        const QRectF r = body->documentLayout()->blockBoundingRect(b);
        const QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            const double y = r.top() + line.y();
            f.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                        .arg(int(y / h) + 1)
                        .arg(std::fmod(y, h) * pt, 0, 'f', 2)
                        .arg(std::fmod(y + line.ascent(), h) * pt, 0, 'f', 2)
                        .arg(line.height() * pt, 0, 'f', 2)
                        .arg(line.naturalTextWidth() * pt, 0, 'f', 2)
                        .arg(line.width() * pt, 0, 'f', 2)
                        .arg(b.text().mid(line.textStart(), line.textLength()))
                        .toUtf8());
        }
    }
}

int officePages(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// The lines of the files EMR_PAGE_BREAKS_RTF names, each to <file>.lines.
void dumpFiles() {
    for (const QString& path : qEnvironmentVariable("EMR_PAGE_BREAKS_RTF").split(':', Qt::SkipEmptyParts)) {
        richtext::Document doc;
        richtext::Rtf::loadFile(doc, path);
        dumpLines(doc, path + ".lines");
    }
}

void BM_PageBreaks(benchmark::State& state) {
    static const bool dumped = (dumpFiles(), true);
    (void)dumped;
    const sample::OfficeLook look = sample::officeLooks().value(int(state.range(0)));
    state.SetLabel((look.name + (look.sourcePages ? QStringLiteral(" (source)") : QString())).toStdString());
    if (!prepare()) return state.SkipWithError("no soffice");
    const QString rtf = folder() + "/" + look.name + ".rtf";
    richtext::Document doc;
    for (auto _ : state) richtext::Rtf::loadFile(doc, rtf);
    const QString rtfPdf = folder() + "/office/" + look.name + ".pdf",
                  sourcePdf = folder() + "/source/" + look.name + ".pdf";
    const QString pdf = look.sourcePages ? sourcePdf : rtfPdf;
    const QString ours = squeezed(sample::lineTexts(doc, 1).value(0)), theirs = officePage2(pdf);
    const int n = int(std::min(ours.size(), theirs.size()));
    state.counters["pages"] = doc.pageCount();
    state.counters["office_pages"] = officePages(pdf);
    state.counters["page2_same"] = n >= 4 && ours.left(n) == theirs.left(n) ? 1 : 0;
    state.counters["pages_same"] = samePageStarts(doc, officePageStarts(pdf), true);
    state.counters["rtf_same"] = pdf == rtfPdf ? state.counters["pages_same"].value
                                               : samePageStarts(doc, officePageStarts(rtfPdf));
    state.counters["source_same"] = pdf == sourcePdf ? state.counters["pages_same"].value
                                                     : samePageStarts(doc, officePageStarts(sourcePdf));
    if (qEnvironmentVariableIsSet("EMR_PAGE_BREAKS_DUMP")) dumpLines(doc, folder() + "/" + look.name + ".lines");
    if (!state.counters["page2_same"])
        std::fprintf(stderr, "%s page 2: ours \"%s\", LibreOffice \"%s\"\n", qPrintable(look.name),
                     qPrintable(ours.left(20)), qPrintable(theirs.left(20)));
}
BENCHMARK(BM_PageBreaks)
    ->DenseRange(0, int(sample::officeLooks().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
