#include "platform/report/ReportRenderer.h"
#include "tests/fixtures/TestEnv.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using report::ReportLayout;
using report::ReportRenderer;

ReportLayout sheetLayout() {
    ReportLayout layout;
    QString error;
    EXPECT_TRUE(layout.load(fixtures::sourceDir() + QStringLiteral("/data/lz.fr3"), &error)) << qPrintable(error);
    return layout;
}

report::ReportData rows(int from, int to) {
    report::ReportData data;
    data.fields = {{QStringLiteral("memo_hospital"), QStringLiteral("示范市人民医院")},
                   {QStringLiteral("姓名"), QStringLiteral("刘桂英")}};
    for (int hh = from; hh <= to; ++hh)
        data.rows << report::Values{{QStringLiteral("hh"), hh}, {QStringLiteral("医嘱"), QStringLiteral("医嘱%1").arg(hh)}};
    return data;
}

// Share of dark pixels in a band of the page image (page pixels, millimetres given).
double ink(const QImage& page, const QRectF& mm) {
    const double s = 96 / 25.4;
    const QRect r = QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s).toRect() & page.rect();
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    return double(dark) / (r.width() * r.height());
}

QImage paint(const ReportRenderer& r, int page) {
    const QSizeF mm = r.pageSize();
    QImage image(QSizeF(mm.width() * 96 / 25.4, mm.height() * 96 / 25.4).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    r.paintPage(painter, page);
    return image;
}

TEST(ReportLayout, TheShippedLayoutsAndBrokenOnes) {
    for (const char* name : {"lz.fr3", "cz.fr3"}) {
        ReportLayout layout;
        QString error;
        ASSERT_TRUE(layout.load(fixtures::sourceDir() + QStringLiteral("/data/") + QLatin1String(name), &error)) << name;
        EXPECT_EQ(layout.rowsPerPage, 21);
        double width = 0;
        for (const report::ReportColumn& c : layout.columns) width += c.width;
        EXPECT_DOUBLE_EQ(width, layout.pageWidth - layout.left - layout.right) << name;
        // Header, captions and 21 rows fit on A4.
        EXPECT_LE(layout.top + layout.headerHeight + layout.columnHeaderHeight + 21 * layout.rowHeight,
                  layout.pageHeight - layout.bottom);
    }
    EXPECT_EQ(sheetLayout().title, QStringLiteral("临时医嘱单"));
    EXPECT_EQ(sheetLayout().columns[3].caption, QStringLiteral("医 生\n签 名"));
    ReportLayout layout;
    QString error;
    EXPECT_FALSE(layout.load(QStringLiteral("/nonexistent/lz.fr3"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法打开报表文件"))) << qPrintable(error);
    EXPECT_FALSE(layout.parse("<report><page/>", &error));
    EXPECT_FALSE(layout.parse("<report/>", &error));
    EXPECT_EQ(error, QStringLiteral("报表文件有误：没有列"));
}

TEST(ReportRenderer, Fill) {
    const report::Values v{{QStringLiteral("YL"), 0.1},
                           {QStringLiteral("ksSJ"), QDateTime(QDate(2012, 8, 15), QTime(14, 30))},
                           {QStringLiteral("text"), QStringLiteral("2012-03-01 08:05:00")},
                           {QStringLiteral("none"), QVariant(QMetaType::fromType<QString>())}};
    EXPECT_EQ(ReportRenderer::fill(QStringLiteral("{YL}ml {KSSJ:MM-dd HH:mm} {text:yy/MM/dd} [{none}{missing}]"), v),
              QStringLiteral("0.1ml 08-15 14:30 12/03/01 []"));
    EXPECT_EQ(ReportRenderer::value(v, QStringLiteral("yl")).toDouble(), 0.1);
}

TEST(ReportRenderer, PagesAndTheContinuationRule) {
    // A full print: 35 rows on two pages, both with header and frames.
    const ReportRenderer full(sheetLayout(), rows(1, 35));
    EXPECT_EQ(full.pageCount(), 2);
    EXPECT_TRUE(full.fullPage(0));
    EXPECT_TRUE(full.fullPage(1));
    const QList<ReportRenderer::Slot> fullSlots = full.rowSlots();
    EXPECT_EQ(fullSlots[25].page, 1);
    EXPECT_EQ(fullSlots[25].slot, 4);
    EXPECT_EQ(ReportRenderer(sheetLayout(), rows(1, 0)).pageCount(), 0);
    EXPECT_EQ(ReportRenderer(sheetLayout(), rows(1, 21)).pageCount(), 1);

    // 25 rows on paper: the rows from 22 on, the first four of them left blank, row 26 where
    // page 2 of the full print has it.
    const ReportRenderer rest(sheetLayout(), rows(22, 35), {true, 25});
    EXPECT_EQ(rest.pageCount(), 1);
    EXPECT_FALSE(rest.fullPage(0));
    const QList<ReportRenderer::Slot> restSlots = rest.rowSlots();
    for (int i = 0; i < restSlots.size(); ++i) EXPECT_EQ(restSlots[i].printed, i >= 4) << i;
    EXPECT_EQ(restSlots[4].rect, fullSlots[25].rect);
    // A continuation that starts a page prints it whole; an empty one still prints a page.
    EXPECT_TRUE(ReportRenderer(sheetLayout(), rows(22, 30), {true, 21}).fullPage(0));
    EXPECT_EQ(ReportRenderer(sheetLayout(), rows(1, 0), {true, 21}).pageCount(), 1);
    EXPECT_TRUE(ReportRenderer(sheetLayout(), rows(1, 5), {true, 0}).fullPage(0));

    // On paper: header and caption ink on a full page, none on the continuation page; its
    // blank rows carry no ink, its printed rows do, and no frames are drawn.
    const ReportLayout l = sheetLayout();
    const QRectF header(l.left, l.top, 190, l.headerHeight + l.columnHeaderHeight);
    const QImage page2 = paint(full, 1), continued = paint(rest, 0);
    EXPECT_GT(ink(page2, header), 0.005);
    EXPECT_EQ(ink(continued, header), 0.0);
    EXPECT_GT(ink(continued, restSlots[4].rect), 0.001);
    EXPECT_EQ(ink(continued, restSlots[3].rect), 0.0);
    EXPECT_EQ(ink(continued, restSlots[0].rect), 0.0);
    // The rows after the data: ruled on a full page, nothing on the continuation page.
    const QRectF lastRow(l.left, restSlots[0].rect.y() + 20 * l.rowHeight, 190, l.rowHeight);
    EXPECT_GT(ink(paint(ReportRenderer(sheetLayout(), rows(1, 3)), 0), lastRow), 0.0);
    EXPECT_EQ(ink(continued, lastRow), 0.0);
    // The same page twice is the same picture.
    EXPECT_EQ(paint(rest, 0), continued);
}

}  // namespace
