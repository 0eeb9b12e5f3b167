/*
 * Lets the user search the inpatient stays and makes the grid's current row the patient of the
 * shared data module DMod. btn1Click turns the filters into an SQL condition with bound values,
 * ListStays runs it and fills the grid, and qry1AfterScroll copies the current row into DMod
 * before it tells the main window. ShowCurrentStay goes the other way, from DMod to the grid,
 * without a message. While code changes the grid, filling_ must be true, or each move of the
 * current cell would count as the user's choice.
 */
#include "records/Tfm_BrInfo.h"

#include "core/TDMod.h"
#include "patients/DateBox.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "platform/ui/WindowMessage.h"
#include "records/RecordsMessages.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace records {

namespace {

// 住院号 is wider than the form's 60 pixels: the numbers are cut in the fonts of this platform.
const int kWidths[] = {80, 60, 30, 90, 140, 140, 60, 60, 60, 70};

// Real date values get one fixed form; a time that the database delivers as text is shown as it
// comes. Null gives an empty cell.
QString cellText(const db::Field& f) {
    if (f.isNull()) return {};
    const QVariant v = f.value();
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate) {
        const QDateTime dt = f.toDateTime();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return f.toString();
}

}  // namespace

// The order is relied on elsewhere: kWidths has one width per column, and cells 1, 3 and 6 are
// read by number as name, inpatient number and doctor. The texts must also equal the column
// aliases in ListStays, which finds its fields by them.
QStringList Tfm_BrInfo::Columns() {
    return {QStringLiteral("病区"),     QStringLiteral("姓名"),     QStringLiteral("性别"),   QStringLiteral("住院号"),
            QStringLiteral("入院时间"), QStringLiteral("出院时间"), QStringLiteral("主治医生"), QStringLiteral("病案号"),
            QStringLiteral("床位"),     QStringLiteral("是否归档")};
}

