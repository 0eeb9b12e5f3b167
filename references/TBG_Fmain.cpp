/*
 * Searches, shows and prints laboratory and examination reports held in outside databases, one tab
 * for each sort. The constructor reads three link configurations but opens only the map database;
 * the other two are opened when a search runs. A search reads a Kind (SQL template and column
 * names) from the map, turns the user's input into a Search of conditions with bound values, and
 * fills the tab's list. Clicking or printing an item appends its report number to that stored Kind
 * and Search, so a list has to be loaded before a report can be fetched. Queries on the outside
 * databases go through runOn.
 */
#include "references/TBG_Fmain.h"

#include "core/OutsideConnection.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/print/PagePrinter.h"
#include "platform/report/ReportRenderer.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order is shared: showLabReport fills the grid's columns by it and labSheet pairs its printed
// columns with it by index. Adding or moving a field means changing the captions in buildLabTab
// and the column list in labSheet in the same way.
const QStringList ResultFields = {"MC", "JG", "DW", "CKZ", "TSXX"};

// A value as the list and the boxes show it.
QString shown(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

QString field(const TBG_Fmain::Row& row, const QString& name) {
    return shown(report::ReportRenderer::value(row, name));
}

// The lab sheet: A4 portrait, 10 mm margins, the hospital's title, the patient's pairs and a
// line per result.
report::ReportLayout labSheet() {
    report::ReportLayout l;
    l.title = QStringLiteral("检验报告单");
    l.rowsPerPage = 30;
    l.fontSize = 10;
    l.headerHeight = 34;
    // {hospital} is no column of the report query; PrintJYDExecute adds it to the fields before
    // the sheet is rendered.
    l.header << report::ReportText{0, 10, 16, true, QStringLiteral("center"), QStringLiteral("{hospital}检验报告单")};
    const QStringList lines = {
        QStringLiteral("姓名：{BRXM}    性别:{XB}    年龄：{NL}    病历号：{BLH}"),
        QStringLiteral("送检科室：{SJKS}    病床号：{BCH}    样本类型:{YBLX}    检验仪器:{SBMC}"),
        QStringLiteral("申请医生:{SJYS}    申请时间:{SJSJ}    检验时间：{JYSJ}    临床诊断:{ZD}"),
    };
    // The lines start at 12, 19 and 26, and with 7 for each the last ends at 33, just within the
    // header height of 34. A fourth line would need a taller header.
    for (int i = 0; i < lines.size(); ++i)
        l.header << report::ReportText{12.0 + i * 7, 7, 0, false, QStringLiteral("left"), lines[i]};
    l.columnHeaderHeight = 8;
    l.rowHeight = 7;
    // The widths add up to 60 + 30 + 30 + 50 + 20 = 190, the 210 mm of an A4 page less two margins
    // of 10, so widening one column means narrowing another.
    const QList<std::pair<const char*, double>> columns = {
        {"检测项目", 60}, {"测试值", 30}, {"单位", 30}, {"参考值", 50}, {"提示", 20}};
    for (int i = 0; i < columns.size(); ++i)
        l.columns << report::ReportColumn{columns[i].second, QString::fromUtf8(columns[i].first),
                                          QLatin1Char('{') + ResultFields[i] + QLatin1Char('}'), QStringLiteral("left")};
    return l;
}

}  // namespace

// The position in this list is the index into labHeader: buildLabTab creates the boxes in this
// order and showLabReport fills them in it. The first of each pair is the query's field name and,
// in lower case, also the end of the box's object name, so BRXM gives ed_brxm.
QList<std::pair<QString, QString>> TBG_Fmain::LabHeaderFields() {
    return {{"BRXM", QStringLiteral("姓名")},     {"BLH", QStringLiteral("病历号")},   {"ZD", QStringLiteral("临床诊断")},
            {"SJYS", QStringLiteral("申请医生")}, {"XB", QStringLiteral("性别")},      {"SJKS", QStringLiteral("送检科室")},
            {"NL", QStringLiteral("年龄")},       {"YBLX", QStringLiteral("样本类型")}, {"SJSJ", QStringLiteral("申请时间")},
            {"BCH", QStringLiteral("病床号")},    {"JYSJ", QStringLiteral("检验时间")}, {"SBMC", QStringLiteral("检验仪器")}};
}

