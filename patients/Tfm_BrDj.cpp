/*
 * Registers a new hospital stay or edits an existing one in EMR_DOC_EMR_INFO. The constructor
 * builds the form, loads the identity card library and the lists, then either fills the fields
 * from the stored stay or sets the defaults of a new one; that order matters, because setting a
 * field can fire handlers that fill others. Birth date, age, sex and native place can be derived
 * from a typed identity number. Saving checks the input first, then writes through saveNew or
 * saveEdit, which share writeFields and each run in one transaction, and logs only what was
 * committed.
 */
#include "patients/Tfm_BrDj.h"

#include "core/KeyTransaction.h"
#include "outside/Cardpeek/Cardpeek.h"
#include "outside/Cardpeek/IdentityCheck.h"
#include "platform/db/DbQuery.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/ui/MessageBox.h"
#include "references/Tfm_ICD10.h"
#include "shell/TEmrRz.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both states are stored in PeopleEmrState and compared there as text, so a changed wording would
// no longer match the rows already saved.
const QString kIn = QStringLiteral("在院");
const QString kOut = QStringLiteral("出院");
const QString kError = QStringLiteral("错误：");
const QString kStay = QStringLiteral("EMR_DOC_EMR_INFO");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kWrongCheck = QStringLiteral("身份证号码校验位不正确");

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable = true) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    // Typed text stays in the edit line and does not become a new list item when Enter is pressed,
    // so the list keeps to its code table.
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QSpinBox* spin(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // QSpinBox forces values into this range, so a stored age part above 999 would show as 999.
    s->setRange(0, 999);
    s->setFixedWidth(52);
    return s;
}

QDateTimeEdit* picker(QWidget* parent, const char* name) {
    auto* p = new QDateTimeEdit(parent);
    p->setObjectName(QLatin1String(name));
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    p->setCalendarPopup(true);
    return p;
}

// Fills a drop-down from a code table as the data module's list filler does (in the order
// of the key, each text with its key), with the filter's value bound.
void fill(QComboBox* box, const QString& table, const QString& key, const QString& display,
          const QString& filter = QString(), const QVariantList& values = {}) {
    box->clear();
    db::Query q;
    // The "1 = 1" lets `filter` begin with " and" whether or not there is one; its placeholders
    // are bound from `values`.
    if (DMod->db->Query(q, QStringLiteral(" select * from ") + table + QStringLiteral(" where 1 = 1 ") + filter +
                               QStringLiteral(" order by ") + key,
                        true, values) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            box->addItem(q.field(display).toString(), q.field(key).toString());
    // Qt selects the first item as soon as an empty box receives one. That is undone here, so
    // nothing counts as chosen until the caller sets it; CheckInput relies on this for the doctor.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void fillValues(QComboBox* box, const QString& tableMark) {
    fill(box, QStringLiteral("Emr_DataValues"), QStringLiteral("值"), QStringLiteral("值含义"),
         QStringLiteral(" and 表标识 = ?"), {tableMark});
}

void setText(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    // The index goes first because changing it rewrites the edit line. A stored text that the list
    // lacks gives index -1 and is then shown by setEditText, so currentText returns it unchanged
    // on saving; a box that is not editable stays without a choice.
    box->setCurrentIndex(i);
    if (box->isEditable()) box->setEditText(text);
}

QVariant number(const QSpinBox* box) { return box->value(); }

}  // namespace

Tfm_BrDj::Tfm_BrDj(QWidget* owner, const QString& zhuYuanNo) : QDialog(owner), given_(zhuYuanNo) {
    setObjectName(QStringLiteral("fm_BrDj"));
    setWindowTitle(QStringLiteral("病人登记"));
    if (EmrRz) EmrRz->SetModule(QStringLiteral("患者管理"));
    build();

    // The form works without the library too; only the decoding of a typed identity number falls
    // away, since suiEdit3Change returns while decode_ is null.
    cardpeek_ = std::make_unique<os::OutsideLibrary>(QStringLiteral("Cardpeek"));
    if (cardpeek_->load())
        decode_ = reinterpret_cast<void*>(cardpeek_->resolve(CARDPEEK_DECODE));
    else
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("未能找到Cardpeek.dll"), ui::BoxIcon::Critical);

    LoadLists();
    // Changing this text fires suiComboBox6Change, connected in build, which fills in the
    // department's ward. loadStay has to run afterwards, so that the stored ward replaces it.
    suiComboBox6->setEditText(DMod->person.ksmc);
    if (Editing()) {
        lb_Title->setText(QStringLiteral("修改患者信息"));
        loadStay();
    } else {
        // A new stay has no admission count to show yet: saveNew works it out while saving.
        countLabel->hide();
        suiEdit14->hide();
        lb_Title->setText(QStringLiteral("新增患者信息"));
        // The user is proposed as the attending doctor. A name that is not in the list gives -1,
        // and CheckInput then asks for a choice.
        suiComboBox7->setCurrentIndex(suiComboBox7->findText(DMod->person.XM));
        suiComboBox6Change();
    }
}

Tfm_BrDj::~Tfm_BrDj() { FormClose(); }

