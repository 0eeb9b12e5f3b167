/*
 * Lists the nursing documents that are still missing by crossing the nurse's stays with the
 * quality-control rules. FormCreate loads sickList, then yqList, then builds the table from both,
 * so the loads have to come first. For each stay one query fetches the item codes already written,
 * and each rule whose code is not among them becomes a row. The name cell carries the stay's
 * admission count and the rule index as hidden data. Opening a row copies the stay into
 * SelZhuYuanNo and SelRuYuanCount before the dialog is accepted, so the caller can read them
 * afterwards.
 */
#include "nurse/Tfm_Workremind.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace nurse {

namespace {

// The designed widths of the list's columns.
constexpr int kColumnWidths[] = {80, 80, 80, 100, 150, 80, 85, 85};

// Holds the replacement clock for the whole process, not for one dialog. An empty function means
// the system time, which is what Now tests for.
std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> c;
    return c;
}

// A zero part yields no text, so days and hours can simply be joined: 1 and 8 give "1天8小时", 0 and
// 8 give "8小时".
QString days(int d) { return d != 0 ? QString::number(d) + QStringLiteral("天") : QString(); }
QString hours(int h) { return h != 0 ? QString::number(h) + QStringLiteral("小时") : QString(); }

}  // namespace

// buildForm has to run before FormCreate, because building the list writes into AdvListView1. The
// queries run inside the constructor, so creating the dialog takes as long as they do.
Tfm_Workremind::Tfm_Workremind(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Tfm_Workremind"));
    setWindowTitle(QStringLiteral("工作提醒"));
    setModal(true);
    buildForm();
    FormCreate();
}

Tfm_Workremind::~Tfm_Workremind() = default;

void Tfm_Workremind::buildForm() {
    resize(770, 580);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(64);
    layout->addWidget(top);
    // Pictures only, as on the main window's bar; the tips say what each does.
    const auto button = [this, top](const char* objectName, int x, QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(top);
        b->setObjectName(QLatin1String(objectName));
        b->setGeometry(x, 2, 71, 60);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(40, 40));
        b->setAutoRaise(true);
        b->setToolTip(tip);
        return b;
    };
    RzBmpButton1 = button("RzBmpButton1", 18, QStyle::SP_BrowserReload, QStringLiteral("刷新"));
    RzBmpButton5 = button("RzBmpButton5", 114, QStyle::SP_DialogOpenButton, QStringLiteral("打开"));
    RzBmpButton7 = button("RzBmpButton7", 208, QStyle::SP_DialogCloseButton, QStringLiteral("关闭"));

    AdvListView1 = new QTableWidget(0, 8, this);
    AdvListView1->setObjectName(QStringLiteral("AdvListView1"));
    layout->addWidget(AdvListView1, 1);
    AdvListView1->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("床位"), QStringLiteral("住院号"),
                                             QStringLiteral("工作内容"), QStringLiteral("要求"), QStringLiteral("事件名称"),
                                             QStringLiteral("事件时间"), QStringLiteral("剩余时间")});
    // The widths, the header labels, the Column enum and the cells array in AddReminderRow share
    // one order of eight columns; a new column has to be added to each of them and to the loops
    // that run to 8.
    for (int c = 0; c < 8; ++c) AdvListView1->setColumnWidth(c, kColumnWidths[c]);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    AdvListView1->setFont(font);
    AdvListView1->setShowGrid(true);
    AdvListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // AddReminderRow fills a row cell by cell using its index. With sorting on, the table could
    // move the row after the first cell and the rest would land in another one.
    AdvListView1->setSortingEnabled(false);
    AdvListView1->verticalHeader()->hide();

    connect(RzBmpButton1, &QToolButton::clicked, this, &Tfm_Workremind::RzBmpButton1Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_Workremind::RzBmpButton5Click);
    connect(RzBmpButton7, &QToolButton::clicked, this, &Tfm_Workremind::RzBmpButton7Click);
}

void Tfm_Workremind::FormCreate() {
    LoadPatients();
    LoadRequirements();
    BuildReminderList();
}

