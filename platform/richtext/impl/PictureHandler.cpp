/*
 * Gives Qt's text layout the size of a picture when a line is set and paints it when the line is
 * drawn. Both look the picture up by its format's name among the document's resources.
 */
#include "platform/richtext/impl/PictureHandler.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

namespace richtext {

namespace {

// The resource may be an image, a pixmap or still encoded bytes. Anything else, or bytes that
// cannot be decoded, gives a null image.
QImage pictureOf(QTextDocument* doc, const QTextImageFormat& f) {
    const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
    if (data.userType() == QMetaType::QImage) return qvariant_cast<QImage>(data);
    if (data.userType() == QMetaType::QPixmap) return qvariant_cast<QPixmap>(data).toImage();
    QImage image;
    if (data.userType() == QMetaType::QByteArray) image.loadFromData(data.toByteArray());
    return image;
}

}  // namespace

QSizeF PictureHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const QTextImageFormat f = format.toImageFormat();
    const bool hasWidth = f.hasProperty(QTextFormat::ImageWidth), hasHeight = f.hasProperty(QTextFormat::ImageHeight);
    QSize size(qRound(f.width()), qRound(f.height()));
    if (!hasWidth || !hasHeight) {
        const QSizeF own = pictureOf(doc, f).deviceIndependentSize();
        // With one side given, the other follows the picture's proportions: a 400 x 200 picture
        // set 100 wide becomes 50 high. With neither, its own size is used.
        if (!hasWidth) size.setWidth(hasHeight && own.height() > 0 ? qRound(size.height() * own.width() / own.height())
                                                                    : int(own.width()));
        if (!hasHeight) size.setHeight(hasWidth && own.width() > 0 ? qRound(size.width() * own.height() / own.width())
                                                                    : int(own.height()));
    }
    return QSizeF(size);
}

void PictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) {
    const QImage image = pictureOf(doc, format.toImageFormat());
    // A missing picture leaves its space blank.
    if (!image.isNull()) painter->drawImage(rect, image, image.rect());
}

}  // namespace richtext
