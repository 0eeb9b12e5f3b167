/*
 * Edits the properties of one row of Emr_BlGSNew, or adds a row, under rules that vary with
 * Options. An empty TemplateNo marks a new template throughout: it decides whether the constructor
 * loads a row, which checks refusal() makes and whether save() inserts or updates. The save button
 * runs refusal() and then save(), and the dialog is accepted when both succeed. DMod and its
 * database must be set before the form is built.
 */
#include "elements/Tfm_MdSx.h"

#include "core/TDMod.h"
#include "elements/PostRow.h"
#include "platform/ui/RadioGroup.h"
#include "platform/db/DbQuery.h"
#include "shell/TEmrRz.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kBasicInformationItem = QStringLiteral("62");

void refuse(const QString& text) { DMod->ErrorBox.ShowError(QStringLiteral("错误："), text); }

// The log is the program's writer when there is one.
void writeLog(const QString& type, const QString& content) {
    // The local writer stands in when EmrRz is null, so the call below needs no second path.
    TEmrRz own;
    TEmrRz* log = EmrRz ? EmrRz : &own;
    log->WriteLog(type, content, DMod->person.XM, DMod->person.GZKH);
}

}  // namespace

Tfm_MdSx::Options Tfm_MdSx::Options::Doctor() { return {}; }

Tfm_MdSx::Options Tfm_MdSx::Options::Nurse() {
    Options o;
    o.basicInformationRule = false;
    return o;
}

// Builds on Nurse(), so a switch changed there changes here too; the basic-information rule is off
// in both.
Tfm_MdSx::Options Tfm_MdSx::Options::RecordsOffice() {
    Options o = Nurse();
    o.departmentList = false;
    return o;
}

// Starts from the defaults and not from Nurse(), so the basic-information rule and the department
// list stay on.
Tfm_MdSx::Options Tfm_MdSx::Options::Administration() {
    Options o;
    o.writeLog = false;
    o.newTemplatesPersonal = false;
    o.kindFromStoredKind = false;
    return o;
}

// The lists are filled before the row is loaded, because loadTemplate() finds department and item
// by searching them. A templateNo of blanks is trimmed to nothing and so opens a new template.
Tfm_MdSx::Tfm_MdSx(QWidget* owner, const QString& templateNo, const Options& options)
    : QDialog(owner), TemplateNo(templateNo.trimmed()), options_(options) {
    if (EmrRz) EmrRz->SetModule(QStringLiteral("模板管理"));
    buildForm();
    fillLists();
    // save() writes this value when no kind button is checked: 2 for a new template, 0 for an
    // existing one, unless the caller sets another.
    Kind = TemplateNo.isEmpty() ? PersonalKind : StandardKind;
    if (!TemplateNo.isEmpty()) {
        loadTemplate();
    } else if (options_.newTemplatesPersonal) {
        RadioButton1->setEnabled(false);
        RadioButton2->setEnabled(false);
        chooseKind(RadioButton3);
    }
    // The department list opens only with a specialty template chosen.
    ComboBox2->setEnabled(false);
}

void Tfm_MdSx::buildForm() {
    setWindowTitle(QStringLiteral("模板属性"));
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(50);
    ComboBox1 = new QComboBox(this);
    RadioGroup1 = new RadioGroup(QStringLiteral("适应性别"),
                                 {QStringLiteral("通用模板"), QStringLiteral("男性模板"), QStringLiteral("女性模板")}, this);
    RadioGroup1->SetItemIndex(0);
    CheckBox1 = new QCheckBox(QStringLiteral("是否多份"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("是否必须"), this);
    auto* kindBox = new QGroupBox(QStringLiteral("模板类别"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("专科模板"), kindBox);
    RadioButton2 = new QRadioButton(QStringLiteral("标准模板"), kindBox);
    RadioButton3 = new QRadioButton(QStringLiteral("个人模板"), kindBox);
    kinds_ = new QButtonGroup(this);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3}) kinds_->addButton(b);
    auto* kindLayout = new QHBoxLayout(kindBox);
    kindLayout->addWidget(RadioButton1);
    kindLayout->addWidget(RadioButton2);
    kindLayout->addWidget(RadioButton3);
    ComboBox2 = new QComboBox(this);
    Edit2 = new QLineEdit(this);
    Edit2->setMaxLength(200);
    suiButton1 = new QPushButton(QStringLiteral("保  存"), this);
    suiButton2 = new QPushButton(QStringLiteral("退  出"), this);
    suiButton1->setDefault(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("模板名称:"), Edit1);
    fields->addRow(QStringLiteral("所属业务域:"), ComboBox1);
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBox1);
    flags->addWidget(CheckBox2);
    flags->addStretch();
    fields->addRow(RadioGroup1);
    fields->addRow(flags);
    fields->addRow(kindBox);
    fields->addRow(QStringLiteral("科    室:"), ComboBox2);
    fields->addRow(QStringLiteral("备    注:"), Edit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // The box is hidden rather than left out, so the other methods can use ComboBox2 without a
    // test. Its label exists once addRow() above has run.
    if (!options_.departmentList) {
        ComboBox2->hide();
        fields->labelForField(ComboBox2)->hide();
    }

    connect(suiButton1, &QPushButton::clicked, this, &Tfm_MdSx::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_MdSx::suiButton2Click);
    connect(kinds_, &QButtonGroup::buttonClicked, this, [this] { KindClick(); });
}

