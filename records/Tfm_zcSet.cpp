/*
 * Maintains the quality-control rules in Emr_ZhiKong: a grid lists them, and one set of inputs
 * serves for showing, editing and filtering. state_ decides which buttons and inputs are enabled,
 * while queryMode_ decides whether a changed input filters the list. Selecting a row loads its
 * rule into the inputs through ADOQuery1AfterScroll, and loading_ keeps the change handlers quiet
 * while code fills them. Saving goes through writeRule, which inserts when editedNo_ is empty and
 * updates that rule otherwise; afterwards the list is read again.
 */
#include "records/Tfm_zcSet.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace records {

namespace {

const QString kHint = QStringLiteral("提示：");
// Used both for the key transaction and for drawing the next number, so the two must name the same
// table.
const QString kTable = QStringLiteral("Emr_ZhiKong");

// The kept number of a list's chosen item; empty when the text is typed, not chosen.
QString chosenKey(const QComboBox* box) {
    const int i = box->currentIndex();
    // In an editable box the index can stay on an item while the user types. With "AB" chosen and
    // "ABC" typed, the texts differ and no key is returned.
    if (i < 0 || box->itemText(i) != box->currentText()) return QString();
    return box->itemData(i).toString();
}

// Days and hours: what is no integer counts as 0.
int wholeNumber(const QLineEdit* edit) {
    bool ok = false;
    // " 12 " gives 12; an empty field gives 0, which the validator on the field cannot prevent.
    const int n = edit->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void selectText(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    // An unknown text gives -1, which takes back the choice of the rule shown before.
    box->setCurrentIndex(i);
    // A value not in the list is not shown.
    if (i < 0 && box->isEditable()) box->setEditText(QString());
}

QComboBox* comboBox(QWidget* parent, const char* name, bool editable, const QStringList& items = {}) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // Return in the box must not add the typed text to the list, since such an item would have no
    // key.
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // Qt selects the first item when items are added to an empty box; the form has to start
    // without a choice.
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

Tfm_zcSet::Tfm_zcSet(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_zcSet"));
    setWindowTitle(QStringLiteral("质控设置"));
    resize(900, 640);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The order matters: fillKinds needs the boxes, and FormCreate shows the first rule, whose
    // kind can only be selected once the kinds are loaded.
    buildForm();
    fillKinds();
    FormCreate();
}

void Tfm_zcSet::buildForm() {
    auto* column = new QVBoxLayout(this);
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a named tool button, connects it and puts it on the bar; the order of the calls below
    // is the order on screen.
    auto button = [this](const char* name, const QString& text, void (Tfm_zcSet::*handler)()) {
        auto* b = new QToolButton(RzToolbar1);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, handler);
        RzToolbar1->addWidget(b);
        return b;
    };
    btn_Add = button("btn_Add", QStringLiteral("新增"), &Tfm_zcSet::btn_AddClick);
    btn_Save = button("btn_Save", QStringLiteral("保存"), &Tfm_zcSet::btn_SaveClick);
    btn_edt = button("btn_edt", QStringLiteral("修改"), &Tfm_zcSet::btn_edtClick);
    btn_del = button("btn_del", QStringLiteral("删除"), &Tfm_zcSet::btn_delClick);
    btn_cancle = button("btn_cancle", QStringLiteral("取消"), &Tfm_zcSet::btn_cancleClick);
    // Despite its name this button carries the caption "查询" and starts the filter state.
    btn_Stop = button("btn_Stop", QStringLiteral("查询"), &Tfm_zcSet::btn_StopClick);
    column->addWidget(RzToolbar1);

    // The three input panels: document, time requirement, defect and deduction.
    auto* inputs = new QWidget(this);
    auto* grid = new QGridLayout(inputs);
    auto label = [inputs](const QString& text) { return new QLabel(text, inputs); };
    cb_Kind = comboBox(inputs, "cb_Kind", true);
    cb_Doc = comboBox(inputs, "cb_Doc", true);
    AdvComboBox2 = comboBox(inputs, "AdvComboBox2", false);
    AdvComboBox2->hide();
    cb_event = comboBox(inputs, "cb_event", false, {QStringLiteral("入院"), QStringLiteral("出院")});
    AdvEdit1 = lineEdit(inputs, "AdvEdit1", QStringLiteral("0"));
    AdvEdit2 = lineEdit(inputs, "AdvEdit2", QStringLiteral("0"));
    for (QLineEdit* e : {AdvEdit1, AdvEdit2}) {
        // Limits typing to whole numbers from 0 to 999999. Text set by code is not checked, and a
        // field can still be left empty.
        e->setValidator(new QIntValidator(0, 999999, e));
        e->setMaximumWidth(80);
    }
    RadioButton1 = new QRadioButton(QStringLiteral("之前"), inputs);
    RadioButton2 = new QRadioButton(QStringLiteral("之后"), inputs);
    RadioButton3 = new QRadioButton(QStringLiteral("间隔"), inputs);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    timeKinds_ = new QButtonGroup(this);
    // The ids are the values stored in eventKind: 1 before, 2 after, 3 interval. ListSql words the
    // time by the same numbers, so they cannot be renumbered alone.
    timeKinds_->addButton(RadioButton1, 1);
    timeKinds_->addButton(RadioButton2, 2);
    timeKinds_->addButton(RadioButton3, 3);
    AdvComboBox4 = comboBox(inputs, "AdvComboBox4", true, {QStringLiteral("缺失")});
    AdvEdit3 = lineEdit(inputs, "AdvEdit3");
    edt_Deduction = lineEdit(inputs, "edt_Deduction", QStringLiteral("0"));
    cb_DeductionPer = comboBox(inputs, "cb_DeductionPer", true,
                               {QStringLiteral("项"), QStringLiteral("处"), QStringLiteral("部分"), QStringLiteral("次")});

    grid->addWidget(label(QStringLiteral("质控类型")), 0, 0);
    grid->addWidget(cb_Kind, 0, 1);
    grid->addWidget(label(QStringLiteral("质控文档")), 0, 2);
    grid->addWidget(cb_Doc, 0, 3);
    grid->addWidget(AdvComboBox2, 0, 4);
    grid->addWidget(label(QStringLiteral("医疗事件")), 1, 0);
    grid->addWidget(cb_event, 1, 1);
    auto* time = new QHBoxLayout;
    time->addWidget(AdvEdit1);
    time->addWidget(label(QStringLiteral("天")));
    time->addWidget(AdvEdit2);
    time->addWidget(label(QStringLiteral("时")));
    time->addStretch();
    grid->addWidget(label(QStringLiteral("时间要求")), 1, 2);
    grid->addLayout(time, 1, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    kinds->addWidget(RadioButton3);
    kinds->addStretch();
    grid->addWidget(label(QStringLiteral("时间类型")), 2, 0);
    grid->addLayout(kinds, 2, 1);
    grid->addWidget(label(QStringLiteral("质量缺陷")), 3, 0);
    grid->addWidget(AdvComboBox4, 3, 1);
    grid->addWidget(label(QStringLiteral("质控说明")), 3, 2);
    grid->addWidget(AdvEdit3, 3, 3);
    auto* deduction = new QHBoxLayout;
    deduction->addWidget(edt_Deduction);
    deduction->addWidget(cb_DeductionPer);
    grid->addWidget(label(QStringLiteral("扣分标准")), 4, 0);
    grid->addLayout(deduction, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    column->addWidget(inputs);

    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setColumnCount(8);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("质控类型"), QStringLiteral("质控文档"), QStringLiteral("医疗事件"),
                                          QStringLiteral("时间要求"), QStringLiteral("质控说明"), QStringLiteral("idNo"),
                                          QStringLiteral("zkkindno"), QStringLiteral("zkdocno")});
    // These columns only carry keys. selectedNo reads the rule number from the hidden IdColumn.
    for (int c = IdColumn; c <= DocNoColumn; ++c) DBGridEh1->setColumnHidden(c, true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setColumnWidth(NoteColumn, 300);
    column->addWidget(DBGridEh1, 1);

    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // The signal also comes when only the column changes; the rule is read again only for
        // another row.
        if (row != previous) ADOQuery1AfterScroll();
    });
    // The kind has its own handler because the document list depends on it; the other filter
    // inputs share cb_DocChange.
    connect(cb_Kind, &QComboBox::currentTextChanged, this, &Tfm_zcSet::cb_KindChange);
    for (QComboBox* box : {cb_Doc, AdvComboBox2, cb_event, AdvComboBox4})
        connect(box, &QComboBox::currentTextChanged, this, &Tfm_zcSet::cb_DocChange);
    for (QLineEdit* edit : {AdvEdit1, AdvEdit2, AdvEdit3, edt_Deduction})
        connect(edit, &QLineEdit::textChanged, this, &Tfm_zcSet::cb_DocChange);
    // buttonClicked comes from a user's click and not from setChecked, so showing a rule does not
    // start a query here.
    connect(timeKinds_, &QButtonGroup::buttonClicked, this, &Tfm_zcSet::RadioButton1Click);
}

