#pragma once
// The list of stays with a check box each, as the patient import and patient file
// dialogs show it: 姓名, 住院号, 病案号, 性别, 床位, 状态, 入院次数, 主治医生工作卡号.

#include <QTreeWidget>

class StayList : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { Name, ZhuYuanNo, BingAnHao, Sex, Bed, State, Count, Doctor };

    explicit StayList(QWidget* parent);

    // One unchecked item; `data` is kept with it (the file of an imported stay).
    QTreeWidgetItem* AddStay(const QStringList& texts, const QString& data = QString());
    void SetAllChecked(bool checked);
    QList<QTreeWidgetItem*> Checked() const;
};