bool Tfm_BrDj::CardpeekLoaded() const { return decode_ != nullptr; }

// Creates the widgets and connects them before any list or stay is loaded, so the change handlers
// already run while LoadLists and loadStay fill the form.
void Tfm_BrDj::build() {
    auto* layout = new QVBoxLayout(this);
    lb_Title = new QLabel(this);
    lb_Title->setObjectName(QStringLiteral("lb_Title"));
    QFont f = lb_Title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lb_Title->setFont(f);
    lb_Title->setAlignment(Qt::AlignCenter);
    layout->addWidget(lb_Title);

    auto* stay = new QGroupBox(QStringLiteral("入院情况"), this);
    auto* person = new QGroupBox(QStringLiteral("病人基本信息"), this);
    auto* g1 = new QGridLayout(stay);
    auto* g2 = new QGridLayout(person);

    suiEdit13 = edit(stay, "suiEdit13");
    suiEdit1 = edit(stay, "suiEdit1");
    suiRadioButton1 = new QRadioButton(QStringLiteral("男"), stay);
    suiRadioButton1->setObjectName(QStringLiteral("suiRadioButton1"));
    suiRadioButton2 = new QRadioButton(QStringLiteral("女"), stay);
    suiRadioButton2->setObjectName(QStringLiteral("suiRadioButton2"));
    suiRadioButton1->setChecked(true);
    auto* sexBox = new QWidget(stay);
    auto* sexLayout = new QHBoxLayout(sexBox);
    sexLayout->setContentsMargins(0, 0, 0, 0);
    sexLayout->addWidget(suiRadioButton1);
    sexLayout->addWidget(suiRadioButton2);
    suiComboBox6 = combo(stay, "suiComboBox6");
    suiComboBox7 = combo(stay, "suiComboBox7", false);
    suiComboBox12 = edit(stay, "suiComboBox12");
    MaskEdit1 = edit(stay, "MaskEdit1");
    // In a Qt mask "0" allows a digit without requiring one, so the mask accepts a half-filled
    // date; birthDate checks for completeness itself.
    MaskEdit1->setInputMask(QStringLiteral("0000-00-00;_"));
    suiSpinEdit1 = spin(stay, "suiSpinEdit1");
    suiSpinEdit2 = spin(stay, "suiSpinEdit2");
    suiSpinEdit3 = spin(stay, "suiSpinEdit3");
    cb_OnlyYear = new QCheckBox(QStringLiteral("只计算年龄 "), stay);
    cb_OnlyYear->setObjectName(QStringLiteral("cb_OnlyYear"));
    auto* ageBox = new QWidget(stay);
    auto* ageLayout = new QHBoxLayout(ageBox);
    ageLayout->setContentsMargins(0, 0, 0, 0);
    ageLayout->addWidget(suiSpinEdit1);
    ageLayout->addWidget(new QLabel(QStringLiteral("岁"), ageBox));
    ageLayout->addWidget(suiSpinEdit2);
    ageLayout->addWidget(new QLabel(QStringLiteral("月"), ageBox));
    ageLayout->addWidget(suiSpinEdit3);
    ageLayout->addWidget(new QLabel(QStringLiteral("天"), ageBox));
    ageLayout->addWidget(cb_OnlyYear);
    DateTimePicker1 = picker(stay, "DateTimePicker1");
    suiEdit14 = edit(stay, "suiEdit14");
    suiEdit14->setReadOnly(true);
    suiEdit14->setEnabled(false);
    DateTimePicker2 = picker(stay, "DateTimePicker2");
    advedtbtn_ryzd = edit(stay, "advedtbtn_ryzd");
    ryzdButton = new QToolButton(stay);
    ryzdButton->setObjectName(QStringLiteral("ryzdButton"));
    ryzdButton->setText(QStringLiteral("查询"));
    auto* diagnosisBox = new QWidget(stay);
    auto* diagnosisLayout = new QHBoxLayout(diagnosisBox);
    diagnosisLayout->setContentsMargins(0, 0, 0, 0);
    diagnosisLayout->setSpacing(0);
    diagnosisLayout->addWidget(advedtbtn_ryzd);
    diagnosisLayout->addWidget(ryzdButton);
    suiComboBox11 = combo(stay, "suiComboBox11");

    countLabel = new QLabel(QStringLiteral("入院次数:"), stay);
    const std::pair<QString, QWidget*> stayFields[] = {
        {QStringLiteral("住 院 号:"), suiEdit13}, {QStringLiteral("姓  名:"), suiEdit1},
        {QStringLiteral("性  别:"), sexBox}, {QStringLiteral("所属科室："), suiComboBox6},
        {QStringLiteral("主  治:"), suiComboBox7}, {QStringLiteral("床  号:"), suiComboBox12},
        {QStringLiteral("出生日期:"), MaskEdit1}, {QStringLiteral("年  龄:"), ageBox},
        {QStringLiteral("入院时间:"), DateTimePicker1}, {QString(), suiEdit14},
        {QStringLiteral("病史采集日期:"), DateTimePicker2}, {QStringLiteral("入院诊断："), diagnosisBox},
        {QStringLiteral("病  区:"), suiComboBox11},
    };
    int i = 0;
    for (const auto& [text, w] : stayFields) {
        // The entry without a text takes countLabel, which is a member so that the constructor can
        // hide it together with its field.
        QLabel* l = text.isEmpty() ? countLabel : new QLabel(text, stay);
        // Two pairs of label and field to a row: entry 3, the department, lands in row 1 with its
        // label in column 2 and its field in column 3.
        g1->addWidget(l, i / 2, (i % 2) * 2);
        g1->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }

    suiEdit2 = edit(person, "suiEdit2");
    suiEdit3 = edit(person, "suiEdit3");
    suiEdit3->setMaxLength(18);
    lb_IdCheck = new QLabel(kWrongCheck, person);
    lb_IdCheck->setObjectName(QStringLiteral("lb_IdCheck"));
    lb_IdCheck->setStyleSheet(QStringLiteral("color: red;"));
    // Its line is kept while hidden, so the form does not move as the number is typed.
    QSizePolicy keep = lb_IdCheck->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lb_IdCheck->setSizePolicy(keep);
    lb_IdCheck->hide();
    suiComboBox1 = combo(person, "suiComboBox1");
    edt_1 = edit(person, "edt_1");
    suiEdit15 = edit(person, "suiEdit15");
    suiComboBox8 = combo(person, "suiComboBox8");
    suiComboBox9 = combo(person, "suiComboBox9");
    suiComboBox10 = combo(person, "suiComboBox10");
    suiComboBox2 = combo(person, "suiComboBox2");
    suiComboBox3 = combo(person, "suiComboBox3");
    suiComboBox5 = combo(person, "suiComboBox5");
    suiEdit6 = edit(person, "suiEdit6");
    suiEdit4 = edit(person, "suiEdit4");
    suiEdit7 = edit(person, "suiEdit7");
    suiEdit9 = edit(person, "suiEdit9");
    suiEdit11 = edit(person, "suiEdit11");
    suiComboBox13 = combo(person, "suiComboBox13");
    suiComboBox14 = combo(person, "suiComboBox14");
    suiEdit5 = edit(person, "suiEdit5");
    Memo2 = edit(person, "Memo2");
    suiEdit10 = edit(person, "suiEdit10");
    suiEdit10->setMaxLength(6);
    suiEdit10->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), suiEdit10));
    const std::pair<QString, QWidget*> personFields[] = {
        {QStringLiteral("病 案 号:"), suiEdit2}, {QStringLiteral("身份证:"), suiEdit3},
        {QStringLiteral("医保类型:"), suiComboBox1}, {QStringLiteral("医保号:"), edt_1},
        {QStringLiteral("门诊号:"), suiEdit15}, {QStringLiteral("入院类别:"), suiComboBox8},
        {QStringLiteral("入院病情:"), suiComboBox9}, {QStringLiteral("发病节气："), suiComboBox10},
        {QStringLiteral("婚姻状况:"), suiComboBox2}, {QStringLiteral("民  族:"), suiComboBox3},
        {QStringLiteral("职  业："), suiComboBox5}, {QStringLiteral("现在住址:"), suiEdit6},
        {QStringLiteral("单  位:"), suiEdit4}, {QStringLiteral("联 系 人:"), suiEdit7},
        {QStringLiteral("与患者关系:"), suiEdit9}, {QStringLiteral("联系人电话:"), suiEdit11},
        {QStringLiteral("陈 述 人："), suiComboBox13}, {QStringLiteral("可靠程度:"), suiComboBox14},
        {QStringLiteral("籍  贯:"), suiEdit5}, {QStringLiteral("备  注："), Memo2},
        {QStringLiteral("邮政编码:"), suiEdit10},
    };
    // The identity number's check line has a row of its own under the first row, so the
    // field stands level with its neighbours.
    i = 0;
    for (const auto& [text, w] : personFields) {
        // Row 1 is left free: entries 0 to 2 go to row 0, entries 3 to 5 to row 2, entries 6 to 8
        // to row 3.
        const int row = i / 3 == 0 ? 0 : i / 3 + 1;
        g2->addWidget(new QLabel(text, person), row, (i % 3) * 2);
        g2->addWidget(w, row, (i % 3) * 2 + 1);
        ++i;
    }
    // Column 3 is the field column of entry 1, the identity number ((1 % 3) * 2 + 1 = 3). If that
    // entry moves in the list, this cell has to move with it.
    g2->addWidget(lb_IdCheck, 1, 3);
    layout->addWidget(stay);
    layout->addWidget(person);

    auto* buttons = new QHBoxLayout;
    bu_ok = new QPushButton(QStringLiteral("保存"), this);
    bu_ok->setObjectName(QStringLiteral("bu_ok"));
    bu_exit = new QPushButton(QStringLiteral("退出"), this);
    bu_exit->setObjectName(QStringLiteral("bu_exit"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // press one; here Enter is meant to move to the next field.
    for (QPushButton* b : {bu_ok, bu_exit}) b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(bu_ok);
    buttons->addWidget(bu_exit);
    layout->addLayout(buttons);

    connect(bu_ok, &QPushButton::clicked, this, &Tfm_BrDj::bu_okClick);
    connect(bu_exit, &QPushButton::clicked, this, &Tfm_BrDj::bu_exitClick);
    connect(suiEdit13, &QLineEdit::textChanged, this, &Tfm_BrDj::suiEdit13Change);
    // Only what the user types is decoded: an opened stay keeps its stored sex and age.
    connect(suiEdit3, &QLineEdit::textEdited, this, &Tfm_BrDj::suiEdit3Change);
    // Listens to textChanged, unlike the decoding, so the warning also appears for a stored number
    // when a stay is opened.
    connect(suiEdit3, &QLineEdit::textChanged, this, &Tfm_BrDj::ShowIdentityCheck);
    connect(cb_OnlyYear, &QCheckBox::clicked, this, &Tfm_BrDj::cb_OnlyYearClick);
    connect(suiComboBox6, &QComboBox::currentTextChanged, this, &Tfm_BrDj::suiComboBox6Change);
    connect(ryzdButton, &QToolButton::clicked, this, &Tfm_BrDj::advedtbtn_ryzdClickBtn);
    // Filtered for the loss of focus, which starts the age calculation.
    MaskEdit1->installEventFilter(this);

    // Enter moves on as Tab does, except in the birth date, the ages, the pickers, the
    // diagnosis and the insurance number.
    for (QWidget* w : std::initializer_list<QWidget*>{
             suiEdit13, suiEdit1, suiRadioButton1, suiRadioButton2, suiComboBox6, suiComboBox7, suiComboBox12,
             suiEdit14, suiComboBox11, suiEdit2, suiEdit3, suiComboBox1, suiEdit15, suiComboBox8, suiComboBox9,
             suiComboBox10, suiComboBox2, suiComboBox3, suiComboBox5, suiEdit6, suiEdit4, suiEdit7, suiEdit9,
             suiEdit11, suiComboBox13, suiComboBox14, suiEdit5, Memo2, suiEdit10})
        w->installEventFilter(this);
}

// Acts beside the normal handling: each event still goes on to the base class, so the fields get
// their own focus and key events.
bool Tfm_BrDj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MaskEdit1 && event->type() == QEvent::FocusOut) {
        MaskEdit1Exit();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // MaskEdit1 is watched too, so it has to be left out here for Enter not to move on from
        // the birth date.
        if (watched != MaskEdit1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            TDMod::EnterToTab(this, QChar(13));
    }
    return QDialog::eventFilter(watched, event);
}

