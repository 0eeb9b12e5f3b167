#pragma once
// "质控分数": the scoring sheet of the current stay's record. Every quality-control rule
// is a line; the scorer ticks it passed or failed and types the points a failed line
// costs, never more than the line's standard. "结算分数" gives the total (100 less the
// deductions) and the grade, kept in the stay's one row of Emr_ZhiKongFenShu (made at the
// first settling, updated at the next) with the scorer, the time and every line's marks
// (Emr_ZhiKongFenShuMx); the sheet shows all of it when it opens again. Nothing is read
// from the patient's documents: the judgement is the scorer's.

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace records {

class Tfrm_ZKFenShu : public QDialog {
    Q_OBJECT
public:
    // One rule as the sheet shows it.
    struct TDate {
        QString zkdoc;         // the document (项目)
        QString bz;            // the defect's description
        QString Deduction;     // the deduction standard
        QString DeductionPer;  // its unit
        QString idNo;          // the rule's number, which the stored marks name
    };
    enum Column { ItemColumn, DefectColumn, PassedColumn, FailedColumn, StandardColumn, DeductedColumn };

    // A line as settling reads it: ticked failed, and what its 扣分 cell holds.
    struct Line {
        bool failed = false;
        QString deducted;
        QString standard;  // the line's deduction standard; a number caps the deduction
    };
    struct Settlement {
        bool refused = false;  // a failed line without a deduction
        int overLimit = -1;    // the first failed line deducting more than its standard
        bool veto = false;     // a failed line's cell named the grade: no total
        double deductions = 0;
        double total = 100;
        QString grade;
    };
    // Totals of 85 and more are "甲级", 70 and more "乙级", lower ones "丙级". A failed
    // line whose cell reads "丙级" (else "乙级") gives that grade without a total.
    static Settlement Settle(const QList<Line>& lines);
    static QString GradeOf(double total);
    // Whether a deduction goes beyond a standard that is a number ("5", "10"); a standard
    // that names a grade caps nothing.
    static bool AboveStandard(const QString& deducted, const QString& standard);
    static QString AboveStandardText(const QString& standard);

    explicit Tfrm_ZKFenShu(QWidget* owner = nullptr);

    void FormShow();
    void advstrngrd1CheckBoxChange(int row, int column);
    // A deduction holds digits only: anything else empties the cell after the message.
    // False when the text was refused.
    bool advstrngrd1EditChange(int row, int column, const QString& text);
    // The same refusal from a cell's editor: the message waits until the editor's own
    // handling is over, since its modal loop may close and free the editor.
    void RefuseDeductionLater();
    void btn1Click();

    const QList<TDate>& Rules() const { return rules_; }
    QList<Line> Lines() const;

    QTableWidget* advstrngrd1;
    QLabel* lbl2;   // the total
    QLabel* lbl4;   // the grade
    QLabel* lbl6;   // who scored and when
    QPushButton* btn1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool storeScore(const Settlement& s);
    void showStoredScore();
    // A deduction typed above its line's standard is emptied, the message shown once the
    // cell's editor is done.
    void checkStandard(int row);

    QList<TDate> rules_;
    bool built_ = false;
    bool checking_ = false;
    bool refusalPending_ = false;
};

}  // namespace records