void Tfm_MdSx::fillLists() {
    db::Query q;
    if (options_.departmentList && DMod->db->Query(q, QStringLiteral("select ksmc from EMR_KB"), true) > 0)
        for (bool more = q.first(); more; more = q.next()) ComboBox2->addItem(q.field(QStringLiteral("ksmc")).toString());
    // The first item added to an empty combo box becomes the current one; the reset leaves the box
    // without a choice. ComboBox1 gets the same reset below, and refusal() depends on it to ask
    // for an item.
    ComboBox2->setCurrentIndex(-1);
    db::Query items;
    DMod->db->OpenEnabledItems(items);
    if (items.isOpen())
        for (bool more = items.first(); more; more = items.next())
            ComboBox1->addItem(items.field(QStringLiteral("mc")).toString(), items.field(QStringLiteral("id")).toString());
    ComboBox1->setCurrentIndex(-1);
}

void Tfm_MdSx::loadTemplate() {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_BlGSNew where GSBH = ?"), true, {TemplateNo.toLongLong()}) <= 0)
        return;
    const auto text = [&](const char* field) { return q.field(QString::fromUtf8(field)).toString(); };
    Edit1->setText(text("GsMc"));
    Edit2->setText(text("BZ"));
    const int sex = q.field(QStringLiteral("SexFiter")).toInt();
    // A value other than 1 or 2 shows as 0, the general template.
    RadioGroup1->SetItemIndex(sex == 1 || sex == 2 ? sex : 0);
    CheckBox1->setChecked(q.field(QStringLiteral("IsSingle")).toInt() != 0);
    CheckBox2->setChecked(q.field(QStringLiteral("MustFiter")).toInt() != 0);
    // A department name outranks the stored kind: a row that has one is shown as a specialty
    // template even if its kind says 0.
    const QString specialist = text("SpecialistName");
    if (!specialist.trimmed().isEmpty()) {
        chooseKind(RadioButton1);
        ComboBox2->setCurrentIndex(ComboBox2->findText(specialist));
    } else if (options_.kindFromStoredKind && !q.field(QStringLiteral("kind")).isNull()) {
        const int kind = q.field(QStringLiteral("kind")).toInt();
        if (kind == StandardKind) chooseKind(RadioButton2);
        if (kind == PersonalKind) chooseKind(RadioButton3);
    }
    // An item that is not in the list gives -1, and refusal() then asks for a new choice before
    // saving.
    ComboBox1->setCurrentIndex(ComboBox1->findData(text("YWHDNO")));
}

// setChecked() does not raise buttonClicked, so KindClick() is called by hand to bring the
// department list into line.
void Tfm_MdSx::chooseKind(QRadioButton* button) {
    button->setChecked(true);
    KindClick();
}

void Tfm_MdSx::KindClick() {
    const bool specialty = RadioButton1->isChecked();
    ComboBox2->setEnabled(specialty);
    if (!specialty) ComboBox2->setCurrentIndex(-1);
}

int Tfm_MdSx::chosenKind() const {
    if (RadioButton2->isChecked()) return StandardKind;
    if (RadioButton1->isChecked()) return SpecialtyKind;
    if (RadioButton3->isChecked()) return PersonalKind;
    return -1;
}