// Fills the boxes and sets the defaults that loadStay may overwrite. The marks passed to
// fillValues are compared with 表标识 as they stand, so they must match the table's text exactly.
void Tfm_BrDj::LoadLists() {
    fillValues(suiComboBox1, QStringLiteral("CV0209.01医疗保险类别代码"));
    fillValues(suiComboBox2, QStringLiteral("GB/T 2261.2-2003 个人基本信息与分类代码 婚姻状况代码"));
    fillValues(suiComboBox3, QStringLiteral("GB 3304-1991 中国各民族名称的罗马字母拼写法和代码"));
    // A default for new stays, worded as the list has it when the list was loaded, and in the
    // short form otherwise.
    suiComboBox3->setEditText(suiComboBox3->count() > 0 ? QStringLiteral("汉族") : QStringLiteral("汉"));
    fill(suiComboBox5, QStringLiteral("Emr_Zy"), QStringLiteral("bh"), QStringLiteral("mc"));
    fill(suiComboBox6, QStringLiteral("EMR_KB"), QStringLiteral("bh"), QStringLiteral("ksmc"));
    // Offers the users of the current department whose zt is not 0. Each item shows the name and
    // carries GZKH as its data; writeFields stores both.
    fill(suiComboBox7, QStringLiteral("EMR_YHB"), QStringLiteral("GZKH"), QStringLiteral("XM"),
         QStringLiteral(" and zt <> 0 and kbbh = ?"), {DMod->person.KBBH});
    fillValues(suiComboBox8, QStringLiteral("病人类型代码"));
    fillValues(suiComboBox9, QStringLiteral("入院情况"));
    fillValues(suiComboBox10, QStringLiteral("发病节气"));
    fill(suiComboBox11, QStringLiteral("EMR_BQ"), QStringLiteral("BH"), QStringLiteral("bqmc"));
    fillValues(suiComboBox13, QStringLiteral("病史陈述人"));
    fillValues(suiComboBox14, QStringLiteral("可靠程度"));
    // Read once, so admission and history taking start from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    DateTimePicker1->setDateTime(now);
    DateTimePicker2->setDateTime(now);
}

