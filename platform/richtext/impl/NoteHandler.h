#pragma once
// Lays out and draws the mark of a note object (fmt::NoteObject): a footnote's reference in
// the text and the note's own number before its text, in the text style around it; a
// superscript mark is set smaller at the top of the line, as word processors set it.

#include <QObject>
#include <QTextObjectInterface>

namespace richtext {

class NoteHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit NoteHandler(QObject* parent);
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

}  // namespace richtext
