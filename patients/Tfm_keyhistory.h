#pragma once
// "病历修改记录": the element changes of the current stay's records (or of one record),
// oldest first. The doctor workstation's form deletes one or all of them for holders of
// "关键字痕迹删除权限"; the records office's only shows them.

#include <QDialog>

class QAction;
class QMenu;

namespace ui {
class QueryGrid;
}

class Tfm_keyhistory : public QDialog {
    Q_OBJECT
public:
    struct Options {
        bool deleting = true;   // the pop-up menu that deletes
        QString recordNo;       // not empty: only this record's changes (its blid)

        static Options Doctor() { return {}; }
        static Options RecordsOffice(const QString& recordNo) { return {false, recordNo}; }
    };

    explicit Tfm_keyhistory(QWidget* owner, Options options = Options::Doctor());

    void LoadHistory();
    void N1Click();   // 单个删除
    void N2Click();   // 全部删除

    ui::QueryGrid* dbgrd;
    QMenu* pm;
    QAction* N1;
    QAction* N2;

private:
    bool mayDelete();
    Options options_;
};
