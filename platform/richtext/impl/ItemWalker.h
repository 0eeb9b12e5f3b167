#pragma once
// Turns a part's blocks, fragments and tables into the items callers see.

#include "platform/richtext/Item.h"

#include <QTextFrame>
#include <functional>

class QTextTable;

namespace richtext {

class ItemWalker {
public:
    // `visit` returns true to stop the walk.
    using Visitor = std::function<bool(const Item&)>;
    ItemWalker(Part part, const Visitor& visit) : m_part(part), m_visit(visit) {}

    // Returns false when the visitor stopped the walk.
    bool walkFrame(QTextFrame* frame);
    bool walkTable(QTextTable* table, int depth, int& index, int tableStartOuter, int row, int col);

private:
    bool walkRange(QTextFrame::iterator it, int depth, int tableStart, int row, int col);
    bool walkBlock(const QTextBlock& block, int depth, int& index, int tableStart, int row, int col);
    bool report(Item& item, int depth, int& index, int tableStart, int row, int col);

    Part m_part;
    Visitor m_visit;
};

}  // namespace richtext
