#pragma once
// A strip of tool panels docked at one side of a window: each panel has a tab on the strip;
// a rolled-out panel shows its content beside the strip, a rolled-in one only its tab. A
// locked panel stays out; an unlocked one rolls in again when the mouse leaves it.

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QPushButton;
class QToolButton;

namespace ui {

class ToolPanelTab : public QWidget {
    Q_OBJECT
public:
    enum class Side { Left, Right };
    explicit ToolPanelTab(Side side, QWidget* parent = nullptr);

    // Adds a panel with its caption; answers its index. The tab owns the content.
    int AddPanel(const QString& caption, QWidget* content, int width = 220);
    int PanelCount() const { return int(panels_.size()); }
    QWidget* Panel(int index) const;
    QString Caption(int index) const;
    QPushButton* TabButton(int index) const;

    // The panel shown (-1 when all are rolled in).
    int OpenPanel() const { return open_; }
    bool IsRolledOut(int index) const { return open_ == index; }
    void RollOut(int index);
    void RollIn();
    bool IsLocked() const { return locked_; }
    void SetLocked(bool locked);

signals:
    void RolledOut(int index);
    void RolledIn();
    void LockChanged(bool locked);

protected:
    void leaveEvent(QEvent* e) override;

private:
    struct Entry {
        QString caption;
        QWidget* frame;
        QWidget* content;
        QPushButton* tab;
        int width;
    };
    void tabClicked(int index);

    Side side_;
    QList<Entry> panels_;
    QBoxLayout* strip_;
    QBoxLayout* body_;
    int open_ = -1;
    bool locked_ = false;
};

}  // namespace ui
