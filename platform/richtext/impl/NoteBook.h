#pragma once
// The footnotes of a document, each laid out as wide as the body and by the body's rules:
// a note's reference (a note object in the text, see Formats.h) carries the note's
// paragraphs as a stored flow of the document's styles; what it lays out to is kept by those
// bytes. The body's layout asks how tall a note is and where its lines end, so a note can go
// on over a page break, and the page painter draws a page's share of each note. Floating
// text boxes are kept the same way, each laid out as wide as its own place.

#include "platform/richtext/impl/Fixed.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QPointF>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;
class QTextFormat;

namespace richtext {

class Document;
class NoteHandler;

class NoteBook {
public:
    NoteBook(Document& doc, NoteHandler* marks);
    ~NoteBook();

    // Notes are set this wide (the body's width).
    void setWidth(qreal width);
    qreal width() const { return m_width; }

    // The note laid out (null: the format carries none).
    const QTextDocument* document(const QTextFormat& reference);
    Fixed height(const QTextFormat& reference);  // without the space after its last paragraph
    Fixed after(const QTextFormat& reference);   // that space: above a note set below it
    Fixed firstLine(const QTextFormat& reference);  // the bottom of its first line
    // Of the note below `from`, the height of the whole lines that fit in `room` (0: not one).
    Fixed fit(const QTextFormat& reference, Fixed from, Fixed room);
    // Draws the note's band [from, from + height) with its top-left at `at`.
    void draw(QPainter* painter, const QTextFormat& reference, Fixed from, Fixed height, const QPointF& at);

    // A box's anchor's box laid out at its width (null: the format carries none), and drawn
    // with its top-left at `at`.
    const QTextDocument* box(const QTextFormat& anchor);
    void drawBox(QPainter* painter, const QTextFormat& anchor, const QPointF& at);

    // The room above a page's notes, as LibreOffice leaves it: 57 twips, a rule of 10 twips
    // (a quarter of the body's width), 57 twips; the rule's place and width in pixels.
    static constexpr Fixed Separator = Fixed::raw(124 * 64 / 15);
    static constexpr qreal RuleAbove = 57 / 15.0, RuleWidth = 10 / 15.0;
    // The note's text, its marks as they show.
    QString text(const QTextFormat& reference);
    // The note's bytes with `text` for its paragraphs: its own number and the look of its
    // first text stay.
    QByteArray withText(const QTextFormat& reference, const QString& text);
    // The paragraphs of a flow as the bytes a reference carries.
    static QByteArray flowBytes(const Document& doc, QTextDocument* flow);

private:
    struct Laid {
        std::unique_ptr<QTextDocument> doc;
        std::vector<Fixed> bottoms;  // where its lines end, top to bottom
        Fixed height, after;
    };
    Laid* laid(const QTextFormat& reference);
    // A note by the body's rules, a box by Qt's layout.
    Laid* laid(const QByteArray& flow, qreal width, bool note);

    Document& m_doc;
    NoteHandler* m_marks;
    qreal m_width = 0;
    QHash<QPair<QByteArray, qreal>, std::shared_ptr<Laid>> m_laid, m_boxes;  // by flow and width
};

}  // namespace richtext