TBG_Fmain::TBG_Fmain(QWidget* owner, const QString& caseNo) : QDialog(owner) {
    setObjectName(QStringLiteral("BG_Fmain"));
    setWindowTitle(QStringLiteral("查看电子报告单"));
    setWindowState(Qt::WindowMaximized);
    resize(1100, 720);
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);
    auto* lab = new QWidget(PageControl1);
    auto* exam = new QWidget(PageControl1);
    PageControl1->addTab(lab, QStringLiteral("检验报告单"));
    PageControl1->addTab(exam, QStringLiteral("检查报告单"));
    // The tabs are built before anything below touches the edits, because searchPanel is what
    // creates them.
    buildLabTab(lab);
    buildExamTab(exam);
    // F6 is what both "返回[F6]" buttons say.
    auto* back = new QShortcut(QKeySequence(Qt::Key_F6), this);
    back->setContext(Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, &TBG_Fmain::suiButton4Click);

    ed_jyblh->setText(caseNo);
    ed_jcblh->setText(caseNo);
    const QDate today = QDate::currentDate();
    // The default range begins seven days back and ends today. As buildSearch counts both end
    // days, that covers eight calendar days: on the 15th, the 8th to the 15th.
    for (QDateEdit* d : {dt_jyks, dt_jcks}) d->setDate(today.addDays(-7));
    for (QDateEdit* d : {dt_jyjs, dt_jcjs}) d->setDate(today);

    // These two links are only read here. Their databases are opened when a search is started, so
    // an interface that is switched off is reported to the user who searches in it and not to
    // everyone who opens the window.
    pacs_ = readLink(QStringLiteral("BH"), QStringLiteral("01"));
    lis_ = readLink(QStringLiteral("BH"), QStringLiteral("02"));
    map_ = readLink(QStringLiteral("InterfaceName"), QStringLiteral("JK"));
    // A map that cannot be opened is said; the window stays for what the user may still read.
    if (!map_.enabled)
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("接口未启用"));
    else
        openLink(mapDb_, map_, QString());
}

TBG_Fmain::~TBG_Fmain() = default;

// Creates one tab's search row. w holds the addresses of the dialog's own member pointers, so the
// widgets made here land in those members and can be used as soon as this returns. tab is put into
// the object names: "jy" makes ed_jyblh, "jc" makes ed_jcblh.
QHBoxLayout* TBG_Fmain::searchPanel(QWidget* page, const char* tab, const SearchWidgets& w) {
    const QString t = QLatin1String(tab);
    const auto named = [&](QWidget* widget, const QString& name) {
        widget->setObjectName(name);
        return widget;
    };
    *w.caseNo = new QLineEdit(page);
    *w.name = new QLineEdit(page);
    *w.from = new QDateEdit(page);
    *w.to = new QDateEdit(page);
    *w.anyDate = new QCheckBox(QStringLiteral("不限日期"), page);
    *w.search = new QPushButton(QStringLiteral("查询"), page);
    *w.reset = new QPushButton(QStringLiteral("重置"), page);
    for (QDateEdit* d : {*w.from, *w.to}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("病历号:"), page));
    panel->addWidget(named(*w.caseNo, QStringLiteral("ed_%1blh").arg(t)));
    panel->addWidget(new QLabel(QStringLiteral("病人姓名:"), page));
    panel->addWidget(named(*w.name, QStringLiteral("ed_%1xm").arg(t)));
    panel->addWidget(new QLabel(QStringLiteral("开始日期:"), page));
    panel->addWidget(named(*w.from, QStringLiteral("dt_%1ks").arg(t)));
    panel->addWidget(new QLabel(QStringLiteral("截止日期:"), page));
    panel->addWidget(named(*w.to, QStringLiteral("dt_%1js").arg(t)));
    panel->addWidget(named(*w.anyDate, QStringLiteral("cb_%1bxrq").arg(t)));
    panel->addWidget(named(*w.search, QStringLiteral("btn_%1cx").arg(t)));
    panel->addWidget(named(*w.reset, QStringLiteral("btn_%1cz").arg(t)));
    panel->addStretch();
    return panel;
}

