/*
 * Shows the inpatients as cards and makes the clicked one the current patient of the data module.
 * The constructor builds one of two search bars from options_, and both fill the same edit
 * members, so CurrentFilter can turn either into a PatientFilter. From there runQuery checks the
 * dates, reads the stays, sorts them if asked and hands them to the model through showCards, which
 * marks the current patient's card again. A click writes the choice into DMod first and then tells
 * listeners by signal and window message. Nothing is queried before the first show; later focus
 * changes only update archive marks.
 */
#include "patients/Tfm_BrList.h"

#include "core/TDMod.h"
#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"
#include "patients/BedOrder.h"
#include "patients/ChargingCheck.h"
#include "patients/DateBox.h"
#include "patients/PatientCardDelegate.h"
#include "patients/PatientCardModel.h"
#include "patients/PatientQuery.h"
#include "platform/db/DbQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// The name handed to checkPower when a department other than the user's own is picked in
// cb_kbClick.
const QString kRightAllDepartments = QStringLiteral("全院病历检索权限");

QLabel* label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

// Each box after its caption (no caption for an empty text).
void addLabelled(QHBoxLayout* row, QWidget* parent, std::initializer_list<std::pair<QString, QWidget*>> items) {
    for (const auto& [text, widget] : items) {
        if (!text.isEmpty()) row->addWidget(label(parent, text));
        row->addWidget(widget);
    }
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog, an auto-default button would react to Enter typed in a field. The edits run the
    // query themselves on returnPressed, so Enter must not press a button as well.
    b->setAutoDefault(false);
    return b;
}

// A width of 0 leaves the box to the layout, as for the hidden cb_ksid.
QComboBox* comboBox(QWidget* parent, const QString& name, const QStringList& items, int width) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    if (width > 0) c->setFixedWidth(width);
    return c;
}

// The order matters: the bars and the cancel button preselect index 1, 在院, by number. An entry put
// before it would change the default state.
QStringList states() {
    return {PatientFilter::all(), QStringLiteral("在院"), QStringLiteral("出院"), QStringLiteral("归档")};
}

}  // namespace

// The order of the steps counts: the bar creates the boxes that fillDoctors, fillDepartments and
// fillWards write to, and the model must be set before selectionModel() is used. The patient list
// itself stays empty here until showEvent.
Tfm_BrList::Tfm_BrList(QWidget* owner, QObject* mainWindow, Options options)
    : QWidget(owner), options_(std::move(options)), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("fm_BrList"));
    setWindowTitle(QStringLiteral("病人列表"));
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(13);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->setSpacing(2);
    layout->addWidget(panel);
    if (options_.advancedPanel) {
        panel->setObjectName(QStringLiteral("Panel1"));
        actionBar_ = new QToolBar(panel);
        actionBar_->setObjectName(QStringLiteral("actionBar"));
        actionBar_->hide();
        panelLayout->addWidget(actionBar_);
        buildDoctorBar(panel);
    } else {
        panel->setObjectName(QStringLiteral("Panel2"));
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(188, 235, 251));
        panel->setPalette(pal);
        panel->setMinimumHeight(33);
        buildWardBar(panel);
    }

    ListView1 = new QListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(true);
    ListView1->setWordWrap(false);
    // Lets the view measure one card and use that size for the rest, which holds because the cards
    // share one grid size.
    ListView1->setUniformItemSizes(true);
    ListView1->setSpacing(0);
    ListView1->setGridSize(options_.gridSize());
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setMouseTracking(false);
    model_ = new PatientCardModel(options_.lines, options_.archivedMark, this);
    ListView1->setModel(model_);
    ListView1->setItemDelegate(new PatientCardDelegate(options_.cardImage, options_.portraitTop, ListView1));
    layout->addWidget(ListView1, 1);
    connect(ListView1, &QListView::clicked, this, &Tfm_BrList::ListView1Click);

    if (options_.advancedPanel) {
        advpmn1 = new QMenu(this);
        advpmn1->setObjectName(QStringLiteral("advpmn1"));
        QAction* byTime = advpmn1->addAction(QStringLiteral("时间排序"));
        byTime->setObjectName(QStringLiteral("mni1"));
        QAction* byName = advpmn1->addAction(QStringLiteral("名字排序"));
        byName->setObjectName(QStringLiteral("mniN3"));
        // The two numbers go into the filter as orderMode: 0 for time, 1 for name.
        connect(byTime, &QAction::triggered, this, [this] { SetOrderMode(0); });
        connect(byName, &QAction::triggered, this, [this] { SetOrderMode(1); });
        ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ListView1, &QListView::customContextMenuRequested, this,
                [this](const QPoint& pos) { advpmn1->popup(ListView1->viewport()->mapToGlobal(pos)); });
        // The user is preselected as doctor, so the first query carries the user's own card number
        // even though Panel3 is still hidden.
        fillDoctors(DMod->person.KBBH.trimmed(), true);
        fillDepartments();
    }
    // wardBox_ is created only by buildWardBar, so wardChoice presupposes a list without
    // advancedPanel.
    if (options_.wardChoice) fillWards();
    // Back at this desk from another one: what was archived there shows at once.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        // The signal comes for each window of the application that gains focus, hence the
        // comparison with this list's own window. The zero timer puts the database read after the
        // focus change has been handled, and having this as its context drops the call if the list
        // is destroyed meanwhile.
        if (w && isVisible() && window()->windowHandle() == w) QTimer::singleShot(0, this, &Tfm_BrList::ShowArchiveStates);
    });
}

