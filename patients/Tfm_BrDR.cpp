/*
 * Finds patients in the hospital's interface source and inserts the checked ones into our stay
 * table. Two outside connections are opened as the dialog is built: one to the interface database
 * with the column map, the other to the patient source. A search turns the filter panel into a
 * query and keeps it, without its order clause, in BaseQuery and BaseValues; the import later adds
 * one stay's number and count to that query to read the row again. KindNo, set by the search,
 * picks the column map for both steps, so a search has to come before an import.
 */
#include "patients/Tfm_BrDR.h"

#include "core/OutsideConnection.h"
#include "core/TDMod.h"
#include "patients/OutsideValue.h"
#include "patients/StayFilterPanel.h"
#include "patients/StayList.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString kHint = QStringLiteral("提示：");

void sourceError(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Critical); }

// Binds `values` to the placeholders by position and opens the query on the given connection. On
// false the user has already seen the database's message, so callers simply return.
bool openOn(db::Connection& c, db::Query& q, const QString& sql, const QVariantList& values) {
    q.setConnection(&c);
    q.setSql(sql);
    q.setValues(values);
    if (q.open()) return true;
    sourceError(q.lastError());
    return false;
}

// The pattern goes with db::SqlLike::kEscape, which BuildPatientQuery puts after its `like ?`.
QString like(const QString& text) { return db::SqlLike::Containing(text); }

}  // namespace

Tfm_BrDR::Tfm_BrDR(QWidget* owner, int number)
    : StayPickDialog(owner, QStringLiteral("fm_BrDR"), QStringLiteral("患者导入")), number_(number) {
    suiButton1 = AddButton("suiButton1", QStringLiteral("全  选"));
    suiButton2 = AddButton("suiButton2", QStringLiteral("全不选"));
    suiButton3 = AddButton("suiButton3", QStringLiteral("确  定"));
    suiButton4 = AddButton("suiButton4", QStringLiteral("取  消"));
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_BrDR::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_BrDR::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_BrDR::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tfm_BrDR::suiButton4Click);
    connect(Panel3, &StayFilterPanel::search, this, &Tfm_BrDR::btnqueryClick);
    resize(900, 699);
    // When a connection fails the dialog still opens, with the doctor list unfilled; FindPatients
    // then reports that the source is not connected.
    if (openConnections()) Panel3->FillDoctors();
}

Tfm_BrDR::~Tfm_BrDR() { FormClose(); }

// Opens InterfaceConnection first, then SourceConnection, and stops at the first failure. A
// missing 'JK' row ends it before either is opened.
bool Tfm_BrDR::openConnections() {
    db::Query config;
    if (DMod->db->Query(config, QStringLiteral("select * from EMR_InterfaceConfig WHERE InterfaceName = ?"), true,
                        {QStringLiteral("JK")}) <= 0)
        return false;
    const QString server = config.field(QStringLiteral("Server")).toString().trimmed();
    const QString database = config.field(QStringLiteral("DataBase")).toString().trimmed();
    const QString user = config.field(QStringLiteral("User")).toString().trimmed();
    // Not trimmed like the other three, since blanks at its ends may belong to it.
    const QString password = config.field(QStringLiteral("PassWord")).toString();
    QString error;
    if (!OutsideConnection::Open(InterfaceConnection, server, database, user, password, &error)) {
        sourceError(error);
        return false;
    }
    db::Query con;
    DMod->db->Query(con, QStringLiteral("select * from JK_CON"), true);
    // JK_CON decides how the source is reached: with DBLX 'SQL Server' by the same server,
    // database and login as the interface database, otherwise by the row's connectstring.
    const bool sqlServer = !con.isEmpty() && con.field(QStringLiteral("DBLX")).toString() == QLatin1String("SQL Server");
    const bool opened =
        sqlServer ? OutsideConnection::Open(SourceConnection, server, database, user, password, &error)
                  : OutsideConnection::OpenConnectString(
                        SourceConnection, con.isEmpty() ? QString() : con.field(QStringLiteral("connectstring")).toString(),
                        &error);
    if (!opened) sourceError(error);
    return opened;
}

// Runs from closeEvent and again from the destructor, so closing has to bear being repeated.
void Tfm_BrDR::FormClose() {
    InterfaceConnection.close();
    SourceConnection.close();
}

void Tfm_BrDR::closeEvent(QCloseEvent* event) {
    FormClose();
    StayPickDialog::closeEvent(event);
}

void Tfm_BrDR::btnqueryClick() { FindPatients(); }

void Tfm_BrDR::suiButton1Click() { ListView1->SetAllChecked(true); }

void Tfm_BrDR::suiButton2Click() { ListView1->SetAllChecked(false); }

void Tfm_BrDR::suiButton4Click() { close(); }

// Needs KindNo, which BuildPatientQuery sets before its first call. False means that the query
// failed; a key without a row still gives true, and the caller judges the empty column.
bool Tfm_BrDR::mapped(const QString& key, QString* column) {
    db::Query q;
    if (!openOn(InterfaceConnection, q, QStringLiteral("select DZZD FROM JK_DZ WHERE ZDMC = ? AND JKBH = ?"),
                {key, KindNo}))
        return false;
    *column = q.isEmpty() ? QString() : q.field(QStringLiteral("DZZD")).toString().trimmed();
    return true;
}

