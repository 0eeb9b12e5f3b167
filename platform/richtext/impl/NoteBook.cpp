/*
 * Turns the stored bytes of footnotes and floating boxes into laid-out documents and answers from
 * them: heights, line ends, text and drawing. Queries go through laid(), which builds a document
 * on first use and keeps it by bytes and width, notes apart from boxes because the two are laid
 * out by different rules. Notes use the width last given to setWidth(), so that comes first. The
 * documents belong to the cache, and a pointer to one holds only until a later build empties it.
 * withText() and flowBytes() go the other way, from a document back to bytes.
 */
#include "platform/richtext/impl/NoteBook.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/ByteReader.h"
#include "platform/richtext/impl/ByteWriter.h"
#include "platform/richtext/impl/FlowReader.h"
#include "platform/richtext/impl/FlowWriter.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace richtext {

namespace {

// Notes are few; a document whose notes were edited many times does not keep them all.
constexpr int MostKept = 200;

}  // namespace

NoteBook::NoteBook(Document& doc, NoteHandler* marks) : m_doc(doc), m_marks(marks) {}

NoteBook::~NoteBook() = default;

// Nothing is dropped here: the width is part of the cache key, so notes are laid out anew at the
// next query and entries of the old width stay until the cache is emptied.
void NoteBook::setWidth(qreal width) { m_width = width; }

QByteArray NoteBook::flowBytes(const Document& doc, QTextDocument* flow) {
    QByteArray out;
    ByteWriter w(out);
    FlowWriter(doc, w, true, true, true).writeFlow(flow->rootFrame()->begin());
    return out;
}

NoteBook::Laid* NoteBook::laid(const QTextFormat& reference) {
    if (!fmt::isNoteReference(reference)) return nullptr;
    return laid(reference.property(fmt::NoteBody).toByteArray(), m_width, true);
}

NoteBook::Laid* NoteBook::laid(const QByteArray& bytes, qreal width, bool note) {
    auto& kept = note ? m_laid : m_boxes;
    const QPair<QByteArray, qreal> key(bytes, width);
    auto it = kept.find(key);
    if (it != kept.end()) return it->get();
    // Emptied as a whole once 200 entries are held, which frees the documents handed out from this
    // cache before. Growth alone moves no entry, as the hash holds pointers to them.
    if (kept.size() >= MostKept) kept.clear();
    auto made = std::make_shared<Laid>();
    Laid& l = *made;
    l.doc = std::make_unique<QTextDocument>();
    QTextDocument* td = l.doc.get();
    // Qt's default margin would narrow the lines and add to the height.
    td->setDocumentMargin(0);
    td->setDefaultFont(m_doc.styles().font(0));
    td->setUndoRedoEnabled(false);
    // A note's lines by the body's rules (line pitch, the room between Chinese and Latin
    // letters), as other word processors set them.
    if (note) td->setDocumentLayout(new BodyLayout(td));
    // Handlers belong to the layout object, so they are registered only after a note's own layout
    // has replaced Qt's.
    td->documentLayout()->registerHandler(fmt::NoteObject, m_marks);
    td->documentLayout()->registerHandler(fmt::BoxObject, m_marks);  // a box in a box: no mark
    {
        ByteReader r(bytes);
        FlowReader fr(m_doc, r, {}, {}, false);
        fr.setCellBorders(true);
        fr.setCellPaddings(true);
        fr.setTableIndents(true);
        QTextCursor c(td);
        c.beginEditBlock();
        fr.readFlow(c);
        c.endEditBlock();
    }
    // Pictures are resources of the document that shows them.
    for (QTextBlock b = td->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat cf = f.fragment().charFormat();
            if (cf.isImageFormat())
                td->addResource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name()),
                                QImage::fromData(m_doc.storedPicture(cf.intProperty(fmt::PictureKey))));
        }
    td->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = td->documentLayout();
    if (note) {
        // A line ends where the next begins (the body's layout sets no page in a note); a
        // line stands that far below its own top as the first below the note's.
        l.height = Fixed::from(layout->documentSize().height());
        const QTextLayout* first = td->begin().layout();
        // With line tops at 3, 23 and 43 the offset is 3: the second and third lines give the
        // bottoms 20 and 40 of the lines before them. The first line is skipped, as it ends no
        // line, and the last one's bottom is the height added below.
        const qreal offset = first && first->lineCount() > 0 ? first->position().y() + first->lineAt(0).y() : 0;
        for (QTextBlock b = td->begin(); b.isValid(); b = b.next()) {
            const QTextLayout* tl = b.layout();
            for (int i = 0; tl && i < tl->lineCount(); ++i)
                if (b != td->begin() || i > 0)
                    l.bottoms.push_back(Fixed::from(tl->position().y() + tl->lineAt(i).y() - offset));
        }
        l.after = Fixed::from(td->lastBlock().blockFormat().bottomMargin());
    } else {
        for (QTextBlock b = td->begin(); b.isValid(); b = b.next()) {
            const QRectF r = layout->blockBoundingRect(b);
            const QTextLayout* tl = b.layout();
            for (int i = 0; tl && i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                // Here a line's own bottom counts, rounded up: a block at 10 whose line is 14.2
                // tall ends at 25.
                l.bottoms.push_back(Fixed::from(r.top() + line.y() + line.height()).ceil());
            }
        }
        l.height = Fixed::from(layout->documentSize().height()).ceil();
    }
    // The full height closes the list, so it is never empty and firstLine() can take its front
    // even when no line was found.
    l.bottoms.push_back(l.height);
    // Blocks of table cells standing side by side start again at the top of their row, so document
    // order need not run downwards.
    std::sort(l.bottoms.begin(), l.bottoms.end());
    kept.insert(key, made);
    return made.get();
}

