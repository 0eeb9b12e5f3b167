#pragma once
// The chart page drawn by a renderer on a host picture in a parent wider than the page (so
// the picture stands at (10, 39) at 100 %), and tests of the page's pixels.

#include "chart/TTWD.h"
#include "chart/TwdImage.h"
#include "tests/chart/ChartFixture.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace charttest {

bool isRed(QRgb c);
bool isBlue(QRgb c);
bool isBlack(QRgb c);
bool isWhite(QRgb c);
bool notWhite(QRgb c);
// Pixels of the rectangle that pass the test.
int pixels(const QImage& image, const QRect& r, bool (*test)(QRgb));

class PageFixture : public ChartFixture {
protected:
    void SetUp() override;
    std::unique_ptr<TTWD> renderer(const ChartOptions& options = ChartOptions::Doctor(), int count = 1);

    std::unique_ptr<QWidget> parent;
    TwdImage* host = nullptr;
};

}  // namespace charttest