// Works like searchPanel: b holds the addresses of three member pointers, in the order page setup,
// print, return. The captions and name patterns follow the same order, so "jy" gives btn_jydysz,
// btn_jydy and btn_jyfh.
QHBoxLayout* TBG_Fmain::printButtons(QWidget* page, const char* tab, const std::array<QPushButton**, 3>& b) {
    const QString t = QLatin1String(tab);
    const QStringList captions = {QStringLiteral("打印设置"), QStringLiteral("打印"), QStringLiteral("返回[F6]")};
    const QStringList names = {QStringLiteral("btn_%1dysz"), QStringLiteral("btn_%1dy"), QStringLiteral("btn_%1fh")};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        *b[i] = new QPushButton(captions[i], page);
        (*b[i])->setObjectName(names[i].arg(t));
        buttons->addWidget(*b[i]);
    }
    return buttons;
}

void TBG_Fmain::buildLabTab(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(searchPanel(page, "jy", {&ed_jyblh, &ed_jyxm, &dt_jyks, &dt_jyjs, &cb_jybxrq, &btn_jycx, &RzButton3}));
    // Has to follow searchPanel, which creates this edit. The filter lets eventFilter start the
    // lab search when Return is pressed in it.
    ed_jyblh->installEventFilter(this);
    auto* split = new QSplitter(page);
    layout->addWidget(split, 1);
    tv_jyls = new QTreeWidget(split);
    tv_jyls->setObjectName(QStringLiteral("tv_jyls"));
    tv_jyls->header()->hide();
    tv_jyls->setRootIsDecorated(false);
    auto* sheet = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* sheetLayout = new QVBoxLayout(sheet);
    auto* head = new QGridLayout;
    const auto fields = LabHeaderFields();
    for (int i = 0; i < fields.size(); ++i) {
        auto* box = new QLineEdit(sheet);
        box->setObjectName(QStringLiteral("ed_") + fields[i].first.toLower());
        box->setReadOnly(true);
        // Four pairs of label and box stand in one line. Index 5 goes to row 1, with its label in
        // column 2 and its box in column 3; the twelve fields fill three rows.
        head->addWidget(new QLabel(fields[i].second + QLatin1Char(':'), sheet), i / 4, (i % 4) * 2);
        head->addWidget(box, i / 4, (i % 4) * 2 + 1);
        labHeader << box;
    }
    sheetLayout->addLayout(head);
    auto* results = new QGroupBox(QStringLiteral("双击对应记录即可进行复制"), sheet);
    auto* resultsLayout = new QVBoxLayout(results);
    DBGridEh1 = new QTableWidget(0, 5, results);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("检验项目"), QStringLiteral("测定值"), QStringLiteral("单位"),
                                          QStringLiteral("参考值"), QStringLiteral("提示信息")});
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->hide();
    // The item's name takes the room; the value, unit, range and the short hint their width.
    QHeaderView* columns = DBGridEh1->horizontalHeader();
    columns->setStretchLastSection(false);
    // The call without an index sets the mode of all sections, so the stretch of column 0 must
    // come after it or it would be overwritten.
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    columns->setMinimumSectionSize(60);
    resultsLayout->addWidget(DBGridEh1);
    sheetLayout->addWidget(results, 1);
    layout->addLayout(printButtons(page, "jy", {&btn_jydysz, &btn_jydy, &btn_jyfh}));
    connect(btn_jycx, &QPushButton::clicked, this, &TBG_Fmain::JYDCXExecute);
    connect(RzButton3, &QPushButton::clicked, this, &TBG_Fmain::RzButton3Click);
    connect(tv_jyls, &QTreeWidget::itemClicked, this, &TBG_Fmain::tv_jylsClick);
    connect(btn_jydysz, &QPushButton::clicked, this, &TBG_Fmain::PrintSetExecute);
    connect(btn_jydy, &QPushButton::clicked, this, &TBG_Fmain::PrintJYDExecute);
    connect(btn_jyfh, &QPushButton::clicked, this, &TBG_Fmain::suiButton4Click);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, &TBG_Fmain::DBGridEh1DblClick);
}

