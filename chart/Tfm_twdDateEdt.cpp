/*
 * Enters, corrects and lists the daily readings of one stay: values for the whole day in line
 * edits and six timed slots in a grid. The list drives the form: QueryDays() fills days_ and the
 * table, and the current row is loaded by LoadDay(). SetEditMode() switches between browsing,
 * where the list is live and the fields are locked, and adding or editing, where it is the other
 * way round. Saving goes through CheckDay() first, and a refusal leaves the form in its mode. An
 * event filter on the whole application, held for the life of the form, serves the typing hints
 * and the Enter key.
 */
#include "chart/Tfm_twdDateEdt.h"

#include "chart/TwdCalendar.h"
#include "chart/TwdDayReader.h"
#include "chart/TwdDayWriter.h"

#include "core/CEmrError.h"
#include "core/StayArchive.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace {

// Slot columns of the grid, from 1.
constexpr int ColKb = 1, ColYb = 2, ColGb = 3, ColMb = 4, ColHx = 5, ColXl = 6, ColEvent = 7, ColTime = 8,
              ColWljw = 9;

// The value 0 of a date-time: the day a time entered alone is stored on.
const QDate ZeroDate(1899, 12, 30);

}  // namespace

// Each entry is object name, label, column and whether it is shown. The order is the order on the
// form, two shown fields to a row, so moving an entry moves its field. The last five are hidden
// but still get an edit, which carries their stored values.
QList<Tfm_twdDateEdt::DayField> Tfm_twdDateEdt::DoctorDayFields() {
    return {
        {QStringLiteral("edt_Ryl"), QStringLiteral("24H入液量(ml):"), QStringLiteral("edt_Ryl"), true},
        {QStringLiteral("edt_YSL"), QStringLiteral("24H出液量(ml):"), QStringLiteral("edt_YSL"), true},
        {QStringLiteral("edt_CLLL"), QStringLiteral("尿量(ml):"), QStringLiteral("edt_CLLL"), true},
        {QStringLiteral("edt_DB"), QStringLiteral("大便(次/日):"), QStringLiteral("edt_DB"), true},
        {QStringLiteral("edt_TZ"), QStringLiteral("体重(Kg):"), QStringLiteral("edt_TZ"), true},
        {QStringLiteral("edt_SSTS"), QStringLiteral("手术天数:"), QStringLiteral("edt_SSTS"), true},
        {QStringLiteral("edt_zyts"), QStringLiteral("住院日数:"), QStringLiteral("edt_zyts"), true},
        {QStringLiteral("edt_RLQT"), QStringLiteral("入量其它(ml):"), QStringLiteral("edt_RLQT"), false},
        {QStringLiteral("edt_CLYLL"), QStringLiteral("出量_引流量(ml):"), QStringLiteral("edt_CLYLL"), false},
        {QStringLiteral("edt_CLQT"), QStringLiteral("出量_其它(ml):"), QStringLiteral("edt_CLQT"), false},
        {QStringLiteral("edt_QT"), QStringLiteral("其它:"), QStringLiteral("edt_QT"), false},
        {QStringLiteral("edt_Hight"), QStringLiteral("身高(cm):"), QStringLiteral("edt_Hight"), false},
    };
}

// Here the column differs from the object name by the missing "edt_", so a lookup by column must
// ask for "ssts" and not "edt_ssts", as OperationDays() does.
QList<Tfm_twdDateEdt::DayField> Tfm_twdDateEdt::OlderDayFields() {
    return {
        {QStringLiteral("edt_zryl"), QStringLiteral("总入液量"), QStringLiteral("zryl"), true},
        {QStringLiteral("edt_pc_db"), QStringLiteral("排出量_大便(次)"), QStringLiteral("pc_db"), true},
        {QStringLiteral("edt_pc_nl"), QStringLiteral("排出量_尿量(ml)"), QStringLiteral("pc_nl"), true},
        {QStringLiteral("edt_pc_qt"), QStringLiteral("排出量_其它"), QStringLiteral("pc_qt"), true},
        {QStringLiteral("edt_ps"), QStringLiteral("皮试"), QStringLiteral("ps"), true},
        {QStringLiteral("edt_qt"), QStringLiteral("其它"), QStringLiteral("qt"), true},
        {QStringLiteral("edt_tz"), QStringLiteral("体重"), QStringLiteral("tz"), true},
        {QStringLiteral("edt_ssts"), QStringLiteral("手术天数"), QStringLiteral("ssts"), true},
    };
}

