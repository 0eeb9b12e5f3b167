#pragma once
// "体温单": the vital-sign chart of one stay, a page (seven measured days) at a time, with
// the page and zoom choice, printing and the data entry. The doctor workstation opens it
// modally from the record tree's week nodes, view-only; the nurse and records office
// workstations embed their older form as a page of the main window, whose "返回" sends the
// main window 4008.

#include "chart/ChartOptions.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class TTWD;
class TwdImage;

class Tfm_twd : public QDialog {
    Q_OBJECT
public:
    // notify: the window that "返回" of the embedded forms sends 4008.
    Tfm_twd(QWidget* owner, QObject* notify, const QString& zyh, int ruyuancount,
            const ChartOptions& options = ChartOptions::Doctor());
    // The nurse's and the records office's forms take the admission count as text (1 when it
    // is no number); the records office shows the days of the admission number alone but
    // writes the count with each day it saves.
    Tfm_twd(QWidget* owner, QObject* notify, const QString& zyh, const QString& ruyuancount,
            const ChartOptions& options = ChartOptions::Nurse());
    ~Tfm_twd() override;

    void suiButton1Click();   // "数据编辑"
    void suiButton2Click();   // "打印"
    void suiButton3Click();   // "返回"
    void suiButton4Click() {} // "保存到病历", hidden
    void cb_ZhoushuChange();
    void cb_perChange();
    void CheckBox1Click();
    void btn_PreviewClick();  // "打印预览" of the nurse's and records office's forms
    void cb_PaperChange();    // their "A4" / "16K": A4's own size, or the 16K size last typed
    void tmr1Timer();
    // "1" to the page count, the last one chosen.
    void FillPages();
    // The chosen page at the chosen zoom.
    void Redraw();
    // Selects week (page) N, as the doctor workstation's record tree does before showing.
    void SelectPage(int page);
    // The chart only viewed and printed here: "数据编辑", the check box and "保存到病历" are
    // greyed, and "数据编辑" tells why, beside it and in its tip.
    void ViewOnly(const QString& why);

    TTWD* Renderer() const { return twd_.get(); }
    const ChartOptions& Options() const { return options_; }

    QWidget* Panel1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QLabel* lb_ViewOnly;               // why "数据编辑" is greyed, empty while it is not
    QLabel* Label1;
    QComboBox* cb_Zhoushu;
    QLabel* Label2;
    QComboBox* cb_per;
    QCheckBox* CheckBox1;
    QPushButton* btn_Preview = nullptr;
    QComboBox* cb_Paper = nullptr;     // the nurse's and records office's paper
    QLineEdit* edt_Width = nullptr;    // "宽", millimetres
    QLineEdit* edt_Height = nullptr;   // "高"
    QScrollArea* ScrollBox1;
    TwdImage* Image1;
    QLineEdit* Edit1;                  // takes the focus so the wheel scrolls the chart
    QTimer* tmr1;

    // The embedded page stays where it is on Escape; the window of its own closes.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void FormMouseWheel(const QPoint& delta);
    // The paper's sizes in millimetres; false after the message when one is empty or 0.
    bool paperSize(double& width, double& height);
    void keepPaper();

    QObject* notify_;
    QString zyh_;
    int ruyuancount_;
    ChartOptions options_;
    std::unique_ptr<TTWD> twd_;
};
