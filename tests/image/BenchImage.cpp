// How the picture view holds up on a camera-sized picture: opening and fitting a
// 4000 × 3000 JPEG, drawing 200 objects with the mouse, a zoom step, and closing (the
// objects painted in, the picture saved as JPEG).
// Run by hand: build/bench/bench_image

#include "platform/image/ImageFile.h"
#include "platform/image/VectorView.h"

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <benchmark/benchmark.h>

using image::VectorView;

namespace {

// Puts one 4000 × 3000 JPEG through a VectorView and times separate stages of its use. photo()
// makes the file at its first call and afterwards only returns the path; Screen loads and fits it,
// and its paint() forces a complete drawing by grabbing the viewport. drawObjects() works through
// mouse events on that viewport, so the view has to be shown and the picture open before it is
// called. Each benchmark prepares its state before the loop or under a paused clock where that
// state is not what it measures.
const QString& photo() {
    static const QString path = [] {
        QImage img(4000, 3000, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 4000, 3000);
        g.setColorAt(0, QColor(40, 20, 20));
        g.setColorAt(1, QColor(230, 180, 160));
        p.fillRect(img.rect(), g);
        // The fixed seed gives the same ellipses in every run, so decoding and drawing times stay
        // comparable.
        QRandomGenerator rng(29);
        for (int i = 0; i < 3000; ++i) {
            p.setPen(QColor::fromRgb(rng.generate()));
            p.drawEllipse(QPointF(rng.bounded(4000), rng.bounded(3000)), rng.bounded(80), rng.bounded(80));
        }
        p.end();
        const QString file = QDir::temp().filePath(QStringLiteral("bench_image_4000x3000.jpg"));
        image::ImageFile::save(file, image::ImageFile::Jpeg, img);
        return file;
    }();
    return path;
}

struct Screen {
    VectorView view;
    Screen() {
        view.resize(1200, 800);
        view.show();
    }
    void paint() { benchmark::DoNotOptimize(view.viewport()->grab()); }
    void open() {
        view.loadFile(photo());
        view.fit();
    }
};

void drawObjects(VectorView& view, int count) {
    const VectorView::Interaction tools[] = {VectorView::PutBox, VectorView::PutLine, VectorView::PutEllipse,
                                             VectorView::PutPolyLine};
    QWidget* vp = view.viewport();
    for (int i = 0; i < count; ++i) {
        view.addInteraction(tools[i % 4]);
        // Starts spread over x 50 to 1049 and y 40 to 689; for i = 30 it is (160, 330). The drag
        // adds (96, 56), so the farthest end, (1145, 745), still lies within the 1200 × 800 view.
        const QPoint from(50 + (i * 37) % 1000, 40 + (i * 53) % 650);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        for (int s = 1; s <= 8; ++s) {
            QTest::mouseMove(vp, from + QPoint(s * 12, s * 7));
            QApplication::processEvents();  // each step shown, as the doctor sees it
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(96, 56));
    }
    QApplication::processEvents();
}

void BM_OpenAndFit(benchmark::State& state) {
    // Called once ahead of the loop so that making the JPEG is not timed.
    photo();
    for (auto _ : state) {
        Screen s;
        s.open();
        s.paint();
        state.counters["zoom%"] = s.view.zoom();
    }
}
BENCHMARK(BM_OpenAndFit)->Unit(benchmark::kMillisecond);

void BM_Draw200Objects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Screen s;
        s.open();
        s.paint();
        state.ResumeTiming();
        drawObjects(s.view, 200);
        s.paint();
        state.counters["objects"] = s.view.objectCount();
    }
}
BENCHMARK(BM_Draw200Objects)->Unit(benchmark::kMillisecond);

void BM_ZoomInAndShow(benchmark::State& state) {
    Screen s;
    s.open();
    drawObjects(s.view, 200);
    const double fitted = s.view.zoom();
    for (auto _ : state) {
        // Doubles until the next step would pass 800, then returns to the fitted zoom: from 25 it
        // would go 50, 100, 200, 400, 800 and back to 25.
        s.view.setZoom(s.view.zoom() * 2 > 800 ? fitted : s.view.zoom() * 2);
        s.paint();
    }
}
BENCHMARK(BM_ZoomInAndShow)->Unit(benchmark::kMillisecond);

void BM_CloseWith200Objects(benchmark::State& state) {
    Screen s;
    s.open();
    drawObjects(s.view, 200);
    const QImage original = s.view.image();
    const QString out = QDir::temp().filePath(QStringLiteral("bench_image_result.JPG"));
    for (auto _ : state) {
        s.view.paintObjectsIntoImage(true);
        image::ImageFile::save(out, image::ImageFile::Jpeg, s.view.image(), s.view.annotations());
        state.PauseTiming();
        // The objects are now part of the view's picture, so the unpainted one is put back, off
        // the clock, before the next round.
        s.view.setImage(original);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseWith200Objects)->Unit(benchmark::kMillisecond);

}  // namespace
