/*
 * Edits the properties of one EMR_SUBMB row, either a new one or the one TemplateNo names. The
 * constructor builds the widgets, fills the lists from the database and then applies the presets
 * or the stored row, an order that matters because both select entries by searching the filled
 * lists. From then on the widgets hold the whole state: OkClick has refusal check them and save
 * write them back in one key transaction. Entry 0 of the department and item lists means no
 * restriction, and loading, checking and saving all test for that index.
 */
#include "design/Tfm_MbSubSx.h"

#include "core/Pyjm.h"
#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "elements/PostRow.h"
#include "platform/ui/RadioGroup.h"
#include "platform/db/DbQuery.h"
#include "references/Tfm_ICD10.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These texts are compared as well as shown. The kind is told by KindBox's current text, so a
// caller's kindText must match one of them exactly, or findText gives -1 and no kind is selected.
const QString kAll = QStringLiteral("全部");
const QString kStandard = QStringLiteral("标准模板");
const QString kPersonal = QStringLiteral("个人模板");

void refuse(const QString& text) { DMod->ErrorBox.ShowError(QStringLiteral("错误："), text); }

}  // namespace

// An empty TemplateNo, after trimming, is what marks a new sub-template, here as well as in
// refusal and save. A preset that its list does not contain leaves that box without a selection.
Tfm_MbSubSx::Tfm_MbSubSx(QWidget* owner, const QString& templateNo, const QString& kindText, const QString& itemName,
                         const QString& sectionName)
    : QDialog(owner), TemplateNo(templateNo.trimmed()) {
    setObjectName(QStringLiteral("Tfm_MbSubSx"));
    buildForm();
    fillLists();
    if (TemplateNo.isEmpty()) {
        if (!kindText.isEmpty()) KindBox->setCurrentIndex(KindBox->findText(kindText));
        if (!itemName.isEmpty()) ItemBox->setCurrentIndex(ItemBox->findText(itemName));
        if (!sectionName.isEmpty()) {
            SectionBox->setCurrentIndex(SectionBox->findText(sectionName));
            SectionEnabled->setChecked(true);
        }
    } else {
        loadSubTemplate();
    }
    // The signals connected in buildForm fire only on a change. A new sub-template without presets
    // changes neither the kind nor the check box, so both enabled states are set here once by
    // hand.
    kindChanged();
    SectionBox->setEnabled(SectionEnabled->isChecked());
}

void Tfm_MbSubSx::buildForm() {
    setWindowTitle(QStringLiteral("模板属性"));
    NameEdit = new QLineEdit(this);
    NameEdit->setMaxLength(50);
    QueryButton = new QPushButton(QStringLiteral("查询"), this);
    KindBox = new QComboBox(this);
    KindBox->addItems({kStandard, kPersonal});
    // Adding entries to an empty combo box selects the first one. Going back to -1 leaves the kind
    // open until a preset, the stored row or the user sets it.
    KindBox->setCurrentIndex(-1);
    ItemBox = new QComboBox(this);
    DepartmentBox = new QComboBox(this);
    UserBox = new QComboBox(this);
    PyEdit = new QLineEdit(this);
    SexGroup = new RadioGroup(QStringLiteral("适应性别"),
                              {QStringLiteral("通用模板"), QStringLiteral("男性模板"), QStringLiteral("女性模板")}, this);
    SexGroup->SetItemIndex(0);
    SectionBox = new QComboBox(this);
    SectionBox->addItems({QStringLiteral("主诉"), QStringLiteral("现病史"), QStringLiteral("既往史"), QStringLiteral("体格检查"),
                          QStringLiteral("个人史"), QStringLiteral("月经史"), QStringLiteral("婚姻生育史")});
    SectionBox->setCurrentIndex(-1);
    SectionEnabled = new QCheckBox(QStringLiteral("启用"), this);
    OkButton = new QPushButton(QStringLiteral("确 定"), this);
    CancelButton = new QPushButton(QStringLiteral("退  出"), this);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would otherwise press
    // one of them.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    QueryButton->setAutoDefault(false);

    auto* fields = new QFormLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(NameEdit, 1);
    nameRow->addWidget(QueryButton);
    fields->addRow(QStringLiteral("模板名称"), nameRow);
    fields->addRow(QStringLiteral("模板类型"), KindBox);
    fields->addRow(QStringLiteral("所属业务域"), ItemBox);
    fields->addRow(QStringLiteral("所属科室"), DepartmentBox);
    fields->addRow(QStringLiteral("用户"), UserBox);
    fields->addRow(QStringLiteral("拼音简码"), PyEdit);
    fields->addRow(SexGroup);
    auto* sectionRow = new QHBoxLayout;
    sectionRow->addWidget(SectionBox, 1);
    sectionRow->addWidget(SectionEnabled);
    fields->addRow(QStringLiteral("文档段"), sectionRow);
    // The section comes only from the caller's preset or the stored row.
    SectionBox->hide();
    // Hidden widgets keep working: save still writes their values and refusal still checks them.
    // The row's label belongs to the form layout and has to be hidden separately.
    SectionEnabled->hide();
    fields->labelForField(sectionRow)->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Each change of the name replaces the pinyin code, including one typed by hand. Code that
    // sets both must therefore set the name first, as loadSubTemplate does.
    connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString& name) { PyEdit->setText(Pyjm().PyjmOfText(name)); });
    connect(KindBox, &QComboBox::currentIndexChanged, this, &Tfm_MbSubSx::kindChanged);
    connect(SectionEnabled, &QCheckBox::toggled, SectionBox, &QWidget::setEnabled);
    connect(QueryButton, &QPushButton::clicked, this, &Tfm_MbSubSx::QueryClick);
    connect(OkButton, &QPushButton::clicked, this, &Tfm_MbSubSx::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &Tfm_MbSubSx::CancelClick);
}

