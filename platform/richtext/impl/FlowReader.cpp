#include "platform/richtext/impl/FlowReader.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/ByteReader.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/SectionPage.h"
#include "platform/richtext/impl/StoredTags.h"

#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace richtext {

FlowReader::FlowReader(Document& doc, ByteReader& in, std::vector<int> styleMap, std::vector<int> paraMap,
                       bool insertMode)
    : m_doc(doc), m_in(in), m_styles(std::move(styleMap)), m_paras(std::move(paraMap)), m_insert(insertMode), m_plain(doc) {}

// Style numbers are bounded by the stored style sheet, not by the bytes that follow: a
// paragraph near the end may well use style 12.
int FlowReader::readStyle() {
    const quint32 n = m_in.number(m_styles.empty() ? quint32(m_doc.styles().textStyleCount()) : quint32(m_styles.size()));
    if (m_in.bad()) return 0;
    return m_styles.empty() ? int(n) : m_styles[n];
}

int FlowReader::readPara() {
    const quint32 n = m_in.number(m_paras.empty() ? quint32(m_doc.styles().paraStyleCount()) : quint32(m_paras.size()));
    if (m_in.bad()) return 0;
    return m_paras.empty() ? int(n) : m_paras[n];
}

void FlowReader::readFlow(QTextCursor& c, int depth) {
    if (depth > stored::MaxDepth) {
        m_in.fail();
        m_damaged = true;
        return;
    }
    const quint32 n = m_in.count();
    bool afterTable = false;
    for (quint32 i = 0; i < n && !m_in.bad(); ++i) {
        const int type = m_in.u8();
        if (type == stored::BlockElement) {
            // The flow's first paragraph and the one Qt keeps after each table exist already.
            readBlock(c, i > 0 && !afterTable, m_insert && depth == 0 && i == 0, depth > 0 && i == 0);
            afterTable = false;
        } else if (type == stored::TableElement) {
            readTable(c, depth);
            afterTable = true;
        } else {
            m_in.fail();
        }
    }
    if (m_in.bad()) m_damaged = true;
}

void FlowReader::readBlock(QTextCursor& c, bool newBlock, bool keepFormat, bool cellStart) {
    const int paraNo = readPara();
    const int kind = m_in.u8();
    const int pageBreak = m_in.u8();
    const QString tag = m_in.str();
    const QString hint = m_in.str();
    const int caretStyle = readStyle();
    std::optional<PageSetup> section;
    if (m_sections && kind == fmt::BreakBlock && m_in.u8() == 1) {
        QList<double> numbers;
        for (int i = 0; i < SectionPage::Numbers; ++i) numbers << m_in.dbl();
        if (!std::all_of(numbers.cbegin(), numbers.cend(), [](double v) { return std::isfinite(v); })) m_in.fail();
        section = SectionPage::fromNumbers(numbers);
    }
    if (m_in.bad()) return;

    QTextBlockFormat bf = fmt::blockFormat(m_doc.styles(), paraNo);
    if (kind == fmt::BreakBlock || kind == fmt::LineBlock) bf.setProperty(fmt::BlockKind, kind);
    if (kind == fmt::LineBlock)
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
    if (pageBreak) bf.setPageBreakPolicy(QTextFormat::PageBreakFlags(pageBreak & 0x11));
    if (!tag.isEmpty()) bf.setProperty(fmt::Tag, tag);
    if (!hint.isEmpty()) bf.setProperty(fmt::Hint, hint);
    if (section) SectionPage::set(bf, *section);
    const QTextCharFormat& caret = m_plain.of(caretStyle);
    if (newBlock) {
        c.insertBlock(bf, caret);
    } else if (!keepFormat) {
        c.setBlockFormat(bf);
        // A cell's first paragraph holds the cell's format (its spans too): the caret style
        // goes into it. Told here, not looked up: while a document is read as one edit, Qt
        // may not see the cursor in a table yet.
        if (cellStart) fmt::setCellCaretFormat(c, caret);
        else fmt::setParagraphCaretFormat(c, caret);
    }

    // The runs as one edit: Qt otherwise works out a caret place after every insert.
    struct EditBlock {
        QTextCursor& c;
        explicit EditBlock(QTextCursor& cursor) : c(cursor) { c.beginEditBlock(); }
        ~EditBlock() { c.endEditBlock(); }
    } edit(c);
    const quint32 runs = m_in.count();
    for (quint32 i = 0; i < runs && !m_in.bad(); ++i) {
        const int type = m_in.u8();
        const int styleNo = readStyle();
        const QString rtag = m_in.str();
        const QString rhint = m_in.str();
        if (type == stored::TextRun) {
            QString text = m_in.str();
            if (m_in.bad()) return;
            // Paragraph breaks inside a run would change the structure; they cannot be saved.
            text.replace(QChar::ParagraphSeparator, QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);
            text.remove(QChar::ObjectReplacementCharacter);
            if (rtag.isEmpty() && rhint.isEmpty()) c.insertText(text, m_plain.of(styleNo));
            else m_doc.insertText(c, text, styleNo, rtag, rhint);
        } else if (type == stored::PictureRun) {
            const QString name = m_in.str();
            const int align = m_in.u8();
            const double w = m_in.dbl();
            const double h = m_in.dbl();
            const QByteArray data = m_in.bytes();
            if (m_in.bad()) return;
            c.setCharFormat(m_doc.textFormat(styleNo));
            if (!m_doc.insertPicture(c, data, name, VAlign(std::clamp(align, 0, 3)), rtag, rhint,
                                     QSizeF(std::max(1.0, w), std::max(1.0, h))))
                m_damaged = true;
        } else if (type == stored::CheckBoxRun) {
            const bool checked = m_in.u8() != 0;
            if (m_in.bad()) return;
            c.setCharFormat(m_doc.textFormat(styleNo));
            m_doc.insertCheckBox(c, checked, rtag, rhint);
        } else if (type == stored::FieldRun) {
            const int kind = m_in.u8();
            if (m_in.bad()) return;
            if (kind < fmt::PageNumberField || kind > fmt::DateField) {
                m_in.fail();
                return;
            }
            m_doc.insertField(c, Field(kind), styleNo, rtag, rhint);
        } else if (type == stored::NoteRun) {
            readNote(c, styleNo, rtag, rhint);
        } else if (type == stored::BoxRun) {
            readBox(c, styleNo, rtag, rhint);
        } else {
            m_in.fail();
        }
    }
}