Tfm_twdDateEdt::Tfm_twdDateEdt(QWidget* owner, const QString& zyh, int ruyuancount, const ChartOptions& options)
    : QDialog(owner), zyh_(zyh), ruyuancount_(ruyuancount), options_(options) {
    // Chosen before build(), because buildInput() makes one edit for each entry and DayCheck()
    // searches the same list.
    fields_ = options_.olderDayColumns ? OlderDayFields() : DoctorDayFields();
    build();
    // Installed after build(), since eventFilter() uses the grid and the tip without testing them.
    // It sees the events of the whole application, so it has to sort out those of this window
    // itself.
    qApp->installEventFilter(this);

    // Construction: today, the last week listed, browse mode.
    const QDate today = QDate::currentDate();
    date_inputtime->setDate(today);
    date_1->setDate(today.addDays(-7));
    date_2->setDate(today);
    // Set before QueryDays() below, so the first list is already limited to the operator's own
    // days.
    if (options_.operatorFilterIsUser && DMod) edt_Operate->setText(DMod->person.XM);
    SetEditMode(Mode::Browse);
    QueryDays();
    if (options_.hospitalDays && DMod && DMod->db) {
        // Read with the department joined on both engines, so a stay without its
        // department still has its admission date.
        db::Query q;
        // Both the number and the admission count must match. When no row is found admissionDate_
        // stays empty, and HospitalDays() then leaves its field alone.
        if (DMod->db->Query(q,
                            QStringLiteral("select a.RuYuanDate from EMR_DOC_EMR_INFO a left join emr_kb b on"
                                           " a.TagReciveUnitID = b.bh where a.ZhuYuanNo = ? and a.RuYuanCount = ?"),
                            true, {zyh_, ruyuancount_}) > 0) {
            q.first();
            const QDateTime d = q.field(QStringLiteral("RuYuanDate")).toDateTime();
            if (d.isValid()) admissionDate_ = d.date().toString(QStringLiteral("yyyy-MM-dd"));
        }
        // Needed once more here: the calls made while the form was being set up had no admission
        // date yet.
        HospitalDays();
    }
}

// The filter is taken off the application before the widgets it uses are destroyed.
Tfm_twdDateEdt::~Tfm_twdDateEdt() { qApp->removeEventFilter(this); }

void Tfm_twdDateEdt::build() {
    setWindowTitle(QStringLiteral("体温单数据编辑"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildInput(), 3);
    layout->addWidget(buildQuery(), 2);
    connect(btn_add, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_addClick);
    connect(btn_edt, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_edtClick);
    connect(btn_delete, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_deleteClick);
    connect(btn_save, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_saveClick);
    connect(btn_canle, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_canleClick);
    connect(btn_Query, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_QueryClick);
    connect(btn_Pre, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_PreClick);
    connect(btn_Next, &QPushButton::clicked, this, &Tfm_twdDateEdt::btn_NextClick);
    connect(date_inputtime, &QDateEdit::dateChanged, this, &Tfm_twdDateEdt::date_inputtimeChange);
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // A move within the same row loads nothing. loading_ holds back the signals QueryDays()
        // causes while it rebuilds the table; it loads the chosen day itself at the end.
        if (row != previous && !loading_) ADOQuery1AfterScroll();
    });
    // The grid asks back through these two hooks: which editor a cell gets, and whether the text
    // typed there is accepted.
    AdvStringGrid1->setEditorKindHook(
        [this](int col, int row) { return ui::StringGrid::EditorKind(AdvStringGrid1GetEditorType(col, row)); });
    AdvStringGrid1->setValidateHook(
        [this](int col, int row, QString& value) { return AdvStringGrid1EditCellDone(col, row, value); });
    // A fixed-size dialog.
    adjustSize();
    // Comes after both halves are filled, because the size hint depends on them.
    setFixedSize(sizeHint());
}

