/*
 * Splits a piece of text into candidate values, stores them as a new element key and puts the
 * key's default text into the page. Typing a separator drives SplitValues, which refills both the
 * values box and the default list; the user may then edit either by hand. bu_okClick gathers the
 * boxes into a TElementKey, with KindNo turning the two choices into one kind number. The page is
 * touched only after the key has been stored, and a failed store leaves the dialog open with its
 * contents.
 */
#include "elements/Tfm_QuickSetKey.h"

#include "document/TElementKey.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kOptions = QStringLiteral("有备选项");
const QString kFixed = QStringLiteral("固定选项");

// NoInsert keeps typed text from becoming a list entry on Enter; currentText still returns what
// was typed, so free text works as well as a pick.
QComboBox* editableBox(QWidget* parent, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

}  // namespace

Tfm_QuickSetKey::Tfm_QuickSetKey(QWidget* owner, const QString& keyNo, richtext::PageView* editor)
    : QDialog(owner), keyno(keyNo), edit(editor) {
    setObjectName(QStringLiteral("Tfm_QuickSetKey"));
    setWindowTitle(QStringLiteral("快速设置关键字"));
    setModal(true);
    setFixedSize(352, 432);

    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages, 1);
    auto* page = new QWidget(Pages);
    Pages->addTab(page, QStringLiteral("常规属性"));
    auto* form = new QFormLayout(page);

    name = new QLineEdit(page);
    form->addRow(QStringLiteral("折分数据:"), name);
    suiEdit1 = new QLineEdit(page);
    form->addRow(QStringLiteral("折分字符:"), suiEdit1);
    type = new QComboBox(page);
    type->addItems({kOptions, kFixed});
    // Adding items to an empty box selects the first one. Clearing that leaves the kind unchosen,
    // which KindNo reports as free input.
    type->setCurrentIndex(-1);
    form->addRow(QStringLiteral("关键字类型:"), type);
    SelLines = new QPlainTextEdit(page);
    form->addRow(QStringLiteral("关键字:"), SelLines);
    defaultname = editableBox(page, {QStringLiteral(" /"), QStringLiteral(" 无"), QStringLiteral("正常")});
    form->addRow(QStringLiteral("缺省内容:"), defaultname);
    split = editableBox(page, {QStringLiteral("、"), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("\\"),
                               QStringLiteral("/"), QStringLiteral("-")});
    // No separator is preset while "单选" is the choice; selectClick fills one in for "多选".
    split->setCurrentIndex(-1);
    auto* splitRow = new QHBoxLayout;
    splitRow->addWidget(split, 1);
    auto* note = new QLabel(QStringLiteral("注:复选标志为\"多选\"时此选项有效"), page);
    note->setStyleSheet(QStringLiteral("color: red"));
    splitRow->addWidget(note);
    form->addRow(QStringLiteral("间隔符号:"), splitRow);

    auto* choice = new QGroupBox(QStringLiteral("复选标志"), page);
    auto* choiceLayout = new QHBoxLayout(choice);
    select = new QButtonGroup(choice);
    SingleButton = new QRadioButton(QStringLiteral("单选"), choice);
    MultiButton = new QRadioButton(QStringLiteral("多选"), choice);
    select->addButton(SingleButton, 0);
    select->addButton(MultiButton, 1);
    choiceLayout->addWidget(SingleButton);
    choiceLayout->addWidget(MultiButton);
    // idClicked fires only for a user's click, so this initial check does not run selectClick.
    SingleButton->setChecked(true);
    form->addRow(choice);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    bu_ok = new QPushButton(QStringLiteral("确定"), this);
    bu_cancale = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(bu_ok);
    buttons->addWidget(bu_cancale);
    // Enter in a box must not store a half-made key.
    for (QPushButton* b : {bu_ok, bu_cancale}) b->setAutoDefault(false);

    // Each change of the separator splits again from the full source text and replaces hand edits
    // in the values box.
    connect(suiEdit1, &QLineEdit::textChanged, this, &Tfm_QuickSetKey::suiEdit1Change);
    connect(select, &QButtonGroup::idClicked, this, &Tfm_QuickSetKey::selectClick);
    connect(bu_ok, &QPushButton::clicked, this, &Tfm_QuickSetKey::bu_okClick);
    connect(bu_cancale, &QPushButton::clicked, this, &Tfm_QuickSetKey::bu_cancaleClick);
}

Tfm_QuickSetKey::~Tfm_QuickSetKey() = default;

// `chars` is matched as one whole string, not as a set of characters: with "、," only that pair
// splits. "a,b,,c" at "," gives "a", "b", "" and "c", so empty middle pieces stay, while a blank
// remainder, as after "a,b,", is dropped.
void Tfm_QuickSetKey::SplitValues(const QString& text, const QString& chars) {
    SelLines->clear();
    defaultname->clear();
    QStringList values;
    QString rest = text;
    // The isEmpty test must come first: an empty string is found at 0 and removes nothing, so the
    // loop would never end. Without a separator the whole text becomes the single value.
    for (int at; !chars.isEmpty() && (at = int(rest.indexOf(chars))) >= 0;) {
        values << rest.left(at);
        rest = rest.mid(at + chars.size());
    }
    if (!rest.trimmed().isEmpty()) values << rest;
    SelLines->setPlainText(values.join(QLatin1Char('\n')));
    defaultname->addItems(values);
    defaultname->addItem(text);
    // The old default went with its list; the user picks one of the new values.
    defaultname->setCurrentIndex(-1);
}

void Tfm_QuickSetKey::suiEdit1Change() { SplitValues(name->text(), suiEdit1->text()); }

void Tfm_QuickSetKey::selectClick() {
    // Overwrites any separator already entered with the first entry, "、". Going back to "单选"
    // leaves it in place.
    if (MultiButton->isChecked()) split->setCurrentIndex(0);
}

// The single or multiple choice counts only for "有备选项"; the other kinds ignore the radio buttons.
int Tfm_QuickSetKey::KindNo() const {
    const QString kind = type->currentText();
    if (kind == kOptions) return MultiButton->isChecked() ? TElementKey::MultipleChoice : TElementKey::SingleChoice;
    if (kind == kFixed) return TElementKey::FixedOptions;
    return TElementKey::FreeInput;
}

QStringList Tfm_QuickSetKey::ValueLines() const {
    const QString text = SelLines->toPlainText();
    // Splitting an empty string would yield one empty value instead of none.
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

void Tfm_QuickSetKey::bu_okClick() {
    TElementKey key;
    key.KNAME = name->text();
    key.KeyKind = KindNo();
    key.definestr = defaultname->currentText();
    key.sperotstr = split->currentText();
    key.bemuset = false;
    // For a kind without options, text left in the values box is not put into the key.
    if (TElementKey::HasOptions(key.KeyKind)) key.values = ValueLines();
    QString error;
    if (!key.Store(QString(), &error)) {
        // Nothing was stored; the user may try again or cancel.
        ui::MessageBox::error(QStringLiteral("数据库错误"), error);
        return;
    }
    // Without an editor the key is still stored and the dialog accepted; only the insertion is
    // skipped.
    if (edit)
        TElementKey::PutItem(*edit, key.definestr,
                             TElementKey::Tag(key.KeyNo, QStringLiteral(" "), key.sperotstr, key.KeyKind,
                                              QStringLiteral(" ")));
    accept();
}

void Tfm_QuickSetKey::bu_cancaleClick() { reject(); }
