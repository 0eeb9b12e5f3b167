// The renderer object: construction, the steps of a page, the copy onto the host, printing
// (the page drawn again on the printer, so paper and PDF get lines and text, not a picture).
#include "chart/TTWD.h"

#include "chart/TwdImage.h"
#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "platform/print/PagePrinter.h"

#include <QPainter>

TTWD::TTWD(TwdImage* host, const QString& zyh, int ruyuancount, const ChartOptions& options)
    : host_(host), zyh_(zyh), ruyuancount_(ruyuancount), options_(options), W(host->width()), H(host->height()) {
    bitmap_ = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    bitmap_.fill(Qt::white);
    host_->resize(W, H);
    host_->ResetCanvas();
    if (DMod) hospitalName_ = DMod->GetHospitalName();
    for (QPointF& p : previous_) p = QPointF(-1, -1);
}

TTWD::~TTWD() = default;

QRect TTWD::FitToZoom(int zoom) {
    const int w = W * zoom / 100, h = H * zoom / 100;
    host_->resize(w, h);
    const QWidget* parent = host_->parentWidget();
    int ox = 0, oy = 0;
    if (parent && host_->width() < parent->width()) ox = (parent->width() - host_->width()) / 2;
    if (parent && host_->height() < parent->height()) oy = (parent->height() - host_->height()) / 2;
    host_->resize(w + ox, h + oy);
    return QRect(ox, oy, w, h);
}

void TTWD::ShowPage(int page, int zoom, bool countFromAdmissionDay) {
    countFromAdmission_ = countFromAdmissionDay;
    page_ = page;
    const QRect target = FitToZoom(zoom);
    DrawTitleBlock();
    DrawGrid();
    DrawPageContent();
    CopyToHost(target);
}

QPainter& TTWD::painter() {
    if (target_) return *target_;
    if (!p_) {
        p_ = std::make_unique<QPainter>(&bitmap_);
        p_->setRenderHint(QPainter::Antialiasing);
        p_->setRenderHint(QPainter::TextAntialiasing);
    }
    return *p_;
}

void TTWD::endPainting() { p_.reset(); }

void TTWD::CopyToHost(const QRect& target) {
    endPainting();
    host_->ResetCanvas();
    QPainter p(&host_->Canvas());
    p.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != bitmap_.size());
    p.drawImage(target, bitmap_);
    p.end();
    host_->update();
}

void TTWD::DrawPageContent() {
    LoadPage();
    ReadStayHeader();
    DrawPageData();
}

// ---- drawing helpers ------------------------------------------------------------------

namespace {

QFont fontOf(const QString& family, int pixels) {
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

void TTWD::drawText(const QRectF& r, const QString& text, const QString& family, int pixels, const QColor& colour,
                    int flags) {
    if (text.isEmpty()) return;
    QPainter& p = painter();
    p.setFont(fontOf(family, pixels));
    p.setPen(colour);
    p.drawText(r, flags | Qt::TextDontClip, text);
}

void TTWD::drawVertical(const QRectF& r, const QString& text, const QString& family, int pixels,
                        const QColor& colour) {
    // Characters stacked from the top, one em apart, inside the rectangle.
    QPainter& p = painter();
    p.save();
    p.setClipRect(r);
    p.setFont(fontOf(family, pixels));
    p.setPen(colour);
    double y = r.top();
    for (const QChar c : text) {
        if (y >= r.bottom()) break;
        p.drawText(QRectF(r.left(), y, r.width(), pixels + 2), Qt::AlignHCenter | Qt::AlignTop, QString(c));
        y += pixels;
    }
    p.restore();
}

// Lines and marks put pixel centres on whole coordinates, as the chart's positions mean
// them: a 1-pixel line at y 240 fills the row 240 instead of half of 239 and half of 240.
static const QPointF PixelCentre(0.5, 0.5);

void TTWD::line(double x1, double y1, double x2, double y2, const QColor& colour, double width, Qt::PenStyle style) {
    QPainter& p = painter();
    p.setPen(QPen(colour, width, style, Qt::FlatCap));
    p.drawLine(QPointF(x1, y1) + PixelCentre, QPointF(x2, y2) + PixelCentre);
}

void TTWD::ellipse(const QRectF& box, const QColor& colour, bool filled) {
    QPainter& p = painter();
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    } else {
        p.setPen(QPen(colour, 1));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(box.translated(PixelCentre));
    p.setBrush(Qt::NoBrush);
}

// ---- printing -------------------------------------------------------------------------

void TTWD::PaintPage(QPainter& p) {
    endPainting();
    // The page drawn again onto `p`, its lines and texts as such (a PDF can be searched),
    // from what the page last read.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    target_ = &p;
    DrawTitleBlock();
    DrawGrid();
    DrawPageData();
    target_ = nullptr;
    p.restore();
}

void TTWD::print(QWidget* parent, const Sheet& sheet, const printing::PrintRequest& where, Route route) {
    endPainting();
    const QRectF target = sheet.target;
    printing::PagePrinter printer(sheet.paperMm, 1, [this, target](QPainter& p, int, const QRectF&) {
        p.save();
        p.translate(target.topLeft());
        p.scale(target.width() / W, target.height() / H);
        PaintPage(p);
        p.restore();
    });
    printing::PrintRequest request = where;
    if (request.title.isEmpty()) request.title = QStringLiteral("GdiplusPrint");
    printing::PrintResult result;
    switch (route) {
    case Route::Dialog: result = printer.printWithDialog(parent, request); break;
    case Route::DialogOrPdf: result = printer.printOrSaveAsPdf(parent, request); break;
    case Route::Preview: result = printer.preview(parent, request, QStringLiteral("体温单打印预览")); break;
    }
    if (!result.ok && !result.cancelled) CEmrError().ShowError(QStringLiteral("错误："), result.message);
}

TTWD::Sheet TTWD::sheetOf(const QString& paper, double widthMm, double heightMm) const {
    // Millimetres at 3.78 page pixels each, the sheet the size typed.
    if (paper == QStringLiteral("16K")) return {QSizeF(widthMm, heightMm), QRectF(0, 0, widthMm * 3.78, heightMm * 3.78)};
    // The doctor's page a little below the top edge; the older forms' at the corner.
    return {QSizeF(210, 297), QRectF(0, options_.olderPage ? 0 : 15, W, H)};
}

void TTWD::Print(QWidget* parent, const printing::PrintRequest& where) {
    print(parent, sheetOf(QStringLiteral("A4"), 0, 0), where, Route::Dialog);
}

void TTWD::Print(QWidget* parent, const QString& paper, double widthMm, double heightMm,
                 const printing::PrintRequest& where) {
    print(parent, sheetOf(paper, widthMm, heightMm), where, Route::DialogOrPdf);
}

void TTWD::Preview(QWidget* parent, const QString& paper, double widthMm, double heightMm,
                   const printing::PrintRequest& where) {
    print(parent, sheetOf(paper, widthMm, heightMm), where, Route::Preview);
}