// The stay is found by the number given to the dialog and the data module's current admission
// count. When no row comes back, the fields keep what LoadLists and the constructor put in them.
void Tfm_BrDj::loadStay() {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                        true, {given_, DMod->RuYuanCount.toInt()}) <= 0)
        return;
    auto text = [&q](const char* field) { return q.field(QLatin1String(field)).toString(); };
    suiEdit1->setText(text("PeopleName"));
    suiEdit2->setText(text("BingAnHao"));
    setText(suiComboBox1, text("YiBaoLeiXing"));
    edt_1->setText(text("YiBaoBH"));
    suiSpinEdit1->setValue(q.field(QStringLiteral("NianLing_Sui")).toInt());
    suiSpinEdit2->setValue(q.field(QStringLiteral("NianLing_Yue")).toInt());
    suiSpinEdit3->setValue(q.field(QStringLiteral("NianLing_Tian")).toInt());
    (text("Sex") == QStringLiteral("男") ? suiRadioButton1 : suiRadioButton2)->setChecked(true);
    setText(suiComboBox2, text("HunYin"));
    setText(suiComboBox3, text("MinZu"));
    // The identity number is kept in the column UnitName; writeFields stores it there as well.
    suiEdit3->setText(text("UnitName"));
    // Read back from the field and not from the row: the field cuts text to 18 characters, and
    // IdentityNumberKept compares with what the field holds.
    loadedId_ = suiEdit3->text();
    setText(suiComboBox5, text("ZhiYe"));
    suiEdit4->setText(text("DanWei"));
    suiEdit5->setText(text("JiGuan"));
    suiEdit6->setText(text("Address"));
    suiEdit10->setText(text("PostCode"));
    suiEdit7->setText(text("LianXiRenXingMing"));
    suiEdit9->setText(text("GuanXi"));
    suiEdit11->setText(text("LianXiRenDianHua"));
    // Fires suiEdit13Change: if the number also has a discharged stay, the name is taken from
    // there and its field is locked. The name set above can therefore be replaced at this point.
    suiEdit13->setText(text("ZhuYuanNo"));
    // The list holds only doctors of the current department, so another doctor's name leaves the
    // box without a choice, and CheckInput asks for one before saving.
    suiComboBox7->setCurrentIndex(suiComboBox7->findText(text("ZhuZhiYiShengName")));
    suiEdit14->setText(text("RuYuanCount"));
    // This column holds the admission category and RuYuanDate_Str the condition on admission,
    // whatever their names suggest; writeFields uses the same pairing.
    setText(suiComboBox8, text("RuYuanDate_InputMode"));
    setText(suiComboBox9, text("RuYuanDate_Str"));
    setText(suiComboBox10, text("FaBingJieQi"));
    suiEdit15->setText(text("MenZhenNo"));
    const int ward = suiComboBox11->findText(text("BingQu"));
    suiComboBox11->setCurrentIndex(ward);
    // A ward that the list lacks is shown empty, where setText would have shown its stored text.
    if (ward < 0) suiComboBox11->setEditText(QString());
    suiComboBox12->setText(text("ChuangHao"));
    setText(suiComboBox13, text("BingShiSayer"));
    setText(suiComboBox14, text("KeKaoChengDu"));
    const QDateTime admitted = q.field(QStringLiteral("RuYuanDate")).toDateTime();
    // A missing date leaves the current time that LoadLists put there; the same goes for the
    // history date below.
    if (admitted.isValid()) DateTimePicker1->setDateTime(admitted);
    const QDateTime history = q.field(QStringLiteral("BingShiCaiJiDate")).toDateTime();
    if (history.isValid()) DateTimePicker2->setDateTime(history);
    advedtbtn_ryzd->setText(text("RuYuanZhenDuan"));
    Memo2->setText(text("Memo"));
    const QDateTime birth = q.field(QStringLiteral("CSNY")).toDateTime();
    if (birth.isValid()) setBirthDate(birth.date().toString(kDateFormat));
}

