#pragma once
// Paper, orientation, margins and the header and footer distances of a document, in
// millimetres as the page set-up shows them. Layout works in pixels at 96 per inch
// (100 % zoom); the printer draws those pixels scaled, so paper matches screen.

#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace richtext {

struct PageSetup {
    enum Orientation { Portrait, Landscape };

    QString paperName = QStringLiteral("A4");  // "A3".."B5", "16开" or a custom name
    double paperWidthMm = 210;                 // as in portrait
    double paperHeightMm = 297;
    Orientation orientation = Portrait;
    double leftMm = 15, topMm = 20, rightMm = 15, bottomMm = 20;
    double headerMm = 10;  // from the top edge of the paper to the header
    double footerMm = 10;  // from the bottom edge of the paper to the footer

    static constexpr double pixelsPerMm = 96.0 / 25.4;
    static double toPixels(double mm) { return mm * pixelsPerMm; }

    // Width and height of the page as laid out (orientation applied), in pixels.
    QSizeF pageSizePx() const;
    QSizeF pageSizeMm() const;
    QMarginsF marginsPx() const;
    // Sizes of the named papers ("A4" gives 210 x 297); false for an unknown name.
    static bool paperSize(const QString& name, double* widthMm, double* heightMm);

    bool operator==(const PageSetup&) const = default;
};

}  // namespace richtext
