// Element keys of the editor support object.
#include "editor/CEmr.h"

#include "elements/TF_BAMBKEY.h"
#include "platform/richtext/PageView.h"
#include "document/TElementKey.h"
#include "elements/Tfm_QuickSetKey.h"

#include <QLineEdit>

// The empty key number opens the dialog without an existing key. True means that the user accepted
// it.
bool CEmr::InsertElementKey(richtext::PageView& editor) {
    TF_BAMBKEY dialog(nullptr, QString(), &editor);
    return dialog.exec() == QDialog::Accepted;
}

// The caret's item must carry a tag that reads as a key; otherwise the result is false and no
// dialog opens.
bool CEmr::EditElementKey(richtext::PageView& editor) {
    const QString tag = editor.caretItem().tag;
    TKeyDateInfo info;
    if (tag.isEmpty() || !TKeyDateInfo::FromTag(tag, info)) return false;
    TF_BAMBKEY dialog(nullptr, info.KeyNo, &editor);
    return dialog.exec() == QDialog::Accepted;
}

bool CEmr::QuickSetKeyword(richtext::PageView& editor, const QString& text) {
    Tfm_QuickSetKey dialog(nullptr, QString(), &editor);
    // The name must be filled in before exec(), which blocks until the dialog closes.
    dialog.name->setText(text);
    return dialog.exec() == QDialog::Accepted;
}
