#pragma once
// A maintenance dialog that holds typed changes until they are saved. Leaving it (Escape,
// the close box, 退出) while the watched fields differ from what was last loaded or saved
// asks "[名称] 数据已改变 ,是否保存?": 是 saves and leaves only when the save worked, 否
// leaves and drops the changes, 取消 stays with them.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace admin {

class EditingDialog : public QDialog {
    Q_OBJECT
public:
    // Escape and the close box come here.
    void reject() override;

    static QString ChangedQuestion(const QString& name);
    // Asks about changes of what is named; true when the caller may go on (saved or dropped).
    static bool AskToSave(const QString& name, const std::function<bool()>& save);

protected:
    explicit EditingDialog(QWidget* owner);

    // The fields whose values count, each with every field inside it.
    void WatchFields(const QList<QWidget*>& fields);
    // What the fields show now is what is stored.
    void MarkStored();
    bool FieldsChanged() const;

    // Whether leaving now would drop changes; by default the watched fields differ.
    virtual bool HasChanges() const { return FieldsChanged(); }
    // The name in the question: what is being edited; by default the dialog's caption.
    virtual QString ChangesName() const { return windowTitle(); }
    // Saves the changes as the dialog's own save does, messages included; false keeps it open.
    virtual bool SaveChanges() = 0;

private:
    QStringList snapshot() const;

    QList<QPointer<QWidget>> watched_;
    QStringList stored_;
};

}  // namespace admin
