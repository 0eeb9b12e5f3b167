/*
 * Shows a doctor's outstanding work on three tabs: records still to be written with the time left,
 * discharged stays not yet archived, and quality-control messages. The constructor builds the
 * tabs, fills all three and connects the tab change last; after that, switching tabs reads one of
 * the two reminder lists again. The queries go through the shared DMod and are narrowed by the
 * current person's department or card number. Both lists get their remaining time from
 * RemainingTime, measured against now(), while the message grid is filled by SearchQcMessages and
 * then reshaped by showGridRows.
 */
#include "doctor/Tfm_remind.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/ui/MessageBox.h"
#include "platform/querygrid/QueryGrid.h"
#include "shell/Mypower.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QColor kSkyBlue(166, 202, 240);
const QString kAfterAdmission = QStringLiteral("入院之后");
const QString kAfterDischarge = QStringLiteral("出院之后");
// Serves both as the first entry of the choice boxes and as the value SearchQcMessages compares
// with to leave a condition out.
const QString kAll = QStringLiteral("全部");
// The grid's first two columns are the message number and the attending doctor's card.
constexpr int kNumberColumn = 0;
// showGridRows hides these columns, but their cells stay readable, which is how a double-click
// finds the message number.
constexpr int kHiddenColumns = 2;
// Has to equal the alias of m.qrjs in SearchQcMessages, because the column is looked up by this
// title and not by position.
const QString kConfirmedTitle = QStringLiteral("是否确认");

QTreeWidget* list(QWidget* parent, const char* name, const QStringList& titles) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(titles);
    return l;
}

// Constructing the item with the list as parent already appends it. The colouring goes by the
// list's column count, so the header titles must be set before lines are added.
QTreeWidgetItem* line(QTreeWidget* list, const QStringList& cells) {
    auto* item = new QTreeWidgetItem(list, cells);
    for (int c = 0; c < list->columnCount(); ++c) item->setBackground(c, kSkyBlue);
    return item;
}

