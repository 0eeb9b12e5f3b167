// The entry of the records office's orders sheet: a new order or a change of an unprocessed
// one, with its kind, start time and items; an item's name is picked from the matches of
// its short code or typed as it stands.

#include "records/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "core/TextLimit.h"
#include "orders/OrderAmount.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace records {

namespace {

const QString kHint = QStringLiteral("提示");

}  // namespace

// Called once, from buildForm(), when engine_ is already there to supply the kinds.
void Tfm_YiZhu::buildEntry() {
    gb_Entry = new QGroupBox(QStringLiteral("医嘱录入"), this);
    gb_Entry->setObjectName(QStringLiteral("gb_Entry"));
    auto* grid = new QGridLayout(gb_Entry);
    cb_Kind = new QComboBox(gb_Entry);
    cb_Kind->setObjectName(QStringLiteral("cb_Kind"));
    cb_Kind->addItems(engine_->LongTermKinds);
    dt_Start = new QDateTimeEdit(gb_Entry);
    dt_Start->setObjectName(QStringLiteral("dt_Start"));
    dt_Start->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    dt_Start->setCalendarPopup(true);
    dt_Start->setDateTime(QDateTime::currentDateTime());
    edt_Code = new QLineEdit(gb_Entry);
    edt_Code->setObjectName(QStringLiteral("edt_Code"));
    // Lets eventFilter() see Return and Down before the field handles them.
    edt_Code->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("医嘱类别:"), gb_Entry), 0, 0);
    grid->addWidget(cb_Kind, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("开始时间:"), gb_Entry), 0, 2);
    grid->addWidget(dt_Start, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("输入简码:"), gb_Entry), 0, 4);
    grid->addWidget(edt_Code, 0, 5);

    sg_Items = new ui::StringGrid(gb_Entry);
    sg_Items->setObjectName(QStringLiteral("sg_Items"));
    // In the order of ItemColumn, since the index is used as the column. fitsColumns() also reads
    // these headings back from row 0 to name a column in its message.
    const QStringList captions = {QStringLiteral("名称"), QStringLiteral("用法"), QStringLiteral("用量"),
                                  QStringLiteral("滴速"), QStringLiteral("频度"), QStringLiteral("备注"),
                                  QStringLiteral("自备")};
    sg_Items->setColumnCount(int(captions.size()));
    // Row 0 is the fixed heading and row 1 the first blank line, so items are counted from row 1
    // throughout.
    sg_Items->setRowCount(2);
    sg_Items->setFixedRows(1);
    for (int col = 0; col < captions.size(); ++col) sg_Items->setCell(col, 0, captions[col]);
    for (const auto& [col, width] : {std::pair{colName, 200}, {colUsage, 70}, {colDose, 70}, {colDrip, 70},
                                     {colFrequency, 60}, {colRemark, 110}, {colOwn, 40}})
        sg_Items->setColumnWidth(col, width);
    sg_Items->setCheckBoxColumn(colOwn);
    // The grid asks for each cell's editor through this hook, so the choices follow the kind
    // selected at that moment.
    sg_Items->setEditorKindHook([this](int col, int row) { return itemEditor(col, row); });
    connect(sg_Items, &ui::StringGrid::cellEdited, this, [this](int col, int) {
        if (col == colName) keepBlankLine();
    });
    grid->addWidget(sg_Items, 1, 0, 1, 4);

    lb_Matches = new QListWidget(gb_Entry);
    lb_Matches->setObjectName(QStringLiteral("lb_Matches"));
    lb_Matches->installEventFilter(this);
    lb_Matches->setMaximumWidth(240);
    edt_Code->setMaximumWidth(240);
    grid->addWidget(lb_Matches, 1, 4, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_Save = new QPushButton(QStringLiteral("保存"), gb_Entry);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Cancel = new QPushButton(QStringLiteral("取消"), gb_Entry);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Cancel);
    grid->addLayout(buttons, 2, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The signals are tied last: edt_CodeChange() uses lb_Matches, and filling cb_Kind above
    // already changes its index, when that list did not yet exist.
    connect(btn_Save, &QPushButton::clicked, this, &Tfm_YiZhu::btn_SaveClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &Tfm_YiZhu::btn_CancelClick);
    connect(edt_Code, &QLineEdit::textChanged, this, &Tfm_YiZhu::edt_CodeChange);
    connect(cb_Kind, &QComboBox::currentIndexChanged, this, &Tfm_YiZhu::edt_CodeChange);
    connect(lb_Matches, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { TakeMatch(lb_Matches->row(item)); });
}

