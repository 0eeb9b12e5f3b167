/*
 * Cuts laid-out lines into pieces, one for each stretch of an item on a line, and gives their
 * place in page pixels. ofRange makes the layout exist, takes one snapshot of the part's items and
 * walks the blocks, while addBlock does the cutting for one block. The item numbers in the result
 * index that snapshot, so pieces go stale together with it when the part changes.
 */
#include "platform/richtext/LineSegments.h"

#include "platform/richtext/Document.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace richtext {

namespace {

void addBlock(const Document& doc, Part part, const QTextBlock& block, const std::vector<Item>& items,
              std::vector<LineSegment>& out) {
    QTextDocument* td = doc.part(part);
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const double originX = td->documentLayout()->blockBoundingRect(block).left() +
                           (part == Part::Body ? 0 : doc.headerRect().left());
    // Items of this paragraph, by position (tables' own items span frames and are left out).
    std::vector<int> mine;
    for (int i = 0; i < int(items.size()); ++i) {
        const Item& it = items[i];
        if (it.kind == ItemKind::Table || it.length <= 0) continue;
        if (it.start >= block.position() && it.start < block.position() + block.length()) mine.push_back(i);
    }
    for (int l = 0; l < layout->lineCount(); ++l) {
        const QTextLine line = layout->lineAt(l);
        const int ls = block.position() + line.textStart();
        const int le = ls + line.textLength();
        const double lineEnd = originX + line.x() + line.naturalTextWidth();
        const double lineLimit = originX + line.x() + line.width();
        bool first = true;
        for (int i : mine) {
            const Item& it = items[i];
            // The overlap of line and item. A line over 10 to 30 and an item from 25 to 40 give s
            // = 25 and e = 30, a piece of 5 characters at offset 0; the next line, from 30,
            // continues it at offset 5.
            const int s = std::max(ls, it.start), e = std::min(le, it.end());
            if (s >= e) continue;
            LineSegment p;
            const double x0 = line.cursorToX(s - block.position());
            const double x1 = line.cursorToX(e - block.position());
            // In right-to-left text the later character can lie further left, hence the smaller x
            // and the absolute width.
            p.left = originX + std::min(x0, x1);
            p.width = std::abs(x1 - x0);
            p.length = e - s;
            p.offset = s - it.start;
            p.itemNo = i;
            p.startsLine = first;
            p.position = s;
            p.lineEnd = lineEnd;
            p.lineLimit = lineLimit;
            first = false;
            out.push_back(p);
        }
    }
}

}  // namespace

std::vector<LineSegment> LineSegments::ofParagraph(const Document& doc, Part part, int position) {
    return ofRange(doc, part, position, position);
}

std::vector<LineSegment> LineSegments::ofRange(const Document& doc, Part part, int from, int to) {
    std::vector<LineSegment> out;
    QTextDocument* td = doc.part(part);
    td->documentLayout();  // lays the part out if it was not yet
    const std::vector<Item> items = doc.items(part);
    QTextBlock b = td->findBlock(from);
    const QTextBlock last = td->findBlock(to);
    for (; b.isValid(); b = b.next()) {
        addBlock(doc, part, b, items, out);
        // Tested after the block is added, so the last paragraph is included. `to` must not lie
        // before `from`, or the walk runs to the end of the part.
        if (b == last) break;
    }
    return out;
}

}  // namespace richtext
