/*
 * Builds test documents through text cursors on a document's parts and reads laid-out lines back
 * from their layouts. The fillers start their cursors at the beginning of the body, header or
 * footer and let the inserts carry them on, so the order of calls is the order of the items; after
 * a table the cursor has to be moved out by hand. The readers walk the blocks of the body or of
 * its footnotes, turn line positions into page positions and keep what falls on the page asked
 * for. They change nothing, so a document is filled first and read afterwards.
 */
#include "SampleDocument.h"

#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace richtext;

namespace sample {

QByteArray picture(QSize size, const QColor& colour, const char* format) {
    QImage img(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it makes the encoded bytes depend on the
    // arguments alone.
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

namespace {

// The 24 by 16 size is what the stored form tests expect to read back.
QByteArray jpeg() { return picture(QSize(24, 16), QColor(200, 30, 30), "JPG"); }

}  // namespace

void fillEveryKind(Document& doc) {
    PageSetup setup;
    setup.paperName = QStringLiteral("B5");
    setup.paperWidthMm = 176;
    setup.paperHeightMm = 250;
    setup.orientation = PageSetup::Landscape;
    setup.leftMm = 12.5;
    setup.topMm = 25;
    setup.headerMm = 8;
    doc.setPageSetup(setup);
    // Works on a copy of style 0, so the bold style differs from it in weight and family alone.
    // The number it gets in the style table is what the text below refers to.
    TextStyle bold = doc.styles().textStyle(0);
    bold.bold = true;
    bold.fontFamily = QStringLiteral("黑体");
    const int boldNo = doc.styles().findOrAppendTextStyle(bold);

    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, QStringLiteral("姓名："), 0);
    doc.insertText(c, QStringLiteral("张三"), 1, QStringLiteral("GUID-NAME"), QStringLiteral("姓名"));
    doc.insertText(c, QStringLiteral(" 主诉"), boldNo);
    doc.insertPicture(c, jpeg(), QStringLiteral(".JPG"), VAlign::Middle, QStringLiteral("GUID-PIC"));
    doc.insertCheckBox(c, true, QStringLiteral("GUID-CHK"), QStringLiteral("已查"));
    c.insertBlock();
    doc.setParagraphStyle(c, 1);
    doc.insertText(c, QStringLiteral("修改"), 2, {}, QStringLiteral("trace-1"));
    doc.insertHLine(c, QStringLiteral("GUID-LINE"));
    doc.insertBreak(c);

    QTextTable* merged = doc.insertTable(c, 3, 3, TableLook{1, 2, {20, 30, 50}}, QStringLiteral("DG-01"));
    merged->mergeCells(0, 0, 1, 2);
    // The arguments are row, column, rows, columns: the first merge joins the two left cells of
    // the top row, this one the last column's cells in rows 1 and 2. Nine cells become seven. Text
    // goes in after the merging, so it lands in cells that still exist.
    merged->mergeCells(1, 2, 2, 1);
    QTextCursor cell = merged->cellAt(0, 0).firstCursorPosition();
    doc.insertText(cell, QStringLiteral("合并"), 0, QStringLiteral("GUID-CELL"));
    cell = merged->cellAt(2, 1).firstCursorPosition();
    doc.insertText(cell, QStringLiteral("右下"), 1, QStringLiteral("GUID-CELL2"));

    // The table's last position is still inside its last cell; one further is the paragraph that
    // follows the table. Without this step the text could end up in a cell.
    c.setPosition(merged->lastPosition() + 1);
    doc.insertText(c, QStringLiteral("表后"), 0);
    QTextTable* outer = doc.insertTable(c, 2, 2);
    cell = outer->cellAt(1, 1).firstCursorPosition();
    doc.insertText(cell, QStringLiteral("外"), 0);
    // Gives the nested table a paragraph of its own below the cell's text. What its cells hold is
    // then two tables deep, which the tests check as depth 2.
    cell.insertBlock();
    QTextTable* inner = doc.insertTable(cell, 1, 2, TableLook{0.5, 1, {}}, QStringLiteral("INNER"));
    QTextCursor ic = inner->cellAt(0, 1).firstCursorPosition();
    doc.insertText(ic, QStringLiteral("内"), 1, QStringLiteral("GUID-NESTED"));

    QTextCursor h(doc.part(Part::Header));
    doc.insertText(h, QStringLiteral("某某人民医院 住院病历"), 0);
    doc.insertText(h, QStringLiteral("内科"), 1, QStringLiteral("GUID-DEPT"));
    QTextCursor f(doc.part(Part::Footer));
    doc.insertText(f, QStringLiteral("页脚文字"), 0);
    QTextTable* ft = doc.insertTable(f, 1, 1);
    QTextCursor fc = ft->cellAt(0, 0).firstCursorPosition();
    doc.insertText(fc, QStringLiteral("脚注"), 1, QStringLiteral("GUID-FOOT"));
}

// Adds batches of six paragraphs and a table until the page count is reached. The count is tested
// between batches, so the result can run past `pages`, and a document already that long is left as
// it is.
void fillRecord(Document& doc, int pages) {
    QTextCursor c(doc.part(Part::Body));
    const QString para = QStringLiteral(
        "患者自诉三天前无明显诱因出现发热，体温最高39.2℃，伴畏寒、咳嗽、咳少量白色黏痰，无胸痛、咯血，"
        "于当地诊所予输液治疗（具体不详），症状无明显好转，今为进一步诊治来我院就诊。");
    // Runs on across the batches, so the tags GUID-0, GUID-1 and so on do not repeat within one
    // call.
    int n = 0;
    while (doc.pageCount() < pages) {
        for (int i = 0; i < 6; ++i, ++n) {
            // Varies the paragraph lengths without randomness: n = 0 asks for 40 characters, n = 1
            // for 47, n = 9 for 43 again from the low end. Where more is asked than the text has,
            // left() gives the whole text.
            doc.insertText(c, para.left(40 + (n * 7) % 60), 0);
            doc.insertText(c, QStringLiteral("%1次").arg(n), 1, QStringLiteral("GUID-%1").arg(n));
            doc.insertText(c, para.mid(20), 0);
            c.insertBlock();
        }
        QTextTable* t = doc.insertTable(c, 3, 4);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col) {
                QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
                doc.insertText(cc, QStringLiteral("项目%1-%2").arg(r).arg(col), col == 1 ? 1 : 0);
            }
        c.setPosition(t->lastPosition() + 1);
        // Asks the layout for its size before the loop reads the page count again; the value
        // itself is not needed.
        doc.part(Part::Body)->documentLayout()->documentSize();
    }
}

void addHeaderAndFooter(Document& doc) {
    QTextCursor h(doc.part(Part::Header));
    doc.insertText(h, QStringLiteral("某某人民医院 住院病历  科室："), 0);
    // The same tag as in fillEveryKind's header, so a document filled by both holds it twice.
    doc.insertText(h, QStringLiteral("内科"), 1, QStringLiteral("GUID-DEPT"));
    QTextCursor f(doc.part(Part::Footer));
    doc.insertText(f, QStringLiteral("医师签名：            日期："), 0);
}

QStringList lineTexts(const Document& doc, int page) {
    QStringList out;
    QTextDocument* body = doc.part(Part::Body);
    const double h = doc.pageSize().height();
    for (QTextBlock b = body->begin(); b.isValid(); b = b.next()) {
        const QRectF r = body->documentLayout()->blockBoundingRect(b);
        QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            const double y = r.top() + line.y();
            // Pages lie below one another in one coordinate system, all of the first page's height
            // here. A line belongs to the page its top is on: with a height of 1000, a top at 2300
            // is page 2.
            if (int(y / h) != page) continue;
            out << b.text().mid(line.textStart(), line.textLength());
        }
    }
    return out;
}