QWidget* Tfm_twdDateEdt::buildInput() {
    GroupInput = new QGroupBox(QStringLiteral("录入数据"), this);
    auto* v = new QVBoxLayout(GroupInput);

    auto* dateRow = new QHBoxLayout;
    date_inputtime = new QDateEdit(GroupInput);
    date_inputtime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_inputtime->setCalendarPopup(true);
    btn_Pre = new QPushButton(QStringLiteral("前一天"), GroupInput);
    btn_Next = new QPushButton(QStringLiteral("后一天"), GroupInput);
    dateRow->addWidget(new QLabel(QStringLiteral("测量日期"), GroupInput));
    dateRow->addWidget(btn_Pre);
    dateRow->addWidget(date_inputtime);
    dateRow->addWidget(btn_Next);
    dateRow->addStretch();
    v->addLayout(dateRow);

    auto* grid = new QGridLayout;
    // Makes two edits with a "/" between them for one blood pressure. The pointers are taken by
    // reference, so the members named in the calls are set here. LoadDay() splits the stored text
    // into the two, and CheckDayFields() joins them again for its check.
    const auto pair = [&](int row, int col, const QString& label, QLineEdit*& first, QLineEdit*& second,
                          const QString& firstName, const QString& secondName) {
        first = new QLineEdit(GroupInput);
        second = new QLineEdit(GroupInput);
        first->setObjectName(firstName);
        second->setObjectName(secondName);
        auto* h = new QHBoxLayout;
        h->addWidget(first);
        h->addWidget(new QLabel(QStringLiteral("/"), GroupInput));
        h->addWidget(second);
        grid->addWidget(new QLabel(label, GroupInput), row, col);
        grid->addLayout(h, row, col + 1);
    };
    pair(0, 0, QStringLiteral("血压(1)"), edt_xyhight, edt_xyhightl, QStringLiteral("edt_xyhight"),
         QStringLiteral("edt_xyhightl"));
    pair(0, 2, QStringLiteral("血压(2)"), Edt_xy_row, Edt_xy_rowl, QStringLiteral("Edt_xy_row"),
         QStringLiteral("Edt_xy_rowl"));
    for (QLineEdit* e : {edt_xyhight, edt_xyhightl}) guardTyping(e, DayCheck(QStringLiteral("xy1")));
    for (QLineEdit* e : {Edt_xy_row, Edt_xy_rowl}) guardTyping(e, DayCheck(QStringLiteral("xy2")));
    int shown = 0;
    for (const DayField& f : fields_) {
        auto* edit = new QLineEdit(GroupInput);
        edit->setObjectName(f.name);
        // The key is the column in lower case. Lookups have to lower the name too, or they find no
        // edit.
        edits_.insert(f.column.toLower(), edit);
        if (!f.shown) {
            edit->hide();   // loaded and saved like the others
            continue;
        }
        guardTyping(edit, DayCheck(f.column));
        // Row 0 holds the two blood pressures, so the fields start at row 1. The first shown field
        // lands at row 1, column 0, the second at row 1, column 2 and the fifth at row 3, column
        // 0; the edit stands one column to the right of its label.
        const int row = 1 + shown / 2, col = (shown % 2) * 2;
        grid->addWidget(new QLabel(f.label, GroupInput), row, col);
        grid->addWidget(edit, row, col + 1);
        ++shown;
    }
    v->addLayout(grid);

    // Column 0 holds the hours, so ten columns reach up to ColWljw (9) and nine end at ColTime
    // (8). Loops over the slot columns must respect the actual count.
    const int columns = options_.coolingColumn ? 10 : 9;
    AdvStringGrid1 = new ui::StringGrid(GroupInput);
    AdvStringGrid1->setColumnCount(columns);
    AdvStringGrid1->setRowCount(7);
    AdvStringGrid1->setFixedRows(1);
    AdvStringGrid1->setFixedColumns(1);
    const QStringList titles{QStringLiteral("口表"), QStringLiteral("腋表"),   QStringLiteral("肛表"),
                             QStringLiteral("脉搏"), QStringLiteral("呼吸"),   QStringLiteral("心率"),
                             QStringLiteral("事件"), QStringLiteral("事件时间"), QStringLiteral("物理降温")};
    AdvStringGrid1->setCell(0, 0, QStringLiteral("时间"));
    for (int c = 1; c < columns; ++c) AdvStringGrid1->setCell(c, 0, titles[c - 1]);
    // The row order matches the hour divided by 4, with midnight last as 24; LoadDay() relies on
    // this to find the row.
    const QStringList hours{QStringLiteral("4"),  QStringLiteral("8"),  QStringLiteral("12"),
                            QStringLiteral("16"), QStringLiteral("20"), QStringLiteral("0")};
    for (int r = 1; r <= 6; ++r) AdvStringGrid1->setCell(0, r, hours[r - 1]);
    AdvStringGrid1->setComboItems(options_.events());
    for (int c = 0; c < columns; ++c) AdvStringGrid1->setColumnWidth(c, c == 0 ? 44 : 58);
    AdvStringGrid1->setMinimumWidth(44 + (columns - 1) * 58 + 8);
    // Seven rows, all in view.
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setFixedHeight(7 * AdvStringGrid1->verticalHeader()->defaultSectionSize() +
                                   2 * AdvStringGrid1->frameWidth() + 2);
    v->addWidget(AdvStringGrid1);
    lb_Hint = new QLabel(GroupInput);
    lb_Hint->setObjectName(QStringLiteral("lb_Hint"));
    lb_Hint->setStyleSheet(QStringLiteral("color: red;"));
    v->addWidget(lb_Hint);
    // The word also under the field itself, in a tip that lets clicks through: the field
    // it covers is the one clicked next, and a tip that took the click would leave the
    // typing in the field before.
    lb_Tip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    lb_Tip->setObjectName(QStringLiteral("lb_Tip"));
    lb_Tip->setAutoFillBackground(true);
    lb_Tip->setBackgroundRole(QPalette::ToolTipBase);
    lb_Tip->setForegroundRole(QPalette::ToolTipText);
    lb_Tip->setFrameShape(QFrame::Box);
    lb_Tip->setMargin(2);
    tipTimer_ = new QTimer(this);
    tipTimer_->setSingleShot(true);
    // The tip goes after five seconds, while the red word in lb_Hint stays until clearRefused().
    tipTimer_->setInterval(5000);
    connect(tipTimer_, &QTimer::timeout, lb_Tip, &QWidget::hide);

    auto* buttons = new QHBoxLayout;
    btn_add = new QPushButton(QStringLiteral("新增"), GroupInput);
    btn_edt = new QPushButton(QStringLiteral("修改"), GroupInput);
    btn_delete = new QPushButton(QStringLiteral("删除"), GroupInput);
    btn_save = new QPushButton(QStringLiteral("保存"), GroupInput);
    btn_canle = new QPushButton(QStringLiteral("取消"), GroupInput);
    for (QPushButton* b : {btn_add, btn_edt, btn_delete, btn_save, btn_canle}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    return GroupInput;
}

QWidget* Tfm_twdDateEdt::buildQuery() {
    GroupQuery = new QGroupBox(QStringLiteral("数据查询"), this);
    auto* v = new QVBoxLayout(GroupQuery);
    auto* filter = new QGridLayout;
    date_1 = new QDateEdit(GroupQuery);
    date_2 = new QDateEdit(GroupQuery);
    for (QDateEdit* d : {date_1, date_2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    edt_Operate = new QLineEdit(GroupQuery);
    btn_Query = new QPushButton(QStringLiteral("查询"), GroupQuery);
    btn_Query->setAutoDefault(false);
    filter->addWidget(new QLabel(QStringLiteral("日期"), GroupQuery), 0, 0);
    filter->addWidget(date_1, 0, 1);
    filter->addWidget(new QLabel(QStringLiteral("至"), GroupQuery), 0, 2);
    filter->addWidget(date_2, 0, 3);
    filter->addWidget(new QLabel(QStringLiteral("录入人"), GroupQuery), 1, 0);
    filter->addWidget(edt_Operate, 1, 1, 1, 2);
    filter->addWidget(btn_Query, 1, 3);
    v->addLayout(filter);
    DBGridEh1 = new QTableWidget(0, 3, GroupQuery);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("操作人")});
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setColumnWidth(0, 120);
    v->addWidget(DBGridEh1, 1);
    return GroupQuery;
}

// Must keep the same number and order of placeholders as the values in stayValues(); a change to
// one needs the same change in the other.
QString Tfm_twdDateEdt::stayCondition() const {
    return options_.admissionCount ? QStringLiteral("zyh = ? and ruyuancount = ?") : QStringLiteral("zyh = ?");
}

QVariantList Tfm_twdDateEdt::stayValues() const {
    if (options_.admissionCount) return {zyh_, ruyuancount_};
    return {zyh_};
}

// ---- modes ----------------------------------------------------------------------------

void Tfm_twdDateEdt::SetEditMode(Mode mode) {
    // Sets the state of the buttons and fields but leaves the values alone; callers clear or load
    // those themselves. The mode is also what OperationDays() tests, so it has to be set before
    // that is called.
    mode_ = mode;
    clearRefused();
    const bool browse = mode == Mode::Browse;
    for (QPushButton* b : {btn_add, btn_edt, btn_delete, btn_Query}) b->setEnabled(browse);
    for (QPushButton* b : {btn_save, btn_canle}) b->setEnabled(!browse);
    AdvStringGrid1->setEnabled(!browse);
    for (QLineEdit* e : {edt_xyhight, edt_xyhightl, Edt_xy_row, Edt_xy_rowl}) e->setReadOnly(browse);
    for (QLineEdit* e : edits_) e->setReadOnly(browse);
    for (QWidget* w : {static_cast<QWidget*>(date_inputtime), static_cast<QWidget*>(btn_Pre),
                       static_cast<QWidget*>(btn_Next)})
        w->setEnabled(!browse);
    // The list holds still while a day is entered, so the save replaces the day it began on.
    DBGridEh1->setEnabled(browse);
}

bool Tfm_twdDateEdt::refuseArchived() {
    // Without a database nothing can be asked, and the stay is not refused.
    if (!DMod || !DMod->db) return false;
    // An empty variant stands for a stay known by its number alone, in line with stayCondition().
    const QVariant count = options_.admissionCount ? QVariant(ruyuancount_) : QVariant();
    // Only the Archived state refuses; any other answer lets the entry go on.
    if (StayArchive::Peek(DMod->db->MainConnection, zyh_, count) != StayArchive::State::Archived) return false;
    CEmrError().ShowError(QStringLiteral("错误："), TwdDayWriter::ArchivedText());
    return true;
}

void Tfm_twdDateEdt::btn_addClick() {
    // Told at once rather than after a day is typed; the save asks again in its transaction.
    if (refuseArchived()) return;
    if (!options_.addRight.isEmpty()) {
        // A right that is asked for but cannot be checked, with no checkPower or no DMod, counts
        // as not granted, and the click then does nothing. An empty addRight skips the question.
        const bool granted = options_.checkPower && DMod && options_.checkPower(DMod->person.GZKH, options_.addRight);
        if (!granted) return;
    }
    // Comes before the counting below, since OperationDays() returns at once in browse mode.
    SetEditMode(Mode::Add);
    editedId_.clear();
    editedDate_.clear();
    ClearSlotGrid();
    for (QLineEdit* e : {edt_xyhight, edt_xyhightl, Edt_xy_row, Edt_xy_rowl}) e->clear();
    for (QLineEdit* e : edits_) e->clear();
    // With the fields empty and no earlier count remembered, OperationDays() is free to fill its
    // field.
    countedOperationDays_.clear();
    date_inputtime->setDate(QDate::currentDate());
    // Both counts are called directly as well, because setDate emits no change when the form
    // already stands on today.
    HospitalDays();
    OperationDays();
}

void Tfm_twdDateEdt::btn_edtClick() {
    const QString id = CurrentDayId();
    if (id.isEmpty()) {
        // Nothing to correct: the values typed make a new day.
        btn_addClick();
        return;
    }
    if (refuseArchived()) return;
    // Number and date of the day are remembered as they are when the correction begins, since the
    // date on the form can be changed afterwards.
    editedId_ = id;
    editedDate_ = date_inputtime->date().toString(QStringLiteral("yyyy-MM-dd"));
    SetEditMode(Mode::Edit);
    // With no count remembered, a stored number of days is treated like a typed one and stays; an
    // empty field is counted anew.
    countedOperationDays_.clear();
    OperationDays();
}

void Tfm_twdDateEdt::btn_saveClick() {
    // The count again, for an operation entered in the grid meanwhile.
    OperationDays();
    // A value refused by the checks keeps the form as it is, so nothing typed is lost.
    if (mode_ != Mode::Browse && !CheckDay()) return;
    SaveDay();
    QueryDays();
    SetEditMode(Mode::Browse);
}

void Tfm_twdDateEdt::btn_canleClick() {
    SetEditMode(Mode::Browse);
    // If the list holds a day, its first one becomes current and its stored values replace what
    // was typed.
    QueryDays();
}

void Tfm_twdDateEdt::btn_deleteClick() {
    SetEditMode(Mode::Browse);
    // The archive is asked about only when there is a day to delete.
    if (!CurrentDayId().isEmpty() && refuseArchived()) return;
    DeleteDay();
}

void Tfm_twdDateEdt::btn_QueryClick() { QueryDays(); }

void Tfm_twdDateEdt::btn_PreClick() { date_inputtime->setDate(date_inputtime->date().addDays(-1)); }

void Tfm_twdDateEdt::btn_NextClick() { date_inputtime->setDate(date_inputtime->date().addDays(1)); }

// Runs for the picker, the two day buttons and dates set from code. LoadDay() blocks it on
// purpose.
void Tfm_twdDateEdt::date_inputtimeChange() {
    HospitalDays();
    OperationDays();
}

void Tfm_twdDateEdt::HospitalDays() {
    if (!options_.hospitalDays) return;
    const QDate admission = QDate::fromString(admissionDate_, QStringLiteral("yyyy-MM-dd"));
    if (!admission.isValid()) return;   // no stay row: the field keeps what it holds
    // Admitted on 1 March, 5 March gives 4. The day of admission gives 0 and an earlier date a
    // negative number; in both cases the field keeps what it holds.
    const qint64 days = admission.daysTo(date_inputtime->date());
    if (days >= 1)
        if (QLineEdit* e = Field(QStringLiteral("edt_zyts"))) e->setText(QString::number(days));
}

// Fills in the days since the last operation while a day is added or edited. The last text it
// wrote is kept in countedOperationDays_, which is how it tells its own value from a typed one:
// after writing "3" it may replace "3" when the date moves on, but a "5" typed over it stays.
void Tfm_twdDateEdt::OperationDays() {
    QLineEdit* field = Field(options_.olderDayColumns ? QStringLiteral("ssts") : QStringLiteral("edt_SSTS"));
    if (!field || mode_ == Mode::Browse) return;
    // A value the user typed stays.
    if (!field->text().trimmed().isEmpty() && field->text() != countedOperationDays_) return;
    // The day of an operation entered on this form is its day 0.
    bool operation = false;
    for (int r = 1; r <= 6; ++r) operation = operation || AdvStringGrid1->cell(ColEvent, r) == QStringLiteral("手术");
    TwdCalendar calendar;
    // The stored operations are read only if the grid names none. The admission count narrows them
    // just where the options use it.
    if (!operation) calendar.Load(zyh_, options_.admissionCount ? std::optional<int>(ruyuancount_) : std::nullopt);
    const int days = operation ? 0 : calendar.DaysAfterOperation(QString::number(ruyuancount_), date_inputtime->date());
    // Day 0 is written as an empty field. Both texts are set alike, so the next call recognises
    // the value as its own.
    countedOperationDays_ = days > 0 ? QString::number(days) : QString();
    field->setText(countedOperationDays_);
}

// ---- the list and the day shown --------------------------------------------------------

QString Tfm_twdDateEdt::CurrentDayId() const {
    const int row = DBGridEh1->currentRow();
    // The row of the table is the index into days_, so the two must be filled in the same order.
    // No current row, or one beyond the list, gives an empty id, which callers take as no day.
    return row >= 0 && row < int(days_.size()) ? days_[row].idNo : QString();
}

void Tfm_twdDateEdt::QueryDays() {
    // Emptying and refilling the table moves the current cell; without the flag each move would
    // load a day from a half-built list.
    loading_ = true;
    days_.clear();
    DBGridEh1->setRowCount(0);
    if (DMod && DMod->db) {
        QString sql = QStringLiteral("select zyh, idNo as 编号, date as 日期, operator as 操作人 from Emr_TwdDate where ") +
                      stayCondition() + QStringLiteral(" and date >= ? and date <= ?");
        // The values follow the placeholders: those of the stay, then the two dates, then the
        // operator if one is given. Both dates are included in the range.
        QVariantList values = stayValues();
        values << date_1->date().toString(QStringLiteral("yyyy-MM-dd"))
               << date_2->date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString op = edt_Operate->text();
        // An empty operator field leaves the condition out, so the days of all operators are
        // listed. Otherwise any name containing the text matches, with the escape clause belonging
        // to the pattern Containing() builds.
        if (!op.isEmpty()) {
            sql += QStringLiteral(" and operator like ?") + db::SqlLike::kEscape;
            values << db::SqlLike::Containing(op);
        }
        if (options_.orderDayList) sql += QStringLiteral(" order by date, idNo");
        db::Query q;
        DMod->db->Query(q, sql, true, values);
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            days_.push_back({q.field(QStringLiteral("编号")).toString(), q.field(QStringLiteral("日期")).toString(),
                             q.field(QStringLiteral("操作人")).toString()});
    }
    DBGridEh1->setRowCount(int(days_.size()));
    for (int r = 0; r < int(days_.size()); ++r) {
        const QString cells[] = {days_[r].idNo, days_[r].date, days_[r].op};
        for (int c = 0; c < 3; ++c) DBGridEh1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Chosen while loading_ is still set, so the signal does nothing and the day is loaded once,
    // by the call at the end.
    if (!days_.empty()) DBGridEh1->setCurrentCell(0, 0);
    loading_ = false;
    // As after opening: the first day shown.
    ADOQuery1AfterScroll();
}

void Tfm_twdDateEdt::ADOQuery1AfterScroll() {
    // Cleared first, because LoadDay() writes only the slots the stored day has; the others would
    // keep the readings of the day shown before.
    ClearSlotGrid();
    LoadDay();
}

void Tfm_twdDateEdt::ClearSlotGrid() {
    // The data cells; the hours in column 0 stay.
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        for (int c = 1; c < AdvStringGrid1->columnCount(); ++c) AdvStringGrid1->setCell(c, r, QString());
}

void Tfm_twdDateEdt::LoadDay() {
    const QString id = CurrentDayId();
    TTwdDate day;
    // With no day chosen or a failed read nothing below runs, and the day's fields and the date
    // stay as they are.
    if (id.isEmpty() || !TwdDayReader::Read(id, day)) return;
    // A reading is split at its first "/"; one without is all in the second field.
    const auto split = [](const QString& v, QLineEdit* first, QLineEdit* second) {
        const int slash = v.indexOf(QLatin1Char('/'));
        first->setText(slash < 0 ? QString() : v.left(slash));
        second->setText(slash < 0 ? v : v.mid(slash + 1));
    };
    split(day.xy1, edt_xyhight, edt_xyhightl);
    split(day.xy2, Edt_xy_row, Edt_xy_rowl);
    // What every desk shows of the day, also a value another desk's form entered.
    for (const DayField& f : fields_) edits_.value(f.column.toLower())->setText(day.Value(f.column));
    const QDate date = QDate::fromString(day.date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        // Without the blocker the change of date would run HospitalDays(), which could write its
        // own count over the stored value just loaded.
        const QSignalBlocker quiet(date_inputtime);
        date_inputtime->setDate(date);
    }
    const bool cooling = options_.coolingColumn;
    for (const Ttwdatesub& s : day.times) {
        int hour = s.htime.trimmed().toInt();
        // Midnight is stored as 0 but stands in the last row: 24 / 4 = 6. The hour 4 gives row 1
        // and 16 gives row 4. An hour from 1 to 3 gives row 0, the title row, and is skipped, as
        // is one past the last row.
        if (hour == 0) hour = 24;
        const int row = hour / 4;
        if (row < 1 || row > 6) continue;
        // The order must follow ColKb to ColEvent, as the index is the column less one.
        const QString cells[] = {s.kb, s.yb, s.gb, s.mb, s.hx, s.xl, s.event};
        for (int c = ColKb; c <= ColEvent; ++c) AdvStringGrid1->setCell(c, row, cells[c - 1]);
        const QDateTime& t = s.eventtime;
        QString time;
        // A time alone lies on ZeroDate and shows as "14:30"; a date at midnight shows as the date
        // alone, and anything else as both. ZeroDate at midnight counts as no time and leaves the
        // cell empty.
        if (t.isValid() && !(t.date() == ZeroDate && t.time() == QTime(0, 0))) {
            if (t.date() == ZeroDate)
                time = t.time().toString(QStringLiteral("HH:mm"));
            else if (t.time() == QTime(0, 0))
                time = t.date().toString(QStringLiteral("yyyy-MM-dd"));
            else
                time = t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        }
        AdvStringGrid1->setCell(ColTime, row, time);
        // Without the option the grid has no such column.
        if (cooling) AdvStringGrid1->setCell(ColWljw, row, s.wljw);
    }
}

// ---- checks and keys -------------------------------------------------------------------

int Tfm_twdDateEdt::AdvStringGrid1GetEditorType(int column, int row) const {
    using Kind = ui::StringGrid::EditorKind;
    switch (column) {
    case ColEvent: return int(Kind::ComboList);
    case ColTime:
        // A stored time with its date is corrected as text, so the date is not lost.
        return int(AdvStringGrid1->cell(column, row).contains(QLatin1Char('-')) ? Kind::Text : Kind::Time);
    default:
        // A value takes every key, so what is checked and stored is what was typed; a
        // character that cannot belong to it gets a word as it is typed.
        return int(Kind::Text);
    }
}

QString Tfm_twdDateEdt::SlotColumnName(int column) {
    static const char* const names[] = {"kb", "yb", "gb", "mb", "hx", "xl", "event", "eventtime", "wljw"};
    // Column 1 gives "kb" and column 9 "wljw"; a number outside gives an empty name. The order of
    // names must follow the Col constants.
    return column >= ColKb && column <= ColWljw ? QString::fromLatin1(names[column - 1]) : QString();
}

TwdValueCheck Tfm_twdDateEdt::SlotCheck(int column, int row) const {
    // The hour column and anything beyond the slot columns get a check that is left empty.
    if (column < ColKb || column > ColWljw) return {};
    // Named with its hour, so a message at the save finds the cell.
    return TwdValueCheck::ForSlot(SlotColumnName(column),
                                  AdvStringGrid1->cell(0, row) + QStringLiteral("点的") + AdvStringGrid1->cell(column, 0));
}

TwdValueCheck Tfm_twdDateEdt::DayCheck(const QString& column) const {
    // Compared in lower case, as in edits_. The two blood pressures are not in fields_ and are
    // answered first; an unknown column gets an empty check.
    const QString c = column.toLower();
    if (c == QStringLiteral("xy1")) return TwdValueCheck::ForDay(c, QStringLiteral("血压(1)"));
    if (c == QStringLiteral("xy2")) return TwdValueCheck::ForDay(c, QStringLiteral("血压(2)"));
    for (const DayField& f : fields_)
        if (f.column.toLower() == c) return TwdValueCheck::ForDay(c, QString(f.label).remove(QLatin1Char(':')));
    return {};
}

// The value goes by reference and may come back changed when it is accepted; callers have to write
// it back. An empty answer means no objection.
QString Tfm_twdDateEdt::SlotValueProblem(int column, int row, QString& value) const {
    return SlotCheck(column, row).Problem(value, options_.classicMessages);
}

bool Tfm_twdDateEdt::AdvStringGrid1EditCellDone(int column, int row, QString& value) {
    // The hook works on the grid's own text: what stands in value at the end is the result of the
    // editing. A refused text is cleared after the message, unlike in CheckDay(), where the cell
    // keeps it.
    value = value.trimmed();
    // Midnight alone is no time.
    if (column == ColTime && value == QStringLiteral("00:00")) value.clear();
    const QString message = SlotValueProblem(column, row, value);
    if (message.isEmpty()) return true;
    CEmrError().ShowError(QStringLiteral("错误："), message);
    value.clear();
    return false;
}

void Tfm_twdDateEdt::guardTyping(QLineEdit* edit, const TwdValueCheck& check) {
    // A check that allows anything needs no watching.
    if (check.isFree()) return;
    // textEdited comes from typing only, so loading a day with setText raises no hints. The check
    // is copied into the lambda, because callers pass a temporary.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, check](const QString& text) { sayTyping(edit, check, text); });
}

void Tfm_twdDateEdt::sayTyping(QWidget* at, const TwdValueCheck& check, const QString& text) {
    const QRegularExpression typing = check.Typing();
    if (typing.match(text).hasMatch()) {
        // The text is good again, so its hint goes, but a hint that belongs to another field is
        // left alone.
        if (hintAt_ == hintPlace(at)) clearRefused();
        return;
    }
    // The first character after which the text can no longer be a value.
    qsizetype n = 1;
    while (n < text.size() && typing.match(text.left(n)).hasMatch()) ++n;
    // If digits alone are allowed, "3a7" matches at "3" and fails at "3a", so n is 2 and the word
    // is about "a". If each shorter beginning matches, n reaches the end and the last character is
    // named.
    ShowRefused(check.RefusedWord(text.mid(n - 1, 1)), at);
}

QString Tfm_twdDateEdt::hintPlace(QWidget* w) const {
    // A cell is known by its column and row, not by its editor, so a hint given in one cell does
    // not count as belonging to the next. Outside the grid the object name serves, which is why
    // buildInput() gives each edit one.
    if (w == AdvStringGrid1 || AdvStringGrid1->isAncestorOf(w))
        return QStringLiteral("%1,%2").arg(AdvStringGrid1->currentColumn()).arg(AdvStringGrid1->currentRow());
    return w ? w->objectName() : QString();
}

void Tfm_twdDateEdt::ShowRefused(const QString& word, QWidget* at) {
    lb_Hint->setText(word);
    hintAt_ = hintPlace(at);
    // Without a widget only the red word under the grid is set, as there is no place to put the
    // tip.
    if (!at) return;
    lb_Tip->setText(word);
    lb_Tip->adjustSize();
    lb_Tip->move(at->mapToGlobal(QPoint(0, at->height())));
    lb_Tip->show();
    // The window system is told at each showing that clicks pass through: X forgets it
    // when the tip is hidden.
    if (QWindow* window = lb_Tip->windowHandle()) {
        // Switched off first so that switching it on is a real change and is passed on.
        window->setFlag(Qt::WindowTransparentForInput, false);
        window->setFlag(Qt::WindowTransparentForInput, true);
    }
    // Starting a running timer begins it anew, so a new word gets its full five seconds.
    tipTimer_->start();
}

void Tfm_twdDateEdt::clearRefused() {
    lb_Hint->clear();
    lb_Tip->hide();
}

bool Tfm_twdDateEdt::CheckDay() {
    // A day that has not come has no readings yet.
    if (date_inputtime->date() > QDate::currentDate()) {
        // The date is checked first; a day refused for it has none of its values looked at.
        date_inputtime->setFocus();
        CEmrError().ShowError(QStringLiteral("错误："), TwdDayWriter::FutureText(date_inputtime->date()));
        return false;
    }
    // What reached the grid without its editor (pasted, set by a program) is checked again;
    // the cell at fault is shown and keeps its text for correcting.
    for (int r = 1; r <= 6; ++r)
        for (int c = ColKb; c <= ColWljw && c < AdvStringGrid1->columnCount(); ++c) {
            // Checked on a copy, so a refused cell keeps its text, while an accepted value that
            // came back changed is written to the cell. The loop stops at the real column count,
            // as the last column is optional.
            QString value = AdvStringGrid1->cell(c, r);
            const QString message = SlotValueProblem(c, r, value);
            if (message.isEmpty()) {
                if (value != AdvStringGrid1->cell(c, r)) AdvStringGrid1->setCell(c, r, value);
                continue;
            }
            AdvStringGrid1->setCurrentCell(c, r);
            CEmrError().ShowError(QStringLiteral("错误："), message);
            return false;
        }
    // The lengths are looked at only after the fields have passed, and so on the texts
    // CheckDayFields() may have rewritten.
    return CheckDayFields() && CheckLengths();
}

bool Tfm_twdDateEdt::CheckDayFields() {
    const auto refuse = [](QLineEdit* at, const QString& message) {
        at->setFocus();
        CEmrError().ShowError(QStringLiteral("错误："), message);
        return false;
    };
    // A blood pressure is both its numbers or neither.
    const struct {
        const char* column;
        QLineEdit *high, *low;
    } pressures[] = {{"xy1", edt_xyhight, edt_xyhightl}, {"xy2", Edt_xy_row, Edt_xy_rowl}};
    for (const auto& p : pressures) {
        const QString high = p.high->text().trimmed(), low = p.low->text().trimmed();
        // Both parts empty means not measured, which is accepted. With one part filled the pair
        // goes to the check as "120/" or "/80".
        if (high.isEmpty() && low.isEmpty()) continue;
        QString value = high + QLatin1Char('/') + low;
        const QString message = DayCheck(QString::fromLatin1(p.column)).Problem(value);
        // The focus goes to the low field only when it alone is empty: "120/" puts it there, while
        // "/80" and a pair with both parts filled go to the high one.
        if (!message.isEmpty()) return refuse(high.isEmpty() || !low.isEmpty() ? p.high : p.low, message);
        // The check may have changed the text, so it is split again and both fields are written
        // from it.
        const int slash = value.indexOf(QLatin1Char('/'));
        p.high->setText(value.left(slash));
        p.low->setText(value.mid(slash + 1));
    }
    // Hidden fields keep what they were loaded with.
    for (const DayField& f : fields_) {
        if (!f.shown) continue;
        QLineEdit* edit = edits_.value(f.column.toLower());
        QString value = edit->text();
        const QString message = DayCheck(f.column).Problem(value);
        if (!message.isEmpty()) return refuse(edit, message);
        if (value != edit->text()) edit->setText(value);
    }
    return true;
}

bool Tfm_twdDateEdt::eventFilter(QObject* watched, QEvent* event) {
    // A cell's editor, when it opens: its typing is watched as the fields' is.
    if (event->type() == QEvent::ChildPolished && watched == AdvStringGrid1->viewport()) {
        auto* line = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child());
        // The property marks an editor that is already connected; if the same one were polished
        // again, a second connection would show each hint twice.
        if (line && !line->property("twdWatched").toBool()) {
            line->setProperty("twdWatched", true);
            connect(line, &QLineEdit::textEdited, this, [this, line](const QString& text) {
                // The cell is asked for at each keystroke and not when the editor opens, so the
                // check fits the cell that is current then.
                sayTyping(line, SlotCheck(AdvStringGrid1->currentColumn(), AdvStringGrid1->currentRow()), text);
            });
        }
    }
    // A click on the form puts the tip away; the word under the grid stays.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The tip is a window of its own, so window() tells the form's widgets from it and from
        // other windows.
        if (widget && widget->window() == this) lb_Tip->hide();
    }
    // Enter anywhere on the form moves on as Tab does.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // What a refused character was, for the word about it; the word stays while its
        // field is typed in and goes with a key elsewhere.
        if (widget && widget->window() == this) {
            lastTyped_ = key->text();
            // Compared before the key reaches its widget: a key in another field or cell clears
            // the old hint, one in the same place leaves it to sayTyping().
            if (hintAt_ != hintPlace(widget)) clearRefused();
        }
        // The slot grid moves on to its next cell itself.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget && widget->window() == this &&
            widget != AdvStringGrid1 && !AdvStringGrid1->isAncestorOf(widget)) {
            // The made-up Tab passes through this filter too, but it is no Enter and so goes on to
            // the widget.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &tab);
            // The Enter itself is swallowed, so neither the field nor the dialog acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