void TBG_Fmain::buildExamTab(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(searchPanel(page, "jc", {&ed_jcblh, &ed_jcxm, &dt_jcks, &dt_jcjs, &cb_jcbxrq, &btn_jccx, &RzButton6}));
    auto* split = new QSplitter(page);
    layout->addWidget(split, 1);
    tv_jcls = new QTreeWidget(split);
    tv_jcls->setObjectName(QStringLiteral("tv_jcls"));
    tv_jcls->header()->hide();
    tv_jcls->setRootIsDecorated(false);
    auto* right = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* rightLayout = new QVBoxLayout(right);
    lb_hint = new QLabel(QStringLiteral("提示:报告单只允许查看,不允许更改!"), right);
    lb_hint->setObjectName(QStringLiteral("lb_hint"));
    rightLayout->addWidget(lb_hint);
    RichViewEdit1 = new richtext::PageView(right);
    RichViewEdit1->setObjectName(QStringLiteral("RichViewEdit1"));
    RichViewEdit1->setReadOnly(true);
    RVRuler1 = new richtext::Ruler(Qt::Horizontal, right);
    RVRuler1->setObjectName(QStringLiteral("RVRuler1"));
    // The ruler is tied to the view it measures; PrintExecute later takes the printed left and
    // right margins from this ruler.
    RVRuler1->setView(RichViewEdit1);
    rightLayout->addWidget(RVRuler1);
    rightLayout->addWidget(RichViewEdit1, 1);
    layout->addLayout(printButtons(page, "jc", {&btn_jcdysz, &btn_jcdy, &btn_jcfh}));
    connect(btn_jccx, &QPushButton::clicked, this, &TBG_Fmain::JCDCXExecute);
    connect(RzButton6, &QPushButton::clicked, this, &TBG_Fmain::RzButton6Click);
    connect(tv_jcls, &QTreeWidget::itemClicked, this, &TBG_Fmain::tv_jclsClick);
    connect(btn_jcdysz, &QPushButton::clicked, this, &TBG_Fmain::PrintSetExecute);
    connect(btn_jcdy, &QPushButton::clicked, this, &TBG_Fmain::PrintExecute);
    connect(btn_jcfh, &QPushButton::clicked, this, &TBG_Fmain::suiButton4Click);
}

bool TBG_Fmain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ed_jyblh && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            JYDCXExecute();
            return true;   // not the dialog's default button
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the configuration row whose given column holds value, passing over rows with ZT 0. enabled
// is set only after a row has been read, so no database, a failed query and no matching row all
// give the same result: a link that was not enabled. If several rows match, the first one counts.
TBG_Fmain::Link TBG_Fmain::readLink(const QString& column, const QString& value) {
    Link link;
    if (!DMod || !DMod->db) return link;
    db::Query q;
    bool ok = false;
    // The column is one of two fixed names; the value is bound.
    const int n = DMod->db->Query(
        q, QStringLiteral("select * from EMR_InterfaceConfig where %1 = ? and ZT <> 0").arg(column), true, {value}, &ok);
    if (!ok || n == 0) return link;
    q.first();
    link.server = q.field("Server").toString().trimmed();
    link.database = q.field("DataBase").toString().trimmed();
    link.user = q.field("User").toString().trimmed();
    // Taken as stored, unlike the three fields above, since a space at either end may belong to
    // it.
    link.password = q.field("PassWord").toString();
    link.enabled = true;
    return link;
}

// Shows its own message on failure, so callers simply return. disabledText is used only for a link
// that is not enabled; the constructor has already tested that for the map and therefore passes an
// empty string.
bool TBG_Fmain::openLink(db::Connection& connection, const Link& link, const QString& disabledText) {
    if (!link.enabled) {
        ui::MessageBox::error(QStringLiteral("提示"), disabledText);
        return false;
    }
    QString error;
    if (OutsideConnection::Open(connection, link.server, link.database, link.user, link.password, &error)) return true;
    ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("接口数据库连接失败：") + error);
    return false;
}

// Runs a statement on an outside connection and copies the whole result into rows, keyed by field
// name. rows is emptied first, so it holds nothing from an earlier call when false is returned.
// Callers with a message of their own pass false for showError; otherwise the database's error, or
// the lack of a connection, is shown here.
bool TBG_Fmain::runOn(db::Connection& connection, const QString& sql, const QVariantList& values, QList<Row>& rows,
                      bool showError) {
    rows.clear();
    db::Query q(&connection);
    q.setSql(sql);
    q.setValues(values);
    // isOpen is tested first, so the query is not attempted on a connection that was never opened,
    // and the message below can tell that case from a failing statement.
    if (!connection.isOpen() || !q.open()) {
        if (showError)
            ui::MessageBox::error(QStringLiteral("错误："),
                                  connection.isOpen() ? q.lastError() : QStringLiteral("接口数据库未连接"));
        return false;
    }
    const QStringList names = q.fieldNames();
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        Row row;
        for (int i = 0; i < names.size(); ++i) row.insert(names[i], q.field(i).value());
        rows << row;
    }
    return true;
}

