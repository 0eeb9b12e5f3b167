// How the page editor holds up on a long record: load and lay out (stored form and RTF),
// save, a keystroke through the view at the start, middle and end of the record, the first
// key typed into a record just opened, opening the office-written record from its stored
// (compressed) form and from RTF, and a 200 KB paste into a 50-page record until the page
// shows it.
// Run by hand: build/bench/bench_richtext

#include "OfficeRecord.h"
#include "SampleDocument.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace richtext;

namespace {

// The record of `pages` pages in the stored form, made once per size outside the timing.
const QByteArray& record(int pages) {
    static std::map<int, QByteArray> made;
    auto it = made.find(pages);
    if (it == made.end()) {
        Document doc;
        sample::fillRecord(doc, pages);
        sample::addHeaderAndFooter(doc);
        // The record ends with a note like its first, so the caret at its end stands in
        // a paragraph like the one at the start.
        QTextCursor first(doc.part(Part::Body));
        first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCursor c(doc.part(Part::Body));
        c.movePosition(QTextCursor::End);
        c.insertFragment(first.selection());
        it = made.emplace(pages, StoredForm::save(doc)).first;
    }
    return it->second;
}

const QByteArray& recordRtf(int pages) {
    static std::map<int, QByteArray> made;
    auto it = made.find(pages);
    if (it == made.end()) {
        Document doc;
        StoredForm::load(doc, record(pages));
        it = made.emplace(pages, Rtf::save(doc)).first;
    }
    return it->second;
}

void layOut(Document& doc) { benchmark::DoNotOptimize(doc.part(Part::Body)->documentLayout()->documentSize()); }

void BM_LoadAndLayout(benchmark::State& state) {
    const QByteArray& bytes = record(int(state.range(0)));
    for (auto _ : state) {
        Document doc;
        StoredForm::load(doc, bytes);
        layOut(doc);
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_LoadAndLayout)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_RtfLoad(benchmark::State& state) {
    const QByteArray& rtf = recordRtf(int(state.range(0)));
    for (auto _ : state) {
        Document doc;
        Rtf::load(doc, rtf);
        layOut(doc);
        state.counters["pages"] = doc.pageCount();
    }
    state.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_RtfLoad)->Arg(50)->Unit(benchmark::kMillisecond);

// One table of rows x 10 cells as RTF, as another writer gives it.
void BM_RtfTable(benchmark::State& state) {
    const int rows = int(state.range(0));
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil SimSun;}}\n";
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd";
        for (int c = 1; c <= 10; ++c) rtf += "\\cellx" + QByteArray::number(c * 900);
        for (int c = 0; c < 10; ++c) rtf += "\\pard\\intbl R" + QByteArray::number(r) + "C" + QByteArray::number(c) + "\\cell";
        rtf += "\\row\n";
    }
    rtf += "}";
    for (auto _ : state) {
        Document doc;
        Rtf::load(doc, rtf);
        layOut(doc);
    }
    state.counters["cells"] = rows * 10;
}
BENCHMARK(BM_RtfTable)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    Document doc;
    StoredForm::load(doc, record(50));
    for (auto _ : state) benchmark::DoNotOptimize(StoredForm::save(doc));
    state.counters["bytes"] = double(record(50).size());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Where the caret stands: 0 start, 1 middle, 2 end, at the end of a paragraph that holds
// the same text in all three places (paragraphs repeat their length every 60).
int caretPosition(QTextDocument* body, int where) {
    if (where == 2) return body->characterCount() - 1;
    QTextCursor c(body);
    if (where == 1) {
        int n = 0, chosen = 0;
        for (auto it = body->rootFrame()->begin(); !it.atEnd(); ++it) {
            if (it.currentFrame()) continue;
            const QTextBlock b = it.currentBlock();
            if (b.length() > 1 && n++ % 60 == 0) chosen = b.position();
            if (b.position() > body->characterCount() / 2 && chosen) break;
        }
        c.setPosition(chosen);
    }
    c.movePosition(QTextCursor::EndOfBlock);
    return c.position();
}