// A null time becomes an empty text, which LoadArchiveReminders takes to mean that there is no
// discharge time.
QString timeText(const db::Field& f) { return f.isNull() ? QString() : db::DbValue::isoText(f.toDateTime()); }

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// The clock may be empty, in which case now() uses the system time. All widgets have to exist
// before the loading at the end, since the loaders write to the lists and read the search fields
// directly.
Tfm_remind::Tfm_remind(QWidget* owner, Clock clock) : QDialog(owner), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("Tfm_remind"));
    setWindowTitle(QStringLiteral("工作提醒"));
    resize(846, 514);
    auto* layout = new QVBoxLayout(this);
    suiPageControl1 = new QTabWidget(this);
    suiPageControl1->setObjectName(QStringLiteral("suiPageControl1"));
    layout->addWidget(suiPageControl1);

    auto* writing = new QWidget;
    auto* writingLayout = new QVBoxLayout(writing);
    ListView2 = list(writing, "ListView2",
                     {QStringLiteral("住院号"), QStringLiteral("姓名"), QStringLiteral("入院次数"), QStringLiteral("病历名称"),
                      QStringLiteral("事件"), QStringLiteral("时限"), QStringLiteral("剩余时间")});
    writingLayout->addWidget(ListView2);
    // The order of the tabs matters: suiPageControl1Change recognises this one by its index 0.
    suiPageControl1->addTab(writing, QStringLiteral("病历书写提醒"));

    auto* archiving = new QWidget;
    auto* archivingLayout = new QVBoxLayout(archiving);
    ListView1 = list(archiving, "ListView1",
                     {QStringLiteral("住院号"), QStringLiteral("姓名"), QStringLiteral("入院次数"), QStringLiteral("主治医生"),
                      QStringLiteral("入院时间"), QStringLiteral("出院时间"), QStringLiteral("剩余归档时间")});
    archivingLayout->addWidget(ListView1);
    auto* archivingButtons = new QHBoxLayout;
    suiButton1 = button(archiving, "suiButton1", QStringLiteral("全  选"));
    suiButton2 = button(archiving, "suiButton2", QStringLiteral("全不选"));
    suiButton3 = button(archiving, "suiButton3", QStringLiteral("归档"));
    suiButton4 = button(archiving, "suiButton4", QStringLiteral("退  出"));
    archivingButtons->addStretch();
    for (QPushButton* b : {suiButton1, suiButton2, suiButton3, suiButton4}) archivingButtons->addWidget(b);
    archivingLayout->addLayout(archivingButtons);
    suiPageControl1->addTab(archiving, QStringLiteral("病历归档提醒"));

    auto* messages = new QWidget;
    auto* messagesLayout = new QGridLayout(messages);
    edt_Name = new QLineEdit(messages);
    edt_Name->setObjectName(QStringLiteral("edt_Name"));
    AdvComboBox1 = new QComboBox(messages);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvEdit1 = new QLineEdit(messages);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvComboBox2 = new QComboBox(messages);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItems({kAll, QStringLiteral("是"), QStringLiteral("否")});
    DateTimePicker1 = new QDateTimeEdit(messages);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateTimeEdit(messages);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateTimeEdit* e : {DateTimePicker1, DateTimePicker2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    for (QLineEdit* e : {edt_Name, AdvEdit1}) e->setMinimumWidth(90);
    btn1 = button(messages, "btn1", QStringLiteral("查  找"));
    const std::pair<const char*, QWidget*> fields[] = {
        {"患者姓名:", edt_Name}, {"质控项目:", AdvComboBox1}, {"质控内容:", AdvEdit1},
        {"是否接收:", AdvComboBox2}, {"开始时间:", DateTimePicker1}, {"结束时间:", DateTimePicker2}};
    // Each field takes two grid columns, one for the label and one for the widget. Six fields fill
    // columns 0 to 11, the button goes to 12, and column ends at 13, which is the span the grid
    // below needs to cover the whole row.
    int column = 0;
    for (const auto& [label, widget] : fields) {
        messagesLayout->addWidget(new QLabel(QString::fromUtf8(label), messages), 0, column++);
        messagesLayout->addWidget(widget, 0, column++);
    }
    messagesLayout->addWidget(btn1, 0, column++);
    dbgrdh1 = new ui::QueryGrid(messages);
    dbgrdh1->setObjectName(QStringLiteral("dbgrdh1"));
    dbgrdh1->setSharedSortFlag(false);
    dbgrdh1->table()->setAlternatingRowColors(true);
    QPalette palette = dbgrdh1->table()->palette();
    palette.setColor(QPalette::AlternateBase, kSkyBlue);
    dbgrdh1->table()->setPalette(palette);
    messagesLayout->addWidget(dbgrdh1, 1, 0, 1, column);
    suiPageControl1->addTab(messages, QStringLiteral("质控消息提醒"));
    // Shown, but closed to input.
    archiving->setEnabled(false);
    // Qt disables the children along with their page, so the buttons, search fields and grid of
    // these two pages get no clicks from the user while this holds, although their handlers are
    // connected.
    messages->setEnabled(false);

    connect(suiButton1, &QPushButton::clicked, this, &Tfm_remind::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_remind::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_remind::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tfm_remind::suiButton4Click);
    connect(btn1, &QPushButton::clicked, this, &Tfm_remind::btn1Click);
    connect(dbgrdh1->table(), &QTableWidget::cellDoubleClicked, this, [this] { dbgrdh1DblClick(); });

    LoadWriteReminders();
    LoadArchiveReminders();
    // Added before the items from the database so that index 0 means no restriction, even when the
    // query returns nothing.
    AdvComboBox1->addItem(kAll);
    if (DMod && DMod->db) {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select XMMC from ZYEmr_ZKPFXM"), true) > 0)
            for (q.first(); !q.eof(); q.next()) AdvComboBox1->addItem(q.field(0).toString());
    }
    AdvComboBox1->setCurrentIndex(0);
    const QDateTime at = now();
    DateTimePicker2->setDateTime(at);
    DateTimePicker1->setDateTime(at.addDays(-7));
    // The choice boxes must be filled and set by now, because the search reads their current
    // texts.
    SearchQcMessages();
    suiPageControl1->setCurrentIndex(0);
    // Connected last, so that adding the tabs and selecting the first one do not load the lists a
    // second time.
    connect(suiPageControl1, &QTabWidget::currentChanged, this, &Tfm_remind::suiPageControl1Change);
}

QDateTime Tfm_remind::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

