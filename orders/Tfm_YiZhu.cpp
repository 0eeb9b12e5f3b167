// The order sheet: building the form, the patient header, the orders header and loading
// both sheets.

#include "orders/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "orders/OrderKinds.h"
#include "orders/TEmr_Yz.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The order of steps matters: BuildForm creates the widgets and grids that the rest writes to, and
// the engine must exist before its header is shown and before the loads, which fill its order
// lists. DMod and its system connection must already be up, since the reads below use them
// directly.
Tfm_YiZhu::Tfm_YiZhu(QWidget* owner, int admissionCount, const QString& inpatientNo)
    : QDialog(owner), InpatientNo(inpatientNo), AdmissionCount(admissionCount) {
    RowsPerPage = 21;
    PageIndex = 0;
    BuildForm();
    PrepareGrid(AdvStringGrid1, 0);
    PrepareGrid(AdvStringGrid2, 1);
    engine_ = std::make_unique<TEmr_Yz>(inpatientNo, admissionCount);
    const TSickinfo& s = engine_->Sickinfo;
    edt_Name->setText(s.name);
    edt_Age->setText(s.age + QStringLiteral("岁"));
    edt_Department->setText(s.department);
    edt_Ward->setText(s.ward);
    edt_InpatientNo->setText(s.inpatientNo);
    edt_Sex->setText(s.sex);
    ReadXjbz();
    OpenPatientLine();
    ReadDispensingPharmacy();
    OpenHeader();
    LoadLongTermOrders(InpatientNo, AdmissionCount);
    LoadTemporaryOrders(InpatientNo, AdmissionCount);
}

// Closing drops the engine with its lists; nothing unsaved is kept.
Tfm_YiZhu::~Tfm_YiZhu() = default;