// Each item shows ywhdfl and keeps ywhdflbh as its data, which chosenKey returns later. With
// loading_ set, filling the box does not run cb_KindChange.
void Tfm_zcSet::fillKinds() {
    loading_ = true;
    cb_Kind->clear();
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral(" select * from Emr_Ywhd order by sort"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            cb_Kind->addItem(q.field(QStringLiteral("ywhdfl")).toString(), q.field(QStringLiteral("ywhdflbh")).toString());
    // Takes back the first item, which Qt selects by itself while the box is filled.
    cb_Kind->setCurrentIndex(-1);
    loading_ = false;
}

void Tfm_zcSet::fillDocs() {
    // The former value is restored instead of false, because ADOQuery1AfterScroll calls this while
    // it is loading and still has inputs to fill afterwards.
    const bool was = loading_;
    loading_ = true;
    cb_Doc->clear();
    const QString kind = chosenKey(cb_Kind);
    db::Query q;
    // The documents of a kind are found by the start of their number: kind "01" searches for "01%"
    // and finds "0103". Without a chosen kind the list stays empty.
    if (!kind.isEmpty() &&
        DMod->db->Query(q, QStringLiteral("select bh, mc from Emr_ywhdmx where bh like ? order by sort"), true,
                        {kind + QLatin1Char('%')}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            cb_Doc->addItem(q.field(QStringLiteral("mc")).toString(), q.field(QStringLiteral("bh")).toString());
    cb_Doc->setCurrentIndex(-1);
    loading_ = was;
}

void Tfm_zcSet::FormCreate() {
    setState(State::View);
    listRules();
}

// --- the list ---

QString Tfm_zcSet::ListSql(int conKind, const QString& conditions) {
    // Builds the list query with the time requirement as one readable text. Kind 1 with 1 day and
    // 8 hours gives "1天8时 之前"; a kind other than 1 and 2 gives the "每隔" form. The two branches
    // differ in SQL dialect and must produce the same wording.
    QString time;
    if (conKind == 2) {
        // The local file's Jet text, through the registered Switch and cstr.
        time = QStringLiteral(
            "SWITCH(eventkind = 1,cstr(eventday) ||'天' || cstr(eventhour) ||'时 之前',"
            "eventkind = 2,cstr(eventday) ||'天' || cstr(eventhour) ||'时 之后', True, "
            "'每隔 ' || cstr(eventday) ||'天' || cstr(eventhour) ||'时')");
    } else {
        time = QStringLiteral(
            "case  eventkind when 1 then cast(eventday as varchar(10)) ||'天' || cast(eventhour as varchar(10)) ||'时 之前'"
            " when  2 then cast(eventday as varchar(10)) ||'天' || cast(eventhour as varchar(10)) ||'时 之后'"
            " else  '每隔 ' || cast(eventday as varchar(10)) ||'天' || cast(eventhour as varchar(10)) ||'时' end");
    }
    // The Chinese aliases are the field names listRules reads. "where 1= 1" lets each added
    // condition start with " and ", even the first.
    return QStringLiteral("select idNo, zkkindno, zkkind as 质控类型, zkdocno, zkdoc as 质控文档, event as 医疗事件, ") +
           time + QStringLiteral(" as 时间要求, bz as 质控说明 from Emr_ZhiKong where 1= 1 ") + conditions;
}

// Fills the grid from the database and shows its first rule. Without arguments it lists all rules;
// the values must stand in the order of the question marks in the conditions.
void Tfm_zcSet::listRules(const QString& conditions, const QVariantList& values) {
    {
        // While the rows are rebuilt, changes of the current cell must not each load a rule. The
        // block ends with this scope, and the rule is then shown once by the direct call below.
        const QSignalBlocker block(DBGridEh1);
        DBGridEh1->setRowCount(0);
        db::Query q;
        if (DMod->db->Query(q, ListSql(DMod->ConKind, conditions), true, values) > 0) {
            // The order must match the header labels and the column constants, because a field's
            // position is its column.
            static const char* const fields[] = {"质控类型", "质控文档", "医疗事件", "时间要求", "质控说明",
                                                 "idNo",    "zkkindno", "zkdocno"};
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                const int r = DBGridEh1->rowCount();
                DBGridEh1->insertRow(r);
                for (int c = 0; c < 8; ++c)
                    DBGridEh1->setItem(r, c, new QTableWidgetItem(q.field(QString::fromUtf8(fields[c])).toString()));
            }
        }
        // A document's name ("危重患者护理记录") and a time ("每隔 10天2时") stand whole.
        for (int c = 0; c < NoteColumn; ++c) {
            const int designed = DBGridEh1->horizontalHeader()->defaultSectionSize();
            DBGridEh1->resizeColumnToContents(c);
            // The wider of the two wins: with a default of 100, content of 140 gives 140 and
            // content of 60 stays at 100. The note column keeps its fixed width.
            DBGridEh1->setColumnWidth(c, std::max(designed, DBGridEh1->columnWidth(c)));
        }
        if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentCell(0, 0);
    }
    // The first row of the new list is shown, as a scroll to it would.
    ADOQuery1AfterScroll();
}

// Turns the filled inputs into conditions joined by "and" and lists the matching rules. Each
// helper adds a condition and its value together, which keeps the question marks and the values in
// step.
void Tfm_zcSet::listQueried(bool kindChange) {
    QString where;
    QVariantList values;
    auto equals = [&](const QString& column, const QString& text) {
        // An empty input sets no condition, so clearing a field widens the list again.
        if (text.isEmpty()) return;
        where += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
        values << text;
    };
    auto contains = [&](const QString& column, const QString& text) {
        where += QStringLiteral(" and ") + column + QStringLiteral(" like ?") + db::SqlLike::kEscape;
        values << db::SqlLike::Containing(text);
    };
    // Compares the visible text and not the key, so typed text filters as well, but it must match
    // the whole name.
    equals(QStringLiteral("zkkind"), cb_Kind->currentText());
    equals(QStringLiteral("zkdoc"), cb_Doc->currentText());
    equals(QStringLiteral("event"), cb_event->currentText());
    // Cast to text, so PostgreSQL matches the numbers as the local file does.
    for (const auto& [edit, column] : {std::pair{AdvEdit1, QStringLiteral("eventDay")}, std::pair{AdvEdit2, QStringLiteral("eventHour")}}) {
        const QString text = edit->text();
        // A "0" filters only when the kind was changed; after a change of another input it is
        // skipped. The match is on part of the number, so "1" finds 1, 10 and 21.
        if (!text.isEmpty() && (kindChange || text != QLatin1String("0")))
            contains(QStringLiteral("cast(%1 as varchar(10))").arg(column), text);
    }
    // 0 means that no time kind is checked, and then the condition is left out.
    if (const int kind = eventKind()) {
        where += QStringLiteral(" and eventKind = ?");
        values << kind;
    }
    equals(QStringLiteral("hiatus"), AdvComboBox4->currentText());
    if (!AdvEdit3->text().isEmpty()) contains(QStringLiteral("bz"), AdvEdit3->text());
    listRules(where, values);
}

QString Tfm_zcSet::selectedNo() const {
    // currentRow is -1 without a selection; the result is then an empty number, which
    // ADOQuery1AfterScroll takes as nothing to show.
    const int row = DBGridEh1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? DBGridEh1->item(row, IdColumn) : nullptr;
    return item ? item->text() : QString();
}

// Loads the selected rule into the inputs. In query mode it does nothing, because the inputs then
// hold the user's filter and the refreshed list would overwrite it.
void Tfm_zcSet::ADOQuery1AfterScroll() {
    if (queryMode_ || DBGridEh1->rowCount() == 0) return;
    const QString no = selectedNo();
    if (no.isEmpty()) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_ZhiKong where idNo = ?"), true, {no}) <= 0) return;
    // Setting the inputs below would otherwise run their change handlers, and a new kind would
    // fill the document list a second time.
    loading_ = true;
    const int kind = cb_Kind->findData(q.field(QStringLiteral("zkkindNo")).toString());
    if (kind >= 0) cb_Kind->setCurrentIndex(kind);
    // The document list belongs to the kind, so it must be refilled before the document can be
    // looked up by its number.
    if (!chosenKey(cb_Kind).isEmpty()) fillDocs();
    const int doc = cb_Doc->findData(q.field(QStringLiteral("zkdocNo")).toString());
    if (doc >= 0) cb_Doc->setCurrentIndex(doc);
    selectText(cb_event, q.field(QStringLiteral("event")).toString());
    selectText(AdvComboBox4, q.field(QStringLiteral("hiatus")).toString());
    selectText(cb_DeductionPer, q.field(QStringLiteral("DeductionPer")).toString());
    // A NULL in the database becomes 0 through toInt and is shown as "0".
    AdvEdit1->setText(QString::number(q.field(QStringLiteral("eventDay")).toInt()));
    AdvEdit2->setText(QString::number(q.field(QStringLiteral("eventHour")).toInt()));
    AdvEdit3->setText(q.field(QStringLiteral("bz")).toString());
    edt_Deduction->setText(q.field(QStringLiteral("Deduction")).toString());
    switch (q.field(QStringLiteral("eventKind")).toInt()) {
    case 1: RadioButton1->setChecked(true); break;
    case 2: RadioButton2->setChecked(true); break;
    case 3: RadioButton3->setChecked(true); break;
    default: break;
    }
    loading_ = false;
}

// --- states ---

void Tfm_zcSet::setState(State state) {
    state_ = state;
    // View only shows a rule, with the inputs disabled. Edit and Query both open the inputs, but
    // saving is possible only in Edit, where adding, changing and deleting are locked. Cancelling
    // is possible in both.
    const bool view = state == State::View, edit = state == State::Edit;
    btn_Add->setEnabled(!edit);
    btn_edt->setEnabled(!edit);
    btn_del->setEnabled(!edit);
    btn_Save->setEnabled(edit);
    btn_cancle->setEnabled(!view);
    btn_Stop->setEnabled(true);
    // The element type is spelled out because a plain list of different widget pointers has no
    // common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_Kind, cb_Doc, AdvComboBox2, cb_event, AdvEdit1, AdvEdit2,
                                                      RadioButton1, RadioButton2, RadioButton3, AdvComboBox4, AdvEdit3,
                                                      edt_Deduction, cb_DeductionPer})
        w->setEnabled(!view);
}