// Fills kind in two steps: the number, where text and SQL template for lx from JK_LX, then the
// outside column name for each role from JK_DZ, looked up by that number. Only a failing query
// returns false. A missing row is no failure and leaves its texts empty, which LabReport relies on
// for the optional order column.
bool TBG_Fmain::readKind(const QString& lx, const QString& dateRole, Kind& kind) {
    kind = Kind();
    QList<Row> rows;
    if (!runOn(mapDb_, QStringLiteral("select BH, SQL_WHERE, SQL from JK_LX where LX = ?"), {lx}, rows)) return false;
    if (!rows.isEmpty()) {
        kind.bh = field(rows.first(), "BH").trimmed();
        kind.where = field(rows.first(), "SQL_WHERE");
        kind.sql = field(rows.first(), "SQL");
    }
    const auto role = [&](const QString& name, QString& column) {
        QList<Row> found;
        if (!runOn(mapDb_, QStringLiteral("select DZZD from JK_DZ where JKBH = ? and ZDMC = ?"), {kind.bh, name}, found))
            return false;
        column = found.isEmpty() ? QString() : field(found.first(), "DZZD").trimmed();
        return true;
    };
    // The chain stops at the first failing query, so the user sees one error message and not four.
    return role(QStringLiteral("BLH"), kind.caseColumn) && role(QStringLiteral("BRXM"), kind.nameColumn) &&
           role(dateRole, kind.dateColumn) && role(QStringLiteral("DYSX"), kind.orderColumn);
}

// Turns the input of a tab into SQL conditions and their values. A case number or a name is
// required even when a date range is given. search is reset only after that test, so a refused
// input leaves the caller's earlier search as it was.
bool TBG_Fmain::buildSearch(const Kind& kind, const QString& caseNo, const QString& name, bool anyDate,
                            const QDate& from, const QDate& to, Search& search) {
    if (caseNo.trimmed().isEmpty() && name.trimmed().isEmpty()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("请输入病历号或姓名"));
        return false;
    }
    search = Search();
    // The template's columns are the hospital's configuration; what the user types is bound.
    QStringList parts;
    // Conditions and values are added in step because the markers are bound by position: case
    // number, name, start, end, with unused ones left out. A report number added later must come
    // after all of them.
    if (!caseNo.trimmed().isEmpty()) {
        parts << kind.caseColumn + QStringLiteral(" = ?");
        search.values << caseNo.trimmed();
    }
    if (!name.trimmed().isEmpty()) {
        parts << kind.nameColumn + QStringLiteral(" = ?");
        search.values << name.trimmed();
    }
    if (!anyDate) {
        // The end date counts with its whole day.
        parts << kind.dateColumn + QStringLiteral(" >= ? and ") + kind.dateColumn + QStringLiteral(" < ?");
        // A range from the 1st to the 5th becomes at or after the 1st 00:00 and before the 6th
        // 00:00, so a report of 23:59:59 on the 5th is still found.
        search.values << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    }
    // The text continues the configured SQL, so it opens with "and" if SQL_WHERE already starts
    // the where clause and with "where" if it is blank. A template in kind.sql is extended with
    // the same text and must therefore agree with SQL_WHERE on whether a where clause is present.
    // At least one condition follows, so a further " and ..." can be appended to the result.
    search.conditions = (kind.where.trimmed().isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) +
                        parts.join(QStringLiteral(" and "));
    return true;
}

// The steps depend on each other: the connection is needed for the list, the Kind supplies the
// column names for the conditions, and LoadLabList uses both. Each step reports its own failure,
// and the list is then left alone.
void TBG_Fmain::JYDCXExecute() {
    if (!openLink(lisDb_, lis_, QStringLiteral("Lis接口未启用"))) return;
    if (!readKind(QStringLiteral("JYBG"), QStringLiteral("JYSJ"), labKind_)) return;
    if (!buildSearch(labKind_, ed_jyblh->text(), ed_jyxm->text(), cb_jybxrq->isChecked(), dt_jyks->date(),
                     dt_jyjs->date(), labSearch_))
        return;
    LoadLabList();
}