void Tfm_YiZhu::BuildForm() {
    setWindowTitle(QStringLiteral("医生工作站_医嘱"));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_Add = bar->addAction(QStringLiteral("新增"));
    btn_Save = bar->addAction(QStringLiteral("保存"));
    btn_del = bar->addAction(QStringLiteral("删除"));
    btn_cancle = bar->addAction(QStringLiteral("取消"));
    RzToolButton1 = new QToolButton(this);
    RzToolButton1->setText(QStringLiteral("打印"));
    // A click on the button itself goes to RzToolButton1Click; only its arrow opens the menu with
    // N1 and N2.
    RzToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(RzToolButton1);
    N1 = menu->addAction(QStringLiteral("续打"));
    N2 = menu->addAction(QStringLiteral("补打"));
    RzToolButton1->setMenu(menu);
    bar->addWidget(RzToolButton1);

    auto* patient = new QGroupBox(QStringLiteral("患者信息"), this);
    auto* fields = new QGridLayout(patient);
    // A field takes two grid columns, the label at col and the edit at col + 1, so the calls step
    // by two. The sex field passes no label, which leaves column 2 empty and puts its edit in
    // column 3.
    const auto field = [&](const QString& label, int col, QLineEdit*& edit) {
        edit = new QLineEdit(patient);
        edit->setReadOnly(true);
        if (!label.isEmpty()) fields->addWidget(new QLabel(label, patient), 0, col);
        fields->addWidget(edit, 0, col + 1);
    };
    field(QStringLiteral("姓名"), 0, edt_Name);
    field(QString(), 2, edt_Sex);
    field(QStringLiteral("年龄"), 4, edt_Age);
    field(QStringLiteral("科室"), 6, edt_Department);
    field(QStringLiteral("病区"), 8, edt_Ward);
    field(QStringLiteral("住院号"), 10, edt_InpatientNo);
    edt_History = new QLineEdit(patient);
    edt_History->setMaxLength(500);
    fields->addWidget(new QLabel(QStringLiteral("病史、诊断、检查目的"), patient), 1, 0, 1, 2);
    fields->addWidget(edt_History, 1, 2, 1, 10);
    CheckBox1 = new QCheckBox(QStringLiteral("是否显示护士医嘱"), patient);
    // While the box is hidden the user cannot tick it, so the loads keep their EMR = 1 condition
    // unless code checks it.
    CheckBox1->setVisible(false);
    fields->addWidget(CheckBox1, 2, 0, 1, 4);

    PageControl1 = new QTabWidget(this);
    AdvStringGrid1 = new ui::StringGrid(PageControl1);
    AdvStringGrid2 = new ui::StringGrid(PageControl1);
    // Tab order gives the sheet numbers, 0 long-term and 1 temporary. PageIndex takes the tab
    // index as it is, so swapping the tabs would swap the sheets.
    PageControl1->addTab(AdvStringGrid1, QStringLiteral("长期医嘱"));
    PageControl1->addTab(AdvStringGrid2, QStringLiteral("临时医嘱"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(patient);
    layout->addWidget(PageControl1, 1);
    resize(1180, 680);

    // Connected only after the tabs are in, because QTabWidget emits currentChanged when its first
    // tab is added, and PageControl1Change would then run during building.
    connect(btn_Add, &QAction::triggered, this, &Tfm_YiZhu::btn_AddClick);
    connect(btn_Save, &QAction::triggered, this, &Tfm_YiZhu::btn_SaveClick);
    connect(btn_del, &QAction::triggered, this, &Tfm_YiZhu::btn_delClick);
    connect(btn_cancle, &QAction::triggered, this, &Tfm_YiZhu::btn_cancleClick);
    connect(RzToolButton1, &QToolButton::clicked, this, &Tfm_YiZhu::RzToolButton1Click);
    connect(N1, &QAction::triggered, this, &Tfm_YiZhu::N1Click);
    connect(N2, &QAction::triggered, this, &Tfm_YiZhu::N2Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tfm_YiZhu::PageControl1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tfm_YiZhu::CheckBox1Click);
    // textEdited fires for typing but not for setText, so showing the stored text in OpenHeader
    // does not write it back. Without a row in edit or insert state, the typed text stays in the
    // box only.
    connect(edt_History, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (HeaderData.isEditing()) HeaderData.setValue(QStringLiteral("BS"), text);
    });
}

// The sheet number picks the captions, widths and check box columns and is captured by the hooks,
// so one set of handlers serves both grids. The constructor calls this before engine_ is made, so
// nothing here may read from the engine.
void Tfm_YiZhu::PrepareGrid(ui::StringGrid* grid, int sheet) {
    const bool longTerm = sheet == 0;
    const QStringList captions = OrderKinds::Captions(longTerm);
    const QList<int> widths = OrderKinds::Widths(longTerm);
    grid->setColumnCount(int(captions.size()));
    grid->setRowCount(2);
    grid->setFixedRows(1);
    for (int col = 0; col < captions.size(); ++col) {
        grid->setCell(col, 0, captions[col]);
        grid->setColumnWidth(col, widths[col]);
    }
    if (longTerm) {
        // The merged headings stand over cells that FillLongTermRow writes as pairs: the item and
        // the ZXKS department in 2 and 3, usage and amount in 4 and 5.
        grid->merge(2, 0, 2);
        grid->merge(4, 0, 2);
    }
    grid->setRowNumbers(true);
    // These column numbers must match the setChecked calls of the two fill methods.
    for (int col : longTerm ? QList<int>{8, 9} : QList<int>{13, 14, 15}) grid->setCheckBoxColumn(col);
    grid->setAppendOnEnter(true);
    grid->setEditorKindHook([this, sheet](int col, int row) { return GetEditorType(sheet, col, row); });
    grid->setCanEditHook([this, sheet](int col, int row) { return CanEditCell(sheet, col, row); });
    grid->setKeyHook([this, sheet](int key, Qt::KeyboardModifiers) { return KeyDown(sheet, key); });
    grid->setValidateHook([this, sheet](int col, int row, QString& value) { return CellValidate(sheet, col, row, value); });
    grid->setColorHook([this, sheet](int col, int row) { return CellColor(sheet, col, row); });
    connect(grid, &ui::StringGrid::cellDoubleClicked, this,
            [this, sheet](int col, int row) { DblClickCell(sheet, col, row); });
    connect(grid, &ui::StringGrid::cellEntered, this, [this, sheet](int col, int row) { SelectCell(sheet, col, row); });
    connect(grid, &ui::StringGrid::enterAdvanced, this,
            [this, sheet](int from, int to, bool appended) { AutoAdvance(sheet, from, to, appended); });
}

// Seconds are dropped, so 08:07:59 shows as 08:07, and a time read back from this text has lost
// them. An invalid time gives an empty cell.
QString Tfm_YiZhu::FormatTime(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
}

// Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004. From 1e15
// upward the text turns to exponent form.
QString Tfm_YiZhu::FormatNumber(double value) { return QString::number(value, 'g', 15); }

// Starts from 0 and turns to 1 only when the setting is found and is exactly Y; a missing row, a
// failed query or a lower-case y leaves 0.
void Tfm_YiZhu::ReadXjbz() {
    XjbzValue = QStringLiteral("0");
    db::Query q;
    if (DMod->QueryHis(q, QStringLiteral("select SZ from MZ_XTCS where ZDM = ?"), true, {QStringLiteral("BQGLGZYP")}) > 0 &&
        q.field(QStringLiteral("SZ")).toString() == QLatin1String("Y"))
        XjbzValue = QStringLiteral("1");
}

// The left join keeps the patient line when TagReciveUnitID matches no Emr_KB row; 科别 is then
// null. The Chinese aliases become the field names of PatientData, so a reader by name depends on
// them.
void Tfm_YiZhu::OpenPatientLine() {
    // The department is the stay's own, where the patient lies.
    DMod->db->Query(PatientData,
                    QStringLiteral("select e.PeopleName as 姓名, e.Sex as 性别, e.NianLing_Sui as 年龄, k.KSMC as 科别,"
                                   " e.ChuangHao as 床号, e.ZhuYuanNo as 住院号 from EMR_DOC_EMR_INFO e"
                                   " left join Emr_KB k on e.TagReciveUnitID = k.BH"
                                   " where e.ZhuYuanNo = ? and e.RuYuanCount = ?"),
                    true, {InpatientNo, AdmissionCount});
}

// Goes by the department of the logged-in user (KBBH), not the patient's. The old value is cleared
// first, so finding no row leaves an empty text.
void Tfm_YiZhu::ReadDispensingPharmacy() {
    DispensingPharmacy.clear();
    db::Query q;
    if (DMod->QueryHis(q, QStringLiteral("select XYCFFYYF from KB where BH = ?"), true, {DMod->person.KBBH}) > 0)
        DispensingPharmacy = q.field(0).toString();
}

void Tfm_YiZhu::OpenHeader() {
    const int n = DMod->QueryHis(HeaderData, QStringLiteral("select * from EMR_YZ where ZYH = ? and LOGNO = ?"), true,
                                 {InpatientNo, AdmissionCount});
    if (n > 0) {
        HeaderData.first();
        HeaderData.edit();
        edt_History->setText(HeaderData.field(QStringLiteral("BS")).toString());
        return;
    }
    edt_History->clear();
    // A new row is started only if the query is open, and it gets the stay's keys at once, so that
    // it belongs to this stay when it is stored. Nothing is posted here.
    if (HeaderData.isOpen() && HeaderData.append()) {
        HeaderData.setValue(QStringLiteral("ZYH"), InpatientNo);
        HeaderData.setValue(QStringLiteral("LOGNO"), AdmissionCount);
    }
}

// Rebuilds the grid and the engine's list together. Both take the rows in HH order, so grid row r
// belongs to LongTermOrders[r - 1]; a change to one must keep the other in step.
void Tfm_YiZhu::LoadLongTermOrders(const QString& inpatientNo, int admissionCount) {
    ui::StringGrid* grid = AdvStringGrid1;
    grid->setRowCount(2);
    grid->clearCells(1);
    engine_->LongTermOrders.clear();
    db::Query q;
    const QString nurseRows = CheckBox1->isChecked() ? QString() : QStringLiteral(" and EMR = 1");
    LongTermCount = DMod->QueryHis(
        q, QStringLiteral("select * from CQYZD where ZYH = ? and LOGNO = ? and ZT = 'N'%1 order by HH").arg(nurseRows),
        true, {inpatientNo, admissionCount});
    // Keeps the heading and at least one order row: 5 orders give 6 grid rows, while none, or a
    // failed query, gives 2.
    grid->setRowCount(1 + qMax(1, LongTermCount));
    // The first pass only notes the codes the rows show, so that each dictionary is read once.
    engine_->Names().beginNoting();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) FillLongTermRow(1, q);
    engine_->Names().readNoted();
    int row = 1;
    for (bool more = q.first(); more && !q.eof(); more = q.next(), ++row) {
        FillLongTermRow(row, q);
        engine_->LongTermOrders << TCzDate::FromRow(q);
    }
}