void Tfm_zcSet::clearRadios() {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for a
    // moment.
    timeKinds_->setExclusive(false);
    for (QAbstractButton* b : timeKinds_->buttons()) b->setChecked(false);
    timeKinds_->setExclusive(true);
}

// checkedId gives -1 when nothing is checked; callers get 0 and can test the result like a flag.
int Tfm_zcSet::eventKind() const { return qMax(0, timeKinds_->checkedId()); }

// Empties the inputs for a new rule, with loading_ set so that no handler reacts to the
// half-cleared form.
void Tfm_zcSet::clearInputs() {
    loading_ = true;
    cb_Kind->setCurrentIndex(-1);
    cb_Kind->setEditText(QString());
    // Removes the items too, since they belong to the kind that was just cleared.
    cb_Doc->clear();
    cb_Doc->setEditText(QString());
    for (QComboBox* box : {AdvComboBox2, cb_event, AdvComboBox4, cb_DeductionPer}) {
        box->setCurrentIndex(-1);
        if (box->isEditable()) box->setEditText(QString());
    }
    // The fields become empty rather than "0"; a day or hour left empty is saved as 0 by
    // wholeNumber.
    for (QLineEdit* edit : {AdvEdit1, AdvEdit2, AdvEdit3, edt_Deduction}) edit->clear();
    clearRadios();
    loading_ = false;
}