const QTextDocument* NoteBook::box(const QTextFormat& anchor) {
    if (!fmt::isBoxAnchor(anchor)) return nullptr;
    const QList<int> place = anchor.property(fmt::BoxPlace).value<QList<int>>();
    // Places are in twips, 15 to a pixel: edges at 0 and 3000 with insets of 150 leave 2700, or
    // 180 pixels. The minimum of one pixel matters when the insets use up the box, since Qt takes
    // a negative text width as no width at all.
    const int twips = place[fmt::BoxRight] - place[fmt::BoxLeft] - place[fmt::BoxInsetLeft] - place[fmt::BoxInsetRight];
    const qreal width = std::max(1.0, twips / 15.0);
    return laid(anchor.property(fmt::BoxBody).toByteArray(), width, false)->doc.get();
}

void NoteBook::drawBox(QPainter* p, const QTextFormat& anchor, const QPointF& at) {
    const QTextDocument* td = box(anchor);
    if (!td) return;
    p->save();
    p->translate(at);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Text without a colour of its own takes the palette's, which would otherwise follow the
    // application's theme.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    td->documentLayout()->draw(p, ctx);
    // The boxes floating in it, at their places from its text's edge or their paragraph; found
    // first, since laying them out may let this box's layout go.
    std::vector<std::pair<QTextCharFormat, QPointF>> inner;
    const QAbstractTextDocumentLayout* layout = td->documentLayout();
    for (QTextBlock b = td->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat cf = f.fragment().charFormat();
            if (!fmt::isBoxAnchor(cf)) continue;
            const QList<int> place = cf.property(fmt::BoxPlace).value<QList<int>>();
            const double y = place[fmt::BoxFromY] == fmt::FromParagraph ? layout->blockBoundingRect(b).top() : 0;
            // Neighbouring anchors of equal format share one fragment, one character for each box.
            for (int i = 0; i < f.fragment().length(); ++i)
                inner.emplace_back(cf, QPointF((place[fmt::BoxLeft] + place[fmt::BoxInsetLeft]) / 15.0,
                                               y + (place[fmt::BoxTop] + place[fmt::BoxInsetTop]) / 15.0));
        }
    // The painter still stands at this box's top-left, so nested places add up. From here on td
    // and layout must not be used, as the calls may have freed them.
    for (const auto& [cf, where] : inner) drawBox(p, cf, where);
    p->restore();
}

const QTextDocument* NoteBook::document(const QTextFormat& reference) {
    const Laid* l = laid(reference);
    return l ? l->doc.get() : nullptr;
}