ui::StringGrid::EditorKind Tfm_YiZhu::itemEditor(int col, int) {
    using Kind = ui::StringGrid::EditorKind;
    // KindText turns the shown kind back into its stored code. For codes other than 1, 2 and 3 the
    // name cell gets a plain text editor.
    const QString code = TEmr_Yz::KindText(true, false, cb_Kind->currentText());
    QStringList items;
    if (col == colName) {
        if (code == QLatin1String("1")) items = engine_->NursingLevels;
        else if (code == QLatin1String("2")) items = engine_->Diets;
        else if (code == QLatin1String("3")) items = engine_->Conditions;
    } else if (col == colUsage) {
        items = engine_->Usages;
    } else if (col == colRemark) {
        items = engine_->Remarks;
    }
    // Set even when empty, so that the choices of the cell edited before do not stay behind.
    sg_Items->setComboItems(items);
    return items.isEmpty() ? Kind::Text : Kind::ComboEdit;
}

// Fills the entry from the order, or with the first kind, the present time and one blank line,
// then locks the list and its commands until endEntry().
void Tfm_YiZhu::startEntry(const TCzDate* order) {
    // A copy, so the entry does not depend on the caller's pointer once this method is done.
    entry_ = order ? *order : TCzDate();
    entering_ = true;
    // findText gives -1 for a kind that is not in the box, which then shows no choice.
    const int kind = order ? cb_Kind->findText(TEmr_Yz::KindText(true, true, order->YZXM)) : 0;
    cb_Kind->setCurrentIndex(kind);
    dt_Start->setDateTime(order && order->KSSJ.isValid() ? order->KSSJ : QDateTime::currentDateTime());
    const QList<TCzDate::Item> items = order ? order->Items : QList<TCzDate::Item>();
    // Cutting the grid down to its heading first drops the cells of the last entry. The 2 added
    // below are the heading and a blank line: three items make five rows, with the items in 1 to 3
    // and row 4 blank.
    sg_Items->setRowCount(1);
    sg_Items->setRowCount(int(items.size()) + 2);
    for (int i = 0; i < items.size(); ++i) {
        const TCzDate::Item& item = items[i];
        const int row = i + 1;
        sg_Items->setCell(colName, row, item.Name);
        sg_Items->setCell(colUsage, row, item.yf);
        sg_Items->setCell(colDose, row, item.yl);
        sg_Items->setCell(colDrip, row, item.ds);
        sg_Items->setCell(colFrequency, row, item.pd);
        sg_Items->setCell(colRemark, row, item.bz);
        sg_Items->setChecked(colOwn, row, item.zb);
    }
    edt_Code->clear();
    // Called directly because clear() sends no signal when the field was already empty, and the
    // matches must still fit the kind.
    edt_CodeChange();
    gb_Entry->setEnabled(true);
    // btn_Exit is not in the list and stays usable during an entry.
    for (QPushButton* b : {btn_Add, btn_Edit, btn_Del, btn_Stop, btn_Copy, btn_Paste, btn_Reorganise})
        b->setEnabled(false);
    // Keeps a double click on a row from starting another entry over this one.
    ListView1->setEnabled(false);
    sg_Items->setCurrentCell(colName, 1);
    edt_Code->setFocus();
}

// Returns to the idle state after a save or a cancel, and once when the form is built. Whatever is
// still in the grid is dropped, so anything needed from it must be read before.
void Tfm_YiZhu::endEntry() {
    entering_ = false;
    entry_ = TCzDate();
    edt_Code->clear();
    sg_Items->setRowCount(1);
    sg_Items->setRowCount(2);
    gb_Entry->setEnabled(false);
    for (QPushButton* b : {btn_Add, btn_Edit, btn_Del, btn_Stop, btn_Copy, btn_Paste, btn_Reorganise})
        b->setEnabled(true);
    ListView1->setEnabled(true);
}

void Tfm_YiZhu::btn_AddClick() { startEntry(nullptr); }

