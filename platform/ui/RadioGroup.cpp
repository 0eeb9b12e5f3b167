/*
 * Builds one radio button per item and uses the item's position as its id in a QButtonGroup.
 * Index, text and button lookups all go through that id, so ids must stay the unbroken run from 0
 * to Count() - 1.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        buttons_->addButton(button, i);
        layout->addWidget(button);
    }
    // A change toggles two buttons, the old one off and the new one on; only the second is passed
    // on, so listeners hear of each change once.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) emit ItemIndexChanged(id);
    });
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

// An index without a button is ignored and the old choice stays, so -1 does not clear the group.
void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) b->setChecked(true);
}

QString RadioGroup::ItemText(int index) const {
    QAbstractButton* b = buttons_->button(index);
    return b ? b->text() : QString();
}

// When several items have the same text, the lowest index is returned.
int RadioGroup::IndexOf(const QString& text) const {
    for (int i = 0; i < Count(); ++i)
        if (ItemText(i) == text) return i;
    return -1;
}

int RadioGroup::Count() const { return int(buttons_->buttons().size()); }

QRadioButton* RadioGroup::Button(int index) const { return qobject_cast<QRadioButton*>(buttons_->button(index)); }