Tfm_BrList::~Tfm_BrList() = default;

// Enter in a field made here runs the same refresh as the query button.
QLineEdit* Tfm_BrList::addEdit(QWidget* parent, const QString& name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (width > 0) e->setFixedWidth(width);
    connect(e, &QLineEdit::returnPressed, this, &Tfm_BrList::RefreshList);
    return e;
}

// Builds the visible row and, below it, the hidden Panel3 with the further conditions. The fields
// exist from the start, hidden or not, so CurrentFilter can read them without asking whether the
// panel is open.
void Tfm_BrList::buildDoctorBar(QWidget* panel) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    bedEdit_ = addEdit(panel, QStringLiteral("suiEdit1"), 70);
    zyhEdit_ = addEdit(panel, QStringLiteral("Edit1"), 100);
    nameEdit_ = addEdit(panel, QStringLiteral("Edit2"), 90);
    stateBox_ = comboBox(panel, QStringLiteral("ComboBox1"), states(), 70);
    stateBox_->setCurrentIndex(1);
    Label11 = new QLabel(panel);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setMinimumWidth(50);
    auto* run = button(panel, QStringLiteral("suiImageButton6"), options_.queryButtonText);
    auto* cancel = button(panel, QStringLiteral("suiImageButton8"), QStringLiteral("取消查询"));
    auto* advanced = button(panel, QStringLiteral("suiImageButton5"), QStringLiteral("高级查询"));
    addLabelled(row, panel,
                {{QStringLiteral("床  位:"), bedEdit_}, {QStringLiteral("住院号:"), zyhEdit_},
                 {QStringLiteral("姓  名: "), nameEdit_}, {QStringLiteral("状  态:"), stateBox_},
                 {QStringLiteral("病人数:"), Label11}, {QString(), run}, {QString(), cancel}, {QString(), advanced}});
    row->addStretch(1);
    static_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
    connect(run, &QPushButton::clicked, this, &Tfm_BrList::RefreshList);
    connect(cancel, &QPushButton::clicked, this, &Tfm_BrList::suiImageButton8Click);
    connect(advanced, &QPushButton::clicked, this, &Tfm_BrList::suiImageButton5Click);
    // activated is emitted for a choice by the user only. The cancel button can therefore reset
    // the state in code without starting a query of its own before RefreshList.
    connect(stateBox_, &QComboBox::activated, this, [this] {
        if (options_.stateChangeRefreshes) RefreshList();
    });

    Panel3 = new QWidget(panel);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(56);
    auto* grid = new QGridLayout(Panel3);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    caseEdit_ = addEdit(Panel3, QStringLiteral("edt_Ban"), 100);
    diagnosisEdit_ = addEdit(Panel3, QStringLiteral("Edit3"), 120);
    cb_doc = comboBox(Panel3, QStringLiteral("cb_doc"), {}, 90);
    ComboBox2 = comboBox(Panel3, QStringLiteral("ComboBox2"), {}, 90);
    ComboBox2->setEditable(true);
    // Text typed by hand must not become an item: one extra entry here would shift ComboBox2
    // against cb_doc, and the two are matched by index.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    cb_kb = comboBox(Panel3, QStringLiteral("cb_kb"), {}, 120);
    // Carries the department numbers for the names in cb_kb, index for index. It is never shown,
    // but its current item is the department the filter uses.
    cb_ksid = comboBox(Panel3, QStringLiteral("cb_ksid"), {}, 0);
    cb_ksid->hide();
    // Positions 0 to 3 are admission from, admission to, discharge from and discharge to.
    // CurrentFilter assigns them to the filter by the same positions.
    const char* dateNames[4] = {"RzDateTimeEdit1", "RzDateTimeEdit2", "RzDateTimeEdit3", "RzDateTimeEdit4"};
    for (int i = 0; i < 4; ++i) {
        dates_[i] = new DateBox(Panel3);
        dates_[i]->setObjectName(QLatin1String(dateNames[i]));
        connect(dates_[i], &DateBox::returnPressed, this, &Tfm_BrList::RefreshList);
    }
    auto* line1 = new QHBoxLayout;
    line1->setSpacing(4);
    addLabelled(line1, Panel3,
                {{QStringLiteral("病案号:"), caseEdit_}, {QStringLiteral("诊  断:"), diagnosisEdit_},
                 {QStringLiteral("主治医生:"), cb_doc}, {QStringLiteral("工作卡号:"), ComboBox2},
                 {QStringLiteral("科室:"), cb_kb}});
    line1->addStretch(1);
    auto* line2 = new QHBoxLayout;
    line2->setSpacing(4);
    addLabelled(line2, Panel3,
                {{QStringLiteral("入院日期:"), dates_[0]}, {QStringLiteral("至:"), dates_[1]},
                 {QStringLiteral("   出院日期:"), dates_[2]}, {QStringLiteral("至:"), dates_[3]}});
    line2->addStretch(1);
    grid->addLayout(line1, 0, 0);
    grid->addLayout(line2, 1, 0);
    Panel3->hide();
    static_cast<QVBoxLayout*>(panel->layout())->addWidget(Panel3);

    // The two doctor lists run parallel, item for item.
    connect(cb_doc, &QComboBox::activated, ComboBox2, &QComboBox::setCurrentIndex);
    // setCurrentIndex does not emit activated, so the two connections do not call each other in a
    // loop.
    connect(ComboBox2, &QComboBox::activated, cb_doc, &QComboBox::setCurrentIndex);
    connect(cb_kb, &QComboBox::activated, this, &Tfm_BrList::cb_kbClick);
}

