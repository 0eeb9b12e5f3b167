/*
 * Lets the user edit one key's properties and options in a modal dialog, with the widgets holding
 * the working state until OK. The constructor builds the widgets, fills the column list from the
 * database and, for a given key number, loads the stored key and remembers the caret item that
 * carries it. A basic element picked from the library can overwrite most of these entries. OK
 * gathers the widgets into a TElementKey, stores it and only then puts the item into the editor,
 * so a failed store leaves the document alone.
 */
#include "elements/TF_BAMBKEY.h"

#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_Edt_PavrelElenment.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"
#include "document/TElementKey.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These are positions in the type box, so their order must match KindItems(). They are not the
// TElementKey kinds: loadKey and KindNo translate between the two, and OptionsItem covers both
// single and multiple choice.
enum KindItem { FreeInputItem, OptionsItem, DataFieldItem, TimeDataItem, FixedOptionsItem, HospitalNameItem };

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}

// The index is reset last because adding items to an empty combo box selects the first one.
// NoInsert keeps text confirmed with Enter from becoming a new list entry.
QComboBox* listBox(QWidget* parent, const QStringList& items, bool editable) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// A drop-down list shows the item equal to the text, or nothing.
void selectText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text, Qt::MatchExactly)); }

}  // namespace

const QStringList& TF_BAMBKEY::KindItems() {
    static const QStringList items{QStringLiteral("自由输入"), QStringLiteral("有备选项"), QStringLiteral("数据字段"),
                                   QStringLiteral("时间数据"), QStringLiteral("固定选项"), QStringLiteral("医院名称")};
    return items;
}

// The chosen text itself goes into the key's inputmod and is matched exactly on loading. Rewording
// an entry would make keys holding the old text open with no format selected.
const QStringList& TF_BAMBKEY::TimeFormats() {
    static const QStringList items{QStringLiteral("年"),  QStringLiteral("月"),      QStringLiteral("日"),
                                   QStringLiteral("时"),  QStringLiteral("时:分"),   QStringLiteral("上/下午"),
                                   QStringLiteral("分"),  QStringLiteral("秒"),      QStringLiteral("年-月-日")};
    return items;
}

TF_BAMBKEY::TF_BAMBKEY(QWidget* owner, const QString& keyNo, richtext::PageView* editor)
    : QDialog(owner), keyno(keyNo), edit(editor) {
    setObjectName(QStringLiteral("TF_BAMBKEY"));
    setWindowTitle(QStringLiteral("关键字属性"));
    setModal(true);
    buildForm();
    // The column list must be filled before loadKey runs, because a data-field key is shown by
    // finding its column in that list.
    fillFields();
    // Without a key number the form keeps the defaults from buildForm, and no caret item is taken
    // as the one being edited.
    if (keyno.isEmpty()) return;
    loadKey();
    // The element being edited is the one at the caret when it carries this key.
    if (edit) {
        const richtext::Item item = edit->caretItem();
        TKeyDateInfo info;
        if (item.isValid() && item.kind == richtext::ItemKind::Text && TKeyDateInfo::FromTag(item.tag, info) &&
            info.KeyNo == keyno)
            edited_ = item;
    }
}

TF_BAMBKEY::~TF_BAMBKEY() = default;

