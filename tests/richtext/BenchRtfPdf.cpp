// RTF to PDF as a record from another word processor takes it: the office-written record
// read and printed inside the process at about 6, 64 and 640 pages (the cost should grow
// with the pages, not faster), the same steps one by one, a one-line RTF printed by a cold
// process (rtf_pdf), for scale LibreOffice Writer's pages and time on the 47-page record,
// and the whole conversion by a process of its own beside LibreOffice Writer's at 7, 73 and
// 728 pages (both on the same two cores, the same fonts).
// Run by hand: build/bench/bench_rtf_pdf [--benchmark_filter=...]

#include "OfficeRecord.h"
#include "OfficeRtf.h"
#include "platform/os/ProgramFonts.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "tests/fixtures/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>

namespace {

// Notes that make about 6, 64 and 640 pages; 60 notes are the 47-page record.
constexpr int NotesFor6 = 8, NotesFor64 = 81, NotesFor640 = 810, RecordNotes = 60;

QString scratch() {
    static const QString dir = fixtures::scratchDir();
    return dir;
}

void BM_RtfToPdf(benchmark::State& state) {
    const QByteArray rtf = sample::officeRecordRtf(int(state.range(0)));
    const QString pdf = scratch() + QStringLiteral("/record.pdf");
    int pages = 0;
    for (auto _ : state) {
        richtext::Document doc;
        richtext::Rtf::load(doc, rtf);
        printing::PrintRequest request;
        request.pdfFile = pdf;
        pages = printing::DocumentPrinter(doc).print(request).sheets;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_RtfToPdf)->ArgName("notes")->Arg(NotesFor6)->Arg(NotesFor64)->Arg(NotesFor640)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The steps alone: 0 RTF read and laid out, 1 pages painted to PDF.
void BM_RtfToPdfStep(benchmark::State& state) {
    const QByteArray rtf = sample::officeRecordRtf(int(state.range(0)));
    const QString pdf = scratch() + QStringLiteral("/step.pdf");
    richtext::Document doc;
    richtext::Rtf::load(doc, rtf);
    for (auto _ : state) {
        if (state.range(1) == 0) {
            richtext::Document fresh;
            richtext::Rtf::load(fresh, rtf);
            benchmark::DoNotOptimize(fresh.pageCount());
        } else {
            printing::PrintRequest request;
            request.pdfFile = pdf;
            benchmark::DoNotOptimize(printing::DocumentPrinter(doc).print(request));
        }
    }
    state.counters["pages"] = doc.pageCount();
}
BENCHMARK(BM_RtfToPdfStep)->ArgNames({"notes", "step"})->ArgsProduct({{NotesFor64, NotesFor640}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A one-line RTF printed by a process started for it: start-up is nearly all of it.
void BM_ColdOneLine(benchmark::State& state) {
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/rtf_pdf");
    const QString rtf = scratch() + QStringLiteral("/line.rtf");
    QFile f(rtf);
    if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the RTF file");
    f.write("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
            "\\f0\\fs22 \\'bb\\'bc\\'d5\\'df\\'d7\\'d4\\'cb\\'df WBC 12.3\\par}");
    f.close();
    for (auto _ : state) {
        QProcess p;
        p.start(tool, {rtf, scratch() + QStringLiteral("/line.pdf")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return state.SkipWithError("rtf_pdf failed");
    }
}
BENCHMARK(BM_ColdOneLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 47-page record's pages here, and LibreOffice Writer's pages and time for the same
// file (its start-up included; the first run makes its profile and is not timed).
void BM_OfficeRecordPages(benchmark::State& state) {
    const QString rtf = scratch() + QStringLiteral("/office.rtf");
    QFile f(rtf);
    if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the RTF file");
    f.write(sample::officeRecordRtf(RecordNotes));
    f.close();
    richtext::Document doc;
    richtext::Rtf::loadFile(doc, rtf);
    state.counters["pages"] = doc.pageCount();
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        for (auto _ : state) {
        }
        return;
    }
    auto convert = [&] {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), scratch());
        p.setProcessEnvironment(env);
        p.start(soffice, {"--headless", "--convert-to", "pdf", "--outdir", scratch(), rtf});
        return p.waitForFinished(600000) && p.exitCode() == 0;
    };
    if (!convert()) return state.SkipWithError("soffice did not convert the record");
    for (auto _ : state)
        if (!convert()) return state.SkipWithError("soffice did not convert the record");
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {scratch() + QStringLiteral("/office.pdf")});
    if (info.waitForFinished(30000))
        for (const QString& line : QString::fromLocal8Bit(info.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:"))) state.counters["office_pages"] = line.mid(6).trimmed().toInt();
}
BENCHMARK(BM_OfficeRecordPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The pages of a PDF file, by pdfinfo; 0 when it cannot tell.
int pdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(30000)) return 0;
    for (const QString& line : QString::fromLocal8Bit(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return 0;
}

// The whole conversion, process start to file written: rtf_pdf beside soffice --convert-to
// pdf, one after the other each iteration (so both see the same machine load), pinned to
// the same two cores (BENCH_CORES, default 0,1) and laid out with the programs' fonts.
// Counters: each one's best time in seconds, their ratio, and both page counts.
void BM_WholeProcessBesideOffice(benchmark::State& state) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    if (soffice.isEmpty() || taskset.isEmpty()) return state.SkipWithError("needs soffice and taskset");
    const QString cores = qEnvironmentVariable("BENCH_CORES", QStringLiteral("0,1"));
    const QString rtf = scratch() + QStringLiteral("/whole%1.rtf").arg(state.range(0));
    QFile f(rtf);
    if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the RTF file");
    f.write(sample::officeRecordRtf(int(state.range(0))));
    f.close();
    const QString profile = officeProfile(soffice, scratch());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), os::programFontsFile(fixtures::binDir()));
    const QString ours = scratch() + QStringLiteral("/whole%1.ours.pdf").arg(state.range(0));
    const auto run = [&](const QStringList& command) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(taskset, QStringList{QStringLiteral("-c"), cores} + command);
        const bool ok = p.waitForFinished(900000) && p.exitCode() == 0;
        return ok ? clock.nsecsElapsed() / 1e9 : -1.0;
    };
    const QStringList oursCommand = {QCoreApplication::applicationDirPath() + QStringLiteral("/rtf_pdf"), rtf, ours};
    const QStringList officeCommand = {soffice, profile, "--headless", "--convert-to", "pdf", "--outdir", scratch(), rtf};
    // Its first start with the profile fills it in; not timed.
    static bool started = false;
    if (!started && run(officeCommand) < 0) return state.SkipWithError("soffice did not convert the record");
    started = true;
    double bestOurs = std::numeric_limits<double>::max(), bestOffice = bestOurs;
    for (auto _ : state) {
        const double a = run(oursCommand), b = run(officeCommand);
        if (a < 0 || b < 0) return state.SkipWithError("a conversion failed");
        bestOurs = std::min(bestOurs, a);
        bestOffice = std::min(bestOffice, b);
    }
    state.counters["ours_s"] = bestOurs;
    state.counters["office_s"] = bestOffice;
    state.counters["ratio"] = bestOurs / bestOffice;
    state.counters["pages"] = pdfPages(ours);
    state.counters["office_pages"] = pdfPages(scratch() + QStringLiteral("/whole%1.pdf").arg(state.range(0)));
}
// 9, 97 and 968 notes are 7, 73 and 728 pages. The shorter a job, the more a moment's load
// on the machine weighs on its time: the short ones take the best of more runs.
BENCHMARK(BM_WholeProcessBesideOffice)->ArgName("notes")->Arg(9)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_WholeProcessBesideOffice)->ArgName("notes")->Arg(97)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WholeProcessBesideOffice)->ArgName("notes")->Arg(968)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
