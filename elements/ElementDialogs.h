#pragma once
// The element operations reach the design forms ("元素编辑", "特殊表达式") only through
// here, so the document model depends on what it needs of them and nothing more.

#include "document/TDocKey.h"

#include <QImage>
#include <QString>
#include <optional>

namespace ElementDialogs {

// Shows "元素编辑" on a copy of `key` (null: a new element), with the kind index and the
// text to split preset when given. The element after OK; none when cancelled.
std::optional<TDocKey> EditElement(const TDocKey* key, int presetKind = -1, const QString& splitText = {});

struct Expression {
    TDocKey key;
    QImage picture;
};
// Shows "特殊表达式" on a copy of `key` (null: a new expression).
std::optional<Expression> EditExpression(const TDocKey* key);

}  // namespace ElementDialogs