// Same sequence as the lab search, but the date role here is ZDRQ where the lab search uses JYSJ.
void TBG_Fmain::JCDCXExecute() {
    if (!openLink(pacsDb_, pacs_, QStringLiteral("PACS接口未启用"))) return;
    if (!readKind(QStringLiteral("JCBG"), QStringLiteral("ZDRQ"), examKind_)) return;
    if (!buildSearch(examKind_, ed_jcblh->text(), ed_jcxm->text(), cb_jcbxrq->isChecked(), dt_jcks->date(),
                     dt_jcjs->date(), examSearch_))
        return;
    LoadExamList();
}

void TBG_Fmain::LoadLabList() {
    QList<Row> tables;
    // Read before the tree is cleared, so a failing map query leaves the list standing.
    if (!runOn(mapDb_, QStringLiteral("select JK_TABLE from JK_TABLE where JKBH = ?"), {labKind_.bh}, tables)) return;
    QStringList names;
    for (const Row& t : tables) names << field(t, "JK_TABLE").trimmed();
    tv_jyls->clear();
    QList<Row> rows;
    // The configured tables are joined by commas: A and B give "from A,B", with the configured
    // where text expected to link them. No table at all and a failing statement lead to the same
    // message, which is why runOn is told not to show its own.
    if (names.isEmpty() ||
        !runOn(lisDb_,
               QStringLiteral("select distinct JYH, JYSJ, BLH, SBMC from ") + names.join(QLatin1Char(',')) +
                   QLatin1Char(' ') + labKind_.where + labSearch_.conditions,
               labSearch_.values, rows, false)) {
        ui::MessageBox::error(QStringLiteral("提示"),
                              QStringLiteral("对不起，您的系统参数不正确或者尚未开通查看LIS报告单的功能！"));
        return;
    }
    for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(
            tv_jyls, {field(r, "SBMC").trimmed() + QLatin1Char('(') + field(r, "JYSJ").trimmed() + QLatin1Char(')')});
        // The check mark chooses what PrintJYDExecute prints; which report is shown depends on the
        // current item instead.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, ReportNoRole, field(r, "JYH"));
        item->setData(0, ReportNoRole + 1, field(r, "SBMC"));
    }
}

void TBG_Fmain::LoadExamList() {
    tv_jcls->clear();
    QList<Row> rows;
    // The template is used whole, with only the search conditions appended, and tv_jclsClick
    // repeats the same text with the report number added.
    if (!runOn(pacsDb_, examKind_.sql + examSearch_.conditions, examSearch_.values, rows, false)) {
        ui::MessageBox::error(QStringLiteral("提示"),
                              QStringLiteral("对不起，您的系统参数不正确或者尚未开通查看PACS报告单的功能！"));
        return;
    }
    for (const Row& r : rows) {
        auto* item =
            new QTreeWidgetItem(tv_jcls, {field(r, "JCXM") + QLatin1Char('(') + field(r, "ZDRQ") + QLatin1Char(')')});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Only the exact text "正常" counts as normal; an empty or differently written value gets
        // the warning icon.
        const bool normal = field(r, "YXBZ") == QStringLiteral("正常");
        item->setData(0, FindingRole, normal ? QStringLiteral("正常") : QStringLiteral("异常"));
        item->setIcon(0, style()->standardIcon(normal ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning));
        item->setData(0, ReportNoRole, field(r, "BGBH"));
    }
}

// Fetches the result lines of one report, one row per result. It repeats the conditions of the
// last search and narrows them by report number, whose value goes last to match its marker.
// Without a configured order column the lines come in whatever order the database returns. ok
// tells a failed query from a report without rows.
QList<TBG_Fmain::Row> TBG_Fmain::LabReport(const QString& reportNo, bool* ok) {
    QList<Row> rows;
    QString sql = labKind_.sql + labSearch_.conditions + QStringLiteral(" and JYH = ?");
    if (!labKind_.orderColumn.isEmpty()) sql += QStringLiteral(" order by ") + labKind_.orderColumn;
    *ok = runOn(lisDb_, sql, labSearch_.values + QVariantList{reportNo}, rows);
    return rows;
}