// --- commands ---

void Tfm_zcSet::btn_AddClick() {
    queryMode_ = false;
    setState(State::Edit);
    clearInputs();
    // An empty number is what makes writeRule insert a new rule instead of updating one.
    editedNo_.clear();
}

void Tfm_zcSet::btn_edtClick() {
    if (DBGridEh1->rowCount() == 0) return;
    // The number is remembered here and used at saving, so the update does not depend on the
    // grid's selection at that time.
    editedNo_ = selectedNo();
    queryMode_ = false;
    setState(State::Edit);
}

void Tfm_zcSet::btn_SaveClick() {
    // A typed text without a list item is refused too, because the rule stores the key together
    // with the text.
    if (chosenKey(cb_Kind).isEmpty()) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("请填写质控类型!"));
    if (chosenKey(cb_Doc).isEmpty()) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("请填写质控文档!"));
    // A rule without them would be listed with a time nobody set.
    if (!eventKind()) return DMod->ErrorBox.ShowError(kHint, QStringLiteral("请选择时间类型（之前、之后或间隔）!"));
    if (cb_DeductionPer->currentText().trimmed().isEmpty())
        return DMod->ErrorBox.ShowError(kHint, QStringLiteral("请填写扣分单位!"));
    // After a failure the form stays in the Edit state with its inputs and editedNo_, so the user
    // can save again.
    if (!writeRule()) return;
    DMod->ErrorBox.ShowInfo(kHint, QStringLiteral("保存成功!"));
    listRules();
    setState(State::View);
    editedNo_.clear();
}

