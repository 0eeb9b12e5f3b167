#include "platform/richtext/impl/FieldHandler.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/Formats.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>

namespace richtext {

namespace {

thread_local int paintedPage = 0;

}  // namespace

FieldHandler::FieldHandler(Document* doc) : QObject(doc), m_doc(doc) {}

FieldHandler::PageScope::PageScope(int page) : m_before(paintedPage) { paintedPage = page; }
FieldHandler::PageScope::~PageScope() { paintedPage = m_before; }

QString FieldHandler::text(int kind, int page, int pages) {
    switch (kind) {
    case fmt::PageNumberField: return QString::number(page + 1);
    case fmt::PageCountField: return QString::number(pages);
    case fmt::DateField: return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: return {};
    }
}

// As wide as the widest number it shows (all pages have as many digits as the count), as
// high as its font's ascent: it stands on the line's base line as the text beside it.
QSizeF FieldHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    const QTextCharFormat f = format.toCharFormat();
    const QFontMetricsF m(f.font());
    const int kind = f.intProperty(fmt::FieldKind);
    const QString widest = kind == fmt::DateField ? text(kind, 0, 1)
                                                  : QString(QString::number(m_doc->pageCount()).size(), QLatin1Char('0'));
    return {m.horizontalAdvance(widest), m.ascent()};
}

void FieldHandler::drawObject(QPainter* p, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) {
    const QTextCharFormat f = format.toCharFormat();
    p->save();
    p->setFont(f.font());
    p->setPen(f.foreground().color());
    p->drawText(QPointF(rect.left(), rect.bottom()), text(f.intProperty(fmt::FieldKind), paintedPage, m_doc->pageCount()));
    p->restore();
}

}  // namespace richtext
