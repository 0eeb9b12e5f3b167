#pragma once
// A check list of which at most one item is ticked: releasing the mouse or a key ticks
// the item under the cursor and unticks the rest, wherever on the item the user clicks.

#include <QListWidget>
#include <QVariant>

class SingleCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit SingleCheckList(QWidget* parent = nullptr);

    QListWidgetItem* AddItem(const QString& text, const QVariant& data = {});
    void TickOnly(QListWidgetItem* item);   // null unticks all
    QListWidgetItem* FirstTicked() const;   // null when none
    QListWidgetItem* FindByData(const QVariant& data) const;
    QListWidgetItem* FindByText(const QString& text) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
