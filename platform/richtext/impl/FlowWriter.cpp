/*
 * Turns a frame's contents into bytes: a count of elements, then paragraphs and tables in document
 * order. writeFlow hands paragraphs to writeBlock and tables to writeTable, which calls writeFlow
 * again for the contents of its cells, so nested tables come out by recursion. Counts go ahead of
 * what they count, so elements, runs and cells are counted or gathered before they are written.
 * The optional fields (cell borders, cell paddings, table indents, sections) leave no mark when
 * they are off, so a reader has to be set to the same options.
 */
#include "platform/richtext/impl/FlowWriter.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/ByteWriter.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/SectionPage.h"
#include "platform/richtext/impl/StoredTags.h"

#include <QTextTable>

namespace richtext {

// Frames that are not tables are left out of both the count and the output. The test in the two
// loops has to stay the same, or the count would no longer match the elements that follow it.
void FlowWriter::writeFlow(QTextFrame::iterator begin) {
    quint32 n = 0;
    for (auto it = begin; !it.atEnd(); ++it)
        if (!it.currentFrame() || qobject_cast<QTextTable*>(it.currentFrame())) ++n;
    m_out.count(n);
    for (auto it = begin; !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(f)) writeTable(t);
        } else {
            writeBlock(it.currentBlock());
        }
    }
}

namespace {

struct Run {
    int type = 0;
    int styleNo = 0;
    QString tag, hint, text;
    QTextCharFormat format;
};

}  // namespace

// Writes the paragraph's own fields first, then its runs. Numbers absent from the format read as
// 0, and negative ones are raised to 0, since the cast to quint32 would turn -1 into 4294967295.
void FlowWriter::writeBlock(const QTextBlock& block) {
    const QTextBlockFormat bf = block.blockFormat();
    m_out.u8(stored::BlockElement);
    m_out.count(quint32(std::max(0, bf.intProperty(fmt::ParaNo))));
    m_out.u8(fmt::blockKind(bf));
    m_out.u8(int(bf.pageBreakPolicy()) & 0xff);
    m_out.str(bf.stringProperty(fmt::Tag));
    m_out.str(bf.stringProperty(fmt::Hint));
    // The style of the paragraph's caret format goes along with the paragraph, as an empty
    // paragraph has no run to carry it.
    m_out.count(quint32(std::max(0, block.charFormat().intProperty(fmt::StyleNo))));
    // Extra bytes follow for page breaks alone: 1 and the set-up's numbers, or a single 0 where
    // the break brings no set-up.
    if (m_sections && fmt::blockKind(bf) == fmt::BreakBlock) {
        const std::optional<PageSetup> section = SectionPage::of(bf);
        m_out.u8(section ? 1 : 0);
        if (section)
            for (double v : SectionPage::numbers(*section)) m_out.dbl(v);
    }

    // Runs are gathered before writing because their count comes first and neighbouring fragments
    // may still join.
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat cf = frag.charFormat();
        Run r;
        r.styleNo = std::max(0, cf.intProperty(fmt::StyleNo));
        r.tag = cf.stringProperty(fmt::Tag);
        r.hint = cf.stringProperty(fmt::Hint);
        r.format = cf;
        // Objects take this path so that their kind is kept; as text they would be written as bare
        // placeholder characters.
        if (cf.isImageFormat() || cf.objectType() == fmt::CheckBoxObject || cf.objectType() == fmt::FieldObject ||
            cf.objectType() == fmt::NoteObject || cf.objectType() == fmt::BoxObject) {
            r.type = cf.isImageFormat()                        ? stored::PictureRun
                     : cf.objectType() == fmt::CheckBoxObject ? stored::CheckBoxRun
                     : cf.objectType() == fmt::NoteObject     ? stored::NoteRun
                     : cf.objectType() == fmt::BoxObject      ? stored::BoxRun
                                                               : stored::FieldRun;
            // Qt keeps neighbouring characters of equal format in one fragment, so three equal
            // check boxes in a row arrive as one fragment of length 3 and become three runs.
            for (int i = 0; i < frag.length(); ++i) runs.push_back(r);
            continue;
        }
        r.type = stored::TextRun;
        r.text = frag.text();
        if (!runs.empty()) {
            Run& last = runs.back();
            // Fragments that differ merely in properties outside style, tag and hint become one
            // run, since those three are all that is stored of a text run's format. "ab" and "cd",
            // both of style 3 with equal tag and hint, are written as "abcd". An object between
            // them keeps them apart.
            if (last.type == stored::TextRun && last.styleNo == r.styleNo && last.tag == r.tag &&
                last.hint == r.hint) {
                last.text += r.text;
                continue;
            }
        }
        runs.push_back(r);
    }
    m_out.count(quint32(runs.size()));
    for (const Run& r : runs) {
        m_out.u8(r.type);
        m_out.count(quint32(r.styleNo));
        m_out.str(r.tag);
        m_out.str(r.hint);
        if (r.type == stored::TextRun) {
            m_out.str(r.text);
        } else if (r.type == stored::PictureRun) {
            const QTextImageFormat img = r.format.toImageFormat();
            m_out.str(img.stringProperty(fmt::PictureName));
            m_out.u8(int(fmt::vAlign(img)));
            m_out.dbl(img.width());
            m_out.dbl(img.height());
            m_out.bytes(m_doc.storedPicture(img.intProperty(fmt::PictureKey)));
        } else if (r.type == stored::FieldRun) {
            m_out.u8(r.format.intProperty(fmt::FieldKind));
        } else if (r.type == stored::NoteRun) {
            // A reference's note is a flow of the document's styles, as the file writes its
            // flows (notes come with the newest version only).
            m_out.str(r.format.stringProperty(fmt::NoteMark));
            const QByteArray body = r.format.property(fmt::NoteBody).toByteArray();
            // The byte tells a reference, whose note follows (1), from a bare mark without a body
            // (0).
            m_out.u8(body.isEmpty() ? 0 : 1);
            m_out.raw(body);
        } else if (r.type == stored::BoxRun) {
            QList<int> place = r.format.property(fmt::BoxPlace).value<QList<int>>();
            // Brings the list to the 11 numbers of BoxPlaceIndex whatever the format held: a list
            // of 7 gets four zeros at its end, a longer one is cut. The number of values written
            // is thus fixed and needs no count.
            place.resize(fmt::BoxPlaceSize);
            for (int n : place) m_out.dbl(n);
            m_out.raw(r.format.property(fmt::BoxBody).toByteArray());
        } else {
            // What remains is a check box, the one object type not named in the branches above.
            m_out.u8(r.format.boolProperty(fmt::Checked) ? 1 : 0);
        }
    }
}

