#pragma once
// Makes the editor a cell asks for, fills it, stores what was typed through the grid's
// validation, and turns Enter in an editor into the grid's Enter.

#include <QPointer>
#include <QStyledItemDelegate>

namespace ui {

class StringGrid;

class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StringGridDelegate(StringGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    QWidget* activeEditor() const { return active_; }
    // True when the last stored edit was refused by the grid's validation.
    bool lastEditRefused() const { return refused_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* editorOf(QObject* object) const;

    StringGrid* grid_;
    mutable QPointer<QWidget> active_;
    mutable bool refused_ = false;
};

}  // namespace ui
