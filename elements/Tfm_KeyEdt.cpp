/*
 * Turns one document element into widgets and back again. The constructor builds the widgets,
 * fills their lists from lookup tables and then shows the given element, in that order, since
 * ticks and selections need filled lists. The chosen kind steers the rest: kindChanged() picks the
 * detail page, and OkClick() decides by it which inputs must be present and which members are
 * written. The element is written in OkClick() alone, after its checks, so a refusal or a cancel
 * leaves it as it was.
 */
#include "elements/Tfm_KeyEdt.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SingleCheckList.h"
#include "elements/Tfm_Edt_PavrelElenment.h"
#include "platform/db/DbQuery.h"

#include <QComboBox>
#include <algorithm>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The values are positions in the stacked widget, so they must follow the order of the
// Pages->addWidget() calls in buildForm().
enum Page { DefaultPage, MemoPage, FieldPage, TimePage, GroupPage };

// Both option kinds share the memo page. Free input, the hospital name and an index of -1 fall to
// the empty default page.
int pageOf(int kind) {
    switch (kind) {
    case Tfm_KeyEdt::Options:
    case Tfm_KeyEdt::FixedOptions: return MemoPage;
    case Tfm_KeyEdt::DataField: return FieldPage;
    case Tfm_KeyEdt::TimeData: return TimePage;
    case Tfm_KeyEdt::DataGroup: return GroupPage;
    default: return DefaultPage;
    }
}

const QString kNoTime = QStringLiteral("yyyy-mm-dd");

void refuse(const QString& text) { CEmrError().ShowError(QStringLiteral("错误："), text); }

// Gives the values stored for one kind in row_id order. Without a database or a matching row the
// list is empty, and the callers just add no entries.
QStringList someDate(const QString& kind) {
    QStringList values;
    if (!DMod || !DMod->db) return values;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select valus from Emr_SomeDate where kind = ? order by row_id"), true, {kind}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) values << q.field(QStringLiteral("valus")).toString();
    return values;
}

}  // namespace

// The captions are data as well as labels: OkClick() stores the chosen one in the element and
// showKey() finds it again by its text. A changed caption would leave stored elements
// unrecognised, and a changed order would break the match with KindIndex.
const QStringList& Tfm_KeyEdt::KindCaptions() {
    static const QStringList captions{QStringLiteral("自由输入"), QStringLiteral("有备选项"), QStringLiteral("固定选项"),
                                      QStringLiteral("数据字段"), QStringLiteral("时间数据"), QStringLiteral("医院名称"),
                                      QStringLiteral("数据组")};
    return captions;
}

Tfm_KeyEdt::Tfm_KeyEdt(QWidget* owner, TDocKey* key) : QDialog(owner), EditedKey(key) {
    setObjectName(QStringLiteral("Tfm_KeyEdt"));
    setWindowTitle(QStringLiteral("元素编辑"));
    setModal(true);
    buildForm();
    loadLists();
    if (key) showKey(*key);
}

Tfm_KeyEdt::~Tfm_KeyEdt() = default;

// Hands over the element made for a null key. EditedKey keeps pointing at it, but its life then
// depends on the caller's pointer. After editing a given element this returns null, as does a
// second call.
std::unique_ptr<TDocKey> Tfm_KeyEdt::TakeNewKey() { return std::move(own_); }