// The first list is read at the end of the constructor, so the main window can get its message
// before the constructor has returned. A null mainWindow is allowed; then nobody is told.
Tfm_BrInfo::Tfm_BrInfo(QWidget* owner, QObject* mainWindow) : QWidget(owner), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("fm_brinfo"));
    auto* column = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    column->addLayout(filters);
    const auto label = [this, filters](const QString& text, int row, int col) {
        filters->addWidget(new QLabel(text, this), row, col);
    };
    const auto combo = [this, filters](const char* name, int row, int col) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        // Typed text is a filter and need not be in the list; Enter must not add it as a new
        // entry.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(110);
        filters->addWidget(box, row, col);
        return box;
    };
    const auto edit = [this, filters](const char* name, int row, int col) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        filters->addWidget(e, row, col);
        return e;
    };
    label(QStringLiteral("病区"), 0, 0);
    AdvComboBox1 = combo("AdvComboBox1", 0, 1);
    label(QStringLiteral("科室"), 0, 2);
    AdvComboBox2 = combo("AdvComboBox2", 0, 3);
    label(QStringLiteral("姓名"), 0, 4);
    AdvEdit1 = edit("AdvEdit1", 0, 5);
    label(QStringLiteral("病案号"), 0, 6);
    AdvEdit2 = edit("AdvEdit2", 0, 7);
    label(QStringLiteral("住院号"), 0, 8);
    AdvEdit3 = edit("AdvEdit3", 0, 9);
    // Room for a whole inpatient number.
    AdvEdit3->setMinimumWidth(AdvEdit3->fontMetrics().horizontalAdvance(QStringLiteral("20240001010")) + 12);
    btn1 = new QPushButton(QStringLiteral("查询"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    filters->addWidget(btn1, 0, 10);
    label(QStringLiteral("状态"), 1, 0);
    AdvComboBox6 = combo("AdvComboBox6", 1, 1);
    AdvComboBox6->addItems({QStringLiteral("出院未封存"), QStringLiteral("出院已封存"), QStringLiteral("在院")});
    // A combo box selects the first entry it is given; without this the page would start with a
    // state filter set.
    AdvComboBox6->setCurrentIndex(-1);
    label(QStringLiteral("主治医生"), 1, 2);
    AdvComboBox7 = combo("AdvComboBox7", 1, 3);
    label(QStringLiteral("入院时间"), 1, 4);
    RzDateTimeEdit1 = new DateBox(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    filters->addWidget(RzDateTimeEdit1, 1, 5);
    label(QStringLiteral("出院时间"), 1, 6);
    RzDateTimeEdit2 = new DateBox(this);
    RzDateTimeEdit2->setObjectName(QStringLiteral("RzDateTimeEdit2"));
    filters->addWidget(RzDateTimeEdit2, 1, 7);
    btn2 = new QPushButton(QStringLiteral("重置"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    filters->addWidget(btn2, 1, 10);

    dbgrdh1 = new QTableWidget(0, int(Columns().size()), this);
    dbgrdh1->setObjectName(QStringLiteral("dbgrdh1"));
    dbgrdh1->setHorizontalHeaderLabels(Columns());
    dbgrdh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time, because the grid's current row stands for one current patient.
    dbgrdh1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrdh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdh1->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < int(Columns().size()); ++c) dbgrdh1->setColumnWidth(c, kWidths[c]);
    column->addWidget(dbgrdh1, 1);

    connect(btn1, &QPushButton::clicked, this, &Tfm_BrInfo::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tfm_BrInfo::btn2Click);
    // The signal also comes when only the column changes. Comparing the rows keeps a click on
    // another cell of the same stay from announcing it again.
    connect(dbgrdh1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!filling_ && row >= 0 && row != previous) qry1AfterScroll();
    });

    // The lists are filled before the first search, which runs without a condition and so shows
    // every stay.
    fillList(AdvComboBox1, QStringLiteral("select BQMC from EMR_BQ"));
    fillList(AdvComboBox2, QStringLiteral("select KSMC from EMR_KB"));
    fillList(AdvComboBox7, QStringLiteral("select XM from EMR_YHB"));
    ListStays();
}

void Tfm_BrInfo::fillList(QComboBox* box, const QString& sql) {
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, sql, true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) box->addItem(q.field(0).toString());
    // Undoes the selection of the first entry that filling causes, so an untouched box filters
    // nothing.
    box->setCurrentIndex(-1);
}

// The condition is joined to the SQL as it stands, so it must hold only fixed text and one
// question mark per entry of values, in the same order. Without a database the call does nothing
// and the current patient stays.
void Tfm_BrInfo::ListStays(const QString& condition, const QVariantList& values, bool keepCurrent) {
    if (!DMod || !DMod->db) return;
    // A null flag is a stay never archived.
    const QString archived = DMod->ConKind == 2
                                 ? QStringLiteral("iif(coalesce(GuiDang,0) = 0,'否','是') as 是否归档")
                                 : QStringLiteral("case when coalesce(GuiDang,0) = 0 then '否' else '是' end as 是否归档");
    const QString sql =
        QStringLiteral(" select BingQu as 病区,PeopleName as 姓名,Sex as 性别,ZhuYuanNo as 住院号,"
                       " RuYuanDate as 入院时间,ChuYuanDate as 出院时间,ZhuZhiYiShengName as 主治医生,"
                       " BingAnHao as 病案号,ChuangHao as 床位,") +
        archived + QStringLiteral(" from EMR_DOC_EMR_INFO ") + condition;
    db::Query q;
    // Emptying, filling and choosing a row all move the current cell; the patient must not change
    // until the grid is complete.
    filling_ = true;
    dbgrdh1->setRowCount(0);
    const int n = DMod->db->Query(q, sql, true, values);
    if (n > 0) {
        dbgrdh1->setRowCount(n);
        const QStringList columns = Columns();
        int row = 0, current = 0;
        for (bool more = q.first(); more && !q.eof(); more = q.next(), ++row) {
            for (int c = 0; c < int(columns.size()); ++c)
                dbgrdh1->setItem(row, c, new QTableWidgetItem(cellText(q.field(columns[c]))));
            // Column 3 is the inpatient number. When no row holds the current patient's number,
            // row 0 becomes current.
            if (keepCurrent && current == 0 && dbgrdh1->item(row, 3)->text() == DMod->ZhuYuanNo) current = row;
        }
        dbgrdh1->setCurrentCell(current, 0);
    }
    filling_ = false;
    if (n > 0) {
        // Called directly because the signal was held back. The main window is thus told once per
        // search, even when the same stay is current again.
        qry1AfterScroll();
    } else if (DMod->db->LastFailed()) {
        // The failure has been shown; the patient stays as it was.
    } else {
        // No stay on screen is no stay to work on: archiving or scoring must not reach
        // the one listed before.
        DMod->ZhuYuanNo.clear();
        // The number alone is not enough: the name, doctor, admission count and archive flag would
        // otherwise still describe the earlier patient.
        DMod->PeopleName.clear();
        DMod->AttendingDoctor.clear();
        DMod->RuYuanCount.clear();
        DMod->GuiDang = false;
        if (mainWindow_) ui::WindowMessage::send(mainWindow_, WM_RECORDS_STAYCHOSEN);
    }
}

