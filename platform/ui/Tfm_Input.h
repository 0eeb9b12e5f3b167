#pragma once
// "输入框": the one-line input dialog. It asks for a name (or, with the date-time picker
// shown instead of the text box, a date and time) under the caller's caption, refuses an
// empty name and, in mode 0, a name that is already the caption of a basic element.
// The caller creates it, may preset Edit1 or switch to date mode, shows it modally and
// reads Edit1 or DateTimePicker after OK.

#include <QDialog>
#include <QString>
#include <functional>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfm_Input : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' forms of the dialog.
    struct Options {
        // Empty or blank text is refused even while the text box is hidden.
        bool emptyTestAlways = false;
        QString emptyMessage = QStringLiteral("名称不能为空!");
        QString cancelCaption = QStringLiteral("取  消");

        static Options Doctor();
        // The administration, nurse and records office workstations.
        static Options Older();
    };

    // mode 0: the name must not be a basic element's caption; any other value: no such test.
    Tfm_Input(QWidget* owner, const QString& caption, int mode, const Options& options = Options::Doctor());
    // The argument order some callers use.
    Tfm_Input(QWidget* owner, int mode, const QString& caption, const Options& options = Options::Doctor());

    void suiButton1Click();   // "确  定"
    void suiButton2Click();   // "取  消"

    // Switches to date mode: the picker replaces the text box.
    void ShowDateTimePicker();

    // What the dialog asks of the database, which the data module answers: whether a basic
    // element has this caption (a failed query counts as no), and the hospital name.
    struct Lookups {
        std::function<bool(const QString&)> elementCaptionTaken;
        std::function<QString()> hospitalName;
    };
    static void SetLookups(Lookups lookups);

    int Mode = 0;

    QLabel* Label1;
    QLineEdit* Edit1;
    QDateTimeEdit* DateTimePicker;
    QPushButton* suiButton1;
    QPushButton* suiButton2;

private:
    Options options_;
};