// Changes the text without touching the age. suiEdit3Change calculates it afterwards; loadStay
// does not, so the stored age stays as it was saved.
void Tfm_BrDj::setBirthDate(const QString& text) { MaskEdit1->setText(text); }

// Sorts the masked text into four cases, so callers can tell an untouched field from a half-filled
// one and from eight digits that are no date. `date` may be null and is written only for
// Birth::Date.
Tfm_BrDj::Birth Tfm_BrDj::birthDate(QDate* date) const {
    const QString text = MaskEdit1->text();   // blanks left out: "--" when empty
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    if (digits.trimmed().isEmpty()) return Birth::Empty;
    // All eight digits are required. A month with one digit missing reads as "2024-1-05", which
    // leaves 7 digits and counts as incomplete.
    if (!MaskEdit1->hasAcceptableInput() || digits.contains(QLatin1Char(' ')) || digits.size() != 8)
        return Birth::Incomplete;
    const QDate d = QDate::fromString(text, kDateFormat);
    // Complete but not in the calendar, such as 2023-02-30.
    if (!d.isValid()) return Birth::NoDate;
    if (date) *date = d;
    return Birth::Date;
}

// Derives the three age fields from the birth date. An empty date leaves them alone, so an age can
// be entered by hand without one. An incomplete or impossible date is cleared and the ages stay as
// they are; only an incomplete one is reported, and only on request.
void Tfm_BrDj::computeAge(bool reportHalfFilled) {
    QDate birth;
    switch (birthDate(&birth)) {
    case Birth::Empty:
        return;
    case Birth::Incomplete:
        if (reportHalfFilled) DMod->ErrorBox.ShowError(kError, QStringLiteral("您输入日期格式不正确！"));
        MaskEdit1->clear();
        return;
    case Birth::NoDate:
        MaskEdit1->clear();
        return;
    case Birth::Date:
        break;
    }
    int years = 0, months = 0, days = 0;
    // The check box decides whether the age is counted in years only; the three results then
    // replace whatever the fields held.
    TDMod::CalcAge(QDateTime(birth, QTime(0, 0)), years, months, days, cb_OnlyYear->isChecked());
    suiSpinEdit1->setValue(years);
    suiSpinEdit2->setValue(months);
    suiSpinEdit3->setValue(days);
}

