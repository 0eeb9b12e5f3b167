#pragma once
// Lays out and draws the fields a document computes itself: the page number, the page
// count and today's date, as the page being drawn shows them.

#include <QObject>
#include <QTextObjectInterface>

namespace richtext {

class Document;

class FieldHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit FieldHandler(Document* doc);  // owned by the document
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    // The text of a field of kind `kind` (fmt::FieldKindValue) on page `page` (0-based) of `pages`.
    static QString text(int kind, int page, int pages);

    // While one lives on this thread, fields are drawn as on page `page` (0-based).
    class PageScope {
    public:
        explicit PageScope(int page);
        ~PageScope();
        PageScope(const PageScope&) = delete;
        PageScope& operator=(const PageScope&) = delete;

    private:
        int m_before;
    };

private:
    const Document* m_doc;
};

}  // namespace richtext