// Works as LoadLongTermOrders does, on LSYZD and the second grid, but without a ZT condition, so
// rows are shown whatever their ZT. Grid row r again belongs to TemporaryOrders[r - 1].
void Tfm_YiZhu::LoadTemporaryOrders(const QString& inpatientNo, int admissionCount) {
    ui::StringGrid* grid = AdvStringGrid2;
    grid->setRowCount(2);
    grid->clearCells(1);
    engine_->TemporaryOrders.clear();
    db::Query q;
    const QString nurseRows = CheckBox1->isChecked() ? QString() : QStringLiteral(" and EMR = 1");
    TemporaryCount = DMod->QueryHis(
        q, QStringLiteral("select * from LSYZD where ZYH = ? and LOGNO = ?%1 order by HH").arg(nurseRows), true,
        {inpatientNo, admissionCount});
    grid->setRowCount(1 + qMax(1, TemporaryCount));
    engine_->Names().beginNoting();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) FillTemporaryRow(1, q);
    engine_->Names().readNoted();
    int row = 1;
    for (bool more = q.first(); more && !q.eof(); more = q.next(), ++row) {
        FillTemporaryRow(row, q);
        engine_->TemporaryOrders << LzDate::FromRow(q);
    }
}

namespace {

// An amount as stored; none reads as 0, so a row checked again gives what it held.
QString amount(const db::Query& q, const QString& field) { return Tfm_YiZhu::FormatNumber(q.field(field).toDouble()); }

}  // namespace