// Makes its checks in order, the two required fields first and the database lookups after them. It
// changes nothing in the form or the table.
QString Tfm_MdSx::refusal() const {
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) return QStringLiteral("模板名称不能为空！");
    const QString item = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentData().toString();
    if (item.isEmpty()) return QStringLiteral("所属业务域不能为空！");
    db::Query q;
    if (options_.basicInformationRule && item == kBasicInformationItem) {
        const bool fresh = TemplateNo.isEmpty();
        // The bound values must match the placeholders, one for a new template and two for an
        // existing one. The second leaves the template itself out: number 15 in item 62 looks for
        // rows other than 15 and so can be saved again.
        const int n = DMod->db->Query(
            q, QStringLiteral("select GSBH from Emr_BlGSNew where YWHDNO = ?") + (fresh ? QString() : QStringLiteral(" and GSBH <> ?")),
            true, fresh ? QVariantList{item} : QVariantList{item, TemplateNo.toLongLong()});
        if (n > 0) return QStringLiteral("基础信息模板已存在!");
    }
    // Stored names may carry blanks; they are compared without them.
    if (TemplateNo.isEmpty() &&
        DMod->db->Query(q, QStringLiteral("select GSBH from Emr_BlGSNew where trim(GsMc) = ?"), true, {name}) > 0)
        return QStringLiteral("模板名称已存在!");
    return {};
}

void Tfm_MdSx::suiButton1Click() {
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        refuse(refused);
        return;
    }
    if (save()) accept();
}

void Tfm_MdSx::suiButton2Click() { reject(); }

// Opens the target row, or an empty result with the table's columns for a new one, and has
// PostRow() write the values through it. When it returns false, TemplateNo and OperationType are
// as they were.
bool Tfm_MdSx::save() {
    const bool fresh = TemplateNo.isEmpty();
    db::Query q;
    bool ok = false;
    const int n = fresh ? DMod->db->Query(q, QStringLiteral("select * from Emr_BlGSNew where 1 = 2"), true, {}, &ok)
                        : DMod->db->Query(q, QStringLiteral("select * from Emr_BlGSNew where GSBH = ?"), true,
                                          {TemplateNo.toLongLong()}, &ok);
    // Zero rows are normal for a new template, so failure is read from ok and not from the count.
    if (!ok) return false;
    if (!fresh && n == 0) {
        refuse(QStringLiteral("模板不存在！"));
        return false;
    }
    const int chosen = chosenKind();
    if (chosen >= 0) Kind = chosen;
    const int sex = RadioGroup1->ItemIndex() == 1 || RadioGroup1->ItemIndex() == 2 ? RadioGroup1->ItemIndex() : 0;
    // Emptied for the other kinds, because a name left in the row would make loadTemplate() show a
    // specialty template again.
    const QString specialist = chosen == SpecialtyKind ? ComboBox2->currentText() : QString();
    const RowValues values = {
        {QStringLiteral("GsMc"), Edit1->text()},
        {QStringLiteral("YWHDNO"), ComboBox1->currentData().toString()},
        {QStringLiteral("SexFiter"), sex},
        {QStringLiteral("Zhxgr"), DMod->person.XM},
        {QStringLiteral("zhxgrq"), QDateTime::currentDateTime()},
        {QStringLiteral("BZ"), Edit2->text()},
        {QStringLiteral("IsSingle"), CheckBox1->isChecked() ? 1 : 0},
        {QStringLiteral("MustFiter"), CheckBox2->isChecked() ? 1 : 0},
        {QStringLiteral("kind"), Kind},
        {QStringLiteral("SpecialistName"), specialist},
    };
    if (!PostRow(q, fresh, values)) return false;
    OperationType = fresh ? QStringLiteral("新增") : QStringLiteral("修改");
    // The row just posted, never a namesake found by name and item.
    if (fresh) TemplateNo = q.lastInsertKey().toString();
    if (options_.writeLog) {
        // Ordered by the kind constants 0, 1 and 2, not by the buttons on the form. Saving a new
        // specialty template logs 新增, its name and (专科模板); without a checked button the suffix is
        // left out.
        static const char* const suffixes[] = {"(标准模板)", "(专科模板)", "(个人模板)"};
        writeLog(OperationType, OperationType + Edit1->text() + (chosen >= 0 ? QString::fromUtf8(suffixes[chosen]) : QString()));
    }
    return true;
}