void Tfm_Workremind::LoadPatients() {
    // Cleared before the connection test, so without a database the list is empty rather than left
    // over from the previous load.
    sickList.clear();
    if (!DMod || !DMod->db) return;
    // A nurse is nobody's attending doctor: her patients are those of the beds she looks
    // after, or, while she has none, those of her ward.
    const QString columns =
        QStringLiteral("select PeopleName, ZhuYuanNo, ChuangHao, RuYuanCount, RuYuanDate, ChuYuanDate from EMR_DOC_EMR_INFO");
    db::Query q;
    // Only the existence of a bed row matters here; the beds themselves are selected again by the
    // subquery below. A result of zero or less falls through to the ward.
    const bool ownBeds =
        DMod->db->Query(q, QStringLiteral("select ChuangHao from EMR_NURSEBRLIST where NurseGZKH = ?"), true,
                        {DMod->person.GZKH}) > 0;
    // Three cases share n and q: own beds, no ward number (0, without a query), and the ward found
    // by its trimmed number. In the last two q has already served the bed query, so it may be read
    // only after the test of n.
    const int n = ownBeds ? DMod->db->Query(q,
                                            columns + QStringLiteral(" where ChuangHao in (select ChuangHao from"
                                                                     " EMR_NURSEBRLIST where NurseGZKH = ?)"),
                                            true, {DMod->person.GZKH})
                          : DMod->person.KBBH.trimmed().isEmpty()
                                ? 0
                                : DMod->db->Query(q,
                                                  columns + QStringLiteral(" where BingQu in (select BQMC from EMR_KB"
                                                                           " where BH = ?)"),
                                                  true, {DMod->person.KBBH.trimmed()});
    if (n <= 0) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        SickInfo s;
        s.PeopleName = q.field(QStringLiteral("PeopleName")).toString();
        s.ZhuYuanNo = q.field(QStringLiteral("ZhuYuanNo")).toString();
        s.ChuangHao = q.field(QStringLiteral("ChuangHao")).toString();
        s.ruyuancount = q.field(QStringLiteral("RuYuanCount")).toInt();
        // A null date leaves the field an invalid QDateTime, which EventTime hands on and the text
        // methods show as blank.
        if (!q.field(QStringLiteral("RuYuanDate")).isNull()) s.RuYuanDate = q.field(QStringLiteral("RuYuanDate")).toDateTime();
        if (!q.field(QStringLiteral("ChuYuanDate")).isNull())
            s.ChuYuanDate = q.field(QStringLiteral("ChuYuanDate")).toDateTime();
        sickList.push_back(s);
    }
}

void Tfm_Workremind::LoadRequirements() {
    yqList.clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    // The prefix "EMR06" limits the rules to the nursing categories. The order by zkdocNo also
    // fixes the order of the rows within each stay, since BuildReminderList walks yqList from
    // front to back.
    if (DMod->db->Query(q,
                        QStringLiteral("select zkkindNo, zkkind, zkdocNo, zkdoc, event, eventDay, eventHour, eventKind, bz"
                                       " from Emr_ZhiKong where zkkindNo like ? order by zkdocNo"),
                        true, {QStringLiteral("EMR06%")}) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        TZhiKongYq r;
        r.zkkindNo = q.field(QStringLiteral("zkkindNo")).toString();
        r.zkkind = q.field(QStringLiteral("zkkind")).toString();
        r.zkdocNo = q.field(QStringLiteral("zkdocNo")).toString();
        r.zkdoc = q.field(QStringLiteral("zkdoc")).toString();
        r.event = q.field(QStringLiteral("event")).toString();
        r.eventDay = q.field(QStringLiteral("eventDay")).toInt();
        r.eventHour = q.field(QStringLiteral("eventHour")).toInt();
        r.eventKind = q.field(QStringLiteral("eventKind")).toInt();
        r.bz = q.field(QStringLiteral("bz")).toString();
        yqList.push_back(r);
    }
}