void TF_BAMBKEY::buildForm() {
    setFixedSize(368, 447);
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages, 1);

    auto* general = new QWidget(Pages);
    Pages->addTab(general, QStringLiteral("常规属性"));
    auto* form = new QFormLayout(general);
    NameLabel = new QLabel(QStringLiteral("关键字名称:"), general);
    name = new QLineEdit(general);
    form->addRow(NameLabel, name);
    // The name row is hidden but still in use: loadKey and FillFromBasicElement write to it, and
    // bu_okClick stores its text as KNAME.
    NameLabel->hide();
    name->hide();
    type = listBox(general, KindItems(), false);
    form->addRow(QStringLiteral("关键字类型:"), type);
    auto* flags = new QHBoxLayout;
    select = new RadioGroup(QStringLiteral("复选标志"), {QStringLiteral("单选"), QStringLiteral("多选")}, general);
    must = new RadioGroup(QStringLiteral("必填标志"), {QStringLiteral("忽略"), QStringLiteral("必填")}, general);
    select->SetItemIndex(0);
    must->SetItemIndex(0);
    flags->addWidget(select);
    flags->addWidget(must);
    form->addRow(flags);
    field = listBox(general, {}, false);
    form->addRow(QStringLiteral("关联字段:"), field);
    form->addRow(QString(), note(QStringLiteral("注:类型为\"数据字段\"时此选项有效"), general));
    defaultname = listBox(general, {QStringLiteral(" /"), QStringLiteral(" 无"), QStringLiteral("正常")}, true);
    defaultname->setCurrentText(QStringLiteral(" /"));
    form->addRow(QStringLiteral("缺省内容:"), defaultname);
    split = listBox(general,
                    {QStringLiteral("、"), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("\\"),
                     QStringLiteral("/"), QStringLiteral("-")},
                    true);
    form->addRow(QStringLiteral("间隔符号:"), split);
    form->addRow(QString(), note(QStringLiteral("注:复选标志为\"多选\"时此选项有效"), general));
    dateformat = listBox(general, TimeFormats(), false);
    form->addRow(QStringLiteral("时间格式:"), dateformat);
    form->addRow(QString(), note(QStringLiteral("注:类型为\"时间数据\"时此选项有效"), general));

    auto* optionsPage = new QWidget(Pages);
    Pages->addTab(optionsPage, QStringLiteral("备选项"));
    auto* optionsLayout = new QVBoxLayout(optionsPage);
    View = new QTreeWidget(optionsPage);
    View->setHeaderLabels({QStringLiteral("选项")});
    View->setColumnWidth(0, 315);
    View->setRootIsDecorated(false);
    // Extended selection lets bu_deleteClick remove several options at once.
    View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    optionsLayout->addWidget(View, 1);
    auto* optionButtons = new QHBoxLayout;
    optionsLayout->addLayout(optionButtons);
    bu_add = new QPushButton(QStringLiteral("添加"), optionsPage);
    bu_modify = new QPushButton(QStringLiteral("修改"), optionsPage);
    bu_delete = new QPushButton(QStringLiteral("删除"), optionsPage);
    for (QPushButton* b : {bu_add, bu_modify, bu_delete}) optionButtons->addWidget(b);
    // Options come from a stored key or a basic element only.
    optionsPage->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    suiButton1 = new QPushButton(QStringLiteral("从基本元素库选择"), this);
    buttons->addWidget(suiButton1);
    buttons->addStretch();
    bu_ok = new QPushButton(QStringLiteral("确定"), this);
    bu_cancale = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(bu_ok);
    buttons->addWidget(bu_cancale);
    // Enter in a box must not store a half-made key.
    for (QPushButton* b : {suiButton1, bu_ok, bu_cancale}) b->setAutoDefault(false);

    connect(select->Button(1), &QRadioButton::clicked, this, &TF_BAMBKEY::selectClick);
    connect(bu_add, &QPushButton::clicked, this, &TF_BAMBKEY::bu_addClick);
    connect(bu_modify, &QPushButton::clicked, this, &TF_BAMBKEY::bu_modifyClick);
    connect(bu_delete, &QPushButton::clicked, this, &TF_BAMBKEY::bu_deleteClick);
    connect(suiButton1, &QPushButton::clicked, this, &TF_BAMBKEY::suiButton1Click);
    connect(bu_ok, &QPushButton::clicked, this, &TF_BAMBKEY::bu_okClick);
    connect(bu_cancale, &QPushButton::clicked, this, &TF_BAMBKEY::bu_cancaleClick);
}

void TF_BAMBKEY::fillFields() {
    // Without a data module or database the column list just stays empty.
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    // The condition is never true, so no rows come back, but the query still supplies the view's
    // column names.
    DMod->db->Query(q, QStringLiteral("select * from view_EMR_DOC_EMR_INFO where 1 = 2"), true, {}, &ok);
    if (ok) field->addItems(q.fieldNames());
    field->setCurrentIndex(-1);
}

