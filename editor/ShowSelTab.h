#pragma once
// The small floating panel of a record page that offers the options of a choice element:
// a title bar with the buttons 编辑, 提交, 取消, 全不选, 全选, and a notebook whose page
// "Mut" is a check list (several options) and "Sing" a plain list (one option). The
// title bar drags the panel. The record page fills it, shows it and writes the choice.

#include <QFrame>
#include <QPoint>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;

class ShowSelTab : public QFrame {
    Q_OBJECT
public:
    explicit ShowSelTab(QWidget* parent = nullptr);

    // Empties both lists.
    void Clear();
    // Shows the page "Mut" (several) or "Sing" (one) holding the options, in order.
    void ShowOptions(const QStringList& options, bool several);
    bool OnMutPage() const;
    // Options of "Mut" with their check marks, in order.
    QStringList Options() const;
    bool IsChecked(int index) const;
    void SetChecked(int index, bool checked);
    void SetAllChecked(bool checked);
    // The option selected in "Sing" (-1: none).
    int SingSelected() const;
    // Marks the options the element holds now: ticked in "Mut", selected in "Sing" (the
    // first of them there).
    void MarkChosen(const QStringList& chosen);

    QWidget* AdvPanel1 = nullptr;  // the title bar
    QToolButton* edit = nullptr;
    QToolButton* submit = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* SelNone = nullptr;
    QToolButton* SelAll = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QListWidget* Mut = nullptr;
    QListWidget* Sing = nullptr;

signals:
    // A click on an option of "Sing".
    void singClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* button(const QString& name, const QString& text);

    QPoint dragStart_;
    bool dragging_ = false;
};
