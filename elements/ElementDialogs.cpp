/*
 * Runs each design form modally on a local copy of the caller's key and returns the outcome by
 * value, so the caller's element stays unchanged whether the user accepts or cancels.
 */
#include "elements/ElementDialogs.h"

#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_KeyEdt.h"
#include "elements/Tfm_TsBds.h"

#include <QLineEdit>

namespace ElementDialogs {

std::optional<TDocKey> EditElement(const TDocKey* key, int presetKind, const QString& splitText) {
    TDocKey copy = key ? *key : TDocKey();
    Tfm_KeyEdt form(nullptr, key ? &copy : nullptr);
    if (presetKind >= 0) form.Kind->SetItemIndex(presetKind);
    // Null means no text was given; an empty but non-null string still replaces the form's name.
    if (!splitText.isNull()) form.name->setText(splitText);
    if (form.exec() != QDialog::Accepted || !form.EditedKey) return std::nullopt;
    return *form.EditedKey;
}

std::optional<Expression> EditExpression(const TDocKey* key) {
    TDocKey copy = key ? *key : TDocKey();
    Tfm_TsBds form(nullptr, key ? &copy : nullptr);
    if (form.exec() != QDialog::Accepted || !form.Key) return std::nullopt;
    return Expression{*form.Key, form.Picture};
}

}  // namespace ElementDialogs