// Copies the stored key into the widgets. The kind comes first, as it sets the type box and the
// single or multiple flag; the last step depends on it too, reading the key's values either as a
// column name or as the option list.
void TF_BAMBKEY::loadKey() {
    TElementKey key;
    // A number without a row shows an empty free-input key.
    const bool found = TElementKey::Load(keyno, key);
    if (!found) key.KeyKind = TElementKey::FreeInput;
    name->setText(key.KNAME);
    switch (key.KeyKind) {
    case TElementKey::FreeInput: type->setCurrentIndex(FreeInputItem); break;
    case TElementKey::SingleChoice:
        type->setCurrentIndex(OptionsItem);
        select->SetItemIndex(0);
        break;
    case TElementKey::MultipleChoice:
        type->setCurrentIndex(OptionsItem);
        select->SetItemIndex(1);
        split->setCurrentIndex(0);
        break;
    case TElementKey::DataField: type->setCurrentIndex(DataFieldItem); break;
    case TElementKey::TimeData: type->setCurrentIndex(TimeDataItem); break;
    case TElementKey::FixedOptions: type->setCurrentIndex(FixedOptionsItem); break;
    case TElementKey::HospitalName: type->setCurrentIndex(HospitalNameItem); break;
    default: break;
    }
    defaultname->setCurrentText(key.definestr);
    split->setCurrentText(key.sperotstr);
    // A key without a format gives an empty text, which matches no entry and leaves the box blank.
    selectText(dateformat, key.inputmod.value_or(QString()));
    must->SetItemIndex(key.bemuset ? 1 : 0);
    // A data-field key keeps its column name as the first value. value(0) gives an empty string
    // for an empty list, so a key without values simply selects nothing.
    if (key.KeyKind == TElementKey::DataField) selectText(field, key.values.value(0));
    else if (TElementKey::HasOptions(key.KeyKind)) setOptions(key.values);
}

void TF_BAMBKEY::setOptions(const QStringList& options) {
    View->clear();
    for (const QString& option : options) {
        auto* item = new QTreeWidgetItem(View, {option});
        // Tree items are not editable by default, and editItem() works only on items that carry
        // this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

QStringList TF_BAMBKEY::options() const {
    QStringList out;
    for (int i = 0; i < View->topLevelItemCount(); ++i) out << View->topLevelItem(i)->text(0);
    return out;
}

// Turns the type box and the single/multiple group into one stored kind. Position 1 (有备选项) gives
// MultipleChoice when the group stands at 1 and SingleChoice otherwise. A box with nothing
// selected has index -1 and falls to the default, free input.
int TF_BAMBKEY::KindNo() const {
    switch (type->currentIndex()) {
    case OptionsItem: return select->ItemIndex() == 1 ? TElementKey::MultipleChoice : TElementKey::SingleChoice;
    case DataFieldItem: return TElementKey::DataField;
    case TimeDataItem: return TElementKey::TimeData;
    case FixedOptionsItem: return TElementKey::FixedOptions;
    case HospitalNameItem: return TElementKey::HospitalName;
    default: return TElementKey::FreeInput;
    }
}

void TF_BAMBKEY::bu_okClick() {
    TElementKey key;
    key.KNAME = name->text();
    key.KeyKind = KindNo();
    key.definestr = defaultname->currentText();
    key.sperotstr = split->currentText();
    // Set for every kind, even as an empty text when no format is chosen, because inputmod is
    // optional and is dereferenced below when the tag is built.
    key.inputmod = dateformat->currentText();
    key.bemuset = must->ItemIndex() == 1;
    // The meaning of values follows the kind: the option texts for choice kinds, a single column
    // name for a data field, and nothing for the rest.
    if (TElementKey::HasOptions(key.KeyKind)) key.values = options();
    else if (key.KeyKind == TElementKey::DataField) key.values = {field->currentText()};
    // The old key goes only together with the new one's rows being written.
    QString error;
    // On failure the dialog stays open with the user's entries still in the widgets, so OK can be
    // pressed again.
    if (!key.Store(keyno, &error)) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), error);
        return;
    }
    const QString fieldText = field->currentText();
    // The tag carries a code of the column name; with no column chosen or no data module that code
    // stays empty.
    const QString fieldCode = fieldText.isEmpty() || !DMod ? QString() : DMod->GetWubiCode(fieldText);
    // Runs after Store, so the document gets a tag only for a key whose rows were written. Without
    // an editor the dialog works on the stored key alone.
    if (edit)
        TElementKey::PutItem(*edit, key.definestr,
                             TElementKey::Tag(key.KeyNo, fieldCode, key.sperotstr, key.KeyKind, *key.inputmod), edited_);
    accept();
}