// Puts the text together in the order of its placeholders: configured select, configured where
// clause, department, then the filled filters. The configured where clause must already hold a
// condition, as " and " follows it directly.
bool Tfm_BrDR::BuildPatientQuery(QString* sql, QVariantList* values) {
    QString dates[4];
    if (!Panel3->Dates(dates)) return false;
    db::Query kind;
    bool ok = false;
    DMod->db->Query(kind,
                    QStringLiteral(" select * from JK_LX LEFT JOIN JK_CON ON JK_LX.JKLX = JK_CON.JKLX  where LX = ?"),
                    true, {QStringLiteral("BRXX")}, &ok);
    if (!ok) return false;
    if (kind.isEmpty()) {
        sourceError(QStringLiteral("没有设置病人信息的接口查询(BRXX)！"));
        return false;
    }
    KindNo = kind.field(QStringLiteral("BH")).toString().trimmed();
    QString no, name, admitted, bed, state, discharged, doctor, department, count;
    // Only a failed lookup stops here; keys without a column are sorted out below.
    for (auto [key, column] : {std::pair<const char*, QString*>{"ZHUYUANNO", &no}, {"PEOPLENAME", &name},
                               {"RUYUANDATE", &admitted}, {"CHUANGHAO", &bed}, {"PEOPLEEMRSTATE", &state},
                               {"CHUYUANDATE", &discharged}, {"ZHUZHIYISHENGUID", &doctor},
                               {"TAGRECIVEUNITID", &department}, {"RUYUANCOUNT", &count}})
        if (!mapped(QLatin1String(key), column)) return false;
    // These four are needed whatever the filters are: number and name for the order, number and
    // count to read one stay again, the department for the fixed condition. The other five matter
    // only when their filter is used.
    for (auto [key, column] : {std::pair<const char*, QString*>{"ZHUYUANNO", &no}, {"PEOPLENAME", &name},
                               {"RUYUANCOUNT", &count}, {"TAGRECIVEUNITID", &department}})
        if (column->isEmpty()) {
            sourceError(QStringLiteral("接口字段对照中没有") + QLatin1String(key) + QStringLiteral("！"));
            return false;
        }
    QString conditions;
    // The department's value goes in first because its placeholder stands before those of the
    // conditions. With name 李 and bed 12 the text ends in department = ?, name like ?, bed like ?,
    // and the values are the department, the pattern for 李 and the pattern for 12.
    values->clear();
    *values << DMod->person.KBBH.trimmed();
    // A filter whose column the map leaves out cannot narrow the search: it is refused.
    const auto add = [&](const QString& column, const QString& comparison, const QVariant& value) {
        if (column.isEmpty()) {
            sourceError(QStringLiteral("接口字段对照不完整，不能按此条件查找！"));
            return false;
        }
        // Text and value grow together, which keeps each condition's value at the position of its
        // placeholder.
        conditions += QStringLiteral(" and ") + column + comparison;
        *values << value;
        return true;
    };
    const auto day = [](const QString& date) { return QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0)); };
    const QString caseNo = StayFilterPanel::Filled(Panel3->edt_BinAnno), zyh = StayFilterPanel::Filled(Panel3->Edit1),
                  people = StayFilterPanel::Filled(Panel3->Edit2), bedNo = StayFilterPanel::Filled(Panel3->suiEdit1);
    const QString stateText = Panel3->ComboBox1->currentText(), card = Panel3->cbbgzkh->currentText();
    const QString contains = QStringLiteral(" like ?") + db::SqlLike::kEscape;
    // An empty filter skips `add`; a filled one runs it, and the first refusal ends both the chain
    // and the search. 全部 in the state and doctor boxes counts as no filter.
    if ((!caseNo.isEmpty() && !add(no, contains, like(caseNo))) || (!zyh.isEmpty() && !add(no, contains, like(zyh))) ||
        (!people.isEmpty() && !add(name, contains, like(people))) ||
        (!dates[0].isEmpty() && !add(admitted, QStringLiteral(" >= ?"), day(dates[0]))) ||
        (!bedNo.isEmpty() && !add(bed, contains, like(bedNo))) ||
        (!dates[1].isEmpty() && !add(admitted, QStringLiteral(" <= ?"), day(dates[1]))) ||
        (stateText.trimmed() != QStringLiteral("全部") && !add(state, QStringLiteral(" = ?"), stateText.trimmed())) ||
        (!dates[2].isEmpty() && !add(discharged, QStringLiteral(" >= ?"), day(dates[2]))) ||
        (!dates[3].isEmpty() && !add(discharged, QStringLiteral(" <= ?"), day(dates[3]))) ||
        (card != QStringLiteral("全部") && !add(doctor, QStringLiteral(" = ?"), card)))
        return false;
    *sql = kind.field(QStringLiteral("SQL")).toString() + QLatin1Char(' ') +
           kind.field(QStringLiteral("SQL_WHERE")).toString() + QStringLiteral(" and ") + department +
           QStringLiteral(" = ?") + conditions;
    // Kept before the order clause is added, so that importChecked can append further conditions
    // at the end.
    BaseQuery = *sql;
    BaseValues = *values;
    InpatientNoColumn = no;
    AdmissionCountColumn = count;
    *sql += QStringLiteral(" order by ") + no + QLatin1Char(',') + name;
    return true;
}