// Each filter that is set adds its condition and its bound value together, which keeps values in
// the order of the question marks. Empty filters add nothing, so a search with no filter lists
// every stay.
void Tfm_BrInfo::btn1Click() {
    // A date that is no date filters nothing: the user is told, and nothing is listed.
    for (DateBox* box : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        QString text;
        if (box->dateText(text)) continue;
        // Both dates are checked before any query runs, so a wrong one leaves the grid and the
        // current patient as they are.
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("请输入正确的日期，如 2024-01-31"));
        box->edit()->setFocus();
        return;
    }
    // A condition that is always true lets each filter begin with " and ", whether or not another
    // came before it.
    QString condition = QStringLiteral("where 1=1");
    QVariantList values;
    // The column is one of the fixed names below; the typed text is bound as a value and does not
    // become part of the SQL.
    const auto contains = [&](const QString& column, const QString& text) {
        condition += QStringLiteral(" and ") + column + QStringLiteral(" like ?") + db::SqlLike::kEscape;
        values << db::SqlLike::Containing(text);
    };
    const QString department = AdvComboBox2->currentText().trimmed();
    if (!department.isEmpty()) {
        // The receiving department itself; a name that is no department lists none.
        db::Query q;
        // The department must match by its full name, unlike the other text filters, which find a
        // part. The stays hold its code, so the name is translated first.
        if (DMod->db->Query(q, QStringLiteral("select BH from EMR_KB where KSMC = ?"), true, {department}) > 0) {
            condition += QStringLiteral(" and TagReciveUnitID = ?");
            values << q.field(QStringLiteral("BH")).toString();
        } else {
            // Leaving the filter out would list the stays of every department for a mistyped name;
            // this condition is never true and lists none.
            condition += QStringLiteral(" and 1 = 0");
        }
    }
    const QString ward = AdvComboBox1->currentText().trimmed();
    if (!ward.isEmpty()) contains(QStringLiteral("BingQu"), ward);
    const QString name = AdvEdit1->text().trimmed();
    if (!name.isEmpty()) contains(QStringLiteral("PeopleName"), name);
    const QString recordNo = AdvEdit2->text().trimmed();
    // A single "0" counts as an empty field here and for the inpatient number below; "10" is
    // searched as typed.
    if (!recordNo.isEmpty() && recordNo != QStringLiteral("0")) contains(QStringLiteral("BingAnHao"), recordNo);
    const QString inpatientNo = AdvEdit3->text().trimmed();
    if (!inpatientNo.isEmpty() && inpatientNo != QStringLiteral("0")) contains(QStringLiteral("ZhuYuanNo"), inpatientNo);
    const QString state = AdvComboBox6->currentText().trimmed();
    // A null archive flag counts as not archived: coalesce makes it 0 here, and in the next case a
    // null is not "<> 0". Text other than the two discharge states means 在院.
    if (state == QStringLiteral("出院未封存"))
        condition += QStringLiteral(" and PeopleEmrState = '出院' and coalesce(GuiDang,0) = 0");
    else if (state == QStringLiteral("出院已封存"))
        condition += QStringLiteral(" and PeopleEmrState = '出院' and GuiDang <> 0");
    else if (!state.isEmpty())
        condition += QStringLiteral(" and PeopleEmrState = '在院'");
    const QString doctor = AdvComboBox7->currentText().trimmed();
    if (!doctor.isEmpty()) contains(QStringLiteral("ZhuZhiYiShengName"), doctor);
    // A date is that calendar day, whatever text form the engine gives its times.
    const auto day = [&](DateBox* box, const QString& column) {
        QString text;
        if (box->isEmpty() || !box->dateText(text) || text.isEmpty()) return;
        const QDateTime from(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        condition += QStringLiteral(" and ") + column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" < ?");
        values << from << from.addDays(1);
    };
    day(RzDateTimeEdit1, QStringLiteral("RuYuanDate"));
    day(RzDateTimeEdit2, QStringLiteral("ChuYuanDate"));
    // The stay open stays open when it is found again, its tree read anew.
    ListStays(condition, values, true);
}

