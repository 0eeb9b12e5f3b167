// LibreOffice Writer's RTF read whole. The corpus (RtfCorpus.h) is written here and made
// RTF by LibreOffice; each file is printed to PDF by LibreOffice and by us. Per file the
// counters give the share of the characters of LibreOffice's PDF that ours keeps
// (kept_pct), the pictures of each PDF and the pages of each; the time is ours: the RTF
// read, laid out and printed. LibreOffice's own time for the same is office_ms.
// Run by hand: build/bench/bench_rtf_corpus; with EMR_RTF_CORPUS=<folder> the corpus, both
// sides' PDF files among it, stays in that folder.

#include "OfficeRtf.h"
#include "RtfCorpus.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <map>

namespace {

struct CorpusFile {
    QString rtf, officePdf, error;
    double officeMs = 0;
};

QString scratch() {
    static const QString dir = [] {
        const QString kept = qEnvironmentVariable("EMR_RTF_CORPUS");
        if (kept.isEmpty()) return fixtures::scratchDir();
        QDir().mkpath(kept);
        return QDir(kept).absolutePath();
    }();
    return dir;
}

// The corpus as RTF, each with LibreOffice's PDF of it; made once.
const QHash<QString, CorpusFile>& corpusFiles() {
    static const QHash<QString, CorpusFile> files = [] {
        QHash<QString, CorpusFile> out;
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        for (const corpus::Source& s : corpus::sources()) {
            CorpusFile& f = out[s.name.section('.', 0, 0)];
            if (soffice.isEmpty()) {
                f.error = QStringLiteral("soffice is not installed");
                continue;
            }
            QFile source(scratch() + '/' + s.name);
            if (!source.open(QIODevice::WriteOnly) || source.write(s.content) < 0) {
                f.error = QStringLiteral("cannot write ") + source.fileName();
                continue;
            }
            source.close();
            f.rtf = officeConvert(soffice, scratch(), source.fileName(), QStringLiteral("rtf:Rich Text Format"), &f.error,
                                  scratch() + QStringLiteral("/rtf"));
        }
        // The CJK text again, in its fonts' code pages.
        if (out.value(QStringLiteral("cjk")).error.isEmpty()) {
            QFile in(out[QStringLiteral("cjk")].rtf);
            QFile coded(scratch() + QStringLiteral("/rtf/cjk-codepages.rtf"));
            CorpusFile& f = out[QStringLiteral("cjk-codepages")];
            if (in.open(QIODevice::ReadOnly) && coded.open(QIODevice::WriteOnly)) {
                coded.write(corpus::inCodePages(in.readAll()));
                f.rtf = coded.fileName();
            } else {
                f.error = QStringLiteral("cannot write ") + coded.fileName();
            }
        }
        for (CorpusFile& f : out) {
            if (!f.error.isEmpty()) continue;
            QElapsedTimer t;
            t.start();
            f.officePdf = officeConvert(soffice, scratch(), f.rtf, QStringLiteral("pdf"), &f.error,
                                        scratch() + QStringLiteral("/office"));
            f.officeMs = double(t.nsecsElapsed()) / 1e6;
        }
        return out;
    }();
    return files;
}

// The characters of a PDF's text, white space left out, as many of each as it shows.
std::map<char32_t, int> characters(const QString& pdf) {
    std::map<char32_t, int> out;
    const QString text = pdftext::squeezed(pdftext::pages(pdf).join(QString())).normalized(QString::NormalizationForm_KC);
    for (const char32_t c : text.toUcs4()) ++out[c];
    return out;
}

void BM_Corpus(benchmark::State& state, const char* name) {
    const CorpusFile f = corpusFiles().value(QString::fromLatin1(name));
    if (!f.error.isEmpty() || f.rtf.isEmpty()) return state.SkipWithError(qPrintable(f.error));
    const QString ours = scratch() + QStringLiteral("/ours-%1.pdf").arg(QString::fromLatin1(name));
    int pages = 0;
    for (auto _ : state) {
        richtext::Document doc;
        richtext::Rtf::loadFile(doc, f.rtf);
        printing::PrintRequest request;
        request.pdfFile = ours;
        pages = printing::DocumentPrinter(doc).print(request).sheets;
    }
    const std::map<char32_t, int> office = characters(f.officePdf), kept = characters(ours);
    int total = 0, same = 0;
    for (const auto& [c, n] : office) {
        total += n;
        const auto it = kept.find(c);
        same += std::min(n, it == kept.end() ? 0 : it->second);
    }
    state.counters["kept_pct"] = total ? 100.0 * same / total : 100.0;
    state.counters["office_chars"] = total;
    state.counters["pictures"] = pdftext::pictures(ours);
    state.counters["office_pictures"] = pdftext::pictures(f.officePdf);
    state.counters["pages"] = pages;
    state.counters["office_pages"] = double(pdftext::pages(f.officePdf).size());
    state.counters["office_ms"] = f.officeMs;
}
BENCHMARK_CAPTURE(BM_Corpus, pictures, "pictures")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, lists, "lists")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, notes, "notes")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, textboxes, "textboxes")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, sections, "sections")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, cjk, "cjk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, cjk_codepages, "cjk-codepages")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Corpus, record, "record")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