// Subtracts the whole minutes between base and now from the limit in hours. With a limit of "24",
// a base of 08:00 and a now of 10:30 the same day, 1440 - 150 leaves 1290 minutes, shown as
// 21小时30分钟.
QString Tfm_remind::RemainingTime(const QDateTime& now, const QDateTime& base, const QString& hours) {
    bool ok = false;
    const double limit = hours.trimmed().toDouble(&ok);
    // A limit that is no number, or a missing base time, gives an empty text, which stays distinct
    // from the zero text of an expired limit.
    if (!ok || !base.isValid()) return QString();
    const qint64 elapsed = qAbs(base.secsTo(now)) / 60;
    const double remaining = limit * 60 - double(elapsed);
    // The limit may have a fraction, so the rest is cut to whole minutes for display, while the
    // comparisons below use the uncut value.
    const qint64 r = qint64(std::trunc(remaining));
    if (remaining >= 60)
        return QString::number(r / 60) + QStringLiteral("小时") + QString::number(r % 60) + QStringLiteral("分钟");
    // Under an hour only the minutes are shown, 45 giving 45分钟. Zero and negative rests fall
    // through to the fixed zero text, so an overdue limit never shows a minus sign.
    if (remaining > 0) return QString::number(r) + QStringLiteral("分钟");
    return QStringLiteral("0小时0分钟");
}

// Reads the stays of the person's department that have this person as attending doctor, then lets
// AddWriteRemindersOf query each stay's missing records. The list is cleared first, so it is left
// empty when there is no database or no stay.
void Tfm_remind::LoadWriteReminders() {
    ListView2->clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select ZhuYuanNo, PeopleName, RuYuanCount, RuYuanDate, ChuYuanDate"
                                       " from EMR_DOC_EMR_INFO where TagReciveUnitID = ? and ZhuZhiYiShengUid = ?"),
                        true, {DMod->person.KBBH, DMod->person.GZKH}) <= 0)
        return;
    for (q.first(); !q.eof(); q.next()) {
        SickInfo p;
        p.ZhuYuanNo = q.field(QStringLiteral("ZhuYuanNo")).toString();
        p.PeopleName = q.field(QStringLiteral("PeopleName")).toString();
        p.ruyuancount = q.field(QStringLiteral("RuYuanCount")).toString();
        // A null date is not converted, so the field stays invalid; AddWriteRemindersOf relies on
        // that to tell whether the patient has been discharged.
        if (!q.field(QStringLiteral("RuYuanDate")).isNull())
            p.RuYuanDate = q.field(QStringLiteral("RuYuanDate")).toDateTime();
        if (!q.field(QStringLiteral("ChuYuanDate")).isNull())
            p.ChuYuanDate = q.field(QStringLiteral("ChuYuanDate")).toDateTime();
        AddWriteRemindersOf(p);
    }
}

// Adds a line for each time limit whose record type the stay does not have yet. Once there is a
// discharge date, only the limits after discharge are looked at; before that, only those after
// admission. The caller has already checked DMod and its database.
void Tfm_remind::AddWriteRemindersOf(const SickInfo& patient) {
    const bool discharged = patient.ChuYuanDate.isValid();
    const QString event = discharged ? kAfterDischarge : kAfterAdmission;
    // A limit is met by a record of this stay only, not of an earlier one.
    db::Query q;
    // The null test inside the subquery is needed: in SQL, "not in" over a set containing a null
    // is never true, so one record without YwyNo would suppress all of the stay's reminders.
    if (DMod->db->Query(q,
                        QStringLiteral("select sxxm, event, sx, sxywyno from EMR_BlWriteControl where event = ?"
                                       " and sxywyno not in (select YwyNo from EMR_BGBLB where ZYH = ?"
                                       " and RuYuanCount = ? and YwyNo is not null) order by BH"),
                        true, {event, patient.ZhuYuanNo, patient.ruyuancount.toInt()}) <= 0)
        return;
    // The base must follow the same choice as the event, as the limits of each event count from
    // its own date.
    const QDateTime base = discharged ? patient.ChuYuanDate : patient.RuYuanDate;
    // Taken once, so that all lines of the patient are measured against the same moment.
    const QDateTime at = now();
    for (q.first(); !q.eof(); q.next()) {
        const QString sx = q.field(QStringLiteral("sx")).toString();
        // The cells follow the order of the titles given to ListView2 in the constructor.
        line(ListView2, {patient.ZhuYuanNo, patient.PeopleName, patient.ruyuancount,
                         q.field(QStringLiteral("sxxm")).toString(), q.field(QStringLiteral("event")).toString(), sx,
                         RemainingTime(at, base, sx)});
    }
}

