/*
 * Shows the quality-control rules as a checklist, settles the ticked lines into a score and grade,
 * and stores the result per hospital stay. The first show loads the rules, then the stay's stored
 * score and marks, so that row i of the grid and entry i of rules_ are the same rule. Edits reach
 * the checks through the delegate and the grid's itemChanged signal, which checking_ mutes while a
 * check corrects a cell. The settle button turns the grid into plain lines, settles them without
 * touching widgets, and writes the score row and its marks in one transaction.
 */
#include "records/Tfrm_ZKFenShu.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace records {

namespace {

// Names the table for the transaction and the serial number; the SQL texts below spell it out
// themselves, so a rename has to touch both.
const QString kTable = QStringLiteral("Emr_ZhiKongFenShu");
const QString kError = QStringLiteral("错误：");

// Empty texts are stored as such, not as nulls.
QString stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The stay a score belongs to: its number and admission count. A row an earlier program
// wrote without the count counts as the number's.
QString stayCondition(const QVariant& count) {
    // SQL's "= null" matches no row, hence the separate form for an unknown count. With count 2,
    // rows holding 2 or null match and a row holding 1 does not.
    return count.isNull() ? QStringLiteral("ZhuYuanNo = ? and RuYuanCount is null")
                          : QStringLiteral("ZhuYuanNo = ? and (RuYuanCount = ? or RuYuanCount is null)");
}
// Must yield as many values as stayCondition has placeholders for the same count: one when it is
// null, two otherwise.
QVariantList stayValues(const QVariant& count) {
    QVariantList values{stored(DMod->ZhuYuanNo)};
    if (!count.isNull()) values << count;
    return values;
}
// Text such as " 2 " gives 2; empty or non-numeric text gives a null variant, which selects the
// null form of the condition and is stored as null.
QVariant stayCount() {
    bool ok = false;
    const int n = DMod->RuYuanCount.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}
// The row of the stay itself before one without a count; the newest of equals.
const char* const kStayOrder = " order by case when RuYuanCount is null then 1 else 0 end, ZhiKongID desc";

// Accepts ASCII digits alone: a sign, a decimal point or a full-width digit fails. Empty text
// passes, which lets a cell be cleared and ends the chain when a refusal empties the editor.
bool digitsOnly(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The 扣分 column's editor checks every change of its text, as it is typed.
class DeductionDelegate : public QStyledItemDelegate {
public:
    // The form is also the QObject parent, so it owns the delegate and the plain pointer kept here
    // stays valid for the delegate's life.
    DeductionDelegate(Tfrm_ZKFenShu* form) : QStyledItemDelegate(form), form_(form) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == Tfrm_ZKFenShu::DeductedColumn) {
            Tfrm_ZKFenShu* form = form_;
            // The editor is the connection's context object, so the connection goes away with it.
            connect(line, &QLineEdit::textChanged, line, [form, line](const QString& text) {
                if (digitsOnly(text)) return;
                // Clearing emits textChanged again, this time with empty text, which returns at
                // the check above. The message is queued because this code still runs inside the
                // editor's own signal.
                line->clear();
                form->RefuseDeductionLater();
            });
        }
        return editor;
    }

    // Enter ends the edit at once. The item view's own handling of Enter queues the close
    // with the editor's address, and the refusal's box may close and free that editor
    // before the queued close runs.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Commit has to come before close, or the typed text would be lost. The commit
                // sets the cell, so the itemChanged checks run while the editor still exists.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                // Returning true keeps the base class from handling the same key a second time;
                // other keys fall through to it.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Tfrm_ZKFenShu* form_;
};

// The flags leave out ItemIsEditable, so a double click opens no text editor here. The check state
// must be set explicitly, since an item without one draws no check box.
QTableWidgetItem* checkCell() {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// Serves both as the starting width of the first column and as its lower bound once the names are
// loaded.
constexpr int kItemWidth = 92;

}  // namespace