bool Tfm_BrDR::FindPatients() {
    // Cleared before any check, so a failed search leaves no rows to be checked that came from an
    // older BaseQuery.
    ListView1->clear();
    if (!SourceConnection.isOpen()) {
        sourceError(QStringLiteral("没有连接到接口数据库！"));
        return false;
    }
    QString sql;
    QVariantList values;
    if (!BuildPatientQuery(&sql, &values)) return false;
    db::Query q;
    if (!openOn(SourceConnection, q, sql, values)) return false;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // The result is read under our column names while the filters use the mapped source
        // expressions, so the configured select has to return its columns under these names.
        const QString zyh = q.field(QStringLiteral("ZHUYUANNO")).toString();
        const QString count = q.field(QStringLiteral("RUYUANCOUNT")).toString();
        // A stay that is here already is not offered; a readmission of the number is.
        db::Query here;
        // Number and count together make a stay: with 1001/1 here, the source's 1001/1 is skipped
        // and its 1001/2 is listed.
        if (DMod->db->Query(here, QStringLiteral(" select ZhuYuanNo from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                            true, {zyh, count.toInt()}) > 0)
            continue;
        ListView1->AddStay({q.field(QStringLiteral("PEOPLENAME")).toString(), zyh, zyh,
                            q.field(QStringLiteral("SEX")).toString(), q.field(QStringLiteral("CHUANGHAO")).toString(),
                            q.field(QStringLiteral("PEOPLEEMRSTATE")).toString(), count,
                            q.field(QStringLiteral("ZHUZHIYISHENGUID")).toString()});
    }
    return true;
}

void Tfm_BrDR::suiButton3Click() {
    const QList<QTreeWidgetItem*> checked = ListView1->Checked();
    if (checked.isEmpty() || BaseQuery.isEmpty()) {
        DMod->ErrorBox.ShowError(kHint, QStringLiteral("请先选择患者！"));
        return;
    }
    db::Query map;
    if (!openOn(InterfaceConnection, map, QStringLiteral(" select * from JK_DZ WHERE JKBH = ? and DZZD <> ''"),
                {KindNo}))
        return;
    // The map names our columns: one that the stay table lacks stops the import.
    QStringList own = DMod->db->MainConnection.columns(QStringLiteral("EMR_DOC_EMR_INFO"));
    for (QString& c : own) c = c.toUpper();
    QStringList columns;
    for (bool more = map.first(); more && !map.eof(); more = map.next()) {
        const QString column = map.field(QStringLiteral("ZDMC")).toString().trimmed();
        // Column names cannot be bound and go into the insert's text, so each one must be a column
        // of the stay table; the comparison ignores case.
        if (!own.contains(column.toUpper())) {
            DMod->ErrorBox.ShowError(kHint, QStringLiteral("接口字段对照中的“") + column +
                                                QStringLiteral("”不是病人信息表的字段，不能导入！"));
            return;
        }
        columns << column;
    }
    if (columns.isEmpty()) {
        DMod->ErrorBox.ShowError(kHint, QStringLiteral("接口字段对照为空，不能导入！"));
        return;
    }
    if (importChecked(columns)) accept();
}

bool Tfm_BrDR::importChecked(const QStringList& columns) {
    // One statement serves the whole import: columns A, B and C give "(A,B,C) values (?,?,?)", so
    // the values must follow the order of `columns`.
    const QString insert = QStringLiteral("insert into EMR_DOC_EMR_INFO (") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(',') +
                           QLatin1Char(')');
    ProgressBar1->setMaximum(ListView1->Checked().size());
    ProgressBar1->setValue(0);
    for (QTreeWidgetItem* item : ListView1->Checked()) {
        db::Query q;
        // Reads the stay again through the last search's query, narrowed to its number and count;
        // their two values follow BaseValues as their placeholders follow its text. The search's
        // filters still hold, so a stay that has stopped matching them comes back empty.
        if (!openOn(SourceConnection, q,
                    BaseQuery + QStringLiteral(" and ") + InpatientNoColumn + QStringLiteral(" = ? and ") +
                        AdmissionCountColumn + QStringLiteral(" = ?"),
                    BaseValues + QVariantList{item->text(StayList::ZhuYuanNo), item->text(StayList::Count)}))
            return true;
        // Moved before the empty check, so a skipped stay counts too and the bar can reach its
        // end.
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // Gone from the source since the search: nothing to copy.
        if (q.isEmpty()) continue;
        QVariantList values;
        // The first mapped column is bound as text, the others go through outsideValue.
        for (const QString& c : columns)
            values << (values.isEmpty() ? QVariant(q.field(c).toString()) : outsideValue(q.value(c)));
        db::Query done;
        DMod->db->Query(done, insert, false, values);
    }
    return true;
}