void key(QWidget* w, int k, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// The record of `pages` pages shown in a page view with the caret at `where`.
struct RecordInView {
    Document doc;
    PageView view;
    RecordInView(int pages, int where) {
        StoredForm::load(doc, record(pages));
        view.resize(1000, 800);
        view.setDocument(&doc);
        view.show();
        view.setFocus();
        QTextCursor c(doc.part(Part::Body));
        c.setPosition(caretPosition(doc.part(Part::Body), where));
        view.setTextCursor(c);
        QApplication::processEvents();
    }
};

// A key typed into the page view: the key event, the relayout and the repaint it asks for.
void BM_Keystroke(benchmark::State& state) {
    RecordInView shown(int(state.range(0)), int(state.range(1)));
    Document& doc = shown.doc;
    PageView& view = shown.view;
    for (auto _ : state) {
        key(&view, Qt::Key_unknown, QStringLiteral("字"));
        QApplication::processEvents();
        state.PauseTiming();
        key(&view, Qt::Key_Backspace, {});
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pages"] = doc.pageCount();
}
BENCHMARK(BM_Keystroke)
    ->ArgNames({"pages", "where"})
    ->ArgsProduct({{54, 728}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The first key typed into a record just opened and shown, caret at its start or end:
// whatever the first edit needs is ready by then, so it costs what the keys after it do.
void BM_FirstKeystroke(benchmark::State& state) {
    std::unique_ptr<RecordInView> shown;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shown.reset();
        shown = std::make_unique<RecordInView>(int(state.range(0)), int(state.range(1)));
        state.ResumeTiming();
        key(&shown->view, Qt::Key_unknown, QStringLiteral("字"));
        QApplication::processEvents();
        state.PauseTiming();
        pages = shown->doc.pageCount();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_FirstKeystroke)
    ->ArgNames({"pages", "where"})
    ->ArgsProduct({{54, 728}, {0, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The office-written record of 60 notes as records store it: the stored form, compressed.
const QByteArray& officeRecordStored() {
    static const QByteArray stored = [] {
        Document doc;
        Rtf::load(doc, sample::officeRecordRtf(60));
        return Compression::compress(StoredForm::save(doc));
    }();
    return stored;
}

// Opening it: inflate, load and lay out.
void BM_OpenStoredOfficeRecord(benchmark::State& state) {
    const QByteArray& stored = officeRecordStored();
    for (auto _ : state) {
        Document doc;
        StoredForm::load(doc, Compression::inflate(stored));
        layOut(doc);
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_OpenStoredOfficeRecord)->Unit(benchmark::kMillisecond);

void BM_RtfLoadOfficeRecord(benchmark::State& state) {
    const QByteArray rtf = sample::officeRecordRtf(60);
    for (auto _ : state) {
        Document doc;
        Rtf::load(doc, rtf);
        layOut(doc);
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_RtfLoadOfficeRecord)->Unit(benchmark::kMillisecond);

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// About 200 KB of pasted text: lines of Chinese with numbers and Latin, as copied from
// another record or a lab system, or all of it one paragraph.
QString pastedText(bool oneParagraph) {
    const QString line = QStringLiteral(
        "患者诉咳嗽较前减轻，复查血常规WBC 9.6×10^9/L，N 72.3%，CRP 18.5 mg/L，胸部CT提示右肺下叶渗出影较前吸收。");
    QString text;
    while (text.size() * 2 < 200 * 1024) text += oneParagraph ? line : line + QLatin1Char('\n');
    return text;
}

// Ctrl+V of 200 KB into the middle of a 50-page record (0: lines, 1: one paragraph), until
// the view has painted the page with the caret at the end of the pasted text (two minutes
// at most).
void BM_PasteIntoRecord(benchmark::State& state) {
    const QString text = pastedText(state.range(0) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        RecordInView shown(50, 1);
        PageView& view = shown.view;
        auto* mime = new QMimeData;
        mime->setText(text);
        QGuiApplication::clipboard()->setMimeData(mime);
        PaintCounter counter;
        view.viewport()->installEventFilter(&counter);
        state.ResumeTiming();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&view, &paste);
        QElapsedTimer waited;
        waited.start();
        // Drawn means the view shows the page with the caret at the paste's end (the pages
        // once stayed as they were until the next edit).
        auto caretShown = [&] { return view.viewport()->rect().contains(view.caretRect().center()); };
        while ((counter.paints == 0 || !caretShown()) && waited.elapsed() < 120000) QApplication::processEvents();
        state.PauseTiming();
        state.counters["pages"] = shown.doc.pageCount();
        state.counters["painted"] = counter.paints > 0 && caretShown();
        view.viewport()->removeEventFilter(&counter);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteIntoRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