void Tfm_BrInfo::btn2Click() {
    // Clears the edit text as well as the chosen entry, because the search reads the text. No new
    // search is run, and DMod is not touched.
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox6, AdvComboBox7}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3}) e->clear();
    RzDateTimeEdit1->clear();
    RzDateTimeEdit2->clear();
    // The list found by the old conditions goes with them; the stay open stays open.
    filling_ = true;
    dbgrdh1->setRowCount(0);
    filling_ = false;
}

void Tfm_BrInfo::ShowCurrentStay() {
    const QString current = DMod ? DMod->ZhuYuanNo : QString();
    // With no current patient no row matches, so a row with an empty number is not taken for the
    // open stay.
    const auto holds = [this, &current](int row) {
        const QTableWidgetItem* number = dbgrdh1->item(row, 3);
        return !current.isEmpty() && number && number->text() == current;
    };
    // A number stands once per admission: the row chosen stays chosen.
    if (dbgrdh1->currentRow() >= 0 && holds(dbgrdh1->currentRow())) return;
    // Stops at the first match. The number may stand in several rows, one per admission, and the
    // number alone cannot tell them apart.
    int found = -1;
    for (int row = 0; row < dbgrdh1->rowCount() && found < 0; ++row)
        if (holds(row)) found = row;
    if (found < 0 && dbgrdh1->currentRow() < 0) return;
    // The patient was chosen elsewhere; if the move counted as a user's choice, the main window
    // would be told again about a stay it already has.
    filling_ = true;
    if (found < 0) {
        // A row left current would look like the open patient. It also could not be chosen by a
        // click, since the current row would not change; with none current, a click on any row
        // counts.
        dbgrdh1->setCurrentCell(-1, -1);
        dbgrdh1->clearSelection();
    } else {
        dbgrdh1->setCurrentCell(found, 0);
        dbgrdh1->scrollToItem(dbgrdh1->item(found, 0));
    }
    filling_ = false;
}

void Tfm_BrInfo::qry1AfterScroll() {
    const int row = dbgrdh1->currentRow();
    // An empty grid or one with no current row leaves the patient in DMod unchanged; emptying it
    // is left to ListStays.
    if (row < 0 || !DMod) return;
    const auto cell = [this, row](int c) {
        const QTableWidgetItem* item = dbgrdh1->item(row, c);
        return item ? item->text() : QString();
    };
    // The fields are set before the message goes out, so that whoever receives it finds the new
    // patient in DMod and not the previous one.
    DMod->ZhuYuanNo = cell(3);
    DMod->PeopleName = cell(1);
    DMod->AttendingDoctor = cell(6);
    if (mainWindow_) ui::WindowMessage::send(mainWindow_, WM_RECORDS_STAYCHOSEN);
}

}  // namespace records