// Builds the single-row bar. State and ward boxes appear only where the options ask for them,
// which is why CurrentFilter tests those pointers before reading.
void Tfm_BrList::buildWardBar(QWidget* panel) {
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    nameEdit_ = addEdit(panel, QStringLiteral("Edit4"), 94);
    bedEdit_ = addEdit(panel, QStringLiteral("Edit6"), 98);
    zyhEdit_ = addEdit(panel, QStringLiteral("Edit5"), 87);
    addLabelled(row, panel,
                {{QStringLiteral("姓名"), nameEdit_}, {QStringLiteral("床位"), bedEdit_}, {QStringLiteral("住院号"), zyhEdit_}});
    if (options_.stateChoice) {
        stateBox_ = comboBox(panel, QStringLiteral("ComboBox1"), states(), 58);
        stateBox_->setCurrentIndex(1);
        auto* l = label(panel, QStringLiteral("状  态:"));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(68, 68, 68));
        l->setPalette(pal);
        row->addWidget(l);
        row->addWidget(stateBox_);
    }
    if (options_.wardChoice) {
        wardBox_ = comboBox(panel, QStringLiteral("cb_bq"), {}, 112);
        row->addWidget(label(panel, QStringLiteral("病    区")));
        row->addWidget(wardBox_);
    }
    // The chosen text itself goes into the filter as orderChoice, and runQuery compares it with
    // 按床位排序. Rewording that entry here alone would switch off the bed sort.
    orderBox_ = comboBox(panel, QStringLiteral("suiComboBox1"),
                         {QStringLiteral("按姓名排序"), QStringLiteral("按床位排序"), QStringLiteral("按住院号排序")}, 112);
    orderBox_->setCurrentIndex(options_.orderChoiceDefault);
    row->addWidget(label(panel, QStringLiteral("排序方式:")));
    row->addWidget(orderBox_);
    auto* run = button(panel, QStringLiteral("suiButton2"), options_.queryButtonText);
    run->setMinimumWidth(80);
    row->addWidget(run);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
    connect(run, &QPushButton::clicked, this, &Tfm_BrList::RefreshList);
}

