#pragma once
// "大纲显示": the outline list stored for a template, under the template's name.

#include <QDialog>

class QLabel;
class QTextEdit;

class Tfm_DaGang : public QDialog {
    Q_OBJECT
public:
    Tfm_DaGang(QWidget* owner, const QString& templateNo);

    QLabel* lbl1;
    QTextEdit* RichViewEdit1;
};
