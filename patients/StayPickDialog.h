#pragma once
// What the patient import and the patient file dialogs share: the search boxes above a
// list of stays with check boxes, the progress bar under it and the button bar.

#include <QDialog>

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class StayFilterPanel;
class StayList;

class StayPickDialog : public QDialog {
    Q_OBJECT
public:
    StayPickDialog(QWidget* owner, const QString& name, const QString& caption);

    StayFilterPanel* Panel3;
    StayList* ListView1;
    QProgressBar* ProgressBar1;

protected:
    // A button at the right end of the bar.
    QPushButton* AddButton(const char* name, const QString& text);
    QHBoxLayout* ButtonBar() const { return bar_; }

private:
    QHBoxLayout* bar_;
};
