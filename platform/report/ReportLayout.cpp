/*
 * Reads a report's layout from XML into the object's own fields. load fetches the file's bytes and
 * parse does the rest: it checks the document, resets the object, then lays the attributes found
 * over the defaults. Both return false with a text in *error, which must point to a string; on
 * success it is left alone.
 */
#include "platform/report/ReportLayout.h"

#include <QDomDocument>
#include <QFile>

namespace report {

namespace {

// A missing attribute reads as empty text, which is no number, so it gives the default just as a
// malformed value like "12mm" does.
double number(const QDomElement& e, const char* name, double def) {
    bool ok = false;
    const double v = e.attribute(QString::fromLatin1(name)).toDouble(&ok);
    return ok ? v : def;
}

}  // namespace

bool ReportLayout::load(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开报表文件 %1：%2").arg(file, f.errorString());
        return false;
    }
    return parse(f.readAll(), error);
}

// Bad XML or a wrong root element leaves the object as it was. The check for columns comes after
// the reset, so failing there leaves the new file's other values in place.
bool ReportLayout::parse(const QByteArray& xml, QString* error) {
    QDomDocument doc;
    QString why;
    int line = 0;
    if (!doc.setContent(xml, &why, &line)) {
        *error = QStringLiteral("报表文件有误（第 %1 行）：%2").arg(line).arg(why);
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("report")) {
        *error = QStringLiteral("报表文件有误：没有 report 元素");
        return false;
    }
    *this = ReportLayout();
    // The reset just above empties the lists, so parsing twice doesn't pile up columns, and it
    // supplies the defaults passed to number() below.
    title = root.attribute(QStringLiteral("title"));
    // Fractions are cut off and the result is at least 1: 20.9 gives 20, and 0 or -3 gives 1.
    rowsPerPage = qMax(1, int(number(root, "rowsPerPage", 21)));
    // Without this element its attributes read as empty, and the page keeps its default size and
    // margins.
    const QDomElement page = root.firstChildElement(QStringLiteral("page"));
    pageWidth = number(page, "width", pageWidth);
    pageHeight = number(page, "height", pageHeight);
    left = number(page, "left", left);
    top = number(page, "top", top);
    right = number(page, "right", right);
    bottom = number(page, "bottom", bottom);
    const QDomElement font = root.firstChildElement(QStringLiteral("font"));
    if (font.hasAttribute(QStringLiteral("family"))) fontFamily = font.attribute(QStringLiteral("family"));
    fontSize = number(font, "size", fontSize);
    const QDomElement head = root.firstChildElement(QStringLiteral("pageHeader"));
    headerHeight = number(head, "height", 0);
    for (QDomElement t = head.firstChildElement(QStringLiteral("text")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("text"))) {
        ReportText text;
        text.top = number(t, "top", 0);
        text.height = number(t, "height", 8);
        text.size = number(t, "size", 0);
        // Just "1" makes the text bold; "true" does not.
        text.bold = t.attribute(QStringLiteral("bold")) == QLatin1String("1");
        text.align = t.attribute(QStringLiteral("align"), QStringLiteral("left"));
        text.text = t.text();
        header << text;
    }
    const QDomElement cols = root.firstChildElement(QStringLiteral("columns"));
    columnHeaderHeight = number(cols, "headerHeight", columnHeaderHeight);
    rowHeight = number(cols, "rowHeight", rowHeight);
    for (QDomElement c = cols.firstChildElement(QStringLiteral("column")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("column"))) {
        ReportColumn column;
        column.width = number(c, "width", 20);
        column.caption = c.attribute(QStringLiteral("caption"));
        column.value = c.attribute(QStringLiteral("value"));
        column.align = c.attribute(QStringLiteral("align"), QStringLiteral("center"));
        columns << column;
    }
    if (columns.isEmpty()) {
        *error = QStringLiteral("报表文件有误：没有列");
        return false;
    }
    return true;
}

}  // namespace report
