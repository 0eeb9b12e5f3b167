#pragma once
// "页面设置": margins, print orientation and paper of a page. The caller fills the fields
// from the page, shows the dialog and, after OK, reads them back and applies them; the
// dialog itself changes nothing but the hospital's custom papers (through "自定义").
//
// Papers are the seven standard ones and then one entry per EMR_CustPageSet row, which
// carries the row's id; width and height are whole millimetres as the orientation shows
// them. Turning the orientation swaps width and height and turns the margins with the
// paper; only a pick in the list, not a choice from code, refills the size fields.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class RadioGroup;

class Tfm_PageSetUp : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_PageSetUp(QWidget* owner);

    static constexpr int StandardPapers = 7;  // "A3" … "16开"
    static constexpr int IdRole = Qt::UserRole;
    // The EMR_CustPageSet id an entry carries; empty for the standard papers.
    QString PaperId(int index) const;
    // The index of the custom entry carrying `id`, or -1.
    int IndexOfPaperId(const QString& id) const;

    void ListPaperClick(int index);
    void RadioGroup1Click(int index);
    void Button1Click();  // "自定义"
    void btn1Click();     // "确定"

    QLineEdit* PageTop;
    QLineEdit* PageBottom;
    QLineEdit* PageLeft;
    QLineEdit* PageRight;
    RadioGroup* RadioGroup1;
    QComboBox* ListPaper;
    QLineEdit* edtwidth;
    QLineEdit* edtheight;
    QPushButton* Button1;
    QPushButton* btn1;
    QPushButton* btn2;

private:
    void appendCustomPapers();
    int orientation_ = 0;
};