Fixed NoteBook::height(const QTextFormat& reference) {
    const Laid* l = laid(reference);
    return l ? l->height : Fixed();
}

Fixed NoteBook::after(const QTextFormat& reference) {
    const Laid* l = laid(reference);
    return l ? l->after : Fixed();
}

Fixed NoteBook::firstLine(const QTextFormat& reference) {
    const Laid* l = laid(reference);
    return l ? l->bottoms.front() : Fixed();
}

QString NoteBook::text(const QTextFormat& reference) {
    const Laid* l = laid(reference);
    if (!l) return {};
    QStringList paragraphs;
    for (QTextBlock b = l->doc->begin(); b.isValid(); b = b.next()) {
        QString s;
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat cf = f.fragment().charFormat();
            // In the document a mark is just an object replacement character, so its string stands
            // in for it, once per character: two equal marks "1" in one fragment give "11".
            s += cf.objectType() == fmt::NoteObject ? cf.stringProperty(fmt::NoteMark).repeated(f.fragment().length())
                                                    : f.fragment().text();
        }
        paragraphs << s;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

QByteArray NoteBook::withText(const QTextFormat& reference, const QString& text) {
    const Laid* l = laid(reference);
    if (!l) return {};
    // The edit works on a copy, since the kept document must go on matching the bytes it is filed
    // under.
    std::unique_ptr<QTextDocument> note(l->doc->clone());
    QTextCursor c(note.get());
    // After its own number and the space or tab after it.
    const QTextBlock first = note->begin();
    auto f = first.begin();
    if (!f.atEnd() && f.fragment().charFormat().objectType() == fmt::NoteObject) {
        // For "1 Old text" with the number as a mark, the cursor goes to 1, then past the space to
        // 2, and everything from there on is replaced.
        c.setPosition(f.fragment().position() + 1);
        const QString rest = first.text().mid(c.position() - first.position());
        if (rest.startsWith(QLatin1Char(' ')) || rest.startsWith(QLatin1Char('\t'))) c.movePosition(QTextCursor::NextCharacter);
    }
    // Falls back to the format at the note's start when its first paragraph holds only marks. The
    // look has to be read before the old text is removed, as its fragments go with it.
    QTextCharFormat look = QTextCursor(note.get()).charFormat();
    for (auto g = first.begin(); !g.atEnd(); ++g)
        if (g.fragment().charFormat().objectType() != fmt::NoteObject) {
            look = g.fragment().charFormat();
            break;
        }
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // An empty text still splits into one empty line, so the note keeps a paragraph.
    const QStringList lines = QString(text).replace(QChar::ParagraphSeparator, QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) c.insertBlock(c.blockFormat(), look);
        QString line = lines[i];
        // This character stands for an object in a Qt document; inserted as plain text it would
        // have no object behind it.
        line.remove(QChar::ObjectReplacementCharacter);
        c.insertText(line, look);
    }
    return flowBytes(m_doc, note.get());
}

Fixed NoteBook::fit(const QTextFormat& reference, Fixed from, Fixed room) {
    const Laid* l = laid(reference);
    if (!l) return Fixed();
    Fixed best;
    // The bottoms ascend, so the last match is the tallest. With bottoms 20, 40 and 60, from 20
    // and room 30, the line ending at 40 fits and the one at 60 would need 40, so the answer is
    // 20.
    for (Fixed b : l->bottoms)
        if (b > from && b - from <= room) best = b - from;
    return best;
}

void NoteBook::draw(QPainter* p, const QTextFormat& reference, Fixed from, Fixed height, const QPointF& at) {
    Laid* l = laid(reference);
    if (!l) return;
    const QRectF band(0, from.real(), m_width, height.real());
    p->save();
    // Shifts the note up so that `from` lands on at.y(): from 20 drawn at 700 puts the note's top
    // at 680. The clip is set after this because the band is in the note's coordinates;
    // intersecting keeps a clip the painter already has.
    p->translate(at.x(), at.y() - from.real());
    p->setClipRect(band, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = band;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    l->doc->documentLayout()->draw(p, ctx);
    p->restore();
}

}  // namespace richtext