// Shows the record q stands on without moving it. YZXM decides which columns are read; a code that
// fits no branch leaves the item empty, while amount, flags and start time are still written.
void Tfm_YiZhu::FillLongTermRow(int row, const db::Query& q) {
    ui::StringGrid* grid = AdvStringGrid1;
    TEmr_Yz& e = *engine_;
    const auto text = [&](const char* field) { return q.field(QString::fromLatin1(field)).toString(); };
    const QString code = text("YZXM");
    const bool drug = OrderKinds::IsDrugCode(true, code);
    const auto is = [&](const char* c) { return code == QLatin1String(c); };
    grid->setCell(1, row, TEmr_Yz::KindText(true, true, code));

    QString item;
    // The item code sits in a column that depends on the kind: YZXM 2 with YS 03 shows the MC of
    // the YSMC row whose BH is 03. Kind 3 has no dictionary: BQ 1 reads 病重 and any other value,
    // empty included, 病危.
    if (is("1"))
        item = e.NameOfCode(QStringLiteral("HLMC"), text("HLJB"));
    else if (is("2"))
        item = e.NameOfCode(QStringLiteral("YSMC"), text("YS"));
    else if (is("3"))
        item = text("BQ") == QLatin1String("1") ? QStringLiteral("病重") : QStringLiteral("病危");
    else if (is("4"))
        item = e.NameOfCode(QStringLiteral("ZLMC"), text("ZL"));
    else if (drug)
        item = e.NameOfCode(QStringLiteral("MZ_XDCFYP"), text("YP"));
    else if (is("9"))
        item = e.NameOfCode(QStringLiteral("ZKZLMC"), text("ZKZL"));
    else if (is("E"))
        item = e.NameOfCode(QStringLiteral("CQYZ_YZPDH"), text("YP"));
    else if (is("C"))
        item = e.NameOfCode(QStringLiteral("SFXMBZB"), text("YP"));
    else if (is("Z"))
        item = e.NameOfCode(QStringLiteral("CYCFMBH"), text("YP"));
    else if (is("B") || is("Y"))
        item = text("YP");   // the item as typed is kept in YP
    grid->setCell(2, row, item);

    if (is("9")) grid->setCell(3, row, e.NameOfCode(QStringLiteral("KB"), text("ZXKS")));
    const QString usage = e.NameOfCode(QStringLiteral("YF"), text("YF"));
    // A Z row shows QT here and its usage one column further right, in the place of the amount, so
    // its YL is not shown.
    grid->setCell(4, row, is("Z") ? text("QT") : usage);
    grid->setCell(5, row, is("Z") ? usage : amount(q, QStringLiteral("YL")));

    // The unit: a drug's dose unit, a treatment's unit, or the text kept in YP for nursing
    // and general treatment rows.
    QString unit;
    if (drug) {
        unit = e.NameOfCode(QStringLiteral("YPDW"), text("JLDW"));
    } else if (is("9")) {
        unit = e.UnitOfCode(QStringLiteral("ZKZLMC"), text("ZKZL"));
    } else if (is("C")) {
        unit = e.UnitOfCode(QStringLiteral("SFXMBZB"), text("YP"));
    } else if (is("1") || is("4")) {
        // Kinds 1 and 4 take their item from HLJB and ZL, which leaves YP free to hold the unit.
        unit = text("YP");
    }
    grid->setCell(6, row, unit);
    grid->setCell(7, row, text("BZ"));
    // Only the exact text 0 leaves the box clear; a null or empty ZBBZ ticks it, and JJBZ below
    // works the same way.
    grid->setChecked(8, row, text("ZBBZ") != QLatin1String("0"));
    grid->setChecked(9, row, text("JJBZ") != QLatin1String("0"));
    grid->setCell(10, row, text("SYDS"));
    grid->setCell(11, row, text("KSYS"));
    grid->setCell(12, row, text("FLHS"));
    grid->setCell(13, row, FormatTime(q.field(QStringLiteral("KSSJ")).toDateTime()));
}