// Builds the widgets and connections but reads no data; rows arrive with FormShow.
Tfrm_ZKFenShu::Tfrm_ZKFenShu(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frm_ZKFenShu"));
    setWindowTitle(QStringLiteral("质控分数"));
    resize(660, 520);
    auto* column = new QVBoxLayout(this);
    advstrngrd1 = new QTableWidget(this);
    advstrngrd1->setObjectName(QStringLiteral("advstrngrd1"));
    advstrngrd1->setColumnCount(6);
    advstrngrd1->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("缺陷内容"), QStringLiteral("合格"),
                                            QStringLiteral("不合格"), QStringLiteral("扣分标准"), QStringLiteral("扣分")});
    const int widths[] = {kItemWidth, 269, 64, 64, 64, 64};
    for (int c = 0; c < 6; ++c) advstrngrd1->setColumnWidth(c, widths[c]);
    advstrngrd1->verticalHeader()->hide();
    advstrngrd1->setItemDelegateForColumn(DeductedColumn, new DeductionDelegate(this));
    column->addWidget(advstrngrd1, 1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("总分数:"), this));
    lbl2 = new QLabel(this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    foot->addWidget(lbl2);
    foot->addSpacing(40);
    foot->addWidget(new QLabel(QStringLiteral("病历等级"), this));
    lbl4 = new QLabel(this);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    foot->addWidget(lbl4);
    foot->addSpacing(40);
    lbl6 = new QLabel(this);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    foot->addWidget(lbl6);
    foot->addStretch();
    btn1 = new QPushButton(QStringLiteral("结算分数"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // Push buttons in a QDialog are auto-default, so without this an Enter pressed elsewhere in
    // the form could trigger a settling.
    btn1->setAutoDefault(false);
    foot->addWidget(btn1);
    column->addLayout(foot);
    for (QLabel* l : {lbl2, lbl4}) l->setStyleSheet(QStringLiteral("color: red"));

    connect(btn1, &QPushButton::clicked, this, &Tfrm_ZKFenShu::btn1Click);
    // itemChanged fires for changes made by code as well as by the user, hence the flag test
    // first. The limit check runs just for text that passed the digit check; the empty text set
    // after a refusal comes through here once more and passes both.
    connect(advstrngrd1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (checking_) return;
        if (item->column() == PassedColumn || item->column() == FailedColumn)
            advstrngrd1CheckBoxChange(item->row(), item->column());
        else if (item->column() == DeductedColumn && !advstrngrd1EditChange(item->row(), item->column(), item->text()))
            item->setText(QString());
        else if (item->column() == DeductedColumn)
            checkStandard(item->row());
    });
}

// A form that is hidden and shown again keeps its marks, and one already filled by a direct
// FormShow call is not filled twice.
void Tfrm_ZKFenShu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!built_) FormShow();
}

