#pragma once
// The vital-sign chart renderer: one page of a stay's chart (a week: seven calendar days
// counted from the admission, six time slots a day) drawn with QPainter into a 793 x 1122 page image at 100 %, then copied,
// scaled by the zoom, onto its host picture. Every ShowPage rebuilds the page from
// nothing: title block, frame, then the days read through TwdDayReader with their values,
// curves and events. Print draws the page as last read again on paper, as lines and text.
//
// Positions are page pixels at 100 %: X0 = W - 628 is the left edge of the day columns,
// grid cell (c, r) is (X0 + 14c, 240 + 11r, 14, 11) for slot column c (0-41) and grid row
// r (0-44); row r's top line stands for 42 - r/5 °C and 180 - 4r beats per minute.

#include "chart/ChartOptions.h"
#include "chart/TTwdDate.h"
#include "chart/TwdCalendar.h"
#include "platform/print/PrintRequest.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QWidget;
class TwdImage;

class TTWD {
public:
    // The host must already have its 100 % size; it becomes the page image's size.
    TTWD(TwdImage* host, const QString& zyh, int ruyuancount, const ChartOptions& options = ChartOptions::Doctor());
    ~TTWD();
    TTWD(const TTWD&) = delete;
    TTWD& operator=(const TTWD&) = delete;

    // Draws page `page` (from 1) and shows it on the host at `zoom` percent.
    void ShowPage(int page, int zoom, bool countFromAdmissionDay);
    // Sizes the host for the zoom, centred in its parent when smaller; the picture's
    // rectangle on the host.
    QRect FitToZoom(int zoom);
    // Pages of the stay: its weeks, from the admission day to its last chart day.
    int PageCount();

    // The steps of ShowPage, in order.
    void DrawTitleBlock();
    void DrawGrid();
    void DrawPageContent();   // LoadPage, ReadStayHeader, DrawPageData
    void LoadPage();          // the days of the current page, each in its column
    void ReadStayHeader();    // name, department, bed, admission date (and the older fields)
    // The date row's labels of the page's seven days (and of each day on it).
    void FormatDayLabels();
    // The date row's texts of consecutive dates: the first readable date in full, then the
    // day alone within its month, month and day within its year: 2012-07-30, 31, 08-01, 02.
    static QStringList DayLabels(const QStringList& dates);
    void DrawPageData();
    void CopyToHost(const QRect& target);

    // The day of the stay as every desk shows it: the stored count of the day, else the days
    // from its own stay's admission date to its date, the admission day being day 1 when
    // counting from it; empty when that is not above 0.
    QString DayOfStay(const TTwdDate& day) const;
    QString DayOfStayOn(const QDate& date) const;
    // The days after the operation of a day entered: its stored (typed) value, else the
    // days since the stay's last operation before it; empty when none.
    QString DaysAfterOperation(const TTwdDate& day) const;
    QString DaysAfterOperationOn(const QDate& date) const;
    // The date of column 0-6 of the page shown; invalid where the page has no week.
    QDate ColumnDate(int column) const;
    const QString& ColumnLabel(int column) const { return labels_[column]; }

    void DrawSlot(int day, const Ttwdatesub& slot);
    // 0-99 in Chinese numerals as the event times read: 七, 一十, 一十五, 五十九.
    static QString ChineseNumber(int n);
    // An event's time as written under it: 八时五分; none reads as 零时零分.
    static QString EventTimeText(const QDateTime& time);

    // Prints the page image as last drawn, through the print dialog. A printer that cannot
    // be had shows "请安装打印机！". `where` may name a PDF file.
    void Print(QWidget* parent, const printing::PrintRequest& where = {});
    // The nurse's and records office's print on their paper: "16K" stretches the page to
    // widthMm x heightMm, "A4" prints it at its own size at the top left. Without a printer
    // the page goes into a PDF file asked for; `where` may name one.
    void Print(QWidget* parent, const QString& paper, double widthMm, double heightMm,
               const printing::PrintRequest& where = {});
    // The page as last drawn, drawn again onto `p` in page pixels: lines and text, as paper
    // and PDF get it.
    void PaintPage(QPainter& p);
    // The print preview of that page, whose "打印" prints it the same way.
    void Preview(QWidget* parent, const QString& paper, double widthMm, double heightMm,
                 const printing::PrintRequest& where = {});

