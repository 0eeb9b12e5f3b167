// How long printing a long record takes: the 50-page record of text and tables printed to
// PDF through the record page (copy of the body, backgrounds hidden, laid out, painted),
// and for scale the same record as RTF turned into PDF by LibreOffice Writer.
// Run by hand: build/bench/bench_editor_print

#include "../richtext/SampleDocument.h"
#include "core/TAccessDateBase.h"
#include "core/TDMod.h"
#include "editor/Tfm_EditSub.h"
#include "platform/os/ProgramInfo.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Pages = 50;

// A record page of the doctor workstation on a scratch database, its body the record.
struct Page {
    QString folder = fixtures::scratchDir();
    std::unique_ptr<TDMod> mod;
    std::unique_ptr<ui::MessageBoxHook> boxes;
    QComboBox zoom, fontSize, fontName;
    std::unique_ptr<Tfm_EditSub> page;

    Page() {
        os::setProgramFolderForTesting(folder);
        mod = std::make_unique<TDMod>();
        mod->db = std::make_unique<TAccessDateBase>();
        mod->ConKind = 2;
        mod->db->MainConnection.open(fixtures::schemaSqliteDb());
        boxes = std::make_unique<ui::MessageBoxHook>([](ui::BoxRequest&) { return int(ui::Ok); });
        page = std::make_unique<Tfm_EditSub>(nullptr, &zoom, &fontSize, &fontName, 1, QStringLiteral("0101"),
                                             QStringLiteral("0"), nullptr);
        sample::fillRecord(*page->SRichViewEdit1->document(), Pages);
        // The print dialog is answered "all pages".
        printing::DocumentPrinter::setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    }
    ~Page() {
        printing::DocumentPrinter::setDialogRunner({});
        page.reset();
        boxes.reset();
        mod.reset();
        os::setProgramFolderForTesting(QString());
    }
};

void BM_PrintRecordToPdf(benchmark::State& state) {
    Page p;
    printing::PrintRequest where;
    where.pdfFile = p.folder + QStringLiteral("/record.pdf");
    int sheets = 0;
    for (auto _ : state) {
        const printing::PrintResult result = p.page->PrintRecord(where);
        if (!result.ok) {
            state.SkipWithError("the print failed");
            return;
        }
        sheets = result.sheets;
    }
    state.counters["pages"] = sheets;
    state.counters["pdf_kB"] = double(QFile(where.pdfFile).size()) / 1024;
}
BENCHMARK(BM_PrintRecordToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// soffice converting `rtf` to PDF in `dir` with its profile there; false when it failed.
bool officePdf(const QString& soffice, const QString& dir, const QString& rtf) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir);
    p.setProcessEnvironment(env);
    p.start(soffice, {"--headless", "--convert-to", "pdf", "--outdir", dir, rtf});
    return p.waitForFinished(300000) && p.exitCode() == 0 && QFile::exists(dir + QStringLiteral("/record.pdf"));
}

void BM_LibreOfficeRtfToPdf(benchmark::State& state) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    Page p;
    const QString rtf = p.folder + QStringLiteral("/record.rtf");
    if (!richtext::Rtf::saveFile(*p.page->SRichViewEdit1->document(), rtf)) {
        state.SkipWithError("the RTF file could not be written");
        return;
    }
    // The first run makes soffice's profile; it is not timed.
    if (!officePdf(soffice, p.folder, rtf)) {
        state.SkipWithError("soffice did not convert the record");
        return;
    }
    for (auto _ : state) {
        QFile::remove(p.folder + QStringLiteral("/record.pdf"));
        if (!officePdf(soffice, p.folder, rtf)) {
            state.SkipWithError("soffice did not convert the record");
            return;
        }
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {p.folder + QStringLiteral("/record.pdf")});
    if (info.waitForFinished(30000)) {
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:"))) state.counters["pages"] = line.mid(6).trimmed().toInt();
    }
    state.counters["rtf_kB"] = double(QFile(rtf).size()) / 1024;
}
BENCHMARK(BM_LibreOfficeRtfToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