void Tfrm_ZKFenShu::FormShow() {
    built_ = true;
    // Held to the end of the function, so filling the cells does not run the edit checks or their
    // message boxes.
    const QSignalBlocker block(advstrngrd1);
    rules_.clear();
    advstrngrd1->clearSpans();
    advstrngrd1->setRowCount(0);
    db::Query q;
    // Rules of one document in the order they were made, so that the lines stay put.
    if (DMod->db->Query(q,
                        QStringLiteral("select zkdoc,bz,Deduction,DeductionPer,idNo from Emr_ZhiKong"
                                       " order by zkdocNo, idNo"),
                        true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            rules_.append({q.field(0).toString(), q.field(1).toString(), q.field(2).toString(), q.field(3).toString(),
                           q.field(4).toString()});
    advstrngrd1->setRowCount(int(rules_.size()));
    for (int i = 0; i < rules_.size(); ++i) {
        const TDate& r = rules_[i];
        advstrngrd1->setItem(i, ItemColumn, new QTableWidgetItem(r.zkdoc));
        advstrngrd1->setItem(i, DefectColumn, new QTableWidgetItem(r.bz));
        advstrngrd1->setItem(i, PassedColumn, checkCell());
        advstrngrd1->setItem(i, FailedColumn, checkCell());
        // Display only: a Deduction of "2" with a DeductionPer of "次" reads "2/次". The limit
        // checks use the rule's bare Deduction, because the combined text would not parse as a
        // number.
        advstrngrd1->setItem(i, StandardColumn, new QTableWidgetItem(
                                                    r.DeductionPer.isEmpty() ? r.Deduction
                                                                             : r.Deduction + QLatin1Char('/') + r.DeductionPer));
        advstrngrd1->setItem(i, DeductedColumn, new QTableWidgetItem);
    }
    // One cell for each run of lines of the same document.
    for (int start = 0; start < rules_.size();) {
        // Documents A, A, B give a span of two rows at row 0, then start moves to 2, where the
        // single B gets no span. Equal names merge only when adjacent, so this relies on the
        // query's order.
        int end = start + 1;
        while (end < rules_.size() && rules_[end].zkdoc == rules_[start].zkdoc) ++end;
        if (end - start > 1) advstrngrd1->setSpan(start, ItemColumn, end - start, 1);
        start = end;
    }
    // A document's name ("危重患者护理记录") is shown whole, never narrower than designed.
    advstrngrd1->resizeColumnToContents(ItemColumn);
    advstrngrd1->setColumnWidth(ItemColumn, std::max(kItemWidth, advstrngrd1->columnWidth(ItemColumn)));
    showStoredScore();
}

// Pass and fail exclude each other, though both may be blank. The tick just made is the one taken
// back, so the earlier choice stands.
void Tfrm_ZKFenShu::advstrngrd1CheckBoxChange(int row, int column) {
    const int other = column == PassedColumn ? FailedColumn : PassedColumn;
    QTableWidgetItem* changed = advstrngrd1->item(row, column);
    QTableWidgetItem* twin = advstrngrd1->item(row, other);
    if (!changed || !twin || changed->checkState() != Qt::Checked || twin->checkState() != Qt::Checked) return;
    DMod->ErrorBox.ShowError(kError, QStringLiteral("不能同时选择合格与不合格！"));
    // Keeps the untick below from running the itemChanged handler again.
    checking_ = true;
    changed->setCheckState(Qt::Unchecked);
    checking_ = false;
}

// True means the text may stay; on false the caller empties the cell. Columns other than the
// deduction pass untested.
bool Tfrm_ZKFenShu::advstrngrd1EditChange(int, int column, const QString& text) {
    if (column != DeductedColumn || digitsOnly(text)) return true;
    DMod->ErrorBox.ShowError(kError, QStringLiteral("对不起，您输入了非法字符，请重新输入！"));
    return false;
}

// Both texts must parse as numbers for a line to be over: blank text, a grade name or a rule
// without a numeric standard gives false. Equality is allowed, so with a standard of 5, 5 passes
// and 6 is refused.
bool Tfrm_ZKFenShu::AboveStandard(const QString& deducted, const QString& standard) {
    bool isNumber = false, typed = false;
    const double cap = standard.trimmed().toDouble(&isNumber);
    const double points = deducted.trimmed().toDouble(&typed);
    return isNumber && typed && points > cap;
}

QString Tfrm_ZKFenShu::AboveStandardText(const QString& standard) {
    return QStringLiteral("扣分不能超过该项的扣分标准（%1分），请重新输入！").arg(standard.trimmed());
}

void Tfrm_ZKFenShu::checkStandard(int row) {
    if (row < 0 || row >= rules_.size()) return;
    QTableWidgetItem* cell = advstrngrd1->item(row, DeductedColumn);
    // A copy rather than a reference, since the queued lambda below uses it after this function
    // has returned.
    const QString standard = rules_[row].Deduction;
    if (!cell || !AboveStandard(cell->text(), standard)) return;
    checking_ = true;
    cell->setText(QString());
    checking_ = false;
    // The cell is emptied at once but the box waits for the event loop, so it does not open in the
    // middle of an editor's commit.
    QTimer::singleShot(0, this, [standard] { DMod->ErrorBox.ShowError(kError, AboveStandardText(standard)); });
}

void Tfrm_ZKFenShu::RefuseDeductionLater() {
    // Once for what was typed before the box came up.
    if (refusalPending_) return;
    refusalPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the box is shown, so invalid text typed afterwards can queue a message of
        // its own.
        refusalPending_ = false;
        DMod->ErrorBox.ShowError(kError, QStringLiteral("对不起，您输入了非法字符，请重新输入！"));
    });
}

// Line i is row i, which lets btn1Click use Settle's overLimit index as a grid row.
QList<Tfrm_ZKFenShu::Line> Tfrm_ZKFenShu::Lines() const {
    QList<Line> lines;
    for (int r = 0; r < advstrngrd1->rowCount(); ++r) {
        const QTableWidgetItem* failed = advstrngrd1->item(r, FailedColumn);
        const QTableWidgetItem* deducted = advstrngrd1->item(r, DeductedColumn);
        lines.append({failed && failed->checkState() == Qt::Checked, deducted ? deducted->text() : QString(),
                      r < rules_.size() ? rules_[r].Deduction : QString()});
    }
    return lines;
}

// Lower bounds are inclusive: 85 is 甲级, 84.5 and 70 are 乙级, 69 is 丙级.
QString Tfrm_ZKFenShu::GradeOf(double total) {
    if (total >= 85) return QStringLiteral("甲级");
    if (total >= 70) return QStringLiteral("乙级");
    return QStringLiteral("丙级");
}