bool Tfm_zcSet::writeRule() {
    QString error;
    // Stores the message and returns false, so a failing step can leave the lambda below in one
    // statement.
    auto fail = [&error](const QString& text) {
        error = text;
        return false;
    };
    auto write = [&]() -> bool {
        // The number is taken inside the insert's transaction: two desks cannot get the same one.
        KeyTransaction t(DMod->db->MainConnection, kTable);
        if (!t.Begin()) return fail(t.Error());
        // One list of names and values serves both statements, so a new column added here reaches
        // the insert and the update alike.
        QList<std::pair<QString, QVariant>> columns = {
            {QStringLiteral("zkkindNo"), chosenKey(cb_Kind)}, {QStringLiteral("zkkind"), cb_Kind->currentText()},
            {QStringLiteral("zkdocNo"), chosenKey(cb_Doc)},   {QStringLiteral("zkdoc"), cb_Doc->currentText()},
            {QStringLiteral("event"), cb_event->currentText()}, {QStringLiteral("eventDay"), wholeNumber(AdvEdit1)},
            {QStringLiteral("eventHour"), wholeNumber(AdvEdit2)}, {QStringLiteral("hiatus"), AdvComboBox4->currentText()},
            {QStringLiteral("bz"), AdvEdit3->text()},          {QStringLiteral("Deduction"), edt_Deduction->text()},
            {QStringLiteral("DeductionPer"), cb_DeductionPer->currentText()}};
        columns.append({QStringLiteral("eventKind"), eventKind()});
        QString sql;
        QVariantList values;
        db::Query q;
        bool ok = false;
        if (editedNo_.isEmpty()) {
            const QString no = DMod->NextSerialNo(kTable, QStringLiteral("idNo"), 6, false);
            // idNo comes first in the names, the marks and the values. With the 12 columns above,
            // each list has 13 entries.
            QStringList names{QStringLiteral("idNo")}, marks{QStringLiteral("?")};
            values << no;
            for (const auto& [name, value] : columns) {
                names << name;
                marks << QStringLiteral("?");
                values << value;
            }
            sql = QStringLiteral("insert into Emr_ZhiKong (%1) values (%2)").arg(names.join(", "), marks.join(", "));
        } else {
            // An update of a deleted rule would change no row and still count as success, so the
            // rule is looked up first. ok tells a missing row from a failed query.
            if (DMod->db->Query(q, QStringLiteral("select idNo from Emr_ZhiKong where idNo = ?"), true, {editedNo_}, &ok) <= 0)
                return fail(ok ? QStringLiteral("该质控规则已被删除，未能保存！") : q.lastError());
            QStringList sets;
            for (const auto& [name, value] : columns) {
                sets << name + QStringLiteral(" = ?");
                values << value;
            }
            // Must be added last, because the question mark of the where clause follows those of
            // the set list.
            values << editedNo_;
            sql = QStringLiteral("update Emr_ZhiKong set %1 where idNo = ?").arg(sets.join(", "));
        }
        DMod->db->Query(q, sql, false, values, &ok);
        if (!ok) return fail(q.lastError());
        if (!t.Commit()) return fail(t.Error());
        return true;
    };
    if (write()) return true;
    // Shown only after write has returned, so the transaction object is already destroyed while
    // the box waits for the user.
    ui::MessageBox::error(QStringLiteral("数据库错误"), error);
    return false;
}