// Leaving the field is the moment to complain about a half-filled date; ticking the check box
// recalculates without that message.
void Tfm_BrDj::MaskEdit1Exit() { computeAge(true); }

void Tfm_BrDj::cb_OnlyYearClick() { computeAge(false); }

// Recognises a returning patient: if the number has a discharged stay, its name is filled in and
// locked, so the readmission carries the same name. Runs on each change of the text; once the
// number no longer matches, the name can be edited again but keeps its text.
void Tfm_BrDj::suiEdit13Change() {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and PeopleEmrState = ?"),
                        true, {suiEdit13->text().trimmed(), kOut}) > 0) {
        suiEdit1->setText(q.field(QStringLiteral("PeopleName")).toString());
        suiEdit1->setEnabled(false);
    } else {
        suiEdit1->setEnabled(true);
    }
}

void Tfm_BrDj::suiEdit3Change() {
    const QString text = suiEdit3->text();
    const qsizetype trimmed = text.trimmed().size();
    // Both the raw and the trimmed length must be 15 or 18, the two lengths of an identity number.
    // 17 digits with a blank after them have raw length 18 but trimmed length 17, and are not
    // decoded.
    if ((trimmed != 15 && trimmed != 18) || !decode_ || (text.size() != 15 && text.size() != 18)) return;
    QByteArray region, place, birth, sex;
    // decode_ is held as a plain pointer, so CardpeekEntry must match the signature of the
    // library's function exactly.
    auto decode = reinterpret_cast<CardpeekEntry>(decode_);
    // A number that the library does not accept leaves all the fields as they were.
    if (!decode(text.toLatin1().constData(), &region, &place, &birth, &sex)) return;
    suiEdit5->setText(QString::fromUtf8(place));
    // The text has to fit the mask of the birth date. The sex that follows is read from its
    // number: odd is male, even is female, and text that is no number reads as 0 and so as female.
    setBirthDate(QString::fromUtf8(birth));
    (QString::fromLatin1(sex).toInt() % 2 == 1 ? suiRadioButton1 : suiRadioButton2)->setChecked(true);
    // Without a message, because the user typed an identity number and not a date.
    computeAge(false);
}

// Looks up the ward of the department by its name. The department box serves this lookup:
// writeFields does not store it, and saveNew takes the department from the logged-in user.
void Tfm_BrDj::suiComboBox6Change() {
    const QString department = suiComboBox6->currentText();
    // An emptied department leaves the ward as it is.
    if (department.isEmpty()) return;
    db::Query q;
    QString ward;
    if (DMod->db->Query(q, QStringLiteral("select bqmc from EMR_KB where ksmc = ?"), true, {department}) > 0)
        ward = q.field(QStringLiteral("bqmc")).toString();
    // Index before text, as in setText, so a ward outside the list is still shown. A department
    // that is not found empties the ward.
    suiComboBox11->setCurrentIndex(suiComboBox11->findText(ward));
    suiComboBox11->setEditText(ward);
}

void Tfm_BrDj::advedtbtn_ryzdClickBtn() {
    Tfm_ICD10 picker(this, QStringLiteral("子模板设计"));
    if (picker.exec() == QDialog::Accepted) advedtbtn_ryzd->setText(picker.PickedText);
}

// Joins the parts that are not 0: 3 years, 0 months and 12 days give "3岁12天", and three zeros give
// an empty text.
QString Tfm_BrDj::AgeText() const {
    QString age;
    const std::pair<const QSpinBox*, QString> parts[] = {
        {suiSpinEdit1, QStringLiteral("岁")}, {suiSpinEdit2, QStringLiteral("月")}, {suiSpinEdit3, QStringLiteral("天")}};
    for (const auto& [box, unit] : parts) {
        const QString value = box->text().trimmed();
        if (value.isEmpty() || value == QLatin1String("0")) continue;
        age += value + unit;
    }
    return age;
}

// The conditions are worked out together, but only the first one that fails is shown, so the order
// of the list is the order in which the user is asked.
bool Tfm_BrDj::CheckInput() {
    const std::pair<bool, QString> checks[] = {
        {suiEdit1->text().trimmed().isEmpty(), QStringLiteral("姓名不能为空！")},
        {suiEdit13->text().trimmed().isEmpty(), QStringLiteral("住院号不能为空!")},
        {suiComboBox12->text().trimmed().isEmpty(), QStringLiteral("请填写床位!")},
        {suiComboBox7->currentIndex() < 0, QStringLiteral("请选择主治医生！")},
    };
    for (const auto& [failed, message] : checks) {
        if (!failed) continue;
        DMod->ErrorBox.ShowError(kError, message);
        return false;
    }
    return true;
}

