/*
 * Lists the paper sizes of EMR_CustPageSet and lets the user add, change and delete them. Reload
 * copies the rows into the grid and their ids into ids_, and ADOQuery1AfterScroll copies the
 * current row into the three edits. BeginNew and BeginChange enable the edits and set EditMode,
 * from which Save chooses insert or update. After a write the table is read again; the grid is not
 * patched.
 */
#include "elements/Tfm_CustPrintPage.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A whole number above 0, as typed.
bool positiveInt(const QString& text, int& value) {
    bool ok = false;
    // toInt fails on an empty text, a fraction, a trailing unit or a number too large for int. "
    // 210 " gives 210, while "210.5", "210mm" and "0" are refused.
    value = text.trimmed().toInt(&ok);
    return ok && value > 0;
}

}  // namespace

Tfm_CustPrintPage::Tfm_CustPrintPage(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_CustPrintPage"));
    setWindowTitle(QStringLiteral("页面自定义大小"));
    auto* menu = new QMenuBar(this);
    N1 = menu->addAction(QStringLiteral("新增"));
    N2 = menu->addAction(QStringLiteral("修改"));
    N3 = menu->addAction(QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));

    DBGridEh1 = new QTableWidget(0, 3, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("类型名称"), QStringLiteral("页面宽"), QStringLiteral("页面高")});
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();

    Edit1 = edit(this, "Edit1");
    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("类型名称"), Edit1);
    // The row and its label have no parent here; the dialog takes them over once the layouts are
    // joined and installed on it.
    auto unit = [](QLineEdit* e) {
        auto* row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("毫米")));
        return row;
    };
    fields->addRow(QStringLiteral("页面宽:"), unit(Edit2));
    fields->addRow(QStringLiteral("页面高:"), unit(Edit3));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("保存并新增"));
    Button2 = button("Button2", QStringLiteral("确定"));
    Button3 = button("Button3", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(DBGridEh1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(N1, &QAction::triggered, this, &Tfm_CustPrintPage::N1Click);
    connect(N2, &QAction::triggered, this, &Tfm_CustPrintPage::N2Click);
    connect(N3, &QAction::triggered, this, &Tfm_CustPrintPage::N3Click);
    connect(Button1, &QPushButton::clicked, this, &Tfm_CustPrintPage::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfm_CustPrintPage::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfm_CustPrintPage::Button3Click);
    // The lambda drops the signal's row and column. The handler asks the grid for its current row,
    // so Reload and BeginChange can call it directly.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { ADOQuery1AfterScroll(); });

    setEditing(false);
    Reload();
}

QString Tfm_CustPrintPage::currentId() const {
    const int row = DBGridEh1->currentRow();
    // Index r in ids_ belongs to grid row r. An empty result means no listed row is current, and
    // Save and DeleteCurrent then leave the table alone.
    return row >= 0 && row < ids_.size() ? ids_[row] : QString();
}

void Tfm_CustPrintPage::setEditing(bool on) {
    // The enabled state is more than looks: Save returns false while Edit1 is disabled.
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setEnabled(on);
}

void Tfm_CustPrintPage::Reload() {
    // Emptying the grid and choosing a row would raise currentCellChanged while the grid and ids_
    // are only partly filled. The signals stay blocked until the function returns, and the edits
    // are filled by the one call at the end.
    const QSignalBlocker quiet(DBGridEh1);
    DBGridEh1->setRowCount(0);
    ids_.clear();
    if (DMod && DMod->db) {
        db::Query q;
        DMod->db->Query(q, QStringLiteral("select id, kind, W, H from EMR_CustPageSet order by id"), true);
        if (q.isOpen()) {
            for (bool row = q.first(); row && !q.eof(); row = q.next()) {
                const int r = DBGridEh1->rowCount();
                DBGridEh1->insertRow(r);
                DBGridEh1->setItem(r, 0, new QTableWidgetItem(q.field(QStringLiteral("kind")).toString()));
                DBGridEh1->setItem(r, 1, new QTableWidgetItem(q.field(QStringLiteral("W")).toString()));
                DBGridEh1->setItem(r, 2, new QTableWidgetItem(q.field(QStringLiteral("H")).toString()));
                // Must grow together with the inserted row, or currentId would return the id of
                // another paper.
                ids_ << q.field(QStringLiteral("id")).toString();
            }
        }
    }
    // The first row becomes current, whichever was current before. With no rows the call below
    // blanks the edits.
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentCell(0, 0);
    ADOQuery1AfterScroll();
}

void Tfm_CustPrintPage::ADOQuery1AfterScroll() {
    const int row = DBGridEh1->currentRow();
    auto text = [&](int column) {
        const QTableWidgetItem* item = row >= 0 ? DBGridEh1->item(row, column) : nullptr;
        return item ? item->text() : QString();
    };
    Edit1->setText(text(0));
    Edit2->setText(text(1));
    Edit3->setText(text(2));
}

void Tfm_CustPrintPage::BeginNew() {
    // Comes before setFocus, because a disabled widget cannot take the focus.
    setEditing(true);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    EditMode = 0;
    Edit1->setFocus();
}

void Tfm_CustPrintPage::BeginChange() {
    // EndEdit blanks the edits without moving the current row, so the row's values are copied in
    // again before they are changed.
    ADOQuery1AfterScroll();
    setEditing(true);
    EditMode = 1;
    Edit1->setFocus();
}

bool Tfm_CustPrintPage::Validate(int& width, int& height) {
    // The checks stop at the first failure, so one message is shown at a time. Width and height
    // are both usable only when the result is true.
    const CEmrError box;
    if (Edit1->text().trimmed().isEmpty()) {
        box.ShowError(QStringLiteral("错误："), QStringLiteral("类型名称不能为空！"));
        return false;
    }
    if (!positiveInt(Edit2->text(), width)) {
        box.ShowError(QStringLiteral("错误："), QStringLiteral("页面宽必须为大于0的整数！"));
        return false;
    }
    if (!positiveInt(Edit3->text(), height)) {
        box.ShowError(QStringLiteral("错误："), QStringLiteral("页面高必须为大于0的整数！"));
        return false;
    }
    return true;
}

bool Tfm_CustPrintPage::Save() {
    if (!Edit1->isEnabled() || !DMod || !DMod->db) return false;
    int width = 0, height = 0;
    if (!Validate(width, height)) return false;
    db::Query q;
    bool ok = false;
    if (EditMode == 0) {
        // The values are bound to the question marks, so a quote in the name needs no escaping.
        // The statement sets no id; the next Reload reads it with the row.
        DMod->db->Query(q, QStringLiteral("insert into EMR_CustPageSet (kind, W, H) values (?, ?, ?)"), false,
                        {Edit1->text(), width, height}, &ok);
    } else {
        // The id is read at saving, not when the change began. Moving to another row also refills
        // the edits, so id and texts belong to the same row.
        const QString id = currentId();
        if (id.isEmpty()) return false;
        DMod->db->Query(q, QStringLiteral("update EMR_CustPageSet set kind = ?, W = ?, H = ? where id = ?"), false,
                        {Edit1->text(), width, height, id.toLongLong()}, &ok);
    }
    if (!ok) return false;  // shown by the query; the typed values stay
    EndEdit();
    return true;
}

void Tfm_CustPrintPage::EndEdit() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    // EditMode keeps its last value; BeginNew and BeginChange set it afresh for the next edit.
    setEditing(false);
}

