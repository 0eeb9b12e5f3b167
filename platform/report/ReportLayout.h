#pragma once
// The layout of a banded sheet report (the order sheets), read from our own small XML
// description: the page, a page header of texts, the columns with their two-line captions
// and the value each prints, the height of a row and the rows a page holds. Texts and
// values name data between braces, "{医嘱}" or "{开始日期:MM-dd}" with a date format.
//
//   <report title="临时医嘱单" rowsPerPage="21">
//     <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
//     <font family="宋体" size="10"/>
//     <pageHeader height="28">
//       <text top="0" height="10" size="16" bold="1" align="center">{memo_hospital}</text>
//     </pageHeader>
//     <columns headerHeight="12" rowHeight="11">
//       <column width="18" caption="日期" value="{开始日期:MM-dd}"/>
//     </columns>
//   </report>
//
// Lengths are millimetres, font sizes points.

#include <QList>
#include <QString>

namespace report {

struct ReportText {
    double top = 0, height = 0;
    double size = 0;   // 0: the report's font size
    bool bold = false;
    QString align;     // "left", "center" or "right"
    QString text;
};

struct ReportColumn {
    double width = 0;
    QString caption;   // "\n" breaks it in two lines
    QString value;
    QString align;
};

struct ReportLayout {
    QString title;
    int rowsPerPage = 21;
    double pageWidth = 210, pageHeight = 297;
    double left = 10, top = 10, right = 10, bottom = 10;
    QString fontFamily = QStringLiteral("宋体");
    double fontSize = 10;
    double headerHeight = 0;
    QList<ReportText> header;
    double columnHeaderHeight = 12, rowHeight = 11;
    QList<ReportColumn> columns;

    // False with the reason in *error (a file that cannot be read or does not parse).
    bool load(const QString& file, QString* error);
    bool parse(const QByteArray& xml, QString* error);
};

}  // namespace report
