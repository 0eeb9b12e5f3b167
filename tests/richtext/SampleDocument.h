#pragma once
// Documents the richtext tests share.

#include "platform/richtext/Document.h"

#include <QColor>
#include <QSize>
#include <vector>

namespace sample {

// Every item kind: texts in three styles with tags and hints, a picture, a check box, a
// line, a break, a table with merged cells, a table nested in a cell, header and footer,
// and a page set-up that is not the default.
void fillEveryKind(richtext::Document& doc);

// About `pages` pages of a record: paragraphs of Chinese text with elements and a table
// every few paragraphs.
void fillRecord(richtext::Document& doc, int pages);
// A hospital's header line with an element and a footer line, as records have them.
void addHeaderAndFooter(richtext::Document& doc);

// A picture of one colour, encoded ("PNG", "JPG").
QByteArray picture(QSize size, const QColor& colour, const char* format);

// Text of the laid-out lines of body page `page` (0-based), one entry per line.
QStringList lineTexts(const richtext::Document& doc, int page);
// The lines of the footnotes set at the foot of page `page`: their baselines in points
// below the page's top and their text, marks as they show.
struct NoteLine {
    double baseline;
    QString text;
};
std::vector<NoteLine> noteLines(const richtext::Document& doc, int page);
QStringList noteLineTexts(const richtext::Document& doc, int page);

}  // namespace sample