// Writes the table's own format, then its cells row by row, each with its position and spans so
// that merged cells can be rebuilt.
void FlowWriter::writeTable(QTextTable* t) {
    const QTextTableFormat tf = t->format();
    m_out.u8(stored::TableElement);
    m_out.count(quint32(t->rows()));
    m_out.count(quint32(t->columns()));
    m_out.dbl(tf.border());
    m_out.dbl(tf.cellPadding());
    m_out.dbl(tf.cellSpacing());
    m_out.u8(int(tf.width().type()));
    m_out.dbl(tf.width().rawValue());
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    m_out.count(quint32(widths.size()));
    for (const QTextLength& w : widths) {
        m_out.u8(int(w.type()));
        m_out.dbl(w.rawValue());
    }
    m_out.u8(int(tf.alignment()) & 0xff);
    if (m_tableIndents) m_out.dbl(tf.leftMargin());
    m_out.str(tf.stringProperty(fmt::Tag));
    m_out.str(tf.stringProperty(fmt::Hint));

    // cellAt gives the same merged cell for all the slots it covers, while row() and column() name
    // its top left slot. Counting just that slot takes a cell once: a 2 by 2 table with its top
    // row merged has 3 cells. The writing loop below uses the same test.
    quint32 cells = 0;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r && cell.column() == c) ++cells;
        }
    m_out.count(cells);
    for (int r = 0; r < t->rows(); ++r) {
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            const QTextCharFormat cf = cell.format();
            m_out.count(quint32(r));
            m_out.count(quint32(c));
            m_out.count(quint32(cell.rowSpan()));
            m_out.count(quint32(cell.columnSpan()));
            m_out.u8(int(cf.verticalAlignment()));
            // A format without a background would still give black as its brush's colour, so an
            // invalid colour is written for "none".
            m_out.color(cf.hasProperty(QTextFormat::BackgroundBrush) ? cf.background().color() : QColor());
            // OwnBorders with all sides is 31, so the value fits the byte; 0 means the cell
            // follows the table's grid.
            if (m_cellBorders) m_out.u8(cf.intProperty(fmt::CellBorders) & 0xff);
            if (m_cellPaddings) {
                // The mask tells which paddings follow, in the order left, top, right, bottom. A
                // cell with its own left and bottom padding writes 9 (1 | 8) and two numbers; one
                // without any writes 0 and no number.
                const int sides = fmt::ownPaddingSides(cf);
                m_out.u8(sides);
                for (int side : {fmt::LeftSide, fmt::TopSide, fmt::RightSide, fmt::BottomSide})
                    if (sides & side) m_out.dbl(fmt::cellPadding(cf, side, tf));
            }
            writeFlow(cell.begin());
        }
    }
}

}  // namespace richtext