void Tfm_CustPrintPage::DeleteCurrent() {
    const QString id = currentId();
    if (id.isEmpty() || !DMod || !DMod->db) return;
    // An id was found, so the row is listed, and Reload gave each listed row an item in column 0.
    const QString name = DBGridEh1->item(DBGridEh1->currentRow(), 0)->text();
    if (CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("确定删除") + name + QStringLiteral("?"))) {
        db::Query q;
        DMod->db->Query(q, QStringLiteral("delete from EMR_CustPageSet where id = ?"), false, {id.toLongLong()});
    }
    // Reached after a "no" as well, so an edit that was open ends either way.
    EndEdit();
}

void Tfm_CustPrintPage::N1Click() { BeginNew(); }
void Tfm_CustPrintPage::N2Click() { BeginChange(); }

void Tfm_CustPrintPage::N3Click() {
    DeleteCurrent();
    // Fills the edits again after EndEdit has blanked them, and shows what the table now holds.
    Reload();
}

void Tfm_CustPrintPage::Button1Click() {
    // After a failed Save the typed values and the mode stay as they are. Otherwise Reload has to
    // run before BeginNew, since it puts the first row into the edits and BeginNew then clears
    // them.
    if (!Save()) return;
    Reload();
    BeginNew();
}

void Tfm_CustPrintPage::Button2Click() {
    Save();
    Reload();
}

void Tfm_CustPrintPage::Button3Click() { close(); }
