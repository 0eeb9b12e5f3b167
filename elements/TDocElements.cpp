// TDoc: putting elements into the page editor's active part, editing and removing them.
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "elements/ElementDialogs.h"
#include "platform/richtext/PageView.h"

#include <QTextCursor>

namespace {

constexpr int KeywordStyle = 1;
const QString ExpressionKind = QStringLiteral("特殊表达示");

// An element shown with no text still needs a character to carry its tag, or it would
// vanish from the page at once and from the document at the next save.
QString shownText(const QString& text) { return text.isEmpty() ? QString(QChar(0x200B)) : text; }

}  // namespace

TDocKey* TDoc::caretKey(const richtext::PageView& editor) {
    const richtext::Item item = editor.caretItem();
    if (!item.isValid() || item.tag.isEmpty()) return nullptr;
    return FindKey(item.tag);
}

void TDoc::insertElementText(richtext::PageView& editor, const TDocKey& key) {
    // The insertion names its style itself; the style typed next stays the one before.
    const int remembered = editor.currentTextStyle();
    QTextCursor c = editor.textCursor();
    editor.document()->insertText(c, shownText(key.DefineStr), KeywordStyle, key.GUID);
    editor.setTextCursor(c);
    editor.setFocus();
    editor.setCurrentTextStyle(remembered);
}

void TDoc::InsertKey(richtext::PageView& editor) {
    const auto key = ElementDialogs::EditElement(nullptr);
    if (!key) return;
    AddKey(*key);
    insertElementText(editor, *key);
}

void TDoc::QuickInsertKey(richtext::PageView& editor, const QString& selected) {
    const auto key = ElementDialogs::EditElement(nullptr, 1, selected);
    if (!key) return;
    AddKey(*key);
    insertElementText(editor, *key);
}

void TDoc::EditKey(richtext::PageView& editor) {
    const TDocKey* found = caretKey(editor);
    if (!found) return;
    TDocKey copy = *found;
    copy.GUID = TDMod::NewGuid();
    const auto edited = ElementDialogs::EditElement(&copy);
    if (!edited) return;
    AddKey(*edited);
    // The new text carries the copy's tag in the item's own style.
    richtext::Item item = editor.caretItem();
    item.tag = edited->GUID;
    editor.document()->setItemText(item, shownText(edited->DefineStr));
}

void TDoc::DeleteKey(richtext::PageView& editor) {
    if (!caretKey(editor)) return;
    editor.document()->setItemText(editor.caretItem(), QString());
}

void TDoc::InsertSpecialExpression(richtext::PageView& editor) {
    const auto expr = ElementDialogs::EditExpression(nullptr);
    if (!expr) return;
    AddKey(expr->key);
    QTextCursor c = editor.textCursor();
    editor.document()->insertPicture(c, expr->picture, QString(), richtext::VAlign::Middle, expr->key.GUID);
    editor.setTextCursor(c);
    editor.setFocus();
}

void TDoc::EditSpecialExpression(richtext::PageView& editor) {
    const TDocKey* found = caretKey(editor);
    if (!found) return;
    TDocKey copy = *found;
    copy.GUID = TDMod::NewGuid();
    if (copy.kind != ExpressionKind) return;
    const richtext::Item item = editor.caretItem();
    if (item.kind != richtext::ItemKind::Picture) return;
    const auto expr = ElementDialogs::EditExpression(&copy);
    if (!expr) return;
    AddKey(expr->key);
    richtext::Document& doc = *editor.document();
    QTextCursor c(doc.part(item.part));
    c.beginEditBlock();
    c.setPosition(item.start);
    c.setPosition(item.end(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    doc.insertPicture(c, expr->picture, QString(), richtext::VAlign::Middle, expr->key.GUID);
    c.endEditBlock();
    editor.setTextCursor(c);
    editor.setFocus();
    editor.viewport()->update();
}