void FlowReader::readNote(QTextCursor& c, int styleNo, const QString& tag, const QString& hint) {
    const QString mark = m_in.str();
    const bool hasBody = m_in.u8() != 0;
    if (m_in.bad()) return;
    QByteArray body;
    if (hasBody && !readInner(body, true)) return;
    c.insertText(QString(QChar::ObjectReplacementCharacter), fmt::noteFormat(m_doc.textFormat(styleNo, tag, hint), mark, body));
}

void FlowReader::readBox(QTextCursor& c, int styleNo, const QString& tag, const QString& hint) {
    QList<int> place;
    for (int i = 0; i < fmt::BoxPlaceSize; ++i) {
        const double n = m_in.dbl();
        if (!(std::abs(n) <= 1e7)) m_in.fail();  // a page is some thousands of twips
        place << (m_in.bad() ? 0 : int(n));
    }
    QByteArray body;
    if (m_in.bad() || !readInner(body, false)) return;
    c.insertText(QString(QChar::ObjectReplacementCharacter), fmt::boxFormat(m_doc.textFormat(styleNo, tag, hint), body, place));
}

bool FlowReader::readInner(QByteArray& body, bool note) {
    if (m_inNote || (note && m_boxDepth > 0) || m_boxDepth >= stored::MaxBoxDepth) {
        m_in.fail();
        return false;
    }
    // Read with this reader's style numbers and written again as the document holds it.
    QTextDocument scratch;
    QTextCursor sc(&scratch);
    FlowReader inner(m_doc, m_in, m_styles, m_paras, false);
    inner.setCellBorders(m_cellBorders);
    inner.setCellPaddings(m_cellPaddings);
    inner.setTableIndents(m_tableIndents);
    inner.setInner(note, note ? 0 : m_boxDepth + 1);
    inner.readFlow(sc);
    if (inner.damaged() || m_in.bad()) {
        m_damaged = true;
        return false;
    }
    body = NoteBook::flowBytes(m_doc, &scratch);
    return true;
}

namespace {

bool plainCell(QTextTable* t, int r, int c) {
    const QTextTableCell cell = t->cellAt(r, c);
    return cell.row() == r && cell.column() == c && cell.rowSpan() == 1 && cell.columnSpan() == 1;
}

}  // namespace

