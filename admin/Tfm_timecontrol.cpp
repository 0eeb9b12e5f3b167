/*
 * Lets an administrator set time limits in hours on two tabs: one limit per record item for
 * writing, and a single limit for archiving. On the writing tab data moves in a circle: loadLimits
 * fills the grid, showLimit copies a chosen row into the form, and save writes the form back and
 * reloads the grid. The grid's hidden BH column carries the key that a delete needs. Where code
 * moves the current row, the grid's signals are blocked so that the form is not overwritten.
 */
#include "admin/Tfm_timecontrol.h"

#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kError = QStringLiteral("错误：");

// The validator is a child of the field and is deleted with it. It limits typing to 0 through 1e9
// with at most two decimals; text set by code does not pass through it.
QLineEdit* hoursField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    auto* v = new QDoubleValidator(0, 1e9, 2, e);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c());
    e->setValidator(v);
    return e;
}

// Gives hours one stored form: "24" becomes "24.00" and " 1.5 " becomes "1.50". Text that does not
// parse as a number comes back trimmed but otherwise unchanged.
QString twoDecimals(const QString& text) {
    bool isNumber = false;
    const double hours = text.trimmed().toDouble(&isNumber);
    return isNumber ? QString::number(hours, 'f', 2) : text.trimmed();
}

}  // namespace

Tfm_timecontrol::Tfm_timecontrol(QWidget* owner) : EditingDialog(owner) {
    setObjectName(QStringLiteral("fm_timecontrol"));
    setWindowTitle(QStringLiteral("病历时限控制"));
    resize(620, 460);
    auto* column = new QVBoxLayout(this);
    suiPageControl1 = new QTabWidget(this);
    suiPageControl1->setObjectName(QStringLiteral("suiPageControl1"));
    column->addWidget(suiPageControl1);

    writingPage = new QWidget(suiPageControl1);
    auto* writing = new QVBoxLayout(writingPage);
    DBGridEh1 = new QTableWidget(writingPage);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setColumnCount(4);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("事件"), QStringLiteral("时限"),
                                          QStringLiteral("BH")});
    // suiButton2Click reads the key of the row to delete from column 3, so the column must stay in
    // the table even though it is not shown.
    DBGridEh1->setColumnHidden(3, true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    writing->addWidget(DBGridEh1, 1);
    auto* form = new QFormLayout;
    writing->addLayout(form);
    DBLookupComboBox1 = new QComboBox(writingPage);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    form->addRow(QStringLiteral("项目名称"), DBLookupComboBox1);
    cb_event = new QComboBox(writingPage);
    cb_event->setObjectName(QStringLiteral("cb_event"));
    cb_event->addItems({QStringLiteral("入院之后"), QStringLiteral("出院之后")});
    form->addRow(QStringLiteral("事件"), cb_event);
    auto* hours = new QHBoxLayout;
    adv_sx = hoursField(writingPage, "adv_sx");
    adv_sx->setText(QStringLiteral("0.00"));
    hours->addWidget(adv_sx);
    hours->addWidget(new QLabel(QStringLiteral("/时"), writingPage));
    form->addRow(QStringLiteral("时限"), hours);
    auto* buttons = new QHBoxLayout;
    writing->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = ui::rowButton(buttons, this, "suiButton1", QStringLiteral("保存"), &Tfm_timecontrol::suiButton1Click);
    suiButton2 = ui::rowButton(buttons, this, "suiButton2", QStringLiteral("删除"), &Tfm_timecontrol::suiButton2Click);
    suiButton5 = ui::rowButton(buttons, this, "suiButton5", QStringLiteral("退出"), &Tfm_timecontrol::suiButton5Click);
    suiPageControl1->addTab(writingPage, QStringLiteral("病历书写时限控制"));

    archivingPage = new QWidget(suiPageControl1);
    auto* archiving = new QVBoxLayout(archivingPage);
    auto* limit = new QHBoxLayout;
    archiving->addLayout(limit);
    limit->addWidget(new QLabel(QStringLiteral("时限"), archivingPage));
    AdvEdit1 = hoursField(archivingPage, "AdvEdit1");
    limit->addWidget(AdvEdit1);
    limit->addWidget(new QLabel(QStringLiteral("(单位：时)"), archivingPage));
    archiving->addStretch();
    auto* archivingButtons = new QHBoxLayout;
    archiving->addLayout(archivingButtons);
    archivingButtons->addStretch();
    suiButton3 = ui::rowButton(archivingButtons, this, "suiButton3", QStringLiteral("确定"), &Tfm_timecontrol::suiButton3Click);
    suiButton4 = ui::rowButton(archivingButtons, this, "suiButton4", QStringLiteral("退出"), &Tfm_timecontrol::suiButton4Click);
    // Index 1 puts the hint between the limit row at index 0 and the stretch that was added
    // earlier.
    archiving->insertWidget(1, new QLabel(QStringLiteral("出院后在此时限内未归档的病历，医生工作站的工作提醒中给出提示。"),
                                          archivingPage));
    suiPageControl1->addTab(archivingPage, QStringLiteral("病历归档时限控制"));
    // Connected only after both addTab calls, because adding the first tab to an empty QTabWidget
    // already emits currentChanged. The first load is made explicitly below instead.
    connect(suiPageControl1, &QTabWidget::currentChanged, this, [this] { suiPageControl1Change(); });
    // A row of the list chosen is shown for changing.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row) { showLimit(row); });
    // loadLimits makes row 0 current with signals blocked, so a click on that row changes no
    // current cell. This second signal still brings it into the form; for other rows showLimit may
    // simply run twice with the same result.
    connect(DBGridEh1, &QTableWidget::cellClicked, this, [this](int row) { showLimit(row); });
    loadLimits();
    loadItems();
    // Only the writing tab's fields are watched, matching SaveChanges, which calls save() and so
    // writes only the writing limit.
    WatchFields({DBLookupComboBox1, cb_event, adv_sx});
}

