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
    bool titlePage = false;  // the first page shows neither header nor footer

    // What a document keeps: paper of at least 20 mm a side, no length beyond a kilometre.
    // The stored form refuses anything else, so every set-up is held within these.
    static constexpr double MinPaperMm = 20;
    static constexpr double MaxLengthMm = 1e6;
    // This set-up with each length brought within those bounds (a length that is no
    // number takes the default's).
    PageSetup bounded() const;

    static constexpr double pixelsPerMm = 96.0 / 25.4;
    static double toPixels(double mm) { return mm * pixelsPerMm; }

    // Width and height of the page as laid out (orientation applied), in pixels.
    QSizeF pageSizePx() const;
    QSizeF pageSizeMm() const;
    QMarginsF marginsPx() const;
    // Sizes of the named papers ("A4" gives 210 x 297); false for an unknown name.
    static bool paperSize(const QString& name, double* widthMm, double* heightMm);
    // The named paper of an upright size (within half a millimetre), else "Custom".
    static QString paperNameOf(double widthMm, double heightMm);

    bool operator==(const PageSetup&) const = default;
};

}  // namespace richtext
