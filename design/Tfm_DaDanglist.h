#pragma once
// "大纲列表": the normal outline names to choose one from, the given one ticked.

#include <QDialog>

class QPushButton;
class SingleCheckList;

class Tfm_DaDanglist : public QDialog {
    Q_OBJECT
public:
    Tfm_DaDanglist(QWidget* owner, const QString& preselected = {});

    void suiButton1Click();  // 确  定
    void suiButton2Click();  // 取  消

    QString ChosenId;

    SingleCheckList* chklst1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
};