// Fills names and card numbers from the same rows, so one index means one doctor in both boxes.
// The entry for all goes in front of both afterwards: the doctor of the third row ends up at index
// 3 in each. If the query fails, that entry is the only one. The filter reads ComboBox2, not the
// name.
void Tfm_BrList::fillDoctors(const QString& department, bool selectUser) {
    cb_doc->clear();
    ComboBox2->clear();
    db::Query q;
    QString sql = QStringLiteral(" select * from Emr_yhb where Zt <> 0 and DoctorWorkStation <>0");
    QVariantList values;
    // The entry for all departments drops the condition instead of being searched for as a
    // department number.
    if (department != PatientFilter::all()) {
        sql += QStringLiteral(" and KBBH = ?");
        values << department;
    }
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    for (bool more = ok && q.first(); more; more = q.next()) {
        cb_doc->addItem(q.field(QStringLiteral("xm")).toString().trimmed());
        ComboBox2->addItem(q.field(QStringLiteral("GZKH")).toString().trimmed());
    }
    cb_doc->insertItem(0, PatientFilter::all());
    ComboBox2->insertItem(0, PatientFilter::all());
    if (selectUser) {
        // findText gives -1 for a user who is not among the listed doctors, which leaves the box
        // without a selection.
        cb_doc->setCurrentIndex(cb_doc->findText(DMod->person.XM));
        ComboBox2->setCurrentIndex(ComboBox2->findText(DMod->person.GZKH));
    } else {
        cb_doc->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
    }
}

// Names and numbers are added row by row to keep cb_kb and cb_ksid parallel. cb_kbClick relies on
// this when it carries an index from one to the other.
void Tfm_BrList::fillDepartments() {
    cb_kb->clear();
    cb_ksid->clear();
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral(" select * from EMR_KB "), true, {}, &ok);
    for (bool more = ok && q.first(); more; more = q.next()) {
        cb_kb->addItem(q.field(QStringLiteral("KSMC")).toString().trimmed());
        cb_ksid->addItem(q.field(QStringLiteral("BH")).toString().trimmed());
    }
    cb_kb->insertItem(0, PatientFilter::all());
    cb_ksid->insertItem(0, PatientFilter::all());
    cb_kb->setCurrentIndex(cb_kb->findText(DMod->person.ksmc));
    cb_ksid->setCurrentIndex(cb_ksid->findText(DMod->person.KBBH.trimmed()));
}

// Each item shows the ward name as stored and keeps the trimmed name as its data. The filter and
// the search for the user's own ward use the data, so padding in the table does not matter to
// them.
void Tfm_BrList::fillWards() {
    wardBox_->clear();
    // Every ward: no text to look for.
    wardBox_->addItem(options_.ownWardFirst ? QStringLiteral("全部病区") : QString(), QString());
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("select BQMC from EMR_BQ"), true, {}, &ok);
    for (bool more = ok && q.first(); more; more = q.next()) {
        const QString ward = q.field(QStringLiteral("BQMC")).toString();
        wardBox_->addItem(ward, ward.trimmed());
    }
    wardBox_->setCurrentIndex(0);
    if (!options_.ownWardFirst) return;
    // The ward of the user's department; a user of none sees every ward.
    if (DMod->db->Query(q, QStringLiteral("select BQMC from EMR_KB where BH = ?"), true, {DMod->person.KBBH.trimmed()}) <= 0)
        return;
    const QString own = q.field(QStringLiteral("BQMC")).toString().trimmed();
    if (own.isEmpty()) return;
    int at = wardBox_->findData(own);
    // A department's ward that EMR_BQ does not list is appended, so the user still starts in it.
    // With three wards in the table the items are 0 to 3, and the added one becomes index 4.
    if (at < 0) {
        wardBox_->addItem(own, own);
        at = wardBox_->count() - 1;
    }
    wardBox_->setCurrentIndex(at);
}