// Lists the department's discharged stays that are not archived, whoever the attending doctor is,
// with the time left for archiving.
void Tfm_remind::LoadArchiveReminders() {
    if (!DMod || !DMod->db) return;
    QString sx;
    db::Query q;
    // The limit with the lowest BH applies to all stays. It is copied out because q is used again
    // for the next query; if there is none, sx stays empty and RemainingTime returns an empty
    // text.
    if (DMod->db->Query(q, QStringLiteral("select sx from EMR_BlGDControl order by BH"), true) > 0)
        sx = q.field(0).toString();
    ListView1->clear();
    // The coalesce makes a stay whose GuiDang was never set count as not archived.
    if (DMod->db->Query(q,
                        QStringLiteral("select ZhuYuanNo, PeopleName, RuYuanCount, ZhuZhiYiShengName, RuYuanDate,"
                                       " ChuYuanDate from EMR_DOC_EMR_INFO where TagReciveUnitID = ?"
                                       " and coalesce(GuiDang, 0) = 0 and PeopleEmrState = ?"),
                        true, {DMod->person.KBBH, QStringLiteral("出院")}) <= 0)
        return;
    const QDateTime at = now();
    for (q.first(); !q.eof(); q.next()) {
        const QString discharge = timeText(q.field(QStringLiteral("ChuYuanDate")));
        // Without a discharge time there is nothing to count from, so a fixed text stands in for
        // the calculation.
        const QString left = discharge.isEmpty()
                                 ? QStringLiteral("24小时")
                                 : RemainingTime(at, q.field(QStringLiteral("ChuYuanDate")).toDateTime(), sx);
        QTreeWidgetItem* item =
            line(ListView1, {q.field(QStringLiteral("ZhuYuanNo")).toString(), q.field(QStringLiteral("PeopleName")).toString(),
                             q.field(QStringLiteral("RuYuanCount")).toString(),
                             q.field(QStringLiteral("ZhuZhiYiShengName")).toString(),
                             timeText(q.field(QStringLiteral("RuYuanDate"))), discharge, left});
        // A tree item shows a check box only once it has a check state, and suiButton3Click
        // collects the stays by it.
        item->setCheckState(0, Qt::Unchecked);
    }
}

// Both pages other than the first reload the archive list, which also drops its check marks. The
// messages are read again by btn1Click, not here.
void Tfm_remind::suiPageControl1Change(int page) {
    if (page == 0)
        LoadWriteReminders();
    else
        LoadArchiveReminders();
}

void Tfm_remind::suiButton1Click() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void Tfm_remind::suiButton2Click() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

// Archives the checked stays one by one. The permission is asked for once for the whole selection,
// and only after something is known to be checked.
void Tfm_remind::suiButton3Click() {
    QList<QTreeWidgetItem*> checked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked) checked << ListView1->topLevelItem(i);
    if (checked.isEmpty()) return ui::MessageBox::platform(QString(), QStringLiteral("请先选择患者！"));
    if (!CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历归档权限"))) return;
    // Cells 0 and 2 hold the ZhuYuanNo and RuYuanCount that LoadArchiveReminders put there, and
    // together they pick the stay. A change to the column order there has to be repeated here.
    for (const QTreeWidgetItem* item : checked) {
        db::Query q;
        bool ok = false;
        // A failed update is shown by the database object; the rest is not tried.
        DMod->db->Query(q, QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = ? and RuYuanCount = ?"),
                        false, {item->text(0), item->text(2).toInt()}, &ok);
        // Leaving here also skips the success message, which is shown only when every update went
        // through.
        if (!ok) return;
    }
    ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("归档成功！"));
}

void Tfm_remind::suiButton4Click() { close(); }

void Tfm_remind::btn1Click() { SearchQcMessages(); }

