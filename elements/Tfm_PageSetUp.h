#pragma once
// "页面设置": margins, print orientation and paper of a page. The caller fills the fields
// from the page, shows the dialog and, after OK, reads them back and applies them; the
// dialog itself changes nothing but the hospital's custom papers (through "自定义").
//
// Papers are the seven standard ones and then one entry per EMR_CustPageSet row, which
// carries the row's id; width and height are whole millimetres as the orientation shows
// them. Turning the orientation swaps width and height and turns the margins with the
// paper; only a pick in the list, not a choice from code, refills the size fields.
//
// Each workstation has its form of the dialog. The administration form labels the left
// margin "左边:"; the nurse form has numeric size fields starting at "210" and "297". The
// records office has the older dialog: no size fields, no paper or orientation handling,
// the standard papers labelled with their sizes; its caller takes the paper's size from
// the chosen entry (PaperSize).

#include "core/TDialectDataBase.h"

#include <QDialog>
#include <QSize>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class RadioGroup;

class Tfm_PageSetUp : public QDialog {
    Q_OBJECT
public:
    using Workstation = TDialectDataBase::Workstation;
    // The form of the workstation the program is.
    explicit Tfm_PageSetUp(QWidget* owner);
    Tfm_PageSetUp(QWidget* owner, Workstation form);

    Workstation Form() const { return form_; }
    // The records office's older dialog.
    bool IsOlderForm() const { return form_ == Workstation::RecordsOffice; }

    static constexpr int StandardPapers = 7;  // "A3" … "16开"
    static constexpr int IdRole = Qt::UserRole;
    // The EMR_CustPageSet id an entry carries; empty for the standard papers.
    QString PaperId(int index) const;
    // The index of the custom entry carrying `id`, or -1.
    int IndexOfPaperId(const QString& id) const;
    // The index of a standard paper by its name ("A4"), or -1.
    int IndexOfPaper(const QString& name) const;
    // An entry's paper: its name ("A4", a custom paper's kind) and its size upright in
    // millimetres (empty for no entry).
    QString PaperName(int index) const;
    QSize PaperSize(int index) const;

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
    QLineEdit* edtwidth = nullptr;   // none in the older dialog
    QLineEdit* edtheight = nullptr;
    QPushButton* Button1;
    QPushButton* btn1;
    QPushButton* btn2;

private:
    void appendCustomPapers();
    Workstation form_;
    int orientation_ = 0;
};