void Tfm_KeyEdt::buildForm() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* left = new QVBoxLayout;
    top->addLayout(left);
    Kind = new RadioGroup(QStringLiteral("元素类型"), KindCaptions(), this);
    left->addWidget(Kind);
    MustGroup = new RadioGroup(QStringLiteral("是否必填"), {QStringLiteral("必填"), QStringLiteral("忽略")}, this);
    left->addWidget(MustGroup);
    left->addStretch();

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    auto* defineRow = new QFormLayout;
    right->addLayout(defineRow);
    DefineBox = new QComboBox(this);
    DefineBox->setEditable(true);
    DefineBox->setInsertPolicy(QComboBox::NoInsert);
    defineRow->addRow(QStringLiteral("缺省内容:"), DefineBox);

    Pages = new QStackedWidget(this);
    right->addWidget(Pages, 1);
    Pages->addWidget(new QWidget(Pages));   // kinds without details

    auto* memoPage = new QWidget(Pages);
    auto* memoLayout = new QVBoxLayout(memoPage);
    memoLayout->addWidget(new QLabel(QStringLiteral("选择项数据:"), memoPage));
    OptionMemo = new QPlainTextEdit(memoPage);
    memoLayout->addWidget(OptionMemo, 1);
    auto* splitForm = new QFormLayout;
    memoLayout->addLayout(splitForm);
    name = new QLineEdit(memoPage);
    splitForm->addRow(QStringLiteral("拆分数据:"), name);
    SplitChar = new QLineEdit(memoPage);
    splitForm->addRow(QStringLiteral("拆分字符:"), SplitChar);
    SplitStrBox = new QComboBox(memoPage);
    SplitStrBox->setEditable(true);
    SplitStrBox->setInsertPolicy(QComboBox::NoInsert);
    SplitStrBox->addItems({QStringLiteral("、"), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("\\"),
                           QStringLiteral("/"), QStringLiteral("-")});
    SplitStrBox->setCurrentIndex(0);
    splitForm->addRow(QStringLiteral("间隔符号:"), SplitStrBox);
    ChoiceGroup = new RadioGroup(QStringLiteral("选择方式"), {QStringLiteral("单选"), QStringLiteral("多选")}, memoPage);
    memoLayout->addWidget(ChoiceGroup);
    Pages->addWidget(memoPage);

    auto* fieldPage = new QWidget(Pages);
    auto* fieldLayout = new QHBoxLayout(fieldPage);
    auto* fieldBox = new QGroupBox(QStringLiteral("数据字段"), fieldPage);
    auto* fieldBoxLayout = new QVBoxLayout(fieldBox);
    FieldList = new SingleCheckList(fieldBox);
    fieldBoxLayout->addWidget(FieldList);
    fieldLayout->addWidget(fieldBox, 1);
    auto* fieldTimeBox = new QGroupBox(QStringLiteral("时间格式"), fieldPage);
    auto* fieldTimeLayout = new QVBoxLayout(fieldTimeBox);
    FieldTimeList = new SingleCheckList(fieldTimeBox);
    fieldTimeLayout->addWidget(FieldTimeList);
    fieldLayout->addWidget(fieldTimeBox, 1);
    Pages->addWidget(fieldPage);

    auto* timePage = new QWidget(Pages);
    auto* timeLayout = new QVBoxLayout(timePage);
    TimeList = new QListWidget(timePage);
    TimeList->setSelectionMode(QAbstractItemView::SingleSelection);
    timeLayout->addWidget(TimeList);
    Pages->addWidget(timePage);

    auto* groupPage = new QWidget(Pages);
    auto* groupLayout = new QVBoxLayout(groupPage);
    auto* filterForm = new QFormLayout;
    groupLayout->addLayout(filterForm);
    GroupFilter = new QLineEdit(groupPage);
    filterForm->addRow(QStringLiteral("模糊筛选"), GroupFilter);
    GroupList = new SingleCheckList(groupPage);
    groupLayout->addWidget(GroupList, 1);
    Pages->addWidget(groupPage);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    LibraryButton = new QPushButton(QStringLiteral("从基本元素库选择"), this);
    buttons->addWidget(LibraryButton);
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    // Enter in a box must not close the form half filled.
    for (QPushButton* b : {LibraryButton, OkButton, CancelButton}) b->setAutoDefault(false);

    // The designed state of a new element.
    Kind->SetItemIndex(FreeInput);
    MustGroup->SetItemIndex(1);
    ChoiceGroup->SetItemIndex(0);
    // The signal is connected further down, so the page of the starting kind has to be set by a
    // direct call.
    kindChanged(FreeInput);

    connect(Kind, &RadioGroup::ItemIndexChanged, this, &Tfm_KeyEdt::kindChanged);
    // Splitting follows a change of the separator, not of the text in name. That text is read at
    // this moment, so one preset by the creator is used too.
    connect(SplitChar, &QLineEdit::textChanged, this, &Tfm_KeyEdt::splitOptions);
    connect(GroupFilter, &QLineEdit::textChanged, this, &Tfm_KeyEdt::fillGroups);
    connect(LibraryButton, &QPushButton::clicked, this, &Tfm_KeyEdt::LibraryClick);
    connect(OkButton, &QPushButton::clicked, this, &Tfm_KeyEdt::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &Tfm_KeyEdt::CancelClick);
}