void Tfm_YiZhu::btn_EditClick() {
    const QTreeWidgetItem* row = ListView1->currentItem();
    const TCzDate* order = row ? engine_->Find(row->data(colNo, Qt::UserRole).toString()) : nullptr;
    if (!order) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("请先选择记录!"));
    // Tested on the order as last loaded, before the entry opens; the save has its own refusal,
    // which report() shows.
    if (order->ZT != TEmr_Yz::Unprocessed()) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("当前状态不许修改！"));
    startEntry(order);
}

// Reads the lines below the heading into items. What stands in the other cells of a line without a
// name is left out.
QList<TCzDate::Item> Tfm_YiZhu::enteredItems() const {
    QList<TCzDate::Item> items;
    for (int row = 1; row < sg_Items->rowCount(); ++row) {
        TCzDate::Item item;
        item.Name = sg_Items->cell(colName, row).trimmed();
        if (item.Name.isEmpty()) continue;   // an empty line is no item
        item.yf = sg_Items->cell(colUsage, row).trimmed();
        item.yl = sg_Items->cell(colDose, row).trimmed();
        item.ds = sg_Items->cell(colDrip, row).trimmed();
        item.pd = sg_Items->cell(colFrequency, row).trimmed();
        item.bz = sg_Items->cell(colRemark, row).trimmed();
        item.zb = sg_Items->checked(colOwn, row);
        // A stored item keeps the time it was ordered.
        const int stored = row - 1;
        if (stored < entry_.Items.size() && entry_.Items[stored].Name == item.Name)
            item.kztime = entry_.Items[stored].kztime;
        items << item;
    }
    return items;
}

// Collects the entry, checks it and has the engine store it. Each check that fails shows its
// message and returns with the entry still open, so the user can correct it.
void Tfm_YiZhu::btn_SaveClick() {
    if (!entering_) return;
    // An open cell editor holds the last typing: leaving it stores it.
    if (QWidget* editor = sg_Items->activeEditor()) editor->clearFocus();
    // Starts from the copy made at the start of the entry, so fields that cannot be edited here,
    // such as the number, go back unchanged.
    TCzDate order = entry_;
    order.YZXM = TEmr_Yz::KindText(true, false, cb_Kind->currentText());
    if (order.YZXM.isEmpty()) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("医嘱项目不能为空!"));
    // Must come after the open editor was left above, or the last typed cell would be missing.
    order.Items = enteredItems();
    if (order.Items.isEmpty()) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("医嘱内容不能为空!"));
    if (!dosesValid() || !fitsColumns(order)) return;
    order.KSSJ = dt_Start->dateTime();
    // Drops the seconds, which the field does not show: 08:30:45 becomes 08:30:00.
    order.KSSJ.setTime(QTime(order.KSSJ.time().hour(), order.KSSJ.time().minute()));
    // Only a new order takes the present user's name; a changed one keeps the name it was stored
    // with.
    if (order.idNo.isEmpty()) order.KSYS = DMod->person.XM;
    QString error;
    const TEmr_Yz::Result result = engine_->Save(order, &error);
    // Handled before endEntry(), which would wipe the grid.
    if (result == TEmr_Yz::Result::Failed) {
        report(result, error);   // the entry stays as typed
        return;
    }
    // Done and refused both close the entry. After a refusal report() reloads the list, so what
    // was typed is given up for what is stored.
    endEntry();
    if (!report(result, error)) return;
    LoadOrders();
    // The reload made new rows, so the order's row is found again by its number and made current.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->data(colNo, Qt::UserRole).toString() == order.idNo)
            ListView1->setCurrentItem(ListView1->topLevelItem(i));
}

// Stops at the first dose with a problem. Lines without a name are passed over, as enteredItems()
// leaves them out too.
bool Tfm_YiZhu::dosesValid() {
    // As the doctor's sheets check theirs, a unit after the number allowed.
    for (int row = 1; row < sg_Items->rowCount(); ++row) {
        if (sg_Items->cell(colName, row).trimmed().isEmpty()) continue;
        const QString problem = OrderAmount::DoseProblem(sg_Items->cell(colDose, row));
        if (problem.isEmpty()) continue;
        sg_Items->setCurrentCell(colDose, row);
        DMod->ErrorBox.ShowError(kHint, problem);
        return false;
    }
    return true;
}

