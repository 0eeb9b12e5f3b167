#pragma once
// Tool bars stacked in rows that wrap: where the window is too narrow for a bar (a side
// panel rolled out beside it), the buttons that do not fit go on a row of their own right
// under it instead of behind the bar's "››", and come back when there is room again.

#include <QList>
#include <QWidget>

class QAction;
class QToolBar;
class QVBoxLayout;

namespace ui {

class ToolBarRows : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarRows(QWidget* parent = nullptr);

    // A bar as the next row, with the actions it holds now; it stays their first row.
    void addBar(QToolBar* bar);
    // The bars that carry the buttons that did not fit on a row (hidden when none).
    QList<QToolBar*> wrapRows(QToolBar* bar) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Row {
        QToolBar* bar;
        QList<QAction*> actions;
        QList<QToolBar*> more;
    };
    void wrap(Row& row, int width);

    QVBoxLayout* layout_;
    QList<Row> rows_;
    int laidOutWidth_ = -1;
    bool wrapping_ = false;
};

}  // namespace ui