// Builds the query from the filled search fields and shows the result. Placeholders are bound by
// position, so each condition must append its values in the same order as its question marks. The
// aliases in the select become the grid's titles.
void Tfm_remind::SearchQcMessages() {
    if (!DMod || !DMod->db) return;
    // One text for both engines: the record number is kept as text in the message, and a
    // record belongs to its own stay.
    QString sql = QStringLiteral(
        "select m.bh, i.ZhuZhiYiShengUid, i.PeopleName as 患者姓名, b.BLMC as 病历名称, m.zkxm as 质控项目,"
        " m.zkrl as 质控内容, m.fsr as 发送人, m.fssj as 发送时间, m.qrjs as 是否确认, m.JSSJ as 接收时间"
        " from Emr_Message_ZK m join EMR_BGBLB b on m.blbh = cast(b.BH as varchar(20))"
        " join EMR_DOC_EMR_INFO i on i.ZhuYuanNo = b.ZYH and i.RuYuanCount = b.RuYuanCount"
        " where i.ZhuZhiYiShengUid = ?");
    QVariantList values{DMod->person.GZKH};
    const QString name = edt_Name->text().trimmed();
    if (!name.isEmpty()) {
        // Matches the beginning of the name: two characters bind 2 and the text itself, and also
        // find longer names that start with them. Comparing a substring keeps % and _ literal,
        // which "like" would not.
        sql += QStringLiteral(" and substr(i.PeopleName, 1, ?) = ?");
        values << int(name.size()) << name;
    }
    if (AdvComboBox1->currentText() != kAll) {
        sql += QStringLiteral(" and m.zkxm = ?");
        values << AdvComboBox1->currentText();
    }
    // The content has to match as a whole, unlike the name above.
    if (!AdvEdit1->text().isEmpty()) {
        sql += QStringLiteral(" and m.zkrl = ?");
        values << AdvEdit1->text();
    }
    if (AdvComboBox2->currentText() == QStringLiteral("是"))
        sql += QStringLiteral(" and m.qrjs = 1");
    else if (AdvComboBox2->currentText() == QStringLiteral("否"))
        sql += QStringLiteral(" and coalesce(m.qrjs, 0) = 0");
    // The message number settles the order of messages sent at the same time.
    sql += QStringLiteral(" order by m.fssj, m.bh");
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    if (ok)
        dbgrdh1->setRows(q);
    else
        dbgrdh1->clearRows();
    // Needed after either branch, since new rows arrive with the confirmation flag as text and the
    // footer has to show the new count.
    showGridRows();
}

// Hides the key columns, turns the confirmation flag into a check box and writes the row count
// into the footer. It must run once per loading: a second run on the same rows would find the
// flag's text already emptied and uncheck everything.
void Tfm_remind::showGridRows() {
    QTableWidget* t = dbgrdh1->table();
    for (int c = 0; c < kHiddenColumns && c < t->columnCount(); ++c) t->setColumnHidden(c, true);
    const int confirmed = int(dbgrdh1->titles().indexOf(kConfirmedTitle));
    if (confirmed >= 0)
        for (int r = 0; r < t->rowCount(); ++r)
            if (QTableWidgetItem* item = t->item(r, confirmed)) {
                // Read before the text is removed on the next line. "1" gives a checked box; an
                // empty text converts to 0 and gives an unchecked one.
                const bool on = item->text().toInt() != 0;
                item->setData(Qt::DisplayRole, QVariant());
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }
    // The two empty texts stand for the hidden columns, so the label comes in the first visible
    // one.
    dbgrdh1->setFooter({QString(), QString(), QStringLiteral("小计:"), QString::number(dbgrdh1->rowCount())});
}

void Tfm_remind::dbgrdh1TitleBtnClick(int column) { dbgrdh1->sortByColumn(column); }

// Confirms receipt of the current message after asking. Nothing happens without a row, without the
// confirmation column or for a message already confirmed.
void Tfm_remind::dbgrdh1DblClick() {
    QTableWidget* t = dbgrdh1->table();
    const int row = t->currentRow();
    const int confirmed = int(dbgrdh1->titles().indexOf(kConfirmedTitle));
    if (t->rowCount() == 0 || row < 0 || confirmed < 0) return;
    // The check state is the only place left to read the flag from, because showGridRows removed
    // its text.
    if (t->item(row, confirmed) && t->item(row, confirmed)->checkState() == Qt::Checked) return;
    ui::BoxRequest ask;
    ask.kind = ui::BoxKind::Platform;
    ask.caption = QStringLiteral("提示");
    ask.text = QStringLiteral("确认接收?");
    ask.icon = ui::BoxIcon::Question;
    ask.buttons = {{QStringLiteral("确定"), ui::Ok}, {QStringLiteral("取消"), ui::Cancel}};
    // Any answer other than Ok leaves the message unconfirmed.
    if (ui::MessageBox::show(ask) != ui::Ok) return;
    // The hidden first column holds m.bh, so that field has to stay first in the select of
    // SearchQcMessages.
    const QString number = t->item(row, kNumberColumn) ? t->item(row, kNumberColumn)->text() : QString();
    db::Query q;
    // The time of receipt and the flag are written in one statement, so neither is set without the
    // other.
    DMod->db->Query(q, QStringLiteral("update Emr_Message_ZK set JSSJ = ?, qrjs = 1 where bh = ?"), false,
                    {now(), number});
}