// Runs once per dialog. groups_ and defaults_ keep their rows, so that filtering and splitting can
// refill the widgets without another query.
void Tfm_KeyEdt::loadLists() {
    if (DMod && DMod->db) {
        db::Query q;
        if (DMod->db->Query(q,
                            QStringLiteral("select EMR_DataGroupID, EMR_DataGroup from Emr_DataGroup where IsUse = 1"
                                           " order by EMR_DataGroupID"),
                            true) > 0) {
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                groups_.append({q.field(QStringLiteral("EMR_DataGroupID")).toString(),
                                q.field(QStringLiteral("EMR_DataGroup")).toString()});
        }
    }
    fillGroups();

    const QStringList times = someDate(QStringLiteral("关键字时间格式"));
    for (const QString& t : times) {
        FieldTimeList->AddItem(t);
        TimeList->addItem(t);
    }
    defaults_ = someDate(QStringLiteral("关键字默认值"));
    fillDefaults();

    if (DMod && DMod->db) {
        db::Query q;
        bool ok = false;
        // The condition is false for every row, so the query brings the view's column names and no
        // data. A count of zero is the normal result here, which is why ok is asked instead.
        DMod->db->Query(q, QStringLiteral("select * from view_EMR_DOC_EMR_INFO where 1 = 2"), true, {}, &ok);
        if (ok)
            for (const QString& column : q.fieldNames()) FieldList->AddItem(column);
    }
}

// Puts the element's values into the filled form. A stored group, field or format that its list
// does not offer gets no tick.
void Tfm_KeyEdt::showKey(const TDocKey& key) {
    if (QListWidgetItem* g = GroupList->FindByData(key.DateGroupNo); g && !key.DateGroupNo.isEmpty()) GroupList->TickOnly(g);
    // The kind is set before the tests of Kind->ItemIndex() below. A caption that is not found
    // leaves the form at free input.
    if (const int k = Kind->IndexOf(key.kind); k >= 0) Kind->SetItemIndex(k);
    DefineBox->setCurrentText(key.DefineStr);
    MustGroup->SetItemIndex(key.Must ? 0 : 1);
    OptionMemo->setPlainText(key.datevalue.join(QLatin1Char('\n')));
    ChoiceGroup->SetItemIndex(key.IsMutile ? 1 : 0);
    SplitStrBox->setCurrentText(key.SplitStr);
    if (Kind->ItemIndex() == DataField) {
        if (QListWidgetItem* f = FieldList->FindByText(key.DateFiled)) FieldList->TickOnly(f);
        if (!key.DateFiledTimeFormate.isEmpty())
            if (QListWidgetItem* t = FieldTimeList->FindByText(key.DateFiledTimeFormate)) FieldTimeList->TickOnly(t);
    }
    if (Kind->ItemIndex() == TimeData) {
        // An element stored with the fallback yyyy-mm-dd selects no row when the list lacks that
        // text, and OK then stores the same fallback again.
        const QList<QListWidgetItem*> found = TimeList->findItems(key.TimeFormate, Qt::MatchExactly);
        if (!found.isEmpty()) TimeList->setCurrentItem(found.first());
    }
}

