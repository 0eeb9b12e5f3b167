/*
 * Sorts page pixels by colour, counts them in a rectangle, and gives page tests a host picture for
 * their renderers to draw on, which SetUp must create first.
 */
#include "tests/chart/PageFixture.h"

namespace charttest {

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90; }
bool isBlack(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }
bool isWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }
bool notWhite(QRgb c) { return !isWhite(c); }

int pixels(const QImage& image, const QRect& r, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

void PageFixture::SetUp() {
    ChartFixture::SetUp();
    // A fatal failure in the base SetUp ends only that function, so it is checked again here.
    if (IsSkipped() || HasFatalFailure()) return;
    parent = std::make_unique<QWidget>();
    parent->resize(813, 1200);
    host = new TwdImage(parent.get());
    host->resize(793, 1122);
}

std::unique_ptr<TTWD> PageFixture::renderer(const ChartOptions& options, int count) {
    // Zooming resizes the host, so each new renderer starts from the full page size.
    host->resize(793, 1122);
    return std::make_unique<TTWD>(host, kStay, count, options);
}

}  // namespace charttest