void Tfm_BrDj::ShowIdentityCheck() {
    lb_IdCheck->setVisible(cardpeek::WrongCheckCharacter(suiEdit3->text().trimmed()));
}

bool Tfm_BrDj::IdentityNumberKept() {
    // A number the stay had already was kept before; a mistyped digit is asked about once,
    // and a card that really carries it can still be registered as it reads.
    const QString number = suiEdit3->text();
    // The warning is skipped in two cases: the check character is not wrong, or the stay being
    // edited still has the number it was loaded with. A new stay, or a changed number, is asked
    // about.
    if (!cardpeek::WrongCheckCharacter(number.trimmed()) || (Editing() && number == loadedId_)) return true;
    if (DMod->ErrorBox.Confirm(QStringLiteral("提示："), kWrongCheck + QStringLiteral("，是否按此号码保存?")))
        return true;
    // After a no the number is selected for retyping, and the false result keeps bu_okClick from
    // saving.
    suiEdit3->setFocus();
    suiEdit3->selectAll();
    return false;
}

// Copies the form into a row that is already being appended or edited; the caller posts it. It
// holds only what both ways of saving share: the number, and for a new stay the count, department
// and state, are set by the callers. ZHAGE is the text form of the three NianLing values, so all
// four have to come from the same fields.
void Tfm_BrDj::writeFields(db::Query& row) {
    QDate birth;
    const std::pair<const char*, QVariant> values[] = {
        {"PeopleName", suiEdit1->text()},
        {"Sex", suiRadioButton1->isChecked() ? QStringLiteral("男") : QStringLiteral("女")},
        {"ZhuZhiYiShengUid", suiComboBox7->currentData()},
        {"ZhuZhiYiShengName", suiComboBox7->currentText()},
        {"ChuangHao", suiComboBox12->text()},
        {"NianLing_Sui", number(suiSpinEdit1)},
        {"NianLing_Yue", number(suiSpinEdit2)},
        {"NianLing_Tian", number(suiSpinEdit3)},
        {"ZHAGE", AgeText()},
        {"RuYuanDate", DateTimePicker1->dateTime()},
        {"BingShiCaiJiDate", DateTimePicker2->dateTime()},
        {"RuYuanZhenDuan", advedtbtn_ryzd->text()},
        {"BingQu", suiComboBox11->currentText()},
        {"BingAnHao", suiEdit2->text()},
        {"UnitName", suiEdit3->text()},
        {"YiBaoLeiXing", suiComboBox1->currentText()},
        {"YiBaoBH", edt_1->text()},
        {"MenZhenNo", suiEdit15->text()},
        {"RuYuanDate_InputMode", suiComboBox8->currentText()},
        {"RuYuanDate_Str", suiComboBox9->currentText()},
        {"FaBingJieQi", suiComboBox10->currentText()},
        {"HunYin", suiComboBox2->currentText()},
        {"MinZu", suiComboBox3->currentText()},
        {"ZhiYe", suiComboBox5->currentText()},
        {"Address", suiEdit6->text()},
        {"DanWei", suiEdit4->text()},
        {"LianXiRenXingMing", suiEdit7->text()},
        {"GuanXi", suiEdit9->text()},
        {"LianXiRenDianHua", suiEdit11->text()},
        {"BingShiSayer", suiComboBox13->currentText()},
        {"KeKaoChengDu", suiComboBox14->currentText()},
        {"JiGuan", suiEdit5->text()},
        {"Memo", Memo2->text()},
        {"PostCode", suiEdit10->text()},
    };
    for (const auto& [field, value] : values) row.setValue(QLatin1String(field), value);
    // An emptied birth date leaves the stored one as it was.
    if (birthDate(&birth) == Birth::Date) row.setValue(QStringLiteral("CSNY"), QDateTime(birth, QTime(0, 0)));
}