// The user's own department needs no right; any other one needs kRightAllDepartments, and an unset
// checkPower counts as refused. cb_ksid moves only after the check, so until then it still holds
// the department in force.
void Tfm_BrList::cb_kbClick(int index) {
    const QString chosen = cb_kb->itemText(index).trimmed();
    if (chosen != DMod->person.ksmc) {
        // A refused right changes nothing: the box goes back to the department in force.
        const bool granted =
            options_.checkPower && options_.checkPower(DMod->person.GZKH, kRightAllDepartments);
        if (!granted) {
            // Works because cb_ksid has not been changed yet and shares its indexes with cb_kb.
            cb_kb->setCurrentIndex(cb_ksid->currentIndex());
            return;
        }
        cb_ksid->setCurrentIndex(index);
    } else {
        cb_ksid->setCurrentIndex(cb_ksid->findText(DMod->person.KBBH.trimmed()));
    }
    // The doctors must belong to the new department, so the list is rebuilt and set to all. The
    // patients are not queried again until the next refresh.
    fillDoctors(cb_ksid->currentText().trimmed(), false);
}

// Hiding the panel also empties its fields, since CurrentFilter reads them while hidden and they
// would go on narrowing the list unseen. The department stays as chosen, and the shown cards
// change only with the next query.
void Tfm_BrList::suiImageButton5Click() {
    if (Panel3->isVisible()) {
        Panel3->hide();
        caseEdit_->clear();
        diagnosisEdit_->clear();
        cb_doc->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
        for (DateBox* d : dates_) d->clear();
    } else {
        Panel3->show();
    }
}

// Resets the conditions of both rows except the department, then queries. It uses the doctor bar's
// fields without testing them, so it belongs to that bar alone.
void Tfm_BrList::suiImageButton8Click() {
    bedEdit_->clear();
    zyhEdit_->clear();
    nameEdit_->clear();
    stateBox_->setCurrentIndex(1);
    caseEdit_->clear();
    diagnosisEdit_->clear();
    cb_doc->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    for (DateBox* d : dates_) d->clear();
    RefreshList();
}

// Collects the conditions from whichever bar was built; what a bar lacks stays at the filter's
// default. It reports no bad date, so runQuery tests the boxes before calling it.
PatientFilter Tfm_BrList::CurrentFilter() const {
    PatientFilter f;
    f.bed = bedEdit_->text().trimmed();
    f.zyh = zyhEdit_->text().trimmed();
    f.name = nameEdit_->text().trimmed();
    f.state = stateBox_ ? stateBox_->currentText() : QString();
    f.orderMode = orderMode_;
    if (orderBox_) f.orderChoice = orderBox_->currentText();
    // Taken from the item data, where the entry for every ward is an empty string whatever its
    // caption says.
    if (wardBox_) f.ward = wardBox_->currentData().toString();
    if (options_.advancedPanel) {
        f.caseNo = caseEdit_->text().trimmed();
        f.diagnosis = diagnosisEdit_->text().trimmed();
        f.doctorGzkh = ComboBox2->currentText();
        f.departmentId = cb_ksid->currentText().trimmed();
        f.viewDepartments = DMod->person.viewkb;
        QString* bounds[4] = {&f.admissionFrom, &f.admissionTo, &f.dischargeFrom, &f.dischargeTo};
        for (int i = 0; i < 4; ++i) dates_[i]->dateText(*bounds[i]);
    }
    return f;
}

// Queries without forcing the bed order, unlike RefreshList, which follows bedSortOnRefresh.
// Returns false when the dates were refused and the old cards were kept.
bool Tfm_BrList::RunPatientQuery() { return runQuery(false); }