bool Tfm_YiZhu::fitsColumns(const TCzDate& order) {
    // Checked before the write, so both engines refuse alike and in these words (SQLite
    // would store a longer text whole, PostgreSQL refuse it in its own).
    db::Connection& c = DMod->db->MainConnection;
    // The stored columns of the grid's columns from 名称 to 备注, in order.
    const QStringList columns = {QStringLiteral("Name"), QStringLiteral("yf"), QStringLiteral("yl"),
                                 QStringLiteral("ds"),   QStringLiteral("pd"), QStringLiteral("bz")};
    for (int row = 1; row < sg_Items->rowCount(); ++row) {
        if (sg_Items->cell(colName, row).trimmed().isEmpty()) continue;
        QVariantList values;
        // colOwn comes after colRemark and is left out, being a tick and not a text.
        for (int col = colName; col <= colRemark; ++col) values << sg_Items->cell(col, row).trimmed();
        if (const TextLimit::TooLong t = TextLimit::Find(c, QStringLiteral("CQYZDSub"), columns, values)) {
            // t.index counts within values, which begin at colName. Index 2 is therefore the
            // stored column yl and the grid column colDose, whose heading goes into the message.
            // The list of stored columns must keep the grid's order for this to hold.
            sg_Items->setCurrentCell(colName + t.index, row);
            DMod->ErrorBox.ShowError(kHint, TextLimit::Message(sg_Items->cell(colName + t.index, 0), t));
            return false;
        }
    }
    // The text made from all items together has its own limit, which can be passed even when every
    // single cell fits. No one cell is at fault then, so the current cell is not moved.
    const TextLimit::TooLong t =
        TextLimit::Find(c, QStringLiteral("CQYZD"), {QStringLiteral("YZRL")}, {TCzDate::TextOf(order.Items)});
    if (!t) return true;
    DMod->ErrorBox.ShowError(kHint, TextLimit::Message(QStringLiteral("医嘱内容"), t));
    return false;
}

void Tfm_YiZhu::btn_CancelClick() { endEntry(); }

// Runs on a change of the text or of the kind. Rows of lb_Matches and entries of matches_ share
// their index, on which TakeMatch() relies, so both must be refilled together.
void Tfm_YiZhu::edt_CodeChange() {
    lb_Matches->clear();
    matches_ = engine_->Search(cb_Kind->currentText(), edt_Code->text());
    for (const TEmr_Yz::Match& m : matches_) lb_Matches->addItem(m.name);
    // With the first row current, Return in the list takes it without any arrow key.
    if (!matches_.isEmpty()) lb_Matches->setCurrentRow(0);
}

void Tfm_YiZhu::TakeMatch(int index) {
    // Also catches the -1 that currentRow() gives when the list has no current row.
    if (index < 0 || index >= matches_.size()) return;
    // Into the current line when its name is empty, else into the first line without one.
    int row = qMax(sg_Items->currentRow(), 1);
    if (!sg_Items->cell(colName, row).trimmed().isEmpty()) {
        row = 1;
        while (row < sg_Items->rowCount() - 1 && !sg_Items->cell(colName, row).trimmed().isEmpty()) ++row;
    }
    sg_Items->setCell(colName, row, matches_[index].name);
    keepBlankLine();
    // Leaves the usage as the cell to fill next. The line now has a name, so another match goes on
    // to a blank line.
    sg_Items->setCurrentCell(colUsage, row);
    // Clearing runs edt_CodeChange(), which replaces matches_, so the name had to be read from it
    // before this.
    edt_Code->clear();
    edt_Code->setFocus();
}

// Looks at the last line only and adds at most one; a blank line between items stays where it is.
void Tfm_YiZhu::keepBlankLine() {
    // There is always an empty line below the items to type the next one into.
    if (!sg_Items->cell(colName, sg_Items->rowCount() - 1).trimmed().isEmpty()) sg_Items->addRow();
}

// Serves both edt_Code and lb_Matches. Returning true ends the key press here, so Return does not
// travel on to the widget or its parents, even when there is no match to take.
bool Tfm_YiZhu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == edt_Code && enter) {
            // One match is taken at once; among several the user picks in the list.
            if (matches_.size() == 1) TakeMatch(0);
            else if (!matches_.isEmpty()) lb_Matches->setFocus();
            return true;
        }
        if (watched == edt_Code && key == Qt::Key_Down && !matches_.isEmpty()) {
            lb_Matches->setFocus();
            return true;
        }
        if (watched == lb_Matches && enter) {
            TakeMatch(lb_Matches->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace records