// Adds a stay with the next admission count of the number. The checks, the count and the insert
// share one transaction, so the count is worked out together with the row that uses it. Each
// return before Commit leaves nothing saved.
bool Tfm_BrDj::saveNew(const QString& number) {
    KeyTransaction t(DMod->db->MainConnection, kStay);
    if (!t.Begin()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), t.Error());
        return false;
    }
    db::Query q;
    bool ok = false;
    const int inHospital = DMod->db->Query(
        q, QStringLiteral("select ZhuYuanNo from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and PeopleEmrState = ?"), true,
        {number, kIn}, &ok);
    // `ok` tells a failed query from one that found nothing; without it a failure would pass for
    // "not in hospital".
    if (!ok) return false;
    if (inHospital > 0) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("住院号为") + number + QStringLiteral(" 的患者还未出院，不能重复入院！"));
        return false;
    }
    int count = 0;
    // The highest count is taken and not the number of rows, so deleted stays do not cause a
    // repeat: with only stay 2 left, the new one is 3. For an unknown number max gives null, which
    // reads as 0, and the first stay gets 1.
    if (DMod->db->Query(q, QStringLiteral("select max(RuYuanCount) as n from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), true,
                        {number}, &ok) > 0)
        count = q.field(QStringLiteral("n")).toInt();
    if (!ok) return false;
    db::Query row(&DMod->db->MainConnection);
    // The condition is never true: the query opens without rows and only provides the table's
    // columns for the append.
    row.setSql(QStringLiteral("select * from EMR_DOC_EMR_INFO where 1 = 0"));
    bool written = row.open() && row.append();
    if (written) {
        writeFields(row);
        row.setValue(QStringLiteral("ZhuYuanNo"), number);
        row.setValue(QStringLiteral("RuYuanCount"), count + 1);
        row.setValue(QStringLiteral("TagReciveUnitID"), DMod->person.KBBH);
        row.setValue(QStringLiteral("PeopleEmrState"), kIn);
        row.setValue(QStringLiteral("GuiDang"), 0);
        written = row.post();
    }
    // Commit is tried only after a successful post. The message follows the same split: the
    // transaction's error if the row was written, the row's error otherwise.
    if (!written || !t.Commit()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), written ? t.Error() : row.lastError());
        return false;
    }
    return true;
}

// Rewrites the stay the dialog was opened for and, under two conditions, gives it another number.
// The checks and the update share one transaction.
bool Tfm_BrDj::saveEdit(const QString& number) {
    KeyTransaction t(DMod->db->MainConnection, kStay);
    if (!t.Begin()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), t.Error());
        return false;
    }
    db::Query row(&DMod->db->MainConnection);
    row.setSql(QStringLiteral("select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"));
    // Searched by the number the dialog was opened with, since the one in the field may have been
    // changed.
    row.setValues({given_, DMod->RuYuanCount.toInt()});
    if (!row.open() || row.isEmpty()) {
        // An open query without a row means the stay has been deleted in the meantime; otherwise
        // the query itself failed and its own error is shown.
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"),
                                 row.isOpen() ? QStringLiteral("住院号为") + given_ + QStringLiteral(" 的患者已不存在！")
                                              : row.lastError());
        return false;
    }
    const QString stored = row.field(QStringLiteral("ZhuYuanNo")).toString();
    // With the number unchanged both checks are skipped; the first would otherwise find the stay
    // itself and refuse every edit.
    if (number != stored) {
        db::Query q;
        bool ok = false;
        // A stay of the new number blocks the change whatever its count or state, since two
        // patients would otherwise share one number.
        const int taken = DMod->db->Query(q, QStringLiteral("select ZhuYuanNo from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"),
                                          true, {number}, &ok);
        if (!ok) return false;
        if (taken > 0) {
            DMod->ErrorBox.ShowError(kError, QStringLiteral("住院号为") + number + QStringLiteral(" 的患者已存在，不能重复登记！"));
            return false;
        }
        // Records point to their stay by number and admission count, so after a change of number
        // the existing ones would no longer be found with it.
        const int records = DMod->db->Query(q, QStringLiteral("select zyh from EMR_BGBLB where zyh = ? and ruyuancount = ?"),
                                            true, {stored, row.field(QStringLiteral("RuYuanCount")).toInt()}, &ok);
        if (!ok) return false;
        if (records > 0) {
            DMod->ErrorBox.ShowError(QStringLiteral("错误"), QStringLiteral("该病人已经存在病历，不允许更改住院号"));
            return false;
        }
    }
    // State and department stay: editing neither readmits nor moves a stay.
    bool written = row.edit();
    if (written) {
        writeFields(row);
        // Written even when unchanged; the admission count is not set, so it stays as stored.
        row.setValue(QStringLiteral("ZhuYuanNo"), number);
        written = row.post();
    }
    if (!written || !t.Commit()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), written ? t.Error() : row.lastError());
        return false;
    }
    return true;
}

void Tfm_BrDj::bu_okClick() {
    // The required fields come first, so the question about the identity number is put only for a
    // form that could be saved.
    if (!CheckInput() || !IdentityNumberKept()) return;
    // Trimmed once: the same number serves the checks, the count and the row.
    const QString number = suiEdit13->text().trimmed();
    // On failure the dialog stays open with all its input, after the message of the function that
    // refused.
    if (!(Editing() ? saveEdit(number) : saveNew(number))) return;
    // Logged only after the commit, as name and number, for example "李某(1001)", with the user's
    // name and GZKH.
    if (EmrRz)
        EmrRz->WriteLog(Editing() ? QStringLiteral("修改") : QStringLiteral("新增"),
                        suiEdit1->text() + QStringLiteral("(") + number + QStringLiteral(")"), DMod->person.XM,
                        DMod->person.GZKH);
    accept();
}

void Tfm_BrDj::bu_exitClick() { reject(); }

void Tfm_BrDj::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// decode_ points into the library, so it is cleared before the library is released, and
// suiEdit3Change then no longer calls it. Runs from closeEvent and the destructor; a second run
// finds both empty and does nothing.
void Tfm_BrDj::FormClose() {
    decode_ = nullptr;
    cardpeek_.reset();
}