// Rebuilds the grid from the table. With no connection, a failed query or no rows the grid is left
// empty and no row becomes current.
void Tfm_timecontrol::loadLimits() {
    DBGridEh1->setRowCount(0);
    db::Query q;
    if (!DMod || !DMod->db ||
        DMod->db->Query(q, QStringLiteral("select sxxm as 项目名称, event as 事件, sx as 时限, BH  from EMR_BlWriteControl order by BH"),
                        true) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const int r = DBGridEh1->rowCount();
        DBGridEh1->insertRow(r);
        // Fields are read by position, so the order of the select list must match the four grid
        // columns, with BH last.
        for (int c = 0; c < 4; ++c) DBGridEh1->setItem(r, c, new QTableWidgetItem(q.field(c).toString()));
    }
    // Item names such as "24小时内入出院记录" are shown whole.
    DBGridEh1->resizeColumnToContents(0);
    // Blocking the grid's signals lets row 0 be highlighted without calling showLimit, so what is
    // in the form stays there.
    const QSignalBlocker quiet(DBGridEh1);
    DBGridEh1->setCurrentCell(0, 0);
}

void Tfm_timecontrol::showLimit(int row) {
    // The row is -1 when the grid loses its current cell, as when it is emptied, and a freshly
    // inserted row has no items yet. Both are ignored.
    if (row < 0 || !DBGridEh1->item(row, 0)) return;
    // findText gives -1 for an item that is no longer in the list. The box then shows no choice,
    // and save refuses until one is made.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findText(DBGridEh1->item(row, 0)->text()));
    cb_event->setCurrentIndex(cb_event->findText(DBGridEh1->item(row, 1)->text()));
    adv_sx->setText(DBGridEh1->item(row, 2)->text());
    // These values came from the grid, so they must not count as typed changes.
    MarkStored();
}

