/*
 * Shows a narrow strip of tab buttons with at most one panel rolled out beside it. A click on a
 * tab, or the pointer leaving the widget, ends in RollOut or RollIn, which set frame visibility,
 * tab checks, the open index and the fixed width together. The lock is one state for all panels:
 * it stops both the second click and the leaving pointer from closing the open one. Panels are
 * addressed by the index AddPanel returns.
 */
#include "platform/ui/ToolPanelTab.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {

// A caption stacked one character a line, for the narrow tab.
QString vertical(const QString& caption) {
    QStringList chars;
    for (const QChar c : caption) chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

}  // namespace

ToolPanelTab::ToolPanelTab(Side side, QWidget* parent) : QWidget(parent), side_(side) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* stripWidget = new QWidget(this);
    strip_ = new QVBoxLayout(stripWidget);
    strip_->setContentsMargins(1, 1, 1, 1);
    strip_->setSpacing(2);
    strip_->addStretch();
    auto* bodyWidget = new QWidget(this);
    body_ = new QVBoxLayout(bodyWidget);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    // The strip stays on the outer edge for either side, and the body takes the stretch.
    if (side == Side::Left) {
        row->addWidget(stripWidget);
        row->addWidget(bodyWidget, 1);
    } else {
        row->addWidget(bodyWidget, 1);
        row->addWidget(stripWidget);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

int ToolPanelTab::AddPanel(const QString& caption, QWidget* content, int width) {
    const int index = int(panels_.size());
    auto* tab = new QPushButton(vertical(caption), this);
    tab->setObjectName(QStringLiteral("tab_") + content->objectName());
    tab->setCheckable(true);
    tab->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #8aa8d8; border-radius: 3px;"
                                      " background: #e4ecf8; color: #1d3f73; padding: 2px; }"
                                      "QPushButton:checked { background: #b9cff0; }"));
    // Applies the style sheet now, so that the font metrics read next are those the tab is drawn
    // with.
    tab->ensurePolished();
    // One text line per character plus 26 for padding: 4 characters at a line spacing of 16 give 4
    // * 16 + 26 = 90.
    tab->setFixedSize(24, int(caption.size()) * tab->fontMetrics().lineSpacing() + 26);
    // The index equals the number of tabs so far, so the new tab lands after them and before the
    // closing stretch.
    strip_->insertWidget(index, tab);
    connect(tab, &QPushButton::clicked, this, [this, index] { tabClicked(index); });

    auto* frame = new QWidget(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(2, 2, 2, 2);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(caption, frame);
    title->setObjectName(QStringLiteral("caption"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(title, 1);
    auto* pin = new QToolButton(frame);
    pin->setObjectName(QStringLiteral("pin"));
    pin->setCheckable(true);
    pin->setChecked(locked_);
    pin->setText(QStringLiteral("锁定"));
    pin->setToolTip(QStringLiteral("锁定面板"));
    connect(pin, &QToolButton::toggled, this, &ToolPanelTab::SetLocked);
    // Each panel has its own pin, and this keeps them all showing the shared lock. The loop ends
    // by itself: setChecked calls SetLocked again, which returns because the value is already set.
    connect(this, &ToolPanelTab::LockChanged, pin, [pin](bool locked) {
        if (pin->isChecked() != locked) pin->setChecked(locked);
    });
    header->addWidget(pin);
    column->addLayout(header);
    content->setParent(frame);
    column->addWidget(content, 1);
    frame->setVisible(false);
    body_->addWidget(frame, 1);
    panels_.append({caption, frame, content, tab, width});
    // With nothing open, this brings the widget to its strip width without emitting RolledIn; a
    // panel that is open stays open.
    if (open_ < 0) RollIn();
    return index;
}

QWidget* ToolPanelTab::Panel(int index) const {
    return index >= 0 && index < panels_.size() ? panels_[index].content : nullptr;
}

QString ToolPanelTab::Caption(int index) const {
    return index >= 0 && index < panels_.size() ? panels_[index].caption : QString();
}

QPushButton* ToolPanelTab::TabButton(int index) const {
    return index >= 0 && index < panels_.size() ? panels_[index].tab : nullptr;
}

// An index out of range changes nothing. Rolling out the panel already open emits RolledOut again.
void ToolPanelTab::RollOut(int index) {
    if (index < 0 || index >= panels_.size()) return;
    for (int i = 0; i < panels_.size(); ++i) {
        panels_[i].frame->setVisible(i == index);
        panels_[i].tab->setChecked(i == index);
    }
    open_ = index;
    // 28 is the width RollIn leaves for the strip, so a panel of width 200 makes the widget 228
    // wide.
    setFixedWidth(panels_[index].width + 28);
    emit RolledOut(index);
}

void ToolPanelTab::RollIn() {
    for (Entry& e : panels_) {
        e.frame->setVisible(false);
        e.tab->setChecked(false);
    }
    // Read before the reset, so RolledIn is emitted only when a panel was really open.
    const bool wasOut = open_ >= 0;
    open_ = -1;
    setFixedWidth(28);
    if (wasOut) emit RolledIn();
}

void ToolPanelTab::SetLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    emit LockChanged(locked);
}

// The click has already flipped the checkable tab. Clicking the open tab while locked unchecks it,
// and RollOut checks it again.
void ToolPanelTab::tabClicked(int index) {
    if (open_ == index && !locked_)
        RollIn();
    else
        RollOut(index);
}

// Moving onto a child widget, such as the panel's content, does not count as leaving, so the panel
// stays out while the pointer is over it.
void ToolPanelTab::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (!locked_ && open_ >= 0) RollIn();
}

}  // namespace ui