// Runs after buildForm and before anything is selected. The department and user start at those of
// DMod->person, or at no selection if the list lacks them, while the item starts empty so that a
// new sub-template needs a deliberate choice.
void Tfm_MbSubSx::fillLists() {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select bh, ksmc from EMR_KB"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            departments_.push_back({q.field(QStringLiteral("bh")).toString(), q.field(QStringLiteral("ksmc")).toString()});
    // Must stay the first entry: it carries no data, and index 0 is what the rest of the class
    // tests for.
    DepartmentBox->addItem(kAll);
    for (const TKSDate& d : departments_) DepartmentBox->addItem(d.ksmc, d.bh);
    DepartmentBox->setCurrentIndex(DepartmentBox->findText(DMod->person.ksmc));

    ItemBox->addItem(kAll);
    db::Query items;
    DMod->db->OpenEnabledItems(items);
    if (items.isOpen())
        for (bool more = items.first(); more && !items.eof(); more = items.next())
            ItemBox->addItem(items.field(QStringLiteral("mc")).toString(), items.field(QStringLiteral("id")).toString());
    ItemBox->setCurrentIndex(-1);

    if (DMod->db->Query(q, QStringLiteral("select GZKH, XM from EMR_YHB"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            UserBox->addItem(q.field(QStringLiteral("XM")).toString(), q.field(QStringLiteral("GZKH")).toString());
    UserBox->setCurrentIndex(UserBox->findText(DMod->person.XM));
}

// An entry after "全部" that carries the value, or -1.
static int entryAfterAll(const QComboBox* box, const QString& value) {
    // Starts at 1 because entry 0 has no data and would compare equal to an empty value.
    for (int i = 1; i < box->count(); ++i)
        if (box->itemData(i).toString() == value) return i;
    return -1;
}

// Copies the stored row into the widgets. If the query returns no row, they keep what fillLists
// and buildForm put there, and save later finds out whether the row exists.
void Tfm_MbSubSx::loadSubTemplate() {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from EMR_SUBMB where SUBMBBH = ?"), true, {TemplateNo}) <= 0) return;
    const auto text = [&q](const char* field) { return q.field(QString::fromUtf8(field)).toString(); };
    // A null Kind is kept apart as -1, since toInt would turn it into 0, the standard kind.
    const int kind = q.field(QStringLiteral("Kind")).isNull() ? -1 : q.field(QStringLiteral("Kind")).toInt();
    // Kind 2 has no entry of its own. It shows as the standard kind, and the department box at
    // index 0 carries the rest of its meaning, from which storedKind derives 2 again.
    KindBox->setCurrentIndex(kind == 0 || kind == 2 ? 0 : kind == 1 ? 1 : -1);
    NameEdit->setText(text("SUBMBMC"));
    SectionBox->setCurrentIndex(SectionBox->findText(text("Doc")));
    SectionEnabled->setChecked(q.field(QStringLiteral("DocEnable")).toInt() != 0);
    const QString ksNo = text("ksNo");
    if (ksNo.isEmpty()) {
        DepartmentBox->setCurrentIndex(0);
    } else if (const int at = entryAfterAll(DepartmentBox, ksNo); at > 0) {
        DepartmentBox->setCurrentIndex(at);
    }
    // An empty number stands for entry 0, as save writes it. A number that is no longer listed
    // leaves the item unselected, so refusal asks for a choice before the row can be saved.
    const QString ywyNo = text("ywyNo");
    if (ywyNo.isEmpty()) {
        ItemBox->setCurrentIndex(0);
    } else if (const int at = entryAfterAll(ItemBox, ywyNo); at > 0) {
        ItemBox->setCurrentIndex(at);
    }
    // Only a personal row has its user read back. For the others the box keeps the preselected
    // person, ready if the kind is switched.
    if (kind == 1) UserBox->setCurrentIndex(UserBox->findData(text("yhNO")));
    // The stored code stays as it was, even where the name's code would differ.
    PyEdit->setText(text("Py"));
    const int sex = q.field(QStringLiteral("sexfiter")).toInt();
    // Anything other than 0 or 1 shows as the third choice, so a stored 2 and a stored 5 look
    // alike.
    SexGroup->SetItemIndex(sex == 0 ? 0 : sex == 1 ? 1 : 2);
}

// Disabling the box keeps its selection, but save writes the user only for the personal kind.
void Tfm_MbSubSx::kindChanged() { UserBox->setEnabled(KindBox->currentText() == kPersonal); }

void Tfm_MbSubSx::QueryClick() {
    // A caller's own picker replaces the built-in list entirely. Cancelling either one leaves name
    // and code untouched; a pick sets the name, which also renews the pinyin code through
    // textChanged.
    if (PickDiagnosis) {
        QString name, code;
        if (!PickDiagnosis(this, name, code)) return;
        Icd10Code = code;
        NameEdit->setText(name);
        return;
    }
    Tfm_ICD10 icd(this, QStringLiteral("子模板设计"));
    if (icd.exec() != QDialog::Accepted) return;
    Icd10Code = icd.PickedCode;
    NameEdit->setText(icd.PickedText);
}

int Tfm_MbSubSx::storedKind() const {
    // The department is tested first, so entry 0 gives 2 whatever the kind box says: a personal
    // template for all departments yields 2, not 1.
    if (DepartmentBox->currentIndex() == 0) return 2;
    return KindBox->currentText() == kStandard ? 0 : 1;
}

// Runs the checks that need no database first and returns at the first failure, so the user sees
// one message at a time.
QString Tfm_MbSubSx::refusal() const {
    const QString name = NameEdit->text().trimmed();
    if (name.isEmpty()) return QStringLiteral("模板名称不能为空！");
    if (ItemBox->currentIndex() < 0) return QStringLiteral("所属业务域不能为空！");
    if (SectionEnabled->isChecked() && SectionBox->currentIndex() < 0) return QStringLiteral("文档段不能为空！");
    const QString kind = KindBox->currentText();
    if (kind == kPersonal && UserBox->currentIndex() < 0) return QStringLiteral("个人模板请选择用户!");
    // Only a new sub-template is checked for a duplicate. An existing one would otherwise find its
    // own row and could not be saved.
    if (!TemplateNo.isEmpty()) return {};
    QString sql = QStringLiteral("select SUBMBBH from EMR_SUBMB where trim(SUBMBMC) = ? and ywy = ? and ksName = ?"
                                 " and sexfiter = ?");
    // A duplicate must agree in name, item, department and sex, so the same name may be used again
    // for another department. The item and department are compared by shown text, which save
    // stores in ywy and ksName.
    QVariantList values{name, ItemBox->currentText(), DepartmentBox->currentText(), SexGroup->ItemIndex()};
    // With no kind selected the condition is left out, and a row of any kind counts as a
    // duplicate.
    if (kind == kStandard || kind == kPersonal) {
        sql += QStringLiteral(" and Kind = ?");
        values << storedKind();
    }
    db::Query q;
    if (DMod->db->Query(q, sql, true, values) > 0) return QStringLiteral("模板名称已存在!");
    return {};
}

// The dialog closes only after a successful save. On a refusal or a failed save it stays open with
// the entries intact, so the user can correct them and try again.
void Tfm_MbSubSx::OkClick() {
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        refuse(refused);
        return;
    }
    if (!save()) return;
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("操作成功！"));
    accept();
}

void Tfm_MbSubSx::CancelClick() { reject(); }

bool Tfm_MbSubSx::save() {
    const bool fresh = TemplateNo.isEmpty();
    // A new number is taken under the table's lock, so two workstations never share one.
    KeyTransaction t(DMod->db->MainConnection, QStringLiteral("EMR_SUBMB"));
    if (!t.Begin()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), t.Error());
        return false;
    }
    // Must come after Begin, because the number is only reserved while the lock is held. An
    // existing row keeps its number.
    const QString number = fresh ? DMod->NextSerialNo(QStringLiteral("EMR_SUBMB"), QStringLiteral("SUBMBBH"), 6, false)
                                 : TemplateNo;
    db::Query q;
    bool ok = false;
    const int n = DMod->db->Query(q, QStringLiteral("select * from EMR_SUBMB where SUBMBBH = ?"), true, {number}, &ok);
    if (!ok) return false;
    // An existing number without a row means the row has gone since the dialog opened. Saving
    // stops here instead of creating it again.
    if (!fresh && n == 0) {
        refuse(QStringLiteral("模板不存在！"));
        return false;
    }
    // Any index other than 1 or 2, such as -1 for no choice, is stored as 0, the general template.
    const int sex = SexGroup->ItemIndex() == 1 || SexGroup->ItemIndex() == 2 ? SexGroup->ItemIndex() : 0;
    RowValues values = {
        {QStringLiteral("SUBMBBH"), number},
        {QStringLiteral("Kind"), KindBox->currentText() == kStandard ? 0 : 1},
        {QStringLiteral("SUBMBMC"), NameEdit->text().trimmed()},
        {QStringLiteral("Zhxgr"), DMod->person.XM},
        {QStringLiteral("zhxgrq"), QDateTime::currentDateTime()},
        {QStringLiteral("Doc"), SectionBox->currentText()},
        {QStringLiteral("DocEnable"), SectionEnabled->isChecked() ? 1 : 0},
    };
    // Kind is listed again here with 2, the same value storedKind gives the duplicate check; the
    // two must stay in step. With no department selected, neither department column is among the
    // values.
    if (DepartmentBox->currentIndex() == 0) {
        values << qMakePair(QStringLiteral("Kind"), QVariant(2)) << qMakePair(QStringLiteral("ksNo"), QVariant(QString()))
               << qMakePair(QStringLiteral("ksName"), QVariant(kAll));
    } else if (DepartmentBox->currentIndex() > 0) {
        values << qMakePair(QStringLiteral("ksNo"), DepartmentBox->currentData())
               << qMakePair(QStringLiteral("ksName"), QVariant(DepartmentBox->currentText()));
    }
    // Entry 0 is stored as an empty number together with its shown text, and loadSubTemplate turns
    // the empty number back into entry 0.
    values << qMakePair(QStringLiteral("ywyNo"), QVariant(ItemBox->currentIndex() == 0 ? QString() : ItemBox->currentData().toString()))
           << qMakePair(QStringLiteral("ywy"), QVariant(ItemBox->currentText()))
           << qMakePair(QStringLiteral("Py"), QVariant(PyEdit->text()))
           << qMakePair(QStringLiteral("sexfiter"), QVariant(sex));
    if (KindBox->currentText() == kPersonal)
        values << qMakePair(QStringLiteral("yhNO"), UserBox->currentData())
               << qMakePair(QStringLiteral("yhName"), QVariant(UserBox->currentText()));

    if (!PostRow(q, fresh, values)) return false;
    if (!t.Commit()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), t.Error());
        return false;
    }
    // Set only after the commit. After a failure TemplateNo stays empty, so the next OK still
    // counts as new and takes a number afresh.
    TemplateNo = number;
    return true;
}
