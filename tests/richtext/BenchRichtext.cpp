// How the page editor holds up on a long record: load and lay out, save, one keystroke.
// Run by hand: build-rt/bench/bench_richtext

#include "SampleDocument.h"
#include "platform/richtext/StoredForm.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace richtext;

namespace {

const QByteArray& record() {
    static const QByteArray bytes = [] {
        Document doc;
        sample::fillRecord(doc, 50);
        return StoredForm::save(doc);
    }();
    return bytes;
}

void layOut(Document& doc) { benchmark::DoNotOptimize(doc.part(Part::Body)->documentLayout()->documentSize()); }

void BM_LoadAndLayout(benchmark::State& state) {
    record();  // made once, outside the timing
    for (auto _ : state) {
        Document doc;
        StoredForm::load(doc, record());
        layOut(doc);
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_LoadAndLayout)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    Document doc;
    StoredForm::load(doc, record());
    for (auto _ : state) benchmark::DoNotOptimize(StoredForm::save(doc));
    state.counters["bytes"] = double(record().size());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    Document doc;
    StoredForm::load(doc, record());
    layOut(doc);
    QTextDocument* body = doc.part(Part::Body);
    QTextCursor c(body);
    c.setPosition(body->characterCount() / 2);
    for (auto _ : state) {
        c.insertText(QStringLiteral("字"));
        layOut(doc);
        benchmark::DoNotOptimize(doc.pageCount());
        state.PauseTiming();
        c.deletePreviousChar();
        layOut(doc);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Unit(benchmark::kMillisecond);

}  // namespace