bool Tfm_BrList::runQuery(bool bedOrder) {
    if (options_.advancedPanel) {
        // Each box is tested before anything is read. The first unreadable date is reported and
        // gets the focus with its text left in place, so it can be corrected.
        for (DateBox* d : dates_) {
            QString text;
            if (!d->dateText(text)) {
                DMod->ErrorBox.ShowError(QStringLiteral("提示："),
                                         QStringLiteral("日期“%1”不正确，请按 年-月-日 输入，例如 2024-03-05").arg(d->text()));
                d->edit()->setFocus();
                return false;
            }
        }
    }
    const PatientFilter f = CurrentFilter();
    // The bounds are strings, so the comparison follows the calendar only while dateText gives
    // year first and fixed widths: 2024-03-05 sorts before 2024-03-12. An empty bound leaves that
    // side open, and equal bounds pass as a single day. If either pair is reversed, all four boxes
    // are cleared and no query runs.
    if (options_.advancedPanel &&
        ((!f.admissionFrom.isEmpty() && !f.admissionTo.isEmpty() && f.admissionFrom > f.admissionTo) ||
         (!f.dischargeFrom.isEmpty() && !f.dischargeTo.isEmpty() && f.dischargeFrom > f.dischargeTo))) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示："), QStringLiteral("查询时起始日期不能大于截止日期，请重新设置"));
        for (DateBox* d : dates_) d->clear();
        return false;
    }
    // Always from the database: a stay admitted or moved at another desk shows at once.
    PatientQuery::Result r = PatientQuery(options_, DMod->ConKind == 2).Run(*DMod->db, f, DMod->person.GZKH);
    // The patients shown, granted ones included (each stay once).
    if (Label11) Label11->setText(QString::number(r.cards.size()) + QStringLiteral("人"));
    // Sorted before they are shown, so the view lays the cards out once.
    if (bedOrder || (options_.bedSortOnBedChoice && f.orderChoice == QStringLiteral("按床位排序")))
        BedOrder::sort(r.cards);
    showCards(std::move(r.cards));
    return true;
}

// Sorts a copy, because the model hands out its cards as const, and then sets them anew. The
// database is not read.
void Tfm_BrList::SortCards() {
    std::vector<TRoomDate> cards = model_->cards();
    BedOrder::sort(cards);
    showCards(std::move(cards));
}

// The common way for new cards into the view. Setting them loses the marked card, so it is looked
// up again, and that may emit PatientSelected.
void Tfm_BrList::showCards(std::vector<TRoomDate> cards) {
    model_->setCards(std::move(cards));
    // New cards, the same patient: its card stays marked.
    ShowCurrentPatient();
}

void Tfm_BrList::RefreshList() { runQuery(options_.bedSortOnRefresh); }

// Goes through RunPatientQuery, not RefreshList, so that bedSortOnRefresh does not override the
// time or name order just picked. The mode is kept for later queries too.
void Tfm_BrList::SetOrderMode(int mode) {
    orderMode_ = mode;
    RunPatientQuery();
}

void Tfm_BrList::FormShow() {
    // Set before the query, so that a show event arriving while it runs, for instance around an
    // error box, does not start a second one.
    shown_ = true;
    RefreshList();
}

void Tfm_BrList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads the list; hiding and showing it again keeps the cards.
    if (!shown_) FormShow();
}

// A reference into the model, not a snapshot: the next refresh replaces what it refers to. Copy
// the cards to keep them.
const std::vector<TRoomDate>& Tfm_BrList::Cards() const { return model_->cards(); }

// The selection decides, not the clicked index. mayChangePatient may refuse the change before
// anything in DMod is touched; otherwise DMod is filled completely before the signal and the
// message go out, so that listeners already read the new patient.
void Tfm_BrList::ListView1Click(const QModelIndex&) {
    const QModelIndexList selected = ListView1->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const TRoomDate* card = model_->card(selected.first().row());
    if (!card) return;
    // Copied because card() points into the model's own vector, and a callback or listener that
    // refreshes the list would replace that vector.
    const TRoomDate chosen = *card;
    // The view has already marked the clicked card at this point, so a refusal has to move the
    // mark back.
    if (options_.mayChangePatient && !options_.mayChangePatient(chosen.ZhuYuanNo, chosen.RuYuanCount)) {
        // The patient stays: so does its card.
        ShowCurrentPatient();
        return;
    }
    DMod->ZhuYuanNo = chosen.ZhuYuanNo;
    if (options_.selectionSetsAdmissionCount) DMod->RuYuanCount = chosen.RuYuanCount;
    DMod->PeopleName = chosen.PeopleName;
    if (options_.selectionSetsSex) DMod->Sex = chosen.Sex;
    DMod->GuiDang = chosen.GuiDang;
    emit PatientSelected(chosen);
    ui::WindowMessage::send(mainWindow_, WM_EMR_PATIENTCHANGED, 0, 0);
}