void TBG_Fmain::showLabReport(const QList<Row>& rows) {
    const auto fields = LabHeaderFields();
    // The header comes from the first row alone, as the patient's data is read from the same rows
    // as the results. Without rows the boxes are emptied, so nothing of an earlier patient
    // remains.
    for (int i = 0; i < fields.size(); ++i)
        labHeader[i]->setText(rows.isEmpty() ? QString() : field(rows.first(), fields[i].first));
    DBGridEh1->setRowCount(0);
    // A high value in red, a low one in sky blue.
    for (const Row& r : rows) {
        const int at = DBGridEh1->rowCount();
        DBGridEh1->insertRow(at);
        const QString flag = field(r, "TSXX").trimmed();
        for (int c = 0; c < ResultFields.size(); ++c) {
            auto* item = new QTableWidgetItem(field(r, ResultFields[c]));
            // The colour is set on each cell, so the whole line shows it and not just the value;
            // any other flag keeps the normal colour.
            if (flag == QStringLiteral("↑")) item->setForeground(QColor(Qt::red));
            if (flag == QStringLiteral("↓")) item->setForeground(QColor(166, 202, 240));
            DBGridEh1->setItem(at, c, item);
        }
    }
}

void TBG_Fmain::tv_jylsClick() {
    QTreeWidgetItem* item = tv_jyls->currentItem();
    if (!item) return;
    bool ok = false;
    const QList<Row> rows = LabReport(item->data(0, ReportNoRole).toString(), &ok);
    // After a failed query, already reported by runOn, the sheet keeps what it showed.
    if (ok) showLabReport(rows);
}

void TBG_Fmain::tv_jclsClick() {
    QTreeWidgetItem* item = tv_jcls->currentItem();
    if (!item) return;
    QList<Row> rows;
    if (!runOn(pacsDb_, examKind_.sql + examSearch_.conditions + QStringLiteral(" and BGBH = ?"),
               examSearch_.values + QVariantList{item->data(0, ReportNoRole).toString()}, rows))
        return;
    richtext::Document* doc = RichViewEdit1->document();
    doc->clear();
    // The content is taken as raw bytes and not through field(), which would turn it into text
    // before StoredForm could read it. Without a row the page stays empty, as it was cleared
    // above.
    if (!rows.isEmpty()) richtext::StoredForm::load(*doc, report::ReportRenderer::value(rows.first(), "BGNR").toByteArray());
    // Filling the document is not an edit by the user, so the view is marked unmodified.
    RichViewEdit1->setModified(false);
}

void TBG_Fmain::PrintSetExecute() {
    QPrinter printer;
    if (!PrintDefaults.printerName.isEmpty()) printer.setPrinterName(PrintDefaults.printerName);
    QPageSetupDialog dialog(&printer, this);
    // Only the printer's name is kept from the dialog. The print methods start from a copy of
    // PrintDefaults and so use that printer.
    if (printing::PagePrinter::runDialog(dialog) == QDialog::Accepted) PrintDefaults.printerName = printer.printerName();
}

void TBG_Fmain::PrintExecute() {
    // A copy made in memory prints: the shown report stays read-only and its ruler as it was.
    richtext::Document copy;
    if (!richtext::StoredForm::load(copy, richtext::StoredForm::save(*RichViewEdit1->document())).ok) return;
    // Empties the band parts of the copy, leaving the body to be printed without them.
    for (richtext::Part part : richtext::BandParts) {
        QTextCursor c(copy.part(part));
        c.select(QTextCursor::Document);
        c.removeSelectedText();
    }
    richtext::PageSetup setup = copy.pageSetup();
    // The ruler gives centimetres and the setup takes whole millimetres; the cast cuts off the
    // rest, so 2.54 cm becomes 25 mm.
    setup.leftMm = int(RVRuler1->startMarginCm() * 10);
    setup.rightMm = int(RVRuler1->endMarginCm() * 10);
    copy.setPageSetup(setup);
    if (copy.pageCount() < 1 || copy.part(richtext::Part::Body)->isEmpty()) return;
    printing::DocumentPrinter printer(copy);
    printing::PrintRequest request = PrintDefaults;
    request.title = QStringLiteral("PACS报告单");
    const printing::PrintResult result = printer.printWithDialog(this, request);
    // Cancelling the dialog also gives a result that is not ok, but it is the user's choice and
    // brings no message.
    if (!result.ok && !result.cancelled) ui::MessageBox::error(QStringLiteral("错误："), result.message);
}