void Tfm_timecontrol::loadItems() {
    DBLookupComboBox1->clear();
    db::Query q;
    if (DMod && DMod->db && DMod->db->Query(q, QStringLiteral("select * from EMR_ywhdmx"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            DBLookupComboBox1->addItem(q.field(QStringLiteral("mc")).toString(), q.field(QStringLiteral("id")).toString());
    // Adding the first entry to an empty combo box selects it. Resetting to -1 makes the user
    // choose an item on purpose.
    DBLookupComboBox1->setCurrentIndex(-1);
}

// Each tab reads its data again when it is shown. If the archiving table has no row, its field
// keeps its text. On the writing tab the reload resets the item box, so MarkStored follows it.
void Tfm_timecontrol::suiPageControl1Change() {
    if (suiPageControl1->currentWidget() == archivingPage) {
        db::Query q;
        if (DMod && DMod->db && DMod->db->Query(q, QStringLiteral("select * from EMR_BlGDControl"), true) > 0)
            AdvEdit1->setText(q.field(QStringLiteral("sx")).toString());
    } else {
        loadLimits();
        loadItems();
        MarkStored();
    }
}

void Tfm_timecontrol::suiButton1Click() { save(); }

// Returns true only after the limit has been written, since SaveChanges passes this result on.
// Every refusal or failed write returns false and leaves the form as it is.
bool Tfm_timecontrol::save() {
    if (!DMod || !DMod->db) return false;
    // The comma operator shows the message, drops its result and returns false.
    if (DBLookupComboBox1->currentIndex() < 0 || adv_sx->text().trimmed().isEmpty() || cb_event->currentIndex() < 0)
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("项目名称或时限不能为空！")), false;
    const QString item = DBLookupComboBox1->currentText();
    const QString number = DBLookupComboBox1->currentData().toString();
    const QString hours = twoDecimals(adv_sx->text()), event = cb_event->currentText();
    // An item has one limit: saving it again changes that limit.
    if (!WriteAll(QStringLiteral("EMR_BlWriteControl"), [&] {
            db::Query q;
            // A known item keeps its BH and is updated in place, so its position in the list,
            // which is sorted by BH, does not move. A new BH is requested only when no row has
            // this item name.
            if (DMod->db->Query(q, QStringLiteral("select BH from EMR_BlWriteControl where SXXM = ?"), true, {item}) > 0)
                return Statements{{QStringLiteral("update EMR_BlWriteControl set SXYWYNO = ?, SX = ?, Event = ? where BH = ?"),
                                   {number, hours, event, q.field(QStringLiteral("BH")).toString()}}};
            const QString bh = DMod->NextSerialNo(QStringLiteral("EMR_BlWriteControl"), QStringLiteral("BH"), 6, false);
            return Statements{{QStringLiteral("insert into EMR_BlWriteControl (BH, SXXM, SXYWYNO, SX, Event) values (?, ?, ?, ?, ?)"),
                               {bh, item, number, hours, event}}};
        }))
        return false;
    loadLimits();
    // The reload left row 0 current, so the saved item is looked up again by name. Signals are
    // blocked because the form already holds this item: a typed "24" stays as typed while the grid
    // shows the stored value.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->item(r, 0)->text() == item) {
            const QSignalBlocker quiet(DBGridEh1);
            DBGridEh1->setCurrentCell(r, 0);
        }
    MarkStored();
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功"));
    return true;
}

void Tfm_timecontrol::suiButton2Click() {
    if (!DMod || !DMod->db) return;
    // The grid's current row decides what is deleted, not the item shown in the form. It is -1
    // when the grid is empty.
    const int row = DBGridEh1->currentRow();
    // Nothing to ask about.
    if (row < 0) return DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("请选择你要删除的记录！"));
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"),
                                QStringLiteral("您是否真的要删除“%1”的书写时限?").arg(DBGridEh1->item(row, 0)->text())))
        return;
    // The key is copied out here, before loadLimits discards the grid's items.
    const QString bh = DBGridEh1->item(row, 3)->text();
    if (!WriteAll(QStringLiteral("EMR_BlWriteControl"), [&] {
            return Statements{{QStringLiteral("delete from EMR_BlWriteControl where BH = ?"), {bh}}};
        }))
        return;
    loadLimits();
}

void Tfm_timecontrol::suiButton3Click() {
    if (!DMod || !DMod->db) return;
    if (AdvEdit1->text().trimmed().isEmpty())
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("时限不能为空！"));
    const QString hours = twoDecimals(AdvEdit1->text());
    // The archiving table is used as a single setting: the BH of the row found is updated, and a
    // row is inserted only if there is none. Entering "48" stores "48.00" either way.
    const bool saved = WriteAll(QStringLiteral("EMR_BlGDControl"), [&] {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select BH from EMR_BlGDControl"), true) > 0)
            return Statements{{QStringLiteral("update EMR_BlGDControl set SX = ? where BH = ?"),
                               {hours, q.field(QStringLiteral("BH")).toString()}}};
        const QString bh = DMod->NextSerialNo(QStringLiteral("EMR_BlGDControl"), QStringLiteral("BH"), 6, false);
        return Statements{{QStringLiteral("insert into EMR_BlGDControl (BH, SX) values (?, ?)"), {bh, hours}}};
    });
    if (saved) DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功"));
}

void Tfm_timecontrol::suiButton4Click() { close(); }

void Tfm_timecontrol::suiButton5Click() { close(); }

}  // namespace admin
