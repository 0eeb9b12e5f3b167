/*
 * A small floating panel that offers a list of options, either with check boxes (Mut) or for a
 * single choice (Sing). The visible page of Notebook1 is the mode: ShowOptions sets it, and
 * MarkChosen and Options follow it, so options must be shown before they are marked. The check
 * functions work on Mut and SingSelected on Sing, whichever page is visible. The user moves the
 * panel by its title bar, through the event filter.
 */
#include "editor/ShowSelTab.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ShowSelTab::ShowSelTab(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ShowSelTab"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(260, 200);

    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setCursor(Qt::SizeAllCursor);
    // Mouse events of the bar go to the bar and not to the panel, so the panel has to watch them
    // to be dragged.
    AdvPanel1->installEventFilter(this);
    auto* bar = new QHBoxLayout(AdvPanel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(1);
    edit = button(QStringLiteral("edit"), QStringLiteral("编辑"));
    submit = button(QStringLiteral("submit"), QStringLiteral("提交"));
    cancel = button(QStringLiteral("cancel"), QStringLiteral("取消"));
    SelNone = button(QStringLiteral("SelNone"), QStringLiteral("全不选"));
    SelAll = button(QStringLiteral("SelAll"), QStringLiteral("全选"));
    for (QToolButton* b : {edit, submit, cancel, SelNone, SelAll}) bar->addWidget(b);
    bar->addStretch();

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Mut = new QListWidget;
    Mut->setObjectName(QStringLiteral("Mut"));
    Sing = new QListWidget;
    Sing->setObjectName(QStringLiteral("Sing"));
    Notebook1->addWidget(Mut);
    Notebook1->addWidget(Sing);
    // The signal carries no row; SingSelected gives it.
    connect(Sing, &QListWidget::itemClicked, this, [this] { emit singClicked(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(AdvPanel1);
    layout->addWidget(Notebook1, 1);
    hide();
}

// AdvPanel1 must exist before the first call, as it becomes the parent. The arrow cursor is set
// because a child would otherwise show the bar's move cursor.
QToolButton* ShowSelTab::button(const QString& name, const QString& text) {
    auto* b = new QToolButton(AdvPanel1);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setCursor(Qt::ArrowCursor);
    return b;
}

void ShowSelTab::Clear() {
    Mut->clear();
    Sing->clear();
}

// Options are added to those already in the list, so call Clear first for a fresh one.
void ShowSelTab::ShowOptions(const QStringList& options, bool several) {
    Notebook1->setCurrentWidget(several ? Mut : Sing);
    for (const QString& option : options) {
        if (several) {
            auto* item = new QListWidgetItem(option, Mut);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            // A list item shows a check box only once it has a check state.
            item->setCheckState(Qt::Unchecked);
        } else {
            // The list given as parent takes the item in and owns it.
            new QListWidgetItem(option, Sing);
        }
    }
}

// On the Mut page every row is set, so rows not in `chosen` lose their check. On the Sing page the
// first match in list order wins: rows A, B, C with chosen {C, B} select B. Without a match the
// current row stays.
void ShowSelTab::MarkChosen(const QStringList& chosen) {
    if (OnMutPage()) {
        for (int i = 0; i < Mut->count(); ++i)
            Mut->item(i)->setCheckState(chosen.contains(Mut->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        return;
    }
    for (int i = 0; i < Sing->count(); ++i)
        if (chosen.contains(Sing->item(i)->text())) {
            Sing->setCurrentRow(i);
            Sing->scrollToItem(Sing->item(i));
            return;
        }
}

bool ShowSelTab::OnMutPage() const { return Notebook1->currentWidget() == Mut; }

QStringList ShowSelTab::Options() const {
    QStringList out;
    const QListWidget* list = OnMutPage() ? Mut : Sing;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

bool ShowSelTab::IsChecked(int index) const {
    // An index outside the list gives a null item, which counts as unchecked here and is ignored
    // by SetChecked.
    const QListWidgetItem* item = Mut->item(index);
    return item && item->checkState() == Qt::Checked;
}

void ShowSelTab::SetChecked(int index, bool checked) {
    if (QListWidgetItem* item = Mut->item(index)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ShowSelTab::SetAllChecked(bool checked) {
    for (int i = 0; i < Mut->count(); ++i) SetChecked(i, checked);
}

// The current item may be one that is not selected, so both are tested; -1 means no choice.
int ShowSelTab::SingSelected() const {
    const QListWidgetItem* item = Sing->currentItem();
    return item && item->isSelected() ? Sing->row(item) : -1;
}

// The title bar carries the panel: it follows the mouse while the left button is down.
bool ShowSelTab::eventFilter(QObject* watched, QEvent* e) {
    if (watched != AdvPanel1) return QFrame::eventFilter(watched, e);
    // `me` is used only in the cases for mouse events, where the cast holds.
    auto* me = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton) break;
        dragging_ = true;
        // Keeps the distance between mouse and panel position, which also absorbs the parent's
        // place on the screen. With the panel at (100, 50) and a press at (410, 255) this is (310,
        // 205); a move to (420, 260) then puts the panel at (110, 55).
        dragStart_ = me->globalPosition().toPoint() - pos();
        return true;
    case QEvent::MouseMove:
        // The button state is tested too, so a drag whose release never arrived here does not go
        // on.
        if (!dragging_ || !(me->buttons() & Qt::LeftButton)) break;
        move(me->globalPosition().toPoint() - dragStart_);
        return true;
    case QEvent::MouseButtonRelease:
        // The release of any button ends the drag, and the event still goes on to the bar.
        dragging_ = false;
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, e);
}