void Tfm_zcSet::btn_delClick() {
    if (DBGridEh1->rowCount() == 0) return;
    // Read before the question, so the rule deleted is the one that was selected when the button
    // was pressed.
    const QString no = selectedNo();
    if (DMod->ErrorBox.Confirm(kHint, QStringLiteral("确定删除?"))) {
        db::Query q;
        bool ok = false;
        DMod->db->Query(q, QStringLiteral("delete from Emr_ZhiKong where idNo = ?"), false, {no}, &ok);
        // Rolled back by the database object; the user must still know it stands.
        if (!ok) ui::MessageBox::error(QStringLiteral("数据库错误"), CEmrError::DbErrorText(q));
        // The list is read again after a failure as well, so it shows what the database really
        // holds.
        listRules();
    }
    setState(State::View);
}

void Tfm_zcSet::btn_cancleClick() {
    // Forgets the rule being edited, so its number cannot reach a later save.
    editedNo_.clear();
    setState(State::View);
    if (!queryMode_) return;
    // Must come before listRules, since ADOQuery1AfterScroll shows no rule while query mode is on.
    // The full list then replaces the filtered one.
    queryMode_ = false;
    listRules();
}

void Tfm_zcSet::btn_StopClick() {
    // Nothing is listed yet; the first change of an input runs the query.
    queryMode_ = true;
    setState(State::Query);
}

void Tfm_zcSet::cb_KindChange() {
    if (loading_) return;
    // Runs in the Edit and Query states alike. The document box is refilled with loading_ set, so
    // its own change signal starts no extra query and the list is read once.
    fillDocs();
    if (queryMode_) listQueried(true);
}

void Tfm_zcSet::cb_DocChange() {
    // Outside query mode a changed input is just editing and leaves the list alone.
    if (loading_ || !queryMode_) return;
    listQueried(false);
}

// A click on a time kind filters like a change of the other inputs, with a "0" for days or hours
// ignored.
void Tfm_zcSet::RadioButton1Click() { cb_DocChange(); }

}  // namespace records