void FlowReader::readTable(QTextCursor& c, int depth) {
    // Rows and columns are no counts of what follows: one merged cell may span them all.
    const quint32 rows = m_in.number(stored::MaxCells + 1);
    const quint32 cols = m_in.number(stored::MaxCells + 1);
    QTextTableFormat tf;
    tf.setBorder(m_in.dbl());
    tf.setCellPadding(m_in.dbl());
    tf.setCellSpacing(m_in.dbl());
    const int wType = m_in.u8();
    const double wValue = m_in.dbl();
    tf.setWidth(QTextLength(QTextLength::Type(std::clamp(wType, 0, 2)), wValue));
    const quint32 nWidths = m_in.count();
    QList<QTextLength> widths;
    for (quint32 i = 0; i < nWidths && !m_in.bad(); ++i) {
        const int t = m_in.u8();
        widths << QTextLength(QTextLength::Type(std::clamp(t, 0, 2)), m_in.dbl());
    }
    if (!widths.isEmpty()) tf.setColumnWidthConstraints(widths);
    tf.setAlignment(Qt::Alignment(m_in.u8()));
    if (m_tableIndents) {
        // Within the paper's bounds, whatever the bytes say.
        const double indent = m_in.dbl();
        if (std::isfinite(indent)) tf.setLeftMargin(std::clamp(indent, -PageSetup::toPixels(PageSetup::MaxLengthMm),
                                                              PageSetup::toPixels(PageSetup::MaxLengthMm)));
    }
    const QString tag = m_in.str();
    const QString hint = m_in.str();
    if (m_in.bad() || rows == 0 || cols == 0 || quint64(rows) * cols > quint64(stored::MaxCells)) {
        m_in.fail();
        return;
    }
    fmt::setTableGrid(tf);
    if (!tag.isEmpty()) tf.setProperty(fmt::Tag, tag);
    if (!hint.isEmpty()) tf.setProperty(fmt::Hint, hint);

    QTextTable* t = c.insertTable(int(rows), int(cols), tf);
    bool ownBorders = false;
    const quint32 cells = m_in.count();
    for (quint32 i = 0; i < cells && !m_in.bad(); ++i) {
        // Checked against the table below; a late cell of a long table has a large row.
        const quint32 r = m_in.value();
        const quint32 col = m_in.value();
        const quint32 rs = m_in.value();
        const quint32 cs = m_in.value();
        const int valign = m_in.u8();
        const QColor bg = m_in.color();
        const int borders = m_cellBorders ? m_in.u8() : 0;
        ownBorders = ownBorders || (borders & fmt::OwnBorders);
        const int paddingSides = m_cellPaddings ? m_in.u8() : 0;
        double paddings[4] = {0, 0, 0, 0};  // left, top, right, bottom
        for (int i = 0; i < 4; ++i)
            if (paddingSides & (1 << i)) paddings[i] = m_in.dbl();
        if (m_in.bad()) break;
        bool ok = r < rows && col < cols && rs >= 1 && cs >= 1 && rs <= rows - r && cs <= cols - col;
        for (quint32 rr = r; ok && rr < r + rs; ++rr)
            for (quint32 cc = col; ok && cc < col + cs; ++cc) ok = plainCell(t, int(rr), int(cc));
        if (!ok) {  // a cell that cannot be: read its content into nowhere
            m_damaged = true;
            QTextDocument scratch;
            QTextCursor sc(&scratch);
            readFlow(sc, depth + 1);
            continue;
        }
        if (rs > 1 || cs > 1) t->mergeCells(int(r), int(col), int(rs), int(cs));
        QTextTableCell cell = t->cellAt(int(r), int(col));
        // The cell's own format goes on after its paragraphs: setting their formats while
        // inserting with undo on can replace it.
        auto cellFormat = [&] {
            QTextCharFormat cf = cell.format();
            cf.setVerticalAlignment(QTextCharFormat::VerticalAlignment(std::clamp(valign, 0, 6)));
            if (bg.isValid())
                cf.setBackground(bg);
            else
                cf.clearBackground();
            if (borders & fmt::OwnBorders)
                cf.setProperty(fmt::CellBorders, borders & (fmt::OwnBorders | fmt::AllSides));
            else
                fmt::setGridSides(cf, tf);  // as applyCellBorders gives them: set once here
            for (int i = 0; i < 4; ++i) {
                if (!(paddingSides & (1 << i))) continue;
                fmt::setCellPadding(cf, 1 << i, std::isfinite(paddings[i]) ? std::clamp(paddings[i], 0.0, 50.0) : 0.0);
            }
            if (cf != cell.format()) cell.setFormat(cf);
        };
        cellFormat();
        QTextCursor cc = cell.firstCursorPosition();
        if (rs > 1 || cs > 1) {  // merging joins the empty paragraphs of the merged cells
            cc.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cc.removeSelectedText();
        }
        readFlow(cc, depth + 1);
        cell = t->cellAt(int(r), int(col));
        cellFormat();
    }
    // Cells with borders of their own hide edges of the cells across them too; cells that
    // could not be read have none yet.
    if (ownBorders || m_damaged) fmt::applyCellBorders(t);
    c.setPosition(t->lastPosition() + 1);
}

}  // namespace richtext
