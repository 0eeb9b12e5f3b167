#pragma once
// "病历修改记录": the element changes of the current stay's records, oldest first, with
// deleting one or all of them for holders of "关键字痕迹删除权限".

#include <QDialog>

class QAction;
class QMenu;

namespace ui {
class QueryGrid;
}

class Tfm_keyhistory : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_keyhistory(QWidget* owner);

    void LoadHistory();
    void N1Click();   // 单个删除
    void N2Click();   // 全部删除

    ui::QueryGrid* dbgrd;
    QMenu* pm;
    QAction* N1;
    QAction* N2;

private:
    bool mayDelete();
};