void Tfm_KeyEdt::kindChanged(int index) {
    Pages->setCurrentIndex(pageOf(index));
    SplitStrBox->setEnabled(index == FixedOptions);
    // The form is as large as the chosen kind's details: a kind without any leaves no
    // empty space the size of the largest page.
    for (int i = 0; i < Pages->count(); ++i) {
        const bool shown = i == Pages->currentIndex();
        // A stacked widget takes the largest size hint among its pages, and a page with the
        // Ignored policy counts as zero in it.
        Pages->widget(i)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                        shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    Pages->updateGeometry();
    if (layout()) layout()->activate();
    adjustSize();
}

// Rebuilds the list from groups_ at each change of the filter. A group stays when its number or
// its name contains the filter, in either letter case; an empty filter keeps all groups.
void Tfm_KeyEdt::fillGroups() {
    // A tick survives filtering as long as its group stays listed.
    const QListWidgetItem* was = GroupList->FirstTicked();
    // The number is copied out before clear(), which deletes the item that was points to.
    const QString ticked = was ? was->data(Qt::UserRole).toString() : QString();
    GroupList->clear();
    const QString filter = GroupFilter->text();
    for (const GroupRow& g : groups_) {
        if (!filter.isEmpty() && !g.id.contains(filter, Qt::CaseInsensitive) && !g.name.contains(filter, Qt::CaseInsensitive))
            continue;
        // Number and name run together, so group 12 named 体征 shows as 12体征. The number also goes
        // along as item data, where OkClick() and the next filtering read it.
        QListWidgetItem* item = GroupList->AddItem(g.id + g.name, g.id);
        if (!ticked.isEmpty() && g.id == ticked) item->setCheckState(Qt::Checked);
    }
}

void Tfm_KeyEdt::fillDefaults() {
    DefineBox->clear();
    DefineBox->addItems(defaults_);
    DefineBox->setCurrentText(QStringLiteral("/"));
}

// Cuts the text of name at each separator and offers the pieces as options and as default
// contents. With 红,黄,蓝 and a comma the memo gets three lines, replacing what it held. The default
// box gets its stored entries, the three pieces and the whole text, which becomes the current one.
void Tfm_KeyEdt::splitOptions() {
    // Without this reset each further change of the separator would add another set of pieces to
    // the box.
    fillDefaults();
    const QString whole = name->text();
    const QString separator = SplitChar->text();
    QStringList pieces;
    QString rest = whole;
    // An empty separator occurs nowhere: the whole text is the one option.
    for (qsizetype at; !separator.isEmpty() && (at = rest.indexOf(separator)) >= 0;) {
        // A piece between two separators is kept even when empty: a,,b gives a, an empty piece and
        // b.
        pieces << rest.left(at);
        rest = rest.mid(at + separator.size());
    }
    // What follows the last separator counts if it is more than blanks, so a,b, ends with b and no
    // empty option.
    if (!rest.trimmed().isEmpty()) pieces << rest;
    OptionMemo->setPlainText(pieces.join(QLatin1Char('\n')));
    DefineBox->addItems(pieces);
    DefineBox->addItem(whole);
    DefineBox->setCurrentText(whole);
}

QStringList Tfm_KeyEdt::optionLines() const {
    // One line per line of the box; a closing line break opens no further option.
    QString text = OptionMemo->toPlainText();
    // Splitting an empty text would give one empty option instead of none.
    if (text.isEmpty()) return {};
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// An empty result stands for no database, no such group or a blank UID alike; OkClick() answers
// each with a new identifier.
QString Tfm_KeyEdt::groupUid(const QString& id) const {
    if (!DMod || !DMod->db) return {};
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select UID from Emr_DataGroup where EMR_DataGroupID = ?"), true, {id}) <= 0)
        return {};
    return q.field(QStringLiteral("UID")).toString().trimmed();
}

// Each refusal returns before the element is made or changed, and the dialog stays open for
// another try.
void Tfm_KeyEdt::OkClick() {
    const int kind = Kind->ItemIndex();
    const QStringList options = optionLines();
    if (kind == Options || kind == FixedOptions) {
        // Lines of blanks only offer nothing to choose from.
        const bool any = std::any_of(options.begin(), options.end(), [](const QString& o) { return !o.trimmed().isEmpty(); });
        if (!any) return refuse(QStringLiteral("选择项数据为空！"));
    }
    const QListWidgetItem* field = FieldList->FirstTicked();
    if (kind == DataField && !field) return refuse(QStringLiteral("请选择关联数据字段！"));
    const QListWidgetItem* group = GroupList->FirstTicked();
    if (kind == DataGroup && !group) return refuse(QStringLiteral("请选择元素组！"));
    const QString groupId = group ? group->data(Qt::UserRole).toString() : QString();

    // The GUID is set for a new element alone; an edited one keeps its own, whatever kind or group
    // is chosen now.
    if (!EditedKey) {
        own_ = std::make_unique<TDocKey>();
        // Elements of one data group share its UID; a group without one gets an identifier
        // of its own rather than an empty tag that no item could carry.
        if (kind == DataGroup) own_->GUID = groupUid(groupId);
        if (own_->GUID.isEmpty()) own_->GUID = TDMod::NewGuid();
        EditedKey = own_.get();
    }
    TDocKey& k = *EditedKey;
    // Group and field are emptied for kinds that do not use them, so a change of kind leaves no
    // old link behind.
    k.DateGroupNo = kind == DataGroup ? groupId : QString();
    k.kind = Kind->ItemText(kind);
    k.DefineStr = DefineBox->currentText();
    k.resulttext = k.DefineStr;
    k.DateFiled = kind == DataField ? field->text() : QString();
    k.Must = MustGroup->ItemIndex() == 0;
    // These members, like the two time formats below, keep their old values under other kinds, so
    // a reader must look at the kind before using them.
    if (kind == Options || kind == FixedOptions) {
        k.datevalue = options;
        k.IsMutile = ChoiceGroup->ItemIndex() == 1;
        k.SplitStr = SplitStrBox->currentText();
    }
    if (kind == DataField) {
        const QListWidgetItem* t = FieldTimeList->FirstTicked();
        k.DateFiledTimeFormate = t ? t->text() : QString();
    }
    if (kind == TimeData) {
        const QList<QListWidgetItem*> chosen = TimeList->selectedItems();
        k.TimeFormate = chosen.isEmpty() ? kNoTime : chosen.first()->text();
    }
    accept();
}

void Tfm_KeyEdt::CancelClick() { reject(); }

void Tfm_KeyEdt::LibraryClick() {
    Tfm_Edt_PavrelElenment library(this, true);
    if (library.exec() != QDialog::Accepted || !library.ChosenElement) return;
    // The id is read while the library dialog still exists; the details are then fetched from the
    // database by that id.
    TakeBasicElement(library.ChosenElement->id);
}

// Changes the form and not the element, so the choice still has to pass OkClick(). Type 2 becomes
// free input with its default text, type 1 becomes 有备选项 with one option per line, type 3 becomes
// the data field kind, and a different type leaves the kind as it is. Without a database or a
// matching row nothing changes.
void Tfm_KeyEdt::TakeBasicElement(const QString& id) {
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select BasicElementTypeID, IsMultiSelect from EMR_BASICELEMENTTREE where id = ?"),
                        true, {id.toLongLong()}) <= 0)
        return;
    const int type = q.field(QStringLiteral("BasicElementTypeID")).toInt();
    const int multi = q.field(QStringLiteral("IsMultiSelect")).toInt();
    if (type == 2) {
        Kind->SetItemIndex(FreeInput);
        DefineBox->setCurrentText(Tfm_Edt_PavrelElenment::InputDefault(id));
    } else if (type == 1) {
        Kind->SetItemIndex(Options);
        OptionMemo->setPlainText(Tfm_Edt_PavrelElenment::SelectItems(id).join(QLatin1Char('\n')));
    } else if (type == 3) {
        Kind->SetItemIndex(DataField);   // the user ticks the field itself
    }
    ChoiceGroup->SetItemIndex(multi != 0 ? 1 : 0);
}