// Follows the pattern of FillLongTermRow, but the codes and grid columns differ: 8 is an oral drug
// there and a special treatment here, so a branch cannot be copied from one to the other
// unchanged.
void Tfm_YiZhu::FillTemporaryRow(int row, const db::Query& q) {
    ui::StringGrid* grid = AdvStringGrid2;
    TEmr_Yz& e = *engine_;
    const auto text = [&](const char* field) { return q.field(QString::fromLatin1(field)).toString(); };
    const QString code = text("YZXM");
    const bool drug = OrderKinds::IsDrugCode(false, code);
    const auto is = [&](const char* c) { return code == QLatin1String(c); };
    grid->setCell(1, row, TEmr_Yz::KindText(false, true, code));

    QString item;
    // Kinds 1, 2 and 8 share the YJDX dictionary but keep their codes in separate columns: HYXM,
    // TSJC and YLZL.
    if (is("1"))
        item = e.NameOfCode(QStringLiteral("YJDX"), text("HYXM"));
    else if (is("2"))
        item = e.NameOfCode(QStringLiteral("YJDX"), text("TSJC"));
    else if (is("8"))
        item = e.NameOfCode(QStringLiteral("YJDX"), text("YLZL"));
    else if (is("6"))
        item = e.NameOfCode(QStringLiteral("ZLMC"), text("ZL"));
    else if (is("9"))
        item = e.NameOfCode(QStringLiteral("ZKZLMC"), text("ZKZL"));
    else if (drug)
        item = e.NameOfCode(QStringLiteral("MZ_XDCFYP"), text("YP"));
    else if (is("E"))
        item = e.NameOfCode(QStringLiteral("CQYZ_YZPDH"), text("YP"));
    else if (is("C"))
        item = text("PS");
    else if (is("H"))
        item = e.NameOfCode(QStringLiteral("SFXMBZB"), text("YP"));
    else if (is("7") || is("Y") || is("Z"))
        item = text("YP");   // the item as typed is kept in YP
    grid->setCell(2, row, item);

    grid->setCell(3, row, e.NameOfCode(QStringLiteral("YF"), text("YF")));
    grid->setCell(4, row, amount(q, QStringLiteral("YL")));
    // A drug row has two amounts with a unit each: YL in column 4 with JLDW in 5, and YPZL in 7
    // with KCDW in 8. Other kinds use at most column 7 of these, for their unit.
    if (drug) {
        grid->setCell(5, row, e.NameOfCode(QStringLiteral("YPDW"), text("JLDW")));
        grid->setCell(6, row, QString::number(q.field(QStringLiteral("JRL")).toInt()));
        grid->setCell(7, row, amount(q, QStringLiteral("YPZL")));
        grid->setCell(8, row, e.NameOfCode(QStringLiteral("YPDW"), text("KCDW")));
    } else if (is("H")) {
        grid->setCell(7, row, text("JLDW"));
    } else if (is("1") || is("2") || is("8") || is("6") || is("9")) {
        grid->setCell(7, row, text("YP"));   // their unit is kept in YP
    }
    grid->setCell(9, row, e.NameOfCode(QStringLiteral("KB"), text("ZXKS")));
    grid->setCell(10, row, text("BZ"));
    grid->setCell(11, row, text("SYDS"));
    grid->setCell(12, row, text("KYZYS"));
    grid->setChecked(13, row, text("ZBBZ") != QLatin1String("0"));
    grid->setChecked(14, row, text("JJBZ") != QLatin1String("0"));
    // No column of the record feeds this box; it starts clear at each load.
    grid->setChecked(15, row, false);
    grid->setCell(16, row, text("FLHS"));
    grid->setCell(17, row, FormatTime(q.field(QStringLiteral("KYZSJ")).toDateTime()));
}

void Tfm_YiZhu::PageControl1Change(int index) { PageIndex = index; }

// Both loads read the box for their EMR condition, so both sheets are read again. Each load
// empties its grid first, so rows not yet saved are lost.
void Tfm_YiZhu::CheckBox1Click() {
    LoadLongTermOrders(InpatientNo, AdmissionCount);
    LoadTemporaryOrders(InpatientNo, AdmissionCount);
}
