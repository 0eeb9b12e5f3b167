/*
 * Derives page sizes and margins from a set-up in millimetres, holds lengths within bounds and
 * maps paper names to sizes and back. Orientation enters in pageSizeMm and the pixel size builds
 * on that: A4 landscape gives 297 x 210 mm, about 1122.5 x 793.7 pixels.
 */
#include "platform/richtext/PageSetup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace richtext {

QSizeF PageSetup::pageSizeMm() const {
    QSizeF s(paperWidthMm, paperHeightMm);
    return orientation == Landscape ? s.transposed() : s;
}

QSizeF PageSetup::pageSizePx() const {
    const QSizeF mm = pageSizeMm();
    return {toPixels(mm.width()), toPixels(mm.height())};
}

QMarginsF PageSetup::marginsPx() const {
    return {toPixels(leftMm), toPixels(topMm), toPixels(rightMm), toPixels(bottomMm)};
}

PageSetup PageSetup::bounded() const {
    const PageSetup defaults;
    PageSetup b = *this;
    auto bound = [](double& v, double fallback, double low) {
        // std::clamp would let a NaN through, so finiteness is tested first; infinities take the
        // default as well.
        v = std::isfinite(v) ? std::clamp(v, low, MaxLengthMm) : fallback;
    };
    bound(b.paperWidthMm, defaults.paperWidthMm, MinPaperMm);
    bound(b.paperHeightMm, defaults.paperHeightMm, MinPaperMm);
    // Margins and band distances may be negative, unlike the paper's sides.
    bound(b.leftMm, defaults.leftMm, -MaxLengthMm);
    bound(b.topMm, defaults.topMm, -MaxLengthMm);
    bound(b.rightMm, defaults.rightMm, -MaxLengthMm);
    bound(b.bottomMm, defaults.bottomMm, -MaxLengthMm);
    bound(b.headerMm, defaults.headerMm, -MaxLengthMm);
    bound(b.footerMm, defaults.footerMm, -MaxLengthMm);
    return b;
}

namespace {

const std::pair<const char*, std::pair<double, double>> Papers[] = {
    {"A3", {297, 420}}, {"A4", {210, 297}}, {"A5", {148, 210}}, {"B3", {353, 500}},
    {"B4", {250, 353}}, {"B5", {176, 250}}, {"16开", {184, 260}}};

}  // namespace

bool PageSetup::paperSize(const QString& name, double* w, double* h) {
    for (const auto& [n, size] : Papers) {
        if (name == QString::fromUtf8(n)) {
            *w = size.first;
            *h = size.second;
            return true;
        }
    }
    return false;
}

QString PageSetup::paperNameOf(double widthMm, double heightMm) {
    QString named = QStringLiteral("Custom");
    // Sizes are compared upright: 209.6 x 297.3 is found as A4, but 297 x 210 stays "Custom".
    for (const auto& [n, size] : Papers)
        if (std::abs(size.first - widthMm) < 0.5 && std::abs(size.second - heightMm) < 0.5) named = QString::fromUtf8(n);
    return named;
}

}  // namespace richtext