// The checks run in a fixed order and the first hit returns: a failed line without a deduction,
// then one above its standard, then a grade named outright, and last the sum. Failed lines of 5
// and 12 points give deductions 17, total 83 and 乙级.
Tfrm_ZKFenShu::Settlement Tfrm_ZKFenShu::Settle(const QList<Line>& lines) {
    Settlement s;
    for (const Line& l : lines)
        if (l.failed && l.deducted.isEmpty()) {
            s.refused = true;
            return s;
        }
    // Needed although cells are checked on entry: stored marks are loaded with signals blocked,
    // and the standard may have been lowered since they were saved.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].failed && AboveStandard(lines[i].deducted, lines[i].standard)) {
            s.overLimit = i;
            return s;
        }
    // The lower grade is searched through every line first, so 丙级 on a late line wins over 乙级 on
    // an early one. A veto leaves total and deductions unset by this function.
    for (const char* grade : {"丙级", "乙级"})
        for (const Line& l : lines)
            if (l.failed && l.deducted == QString::fromUtf8(grade)) {
                s.veto = true;
                s.grade = l.deducted;
                return s;
            }
    // Lines not ticked failed cost nothing, whatever their cell holds.
    for (const Line& l : lines)
        if (l.failed) s.deductions += l.deducted.toDouble();
    s.total = 100 - s.deductions;
    s.grade = GradeOf(s.total);
    return s;
}

// Both refusals return before a label changes or anything is written, so a rejected settling
// leaves the stored score as it was.
void Tfrm_ZKFenShu::btn1Click() {
    const Settlement s = Settle(Lines());
    if (s.refused) return DMod->ErrorBox.ShowError(QStringLiteral("提示："), QStringLiteral("选择不合格扣分数不能为空"));
    if (s.overLimit >= 0) {
        // Puts the cursor on the offending cell, which may be scrolled out of sight in a long
        // list.
        advstrngrd1->setCurrentCell(s.overLimit, DeductedColumn);
        return DMod->ErrorBox.ShowError(kError, AboveStandardText(rules_.value(s.overLimit).Deduction));
    }
    lbl4->setText(s.grade);
    if (!s.veto) lbl2->setText(QString::number(s.total));
    storeScore(s);
}

// Expects the rows of the grid to exist already, as it fills their cells. With no stored score the
// labels and marks stay as they are.
void Tfrm_ZKFenShu::showStoredScore() {
    db::Query q;
    const QVariant count = stayCount();
    if (DMod->db->Query(q,
                        QStringLiteral("select ZhiKongID, FenShu, BlLevel, PFR, PFRQ from Emr_ZhiKongFenShu where ") +
                            stayCondition(count) + QLatin1String(kStayOrder),
                        true, stayValues(count)) <= 0)
        return;
    // Number, grade and total are copied out here because q is reused for the marks further down.
    const QString no = q.field(QStringLiteral("ZhiKongID")).toString();
    const QString grade = q.field(QStringLiteral("BlLevel")).toString();
    QString total = q.field(QStringLiteral("FenShu")).toString();
    // Full marks are stored without a score; a grade named outright has none either.
    if (total.isEmpty() && grade == GradeOf(100)) total = QStringLiteral("100");
    lbl2->setText(total);
    lbl4->setText(grade);
    const QString scorer = q.field(QStringLiteral("PFR")).toString();
    const QDateTime at = q.field(QStringLiteral("PFRQ")).toDateTime();
    if (!scorer.isEmpty() || at.isValid())
        lbl6->setText(QStringLiteral("评分人：%1  评分时间：%2")
                          .arg(scorer, at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString()));

    // Each line as it was scored; rules made since are left blank, rules gone are dropped.
    if (DMod->db->Query(q, QStringLiteral("select idNo, HeGe, BuHeGe, KouFen from Emr_ZhiKongFenShuMx where ZhiKongID = ?"),
                        true, {no}) <= 0)
        return;
    struct Marks {
        bool passed, failed;
        QString deducted;
    };
    // Keyed by rule number rather than by row, since rules added or removed after the settling
    // shift the rows.
    QHash<QString, Marks> marks;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        marks.insert(q.field(QStringLiteral("idNo")).toString(),
                     {q.field(QStringLiteral("HeGe")).toInt() != 0, q.field(QStringLiteral("BuHeGe")).toInt() != 0,
                      q.field(QStringLiteral("KouFen")).toString()});
    // Stored deductions go in unchecked, so a grade name or an amount above today's standard is
    // shown as saved instead of being wiped.
    const QSignalBlocker block(advstrngrd1);
    for (int r = 0; r < rules_.size(); ++r) {
        const auto it = marks.constFind(rules_[r].idNo);
        if (it == marks.constEnd()) continue;
        advstrngrd1->item(r, PassedColumn)->setCheckState(it->passed ? Qt::Checked : Qt::Unchecked);
        advstrngrd1->item(r, FailedColumn)->setCheckState(it->failed ? Qt::Checked : Qt::Unchecked);
        advstrngrd1->item(r, DeductedColumn)->setText(it->deducted);
    }
}