// Prints the ticked lab reports in one go. They are all fetched first, so a failing query ends the
// method before anything reaches the printer. Each report then gets its own data, renderer and
// page printer, and printParts receives them together.
void TBG_Fmain::PrintJYDExecute() {
    QList<QList<Row>> reports;
    for (int i = 0; i < tv_jyls->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tv_jyls->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        bool ok = false;
        reports << LabReport(item->data(0, ReportNoRole).toString(), &ok);
        if (!ok) return;
    }
    if (reports.isEmpty()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("请先选择要打印的报告"));
        return;
    }
    const QString hospital = DMod ? DMod->GetHospitalName() : QString();
    const QString printedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const report::ReportLayout layout = labSheet();
    // parts holds plain pointers to the printers, and the paint functions hold plain pointers to
    // the renderers, so both vectors must live until printParts returns. unique_ptr keeps the
    // objects at their addresses while the vectors grow.
    std::vector<std::unique_ptr<report::ReportRenderer>> renderers;
    std::vector<std::unique_ptr<printing::PagePrinter>> printers;
    std::vector<printing::PagePrinter::JobPart> parts;
    for (const QList<Row>& rows : reports) {
        report::ReportData data;
        if (!rows.isEmpty()) data.fields = rows.first();
        // Must follow the assignment above, which replaces the whole set of fields and would drop
        // the hospital's name.
        data.fields.insert(QStringLiteral("hospital"), hospital);
        for (const Row& r : rows) data.rows << r;
        renderers.push_back(std::make_unique<report::ReportRenderer>(layout, data));
        const report::ReportRenderer* renderer = renderers.back().get();
        const QString doctors = QStringLiteral("检验医生：") + field(data.fields, "JYCZY") + QStringLiteral("    核对医生：") +
                                field(data.fields, "SHR");
        printers.push_back(std::make_unique<printing::PagePrinter>(
            renderer->pageSize(), qMax(1, renderer->pageCount()),
            [renderer, layout, doctors, printedAt](QPainter& painter, int page, const QRectF&) {
                renderer->paintPage(painter, page);
                // The page footer: when it was printed, the page, who tested and who checked.
                const double mm = 96 / 25.4;
                QFont font(layout.fontFamily);
                font.setPointSizeF(9);
                painter.save();
                painter.setFont(font);
                // A strip 6 mm high directly above the bottom margin: with a page height of 297
                // and a bottom margin of 10 it runs from 281 to 287 mm. The factor 96 / 25.4 turns
                // millimetres into units of 96 to the inch. The three texts share this strip and
                // differ only in alignment.
                const QRectF band((layout.left) * mm, (layout.pageHeight - layout.bottom - 6) * mm,
                                  (layout.pageWidth - layout.left - layout.right) * mm, 6 * mm);
                painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("打印日期：") + printedAt);
                painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("第%1页").arg(page + 1));
                painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, doctors);
                painter.restore();
            }));
        printing::PrintRequest request = PrintDefaults;
        request.title = layout.title;
        parts.push_back({printers.back().get(), request});
    }
    const printing::PrintResult result = printing::PagePrinter::printParts(parts);
    if (!result.ok) ui::MessageBox::error(QStringLiteral("错误："), result.message);
}

void TBG_Fmain::suiButton4Click() { reject(); }

// Clears the case number and the name only; the dates and the check box keep their state.
void TBG_Fmain::RzButton3Click() {
    ed_jyblh->clear();
    ed_jyxm->clear();
}

void TBG_Fmain::RzButton6Click() {
    ed_jcblh->clear();
    ed_jcxm->clear();
}

void TBG_Fmain::DBGridEh1DblClick() {
    const int row = DBGridEh1->currentRow();
    if (row < 0) return;
    QStringList texts;
    // A cell without an item adds an empty text, so the values after it keep their column when the
    // tab-separated line is pasted into a table.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        texts << (DBGridEh1->item(row, c) ? DBGridEh1->item(row, c)->text() : QString());
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\t')));
}
