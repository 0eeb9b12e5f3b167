#pragma once
// Paints the pages of a banded sheet report: the page header, the column captions and one
// ruled row per data row, rowsPerPage rows a page, the page filled up with empty ruled rows.
// A continuation (the rest of a sheet already partly printed) keeps every row where a
// full print puts it: when it starts in the middle of a page, its first page leaves out
// the header, the captions, the frames and the rows already on the paper.

#include "platform/report/ReportLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

class QPainter;

namespace report {

using Values = QVariantMap;   // values by name; names are matched without regard to case

struct ReportData {
    Values fields;       // the page header's values (the hospital, the patient line)
    QList<Values> rows;  // one a printed row
};

struct Continuation {
    bool on = false;     // print the rest of a sheet
    int printed = 0;     // rows of the sheet on paper already, counted from its first row
};

class ReportRenderer {
public:
    ReportRenderer(ReportLayout layout, ReportData data, Continuation continuation = {});

    int pageCount() const;
    QSizeF pageSize() const;   // millimetres
    // True where the page carries its header, captions and frames.
    bool fullPage(int page) const;

    // Where each data row stands: page and row on it (0-based), the rectangle in
    // millimetres, and whether its text is printed (a row already on paper is not).
    struct Slot {
        int page = 0;
        int slot = 0;
        int row = 0;
        bool printed = true;
        QRectF rect;
    };
    QList<Slot> rowSlots() const;

    // Paints a page (0-based) in page pixels, 96 to the inch from the paper's top left, as
    // printing::PagePrinter hands the painter over (its device at 96 dots to the inch).
    void paintPage(QPainter& painter, int page) const;

    // A text with its "{name}" and "{name:format}" parts replaced by the values.
    static QString fill(const QString& pattern, const Values& values);
    // A value by its name, the case of the name aside; invalid when there is none.
    static QVariant value(const Values& values, const QString& name);

private:
    int firstPageOffset() const;
    QRectF rowRect(int slot) const;

    ReportLayout layout_;
    ReportData data_;
    Continuation continuation_;
};

}  // namespace report
