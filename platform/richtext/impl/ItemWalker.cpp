/*
 * Walks a frame in document order and hands a visitor one item at a time: tables, breaks, lines,
 * pictures, check boxes and runs of text. walkRange goes through a stretch of blocks and tables,
 * walkBlock splits a paragraph into items, and walkTable reports the table before going into its
 * cells through walkRange. The visitor returns true to stop; report turns that into false, which
 * the walk functions pass up at once, so a result of false means the walk was cut short.
 */
#include "platform/richtext/impl/ItemWalker.h"

#include "platform/richtext/impl/Formats.h"

#include <QTextTable>

namespace richtext {

// Depth 0 and the three -1 values mark items that stand outside any table.
bool ItemWalker::walkFrame(QTextFrame* frame) { return walkRange(frame->begin(), 0, -1, -1, -1); }

// Fills in where the item stands and counts it; the caller has set what the item is. The index is
// passed by reference, so items from several paragraphs and tables of one range are numbered on.
bool ItemWalker::report(Item& item, int depth, int& index, int tableStart, int row, int col) {
    item.part = m_part;
    item.depth = depth;
    item.index = index++;
    item.tableStart = tableStart;
    item.row = row;
    item.column = col;
    return !m_visit(item);
}

bool ItemWalker::walkRange(QTextFrame::iterator it, int depth, int tableStart, int row, int col) {
    // Starts anew for each range: the first item of a cell has index 0, whatever the index of its
    // table.
    int index = 0;
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(f)) {
                if (!walkTable(t, depth, index, tableStart, row, col)) return false;
            }
            // A frame that is not a table is passed over with its contents and takes no index.
            continue;
        }
        if (!walkBlock(it.currentBlock(), depth, index, tableStart, row, col)) return false;
    }
    return true;
}

bool ItemWalker::walkTable(QTextTable* t, int depth, int& index, int tableStart, int row, int col) {
    Item item;
    item.kind = ItemKind::Table;
    // firstPosition is the first place inside the table, one past the character that opens it;
    // lastPosition is that of the closing one. With 11 and 20 the item starts at 10 and has length
    // 11, both end characters included.
    item.start = t->firstPosition() - 1;
    item.length = t->lastPosition() + 1 - item.start;
    item.paragraphStart = true;
    const QTextTableFormat tf = t->format();
    item.tag = tf.stringProperty(fmt::Tag);
    item.hint = tf.stringProperty(fmt::Hint);
    if (!report(item, depth, index, tableStart, row, col)) return false;
    for (int r = 0; r < t->rows(); ++r) {
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;  // merged away
            // Items in the cell refer to their table by its start position, the same number the
            // table's own item was reported with.
            if (!walkRange(cell.begin(), depth + 1, item.start, r, c)) return false;
        }
    }
    return true;
}

bool ItemWalker::walkBlock(const QTextBlock& block, int depth, int& index, int tableStart, int row,
                           int col) {
    const QTextBlockFormat bf = block.blockFormat();
    const int kind = fmt::blockKind(bf);
    // Such a paragraph is one item of length 0. Its tag and hint come from the block's format, and
    // its characters are not walked.
    if (kind == fmt::BreakBlock || kind == fmt::LineBlock) {
        Item item;
        item.kind = kind == fmt::BreakBlock ? ItemKind::Break : ItemKind::HLine;
        item.start = block.position();
        item.length = 0;
        item.paragraphStart = true;
        item.tag = bf.stringProperty(fmt::Tag);
        item.hint = bf.stringProperty(fmt::Hint);
        return report(item, depth, index, tableStart, row, col);
    }
    // A start below 0 means that no run is being gathered; flush relies on a fresh Item beginning
    // that way.
    Item run;  // the text run being gathered
    bool first = true;
    // Reports the gathered run, if there is one, and empties it for the next. `first` is cleared
    // with the paragraph's first reported item, so just that one has paragraphStart set.
    auto flush = [&]() -> bool {
        if (run.start < 0) return true;
        run.paragraphStart = first;
        first = false;
        Item out = run;
        run = Item{};
        return report(out, depth, index, tableStart, row, col);
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat cf = frag.charFormat();
        const bool image = cf.isImageFormat();
        const bool check = cf.objectType() == fmt::CheckBoxObject;
        // Fields, note marks and box anchors are not singled out here; they go on as text and join
        // a run of the same style, tag and hint.
        if (image || check) {
            // The text before the object has to be reported first, or items would come out of
            // order.
            if (!flush()) return false;
            // Equal objects side by side share one fragment: one item per character.
            for (int i = 0; i < frag.length(); ++i) {
                Item obj;
                obj.kind = image ? ItemKind::Picture : ItemKind::CheckBox;
                obj.start = frag.position() + i;
                obj.length = 1;
                obj.styleNo = cf.intProperty(fmt::StyleNo);
                obj.tag = cf.stringProperty(fmt::Tag);
                obj.hint = cf.stringProperty(fmt::Hint);
                obj.paragraphStart = first;
                first = false;
                if (!report(obj, depth, index, tableStart, row, col)) return false;
            }
            continue;
        }
        const int styleNo = cf.intProperty(fmt::StyleNo);
        const QString tag = cf.stringProperty(fmt::Tag);
        const QString hint = cf.stringProperty(fmt::Hint);
        // A fragment extends the run when style, tag and hint agree and it begins where the run
        // ends. Fragments at 5 with length 3 and at 8 with length 4 give one item at 5 of length
        // 7.
        if (run.start >= 0 && run.styleNo == styleNo && run.tag == tag && run.hint == hint &&
            run.end() == frag.position()) {
            run.length += frag.length();
            continue;
        }
        if (!flush()) return false;
        run.kind = ItemKind::Text;
        run.start = frag.position();
        run.length = frag.length();
        run.styleNo = styleNo;
        run.tag = tag;
        run.hint = hint;
    }
    // The paragraph's last run has no following fragment to push it out.
    if (!flush()) return false;
    if (first) {  // an empty paragraph still has its (empty) text item
        Item empty;
        empty.kind = ItemKind::Text;
        empty.start = block.position();
        empty.paragraphStart = true;
        // With no characters to ask, the style is taken from the paragraph's caret format.
        empty.styleNo = block.charFormat().intProperty(fmt::StyleNo);
        return report(empty, depth, index, tableStart, row, col);
    }
    return true;
}

}  // namespace richtext