// Brings the mark in line with DMod without changing DMod. Selecting in code does not emit
// clicked, so ListView1Click does not run and no window message is sent, but PatientSelected is.
// Without a matching card the selection is cleared and nothing is emitted.
void Tfm_BrList::ShowCurrentPatient() {
    // Where a click does not set the admission count, the number alone names the stay.
    const auto isCurrent = [this](const TRoomDate& c) {
        return DMod && !DMod->ZhuYuanNo.isEmpty() && c.ZhuYuanNo == DMod->ZhuYuanNo &&
               (!options_.selectionSetsAdmissionCount || c.RuYuanCount == DMod->RuYuanCount);
    };
    QItemSelectionModel* selection = ListView1->selectionModel();
    const std::vector<TRoomDate>& cards = model_->cards();
    // A card chosen of several with that number stays chosen.
    const TRoomDate* selected = SelectedCard();
    // SelectedCard points into this same vector, so the pointer difference is the card's row.
    // Keeping it matters when one number has several admissions: find_if would jump from the
    // second card back to the first.
    const auto current =
        selected && isCurrent(*selected) ? cards.begin() + (selected - cards.data())
                                         : std::find_if(cards.begin(), cards.end(), isCurrent);
    if (current == cards.end()) {
        selection->clear();
        return;
    }
    const QModelIndex index = model_->index(int(current - cards.begin()), 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ListView1->scrollTo(index);
    // The actions' captions follow the card, as after a click.
    emit PatientSelected(*current);
}

// Updates only the archive marks of the cards already shown; no card is added, removed or moved.
// It does nothing while the main connection is in a transaction, since it reads on that same
// connection.
void Tfm_BrList::ShowArchiveStates() {
    if (!DMod || !DMod->db || DMod->db->MainConnection.inTransaction()) return;
    QStringList numbers;
    // A number can occur on several cards, one for each admission, but needs to be asked for only
    // once. The rows carry RuYuanCount, so setArchived can still tell the admissions apart.
    for (const TRoomDate& c : model_->cards())
        if (!numbers.contains(c.ZhuYuanNo)) numbers << c.ZhuYuanNo;
    const TRoomDate* before = SelectedCard();
    // Kept as a value, because setArchived changes the cards and the comparison at the end needs
    // the old state.
    const bool selectedWas = before && before->GuiDang;
    // Limits the placeholders in one statement: 450 numbers make three reads of 200, 200 and 50.
    constexpr int chunk = 200;
    for (int from = 0; from < numbers.size(); from += chunk) {
        const QStringList part = numbers.mid(from, chunk);
        // On the connection itself: a failed read in passing shows no box.
        db::Query q(&DMod->db->MainConnection);
        // One question mark for each number, so a part of three gives "in (?, ?, ?)" and the
        // values are bound in the same order.
        q.setSql(QStringLiteral("select ZhuYuanNo, RuYuanCount, GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo in (%1)")
                     .arg(QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        q.setValues(QVariantList(part.begin(), part.end()));
        if (!q.open()) return;
        for (bool row = q.first(); row && !q.eof(); row = q.next())
            model_->setArchived(q.field(0).toString(), q.field(1).toString(), q.field(2).toInt() != 0);
    }
    // The actions' captions follow the chosen card.
    if (const TRoomDate* now = SelectedCard(); now && now->GuiDang != selectedWas) emit PatientSelected(*now);
}

// Makes the current patient visible even if the stay lies outside the user's own ward. Where the
// list starts with that ward, a missing card leads to one query over every ward; with index 0
// already chosen it only marks or clears.
void Tfm_BrList::RevealCurrentPatient() {
    const bool held = std::any_of(model_->cards().begin(), model_->cards().end(), [](const TRoomDate& c) {
        return DMod && c.ZhuYuanNo == DMod->ZhuYuanNo;
    });
    if (!held && DMod && !DMod->ZhuYuanNo.isEmpty() && options_.ownWardFirst && wardBox_ && wardBox_->currentIndex() != 0) {
        // Changing the ward box starts no query by itself, so RefreshList has to follow.
        wardBox_->setCurrentIndex(0);
        RefreshList();   // marks the card
        return;
    }
    ShowCurrentPatient();
}

// Null when nothing is selected. The pointer leads into the model's vector and is good only until
// the cards are next replaced.
const TRoomDate* Tfm_BrList::SelectedCard() const {
    const QModelIndexList selected = ListView1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : model_->card(selected.first().row());
}

// Asks about the stay held in DMod, not about the marked card; the two differ when the current
// patient is not in the list.
int Tfm_BrList::CheckChargingDischarge(QDateTime& time) {
    return ChargingCheck::Run(DMod->ZhuYuanNo, DMod->RuYuanCount, &time);
}