std::vector<NoteLine> noteLines(const Document& doc, int page) {
    std::vector<NoteLine> out;
    // The body's layout has to be a BodyLayout: the cast gives null for another kind, and the
    // result is used at once.
    const auto* body = qobject_cast<const richtext::BodyLayout*>(doc.part(Part::Body)->documentLayout());
    const std::vector<const richtext::NotePiece*> pieces = body->notesOn(page);
    // Stacked at the foot of the body band below the rule, as the page painter sets them.
    double y = doc.bodyRect().bottom() - richtext::BodyLayout::notesHeight(pieces).real() +
               richtext::NoteBook::Separator.real();
    // At the start of a round y is where the previous piece ended; the space above this piece is
    // added first and its height last.
    for (const richtext::NotePiece* piece : pieces) {
        y += piece->above.real();
        const QTextDocument* note = body->notes()->document(piece->reference);
        const QTextLayout* first = note->begin().layout();
        const double offset = first->lineCount() > 0 ? first->position().y() + first->lineAt(0).y() : 0;
        for (QTextBlock b = note->begin(); b.isValid(); b = b.next()) {
            // Each character as it shows: a note's mark for its object.
            QStringList shown;
            // One entry per character keeps entry numbers equal to text positions in the block,
            // even where a mark is longer than one character. A mark \"10\" is one entry, so a
            // line's start and length still cut out the right ones.
            for (auto f = b.begin(); !f.atEnd(); ++f) {
                const QTextCharFormat cf = f.fragment().charFormat();
                for (const QChar ch : f.fragment().text())
                    shown << (cf.objectType() == richtext::fmt::NoteObject ? cf.stringProperty(richtext::fmt::NoteMark)
                                                                          : QString(ch));
            }
            const QTextLayout* l = b.layout();
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                const double top = l->position().y() + line.y();
                // The range is half open and shifted up by half a pixel to absorb rounding. A
                // piece from 40 with height 30 takes tops from 39.5 up to but not including 69.5;
                // a line at 69.6 goes to a piece beginning at 70.
                if (top - offset < piece->from.real() - 0.5 || top - offset >= (piece->from + piece->height).real() - 0.5)
                    continue;
                // Moves the line from the note's coordinates to the page's, then from pixels at 96
                // to the inch to points: 96 becomes 72.
                out.push_back({(y - piece->from.real() + top + line.ascent()) * 72 / 96,
                               shown.mid(line.textStart(), line.textLength()).join(QString())});
            }
        }
        y += piece->height.real();
    }
    return out;
}

QStringList noteLineTexts(const Document& doc, int page) {
    QStringList out;
    for (const NoteLine& line : noteLines(doc, page)) out << line.text;
    return out;
}

}  // namespace sample
