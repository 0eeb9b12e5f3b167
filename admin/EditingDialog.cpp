/*
 * Finds unsaved edits by comparing text snapshots of the watched widgets: MarkStored keeps one,
 * FieldsChanged takes a fresh one and compares. When they differ, reject asks before it lets the
 * dialog go. Derived dialogs call MarkStored again after loading or saving, or the older snapshot
 * goes on counting as the stored state.
 */
#include "admin/EditingDialog.h"

#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace admin {

namespace {

// One line per field that holds a value; buttons count only when they can be ticked.
void describe(QWidget* w, QStringList& out) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        out << e->text();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        out << p->toPlainText();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Index and text both count: typed text can change while the index stays, and two entries
        // can share a text.
        out << QString::number(c->currentIndex()) + QLatin1Char('|') + c->currentText();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->isCheckable()) out << QString::number(b->isChecked());
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        // Text, user data and tick all count: a ticked item "A" with data 7 gives "A|7|2", since
        // Qt::Checked is 2.
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text() + QLatin1Char('|') + l->item(i)->data(Qt::UserRole).toString() + QLatin1Char('|') +
                       QString::number(l->item(i)->data(Qt::CheckStateRole).toInt());
        out << QString::number(l->count());
    } else if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            out << (*it)->text(0) + QLatin1Char('|') + QString::number((*it)->data(0, Qt::CheckStateRole).toInt());
    }
}

}  // namespace

EditingDialog::EditingDialog(QWidget* owner) : QDialog(owner) {}

QString EditingDialog::ChangedQuestion(const QString& name) {
    return QStringLiteral("[") + name + QStringLiteral("] 数据已改变 ,是否保存?");
}

bool EditingDialog::AskToSave(const QString& name, const std::function<bool()>& save) {
    if (!DMod) return true;
    const int answer = DMod->ErrorBox.AskYesNoCancel(QStringLiteral("提示"), ChangedQuestion(name));
    if (answer == ui::Yes) return save();
    // Cancel, or closing the question, gives false.
    return answer == ui::No;
}

void EditingDialog::reject() {
    // Cancel or a failed save ends here and the dialog stays open.
    if (HasChanges() && !AskToSave(ChangesName(), [this] { return SaveChanges(); })) return;
    // A save that ends the dialog with OK keeps that answer for its caller.
    if (!isVisible() && result() == QDialog::Accepted) return;
    QDialog::reject();
}

void EditingDialog::WatchFields(const QList<QWidget*>& fields) {
    // Calls add to the list. A QPointer turns null when its widget is deleted, and snapshot skips
    // it.
    for (QWidget* f : fields) watched_ << f;
    MarkStored();
}

void EditingDialog::MarkStored() { stored_ = snapshot(); }

bool EditingDialog::FieldsChanged() const { return snapshot() != stored_; }

QStringList EditingDialog::snapshot() const {
    QStringList out;
    for (const QPointer<QWidget>& f : watched_) {
        if (!f) continue;
        describe(f, out);
        // A field's own parts (the line of an editable combo box) say nothing new; a panel's fields do.
        if (qobject_cast<QComboBox*>(f.data()) || qobject_cast<QLineEdit*>(f.data()) ||
            qobject_cast<QPlainTextEdit*>(f.data()) || qobject_cast<QListWidget*>(f.data()) ||
            qobject_cast<QTreeWidget*>(f.data()))
            continue;
        // The search is recursive, so fields nested in inner panels count too.
        for (QWidget* child : f->findChildren<QWidget*>()) {
            if (qobject_cast<QComboBox*>(child->parentWidget())) continue;
            describe(child, out);
        }
    }
    return out;
}

}  // namespace admin