void TF_BAMBKEY::bu_cancaleClick() { reject(); }

void TF_BAMBKEY::suiButton1Click() {
    Tfm_Edt_PavrelElenment library(this, true);
    // Accepting the library is not enough: an element must also have been chosen, or the form
    // keeps its present entries.
    if (library.exec() != QDialog::Accepted || !library.ChosenElement) return;
    FillFromBasicElement(library.ChosenElement->id);
}

void TF_BAMBKEY::selectClick() {
    // Choosing 多选 presets the first separator, 、, which the user can still change.
    if (select->ItemIndex() == 1) split->setCurrentIndex(0);
}

// Overwrites the name, the flag and, depending on the element's type, the kind and its contents.
// If the query finds no row, the function returns before touching any widget.
void TF_BAMBKEY::FillFromBasicElement(const QString& id) {
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select caption, BasicElementTypeID, IsMultiSelect from EMR_BASICELEMENTTREE"
                                       " where id = ?"),
                        true, {id.toLongLong()}) <= 0)
        return;
    name->setText(q.field(QStringLiteral("caption")).toString());
    const int kind = q.field(QStringLiteral("BasicElementTypeID")).toInt();
    const int multiple = q.field(QStringLiteral("IsMultiSelect")).toInt();
    // The library numbers its types differently from the type box: 2 is input, 1 selection and 3
    // patient information. Another number, such as -1 for a directory, leaves the type box as it
    // was.
    if (kind == 2) {
        type->setCurrentIndex(FreeInputItem);
        FillInputDefault(id);
    } else if (kind == 1) {
        type->setCurrentIndex(OptionsItem);
        FillSelectItems(id);
    } else if (kind == 3) {
        type->setCurrentIndex(DataFieldItem);
        // The query reads no column for the element, so an earlier choice is cleared and the user
        // picks the column.
        field->setCurrentIndex(-1);
    }
    // IsMultiSelect serves directly as the group's index: 0 selects 单选 and 1 selects 多选. Together
    // with OptionsItem, a 1 makes KindNo answer MultipleChoice.
    select->SetItemIndex(multiple);
}

void TF_BAMBKEY::FillInputDefault(const QString& id) {
    defaultname->setCurrentText(Tfm_Edt_PavrelElenment::InputDefault(id));
}

// Replaces the whole option list, so options entered before are dropped.
void TF_BAMBKEY::FillSelectItems(const QString& id) { setOptions(Tfm_Edt_PavrelElenment::SelectItems(id)); }

void TF_BAMBKEY::bu_addClick() {
    auto* item = new QTreeWidgetItem(View, {QString()});
    // The flag has to be set before editItem() below, which opens the new empty row for typing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    View->setCurrentItem(item);
    View->editItem(item, 0);
}

void TF_BAMBKEY::bu_modifyClick() {
    // There is no current item in an empty list, and the click then does nothing.
    if (QTreeWidgetItem* item = View->currentItem()) View->editItem(item, 0);
}

// Deleting a tree item also takes it out of its tree. selectedItems() returns its own list, so the
// deletions do not disturb the loop over it.
void TF_BAMBKEY::bu_deleteClick() { qDeleteAll(View->selectedItems()); }
