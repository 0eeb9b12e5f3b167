#pragma once
// Pictures in the body: sized by their format (whole pixels) or by the picture itself,
// drawn from the document's picture resource.

#include <QObject>
#include <QTextObjectInterface>

namespace richtext {

class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

}  // namespace richtext