    // --- geometry, in page pixels ---
    int X0() const { return W - 628; }
    QRectF GridCell(int column, int row) const;
    // The slot's column on the page (day 0-6), -1 when the hour is not a number or falls
    // outside the day.
    int SlotColumn(const QString& htime, int day) const;
    // The 8 x 8 mark box of a temperature or a pulse (heart rate) in a slot column; an
    // empty box when the value has no place on the grid. Values above the top (42 °C,
    // 180) are drawn at it, with the off-scale mark.
    QRectF TemperatureBox(double value, int column) const;
    QRectF PulseBox(double value, int column) const;

    // --- state ---
    const QImage& PageImage() const { return bitmap_; }
    QList<TTwdDate>& Days() { return days_; }
    int Page() const { return page_; }
    bool CountFromAdmissionDay() const { return countFromAdmission_; }
    const ChartOptions& Options() const { return options_; }

    // The stay's header as last read.
    struct Header {
        QString name, department, bed, admissionDate, sex, age, ward;
        QDate admission;
    };
    const Header& StayHeader() const { return header_; }

private:
    // The painter on the page image, begun on first use with the page's render hints;
    // ended before the image is copied or printed.
    QPainter& painter();
    void endPainting();
    // The admission count the chart is limited to, none where it shows every stay.
    std::optional<int> stayCount() const;
    void drawText(const QRectF& r, const QString& text, const QString& family, int pixels, const QColor& colour,
                  int flags);
    void drawVertical(const QRectF& r, const QString& text, const QString& family, int pixels, const QColor& colour);
    void line(double x1, double y1, double x2, double y2, const QColor& colour, double width = 1,
              Qt::PenStyle style = Qt::SolidLine);
    void ellipse(const QRectF& box, const QColor& colour, bool filled);
    void drawRowTitles();
    void drawScalesAndLegend();
    void drawColumnHeads(int column);
    void drawDayValues(const TTwdDate& day);
    // Whether a curve goes on from the previous mark: not across a day never entered.
    bool joins(const QPointF& previous, int column) const;
    void plotTemperature(const QString& value, int column, QPointF& previous, int kind, const QString& cooling);
    void plotPulse(const QString& value, int column, QPointF& previous, int kind, const QPointF& pulsePoint,
                   const QString& axillary);
    void drawEvent(int column, const Ttwdatesub& slot);
    // The mark of a reading above the scale, drawn at its top edge.
    void offScale(const QPointF& centre, const QString& value, const QColor& colour, int kind);
    // The page on paper: the sheet in millimetres and where the page image goes on it.
    struct Sheet {
        QSizeF paperMm;
        QRectF target;
    };
    Sheet sheetOf(const QString& paper, double widthMm, double heightMm) const;
    enum class Route { Dialog, DialogOrPdf, Preview };
    void print(QWidget* parent, const Sheet& sheet, const printing::PrintRequest& where, Route route);

    TwdImage* host_;
    QString zyh_;
    int ruyuancount_;
    ChartOptions options_;
    int W, H;
    QImage bitmap_;
    std::unique_ptr<QPainter> p_;   // on bitmap_ while a page is drawn
    QPainter* target_ = nullptr;    // another surface the page is drawn on (PaintPage)
    int page_ = 1;
    bool countFromAdmission_ = false;
    QList<TTwdDate> days_;
    Header header_;
    TwdCalendar calendar_;
    TwdCalendar::Week week_;   // of the page shown
    QString labels_[7];
    QString hospitalName_;
    // Per page: the last mark of each kind (none: (-1, -1)) and the respiration alternation.
    QPointF previous_[5];
    int respirations_ = 0;
};