// Uses DMod->db without a test of its own; BuildReminderList makes that test before calling it. A
// stay without documents, or a query that yields nothing, returns an empty list, and then each
// rule produces a row for that stay.
QStringList Tfm_Workremind::writtenItems(const SickInfo& stay) {
    // A document counts in the inpatient or the nursing record table, under any item of the
    // rule's code. One query a stay rather than one a stay and rule.
    static const QString part = QStringLiteral(
        "select M.bh from Emr_ywhdMx M inner join %1 D on D.YwyNo = cast(M.id as varchar(20))"
        " where D.ZYH = ? and D.RuYuanCount = ?");
    QStringList codes;
    db::Query q;
    // Each half of the union has its own two placeholders, so the stay's number and count are
    // bound twice, in the order of the halves. The union also merges a code found in both tables
    // into one.
    if (DMod->db->Query(q, part.arg(QStringLiteral("EMR_BGBLB")) + QStringLiteral(" union ") +
                               part.arg(QStringLiteral("EMR_NURSEHULI")),
                        true, {stay.ZhuYuanNo, stay.ruyuancount, stay.ZhuYuanNo, stay.ruyuancount}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) codes << q.field(QStringLiteral("bh")).toString();
    return codes;
}

// Starts from an empty table, so it can be called again after a reload. With 3 stays and 4 rules,
// where one stay already has one of the documents, it adds 3 * 4 - 1 = 11 rows.
void Tfm_Workremind::BuildReminderList() {
    AdvListView1->setRowCount(0);
    if (yqList.empty() || !DMod || !DMod->db) return;
    for (const SickInfo& stay : sickList) {
        const QStringList written = writtenItems(stay);
        // Goes by index rather than by element because the row stores the rule's position in
        // yqList.
        for (int r = 0; r < int(yqList.size()); ++r)
            if (!written.contains(yqList[size_t(r)].zkdocNo)) AddReminderRow(stay, r);
    }
    // A column is as wide as its longest text ("2024000101", "危重患者护理记录"), never
    // narrower than designed.
    for (int c = 0; c < 8; ++c) {
        AdvListView1->resizeColumnToContents(c);
        AdvListView1->setColumnWidth(c, std::max(kColumnWidths[c], AdvListView1->columnWidth(c)));
    }
}

// rule must be a valid index into yqList. The index kept in the row holds only until
// LoadRequirements refills the vector, so the rows have to be rebuilt after each reload, as
// FormCreate does.
void Tfm_Workremind::AddReminderRow(const SickInfo& stay, int rule) {
    const TZhiKongYq& r = yqList[size_t(rule)];
    const QDateTime at = EventTime(stay, r.event);
    const QString cells[] = {stay.PeopleName, stay.ChuangHao, stay.ZhuYuanNo, r.zkdoc, RequirementText(r), r.event,
                             EventTimeText(at), RemainingText(at, RequiredHours(r), Now())};
    const int row = AdvListView1->rowCount();
    AdvListView1->insertRow(row);
    for (int c = 0; c < 8; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        const bool left = c == NameColumn || c == RequirementColumn;
        item->setTextAlignment((left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        AdvListView1->setItem(row, c, item);
    }
    AdvListView1->item(row, NameColumn)->setData(CountRole, stay.ruyuancount);
    AdvListView1->item(row, NameColumn)->setData(RuleRole, rule);
}

// The kind chooses the wording around the time span. Kind 1 with event "出院" and 1 day gives "
// 出院1天之前"; kind 3 with 3 days gives " 每隔3天" and leaves the event out. An unlisted kind gives an
// empty cell.
QString Tfm_Workremind::RequirementText(const TZhiKongYq& r) {
    const QString span = days(r.eventDay) + hours(r.eventHour);
    switch (r.eventKind) {
    case 1: return QLatin1Char(' ') + r.event + span + QStringLiteral("之前");
    case 2: return QLatin1Char(' ') + r.event + span + QLatin1Char(' ') + r.event + QStringLiteral("之后");
    case 3: return QStringLiteral(" 每隔") + span;
    default: return {};
    }
}

// 30 December 1899 is day zero of the Delphi and OLE date format. It is a valid QDateTime, so it
// marks "no known event" separately from the invalid value that marks "not happened yet".
const QDateTime& Tfm_Workremind::ZeroDateTime() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

QDateTime Tfm_Workremind::EventTime(const SickInfo& stay, const QString& event) {
    if (event == QStringLiteral("入院")) return stay.RuYuanDate;
    if (event == QStringLiteral("出院")) return stay.ChuYuanDate;
    return ZeroDateTime();
}

QString Tfm_Workremind::EventTimeText(const QDateTime& at) {
    // As the record trace writes times; an event that has not happened, or no event, shows nothing.
    if (!at.isValid() || at == ZeroDateTime()) return {};
    // A time of exactly midnight is taken as a date without a time, so the clock part is left off.
    return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                    : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes the whole hours passed from the hours allowed: 24 allowed and 5 h 40 min passed counts as
// 5 and gives "19小时". Once more hours have passed than allowed, the result stays at "0小时" instead
// of turning negative. The zero date-time is valid and therefore not blank here: more than a
// century has passed since it, so ordinary limits give "0小时".
QString Tfm_Workremind::RemainingText(const QDateTime& eventTime, int requiredHours, const QDateTime& now) {
    // Nothing counts down from an event still to come.
    if (!eventTime.isValid()) return {};
    const qint64 elapsed = std::llabs(eventTime.msecsTo(now)) / 3600000;
    if (elapsed > requiredHours) return QStringLiteral("0小时");
    return QString::number(requiredHours - elapsed) + QStringLiteral("小时");
}

void Tfm_Workremind::SetClock(std::function<QDateTime()> c) { clock() = std::move(c); }

// AddReminderRow asks for the time once per row, so a replacement clock is called as often as
// there are rows.
QDateTime Tfm_Workremind::Now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

// Queries stays and rules again as well as the documents, and the selection is lost because the
// rows are replaced.
void Tfm_Workremind::RzBmpButton1Click() { FormCreate(); }

void Tfm_Workremind::RzBmpButton5Click() {
    const QList<QTableWidgetItem*> chosen = AdvListView1->selectedItems();
    // Without a selected row the dialog stays open and the Sel fields keep their values.
    if (chosen.isEmpty()) return;
    const int row = chosen.first()->row();
    // The selected item may belong to any column, so both values are fetched by row: the number
    // from its own cell's text, the count from the name cell's hidden data. They must be set
    // before accept ends the dialog.
    SelZhuYuanNo = AdvListView1->item(row, NumberColumn)->text();
    SelRuYuanCount = QString::number(AdvListView1->item(row, NameColumn)->data(CountRole).toInt());
    accept();
}

void Tfm_Workremind::RzBmpButton7Click() { reject(); }

}  // namespace nurse
