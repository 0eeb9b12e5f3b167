// Tfm_EditSub: the element choice panel and the rules for text typed next to elements.
#include "editor/Tfm_EditSub.h"

#include "document/TDoc.h"
#include "editor/ShowSelTab.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace {

const QString FixedOptions = QStringLiteral("固定选项");
const QString AlternativeOptions = QStringLiteral("有备选项");
const QString Mark = QStringLiteral("√");

// An element keeps at least one character, or its item (and with it the tag) would go.
const QString EmptyElementText = QString(QChar(0x200B));

}  // namespace

QString Tfm_EditSub::caretTag() const { return SRichViewEdit1->caretItem().tag; }

void Tfm_EditSub::hideChoices() {
    if (!ShowSelTab->isVisible()) return;
    ShowSelTab->hide();
    SRichViewEdit1->setFocus();
}

void Tfm_EditSub::CloseElementPanels() {
    ShowSelTab->hide();
    ShowSelTab->Clear();
    m_leftPressed = false;
}

void Tfm_EditSub::SRichViewEdit1MouseDown(QMouseEvent* e) {
    if (SRichViewEdit1->isReadOnly()) return;
    if (e->button() == Qt::LeftButton) {
        m_pressPos = e->position().toPoint();
        m_leftPressed = true;
        return;
    }
    hideChoices();
}

bool Tfm_EditSub::eventFilter(QObject* watched, QEvent* e) {
    if (watched == SRichViewEdit1->viewport() && e->type() == QEvent::MouseButtonRelease && m_leftPressed) {
        m_leftPressed = false;
        // The press has placed the caret on the clicked item by now.
        const QPoint at = SRichViewEdit1->viewport()->mapTo(SRichViewEdit1, m_pressPos);
        ShowSelTab->move(at.x(), at.y() + 20);
        ShowElementChoices();
    } else if (e->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent*>(e)->commitString().isEmpty()) {
        applyTypingRules(true);
    }
    return QWidget::eventFilter(watched, e);
}

void Tfm_EditSub::ShowElementChoices() {
    if (SRichViewEdit1->activePart() != richtext::Part::Body) return;
    ShowSelTab->Clear();
    const QString tag = caretTag();
    if (tag.isEmpty()) return hideChoices();
    TDocKey key;
    if (!m_doc->GetKey(tag, key)) return;
    if (key.kind != FixedOptions && key.kind != AlternativeOptions) return hideChoices();
    ShowSelTab->ShowOptions(key.datevalue, key.IsMutile);
    ShowSelTab->MarkChosen(chosenOptions(key, SRichViewEdit1->document()->itemText(SRichViewEdit1->caretItem())));
    ShowSelTab->show();
    ShowSelTab->raise();
}

QStringList Tfm_EditSub::chosenOptions(const TDocKey& key, const QString& text) {
    // The element reads as submitClick wrote it: every option with the chosen ones marked
    // (固定选项), or the chosen ones alone (有备选项); a default text that is no option
    // marks none, one that is (a template's "清楚") marks it.
    if (text.isEmpty()) return {};
    const QStringList parts = key.SplitStr.isEmpty() ? QStringList{text} : text.split(key.SplitStr);
    QStringList chosen;
    if (key.kind == FixedOptions) {
        for (const QString& part : parts)
            if (part.startsWith(Mark)) chosen << part.mid(Mark.size());
        // No mark: the whole list unmarked is how none chosen reads; any other text (the
        // template's "清楚" of 神志) names its options itself.
        if (!chosen.isEmpty() || parts == key.datevalue) return chosen;
    }
    for (const QString& part : parts)
        if (key.datevalue.contains(part)) chosen << part;
    return chosen;
}

void Tfm_EditSub::submitClick() {
    const QString tag = caretTag();
    if (tag.isEmpty()) {
        ShowSelTab->hide();
        return;
    }
    TDocKey* key = m_doc->FindKey(tag);
    if (!key) return;
    const QString& split = key->SplitStr;
    const QStringList options = ShowSelTab->Options();
    QStringList parts;
    QString result;
    if (ShowSelTab->OnMutPage()) {
        for (int i = 0; i < options.size(); ++i) {
            const bool checked = ShowSelTab->IsChecked(i);
            if (key->kind == FixedOptions)
                parts << (checked ? Mark + options[i] : options[i]);
            else if (key->kind == AlternativeOptions && checked)
                parts << options[i];
        }
        result = parts.join(split);
    } else {
        const int chosen = ShowSelTab->SingSelected();
        if (key->kind == FixedOptions) {
            for (int i = 0; i < options.size(); ++i) parts << (i == chosen ? Mark + options[i] : options[i]);
            result = parts.join(split);
        } else if (key->kind == AlternativeOptions && chosen >= 0) {
            result = options[chosen];
        }
    }
    if (result.isEmpty()) result = key->DefineStr;
    key->resulttext = result;
    SRichViewEdit1->document()->setItemText(SRichViewEdit1->caretItem(),
                                            result.isEmpty() ? EmptyElementText : result);
    ShowSelTab->hide();
}

void Tfm_EditSub::SingClick() { submitClick(); }

void Tfm_EditSub::cancelClick() { ShowSelTab->hide(); }

void Tfm_EditSub::SelAllClick() { ShowSelTab->SetAllChecked(true); }

void Tfm_EditSub::SelNoneClick() { ShowSelTab->SetAllChecked(false); }

void Tfm_EditSub::editClick() { m_doc->EditKey(*SRichViewEdit1); }

void Tfm_EditSub::SRichViewEdit1KeyDown(QKeyEvent* e) {
    const QString text = e->text();
    applyTypingRules(!text.isEmpty() && text.at(0).isPrint());
}

// A key pressed in or at the end of a highlighted or protected element starts plain text;
// a data-group element keeps its look. With a selection only a key that types over it
// restyles it: moving, copying and other shortcuts leave the selected element alone.
void Tfm_EditSub::applyTypingRules(bool replacesSelection) {
    if (SRichViewEdit1->isReadOnly()) return;
    if (SRichViewEdit1->hasSelection() && !replacesSelection) return;
    const QString tag = caretTag();
    TDocKey key;
    if (!tag.isEmpty() && m_doc->GetKey(tag, key) && key.kind == QStringLiteral("数据组")) return;
    const richtext::TextStyle style =
        SRichViewEdit1->document()->styles().textStyle(SRichViewEdit1->currentTextStyle());
    const richtext::Editing::ConversionHandler convert = StyleConversion();
    if (style.protectModify) richtext::Editing::convertStyle(*SRichViewEdit1, 11, convert);
    if (style.background.isValid() || style.hoverBackground.isValid()) {
        richtext::Editing::convertStyle(*SRichViewEdit1, 8, convert);
        richtext::Editing::convertStyle(*SRichViewEdit1, 12, convert);
    }
}