// Returns true once everything is committed. The ok flag threads through each step: after a
// failure the remaining statements are skipped, the message is shown and false is returned.
bool Tfrm_ZKFenShu::storeScore(const Settlement& s) {
    // Nothing deducted, or a grade named outright, stores no score.
    const QString score = s.veto || s.deductions == 0 ? QString() : QString::number(s.total);
    const QVariant count = stayCount();
    // Read once, so the stored time and the one shown in the label agree.
    const QDateTime now = DMod->db->GetServerTime();
    KeyTransaction t(DMod->db->MainConnection, kTable);
    QString error;
    bool ok = t.Begin();
    if (!ok) error = t.Error();
    db::Query q;
    QString no;
    if (ok) {
        // One row a stay: a later settling changes it.
        const int found = DMod->db->Query(
            q, QStringLiteral("select ZhiKongID from Emr_ZhiKongFenShu where ") + stayCondition(count) + QLatin1String(kStayOrder),
            true, stayValues(count), &ok);
        if (ok && found > 0) {
            no = q.field(QStringLiteral("ZhiKongID")).toString();
            // Writing RuYuanCount ties a row found without a count to the current stay, so later
            // look-ups match it by its count.
            DMod->db->Query(q,
                            QStringLiteral("update Emr_ZhiKongFenShu set PeopleName = ?, ZhuZhiYiShengName = ?, FenShu = ?,"
                                           " BlLevel = ?, RuYuanCount = ?, PFR = ?, PFRQ = ? where ZhiKongID = ?"),
                            false,
                            {stored(DMod->PeopleName), stored(DMod->AttendingDoctor), stored(score), s.grade, count,
                             stored(DMod->person.XM), now, no},
                            &ok);
        } else if (ok) {
            // The new number is also what the mark rows below refer to, so it is kept in the same
            // variable as a found one.
            no = DMod->NextSerialNo(kTable, QStringLiteral("ZhiKongID"), 4, true);
            DMod->db->Query(q,
                            QStringLiteral("insert into Emr_ZhiKongFenShu (ZhiKongID, ZhuYuanNo, PeopleName,"
                                           " ZhuZhiYiShengName, FenShu, BlLevel, RuYuanCount, PFR, PFRQ)"
                                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            false,
                            {no, stored(DMod->ZhuYuanNo), stored(DMod->PeopleName), stored(DMod->AttendingDoctor),
                             stored(score), s.grade, count, stored(DMod->person.XM), now},
                            &ok);
        }
    }
    // The lines' marks replace those of the earlier settling.
    if (ok) DMod->db->Query(q, QStringLiteral("delete from Emr_ZhiKongFenShuMx where ZhiKongID = ?"), false, {no}, &ok);
    for (int r = 0; ok && r < rules_.size(); ++r) {
        const bool passed = advstrngrd1->item(r, PassedColumn)->checkState() == Qt::Checked;
        const bool failed = advstrngrd1->item(r, FailedColumn)->checkState() == Qt::Checked;
        const QString deducted = advstrngrd1->item(r, DeductedColumn)->text();
        // A line with no tick and no deduction gets no row, and on the next load it stays blank
        // for want of one. A deduction typed without a tick is kept, though it costs nothing.
        if (!passed && !failed && deducted.isEmpty()) continue;
        DMod->db->Query(q,
                        QStringLiteral("insert into Emr_ZhiKongFenShuMx (ZhiKongID, idNo, HeGe, BuHeGe, KouFen)"
                                       " values (?, ?, ?, ?, ?)"),
                        false, {no, rules_[r].idNo, passed ? 1 : 0, failed ? 1 : 0, stored(deducted)}, &ok);
    }
    // An error from Begin is already held and must not be overwritten, as q has run nothing in
    // that case.
    if (!ok && error.isEmpty()) error = q.lastError();
    // Commit is attempted only if every statement succeeded, and its own result replaces ok so
    // that a failed commit is reported too.
    if (ok && !(ok = t.Commit())) error = t.Error();
    if (!ok) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), error);
        return false;
    }
    // Set after the commit, so the label does not name a scorer and time that were not saved.
    lbl6->setText(QStringLiteral("评分人：%1  评分时间：%2")
                      .arg(DMod->person.XM, now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    return true;
}

}  // namespace records
