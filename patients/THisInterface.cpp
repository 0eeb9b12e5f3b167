/*
 * Brings patient stays from the hospital's HIS database into EMR_DOC_EMR_INFO. BuildSelectList
 * turns the configured field mapping into a select list that renames HIS columns to our own, so
 * both imports read HIS rows under our field names. ImportNewPatients inserts stays not yet known,
 * and RefreshPatients updates those not yet discharged. Each opens a transaction on the main
 * connection before reading and leaves it by commit or through fail, which rolls back. The table
 * names read at construction are what the mapping is later checked against.
 */
#include "patients/THisInterface.h"

#include "core/TDMod.h"
#include "patients/OutsideValue.h"
#include "platform/db/BulkWrite.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/ui/MessageBox.h"

#include <QHash>
#include <QMap>
#include <QProgressBar>
#include <QSet>
#include <memory>
#include <vector>

namespace {

void say(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text); }

bool containsName(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

// The admission count as both databases agree on it: a number's digits, else the text.
QString countText(const QVariant& v) {
    // "03", " 3 " and 3 all become "3". A null count becomes an empty text.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

// An inpatient number as the HIS and we compare it: blank-padded texts equal their text.
QString numberText(const QString& zyh) {
    // Only trailing blanks go: "0012  " becomes "0012", while leading blanks and zeros stay
    // significant. A text of blanks becomes empty.
    qsizetype n = zyh.size();
    while (n > 0 && zyh.at(n - 1) == QLatin1Char(' ')) --n;
    return zyh.left(n);
}

QString stayKey(const QVariant& zyh, const QVariant& count) {
    // The count goes through countText, so 1 and "01" give the same key.
    return zyh.toString() + QChar(0x1f) + countText(count);
}

void reset(QProgressBar* progress, int maximum) {
    // The bar is optional; step accepts null as well.
    if (!progress) return;
    progress->setMaximum(maximum);
    progress->setValue(0);
}

void step(QProgressBar* progress) {
    if (progress) progress->setValue(progress->value() + 1);
}

// Translates the HIS codes 1 and 0. Any other code gives the caller's fallback: the comparison
// passes the raw code, while the write has already filtered such codes out.
QString state(const QString& his, const QString& otherwise) {
    if (his == QLatin1String("1")) return QStringLiteral("出院");
    if (his == QLatin1String("0")) return QStringLiteral("在院");
    return otherwise;
}

}  // namespace

// A null argument selects the data module's own HIS connection. With a closed connection the
// object is still made, but TableNames stays empty, and the imports later return false without a
// further message.
THisInterface::THisInterface(db::Connection* his) : his_(his ? his : &DMod->ADoCon_Interface) {
    if (!his_->isOpen()) {
        say(QStringLiteral("没有连接到HIS数据库！"));
        return;
    }
    LoadTableNames();
}

THisInterface::~THisInterface() = default;

void THisInterface::LoadTableNames() {
    // Views count too, since the mapping may name a view instead of a table.
    TableNames = his_->tables() + his_->views();
    if (TableNames.isEmpty() && !his_->lastError().isEmpty()) say(his_->lastError());
}

bool THisInterface::ready() { return his_->isOpen(); }

// For use after begin() has succeeded. Always returns false so that callers can leave with "return
// fail(...)"; an empty text rolls back without a message.
bool THisInterface::fail(const QString& text) {
    DMod->db->MainConnection.rollback();
    if (!text.isEmpty()) say(text);
    return false;
}

// Table and column names cannot be bound as query parameters, so each is looked up in the real
// schema before it goes into the SQL. With the HIS table V, its field A and our field B, the list
// gets "V.A as B".
bool THisInterface::BuildSelectList(const QString& emrTable, QString* list, QString* hisTable) {
    list->clear();
    hisTable->clear();
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral(" select * from  Emr_HisInterfaceSet where emrtable = ?"), true, {emrTable}, &ok);
    if (!ok) return false;
    const QStringList own = DMod->db->MainConnection.columns(emrTable);
    QStringList parts, fields;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString field = q.field(QStringLiteral("yourfiled")).toString().trimmed();
        // A row without a HIS field is unmapped and takes no part in the list.
        if (field.isEmpty()) continue;
        const QString name = q.field(QStringLiteral("filedname")).toString().trimmed();
        *hisTable = q.field(QStringLiteral("yourtable")).toString().trimmed();
        if (!containsName(own, name)) {
            say(QStringLiteral("HIS接口配置中的“") + name + QStringLiteral("”不是") + emrTable + QStringLiteral("的字段！"));
            return false;
        }
        // The two lists grow together, so the same index in both belongs to one mapping row.
        parts << name;
        fields << field;
    }
    if (parts.isEmpty()) {
        say(QStringLiteral("HIS接口配置中没有") + emrTable + QStringLiteral("的字段对照！"));
        return false;
    }
    if (!containsName(TableNames, *hisTable)) {
        say(QStringLiteral("HIS数据库中没有表或视图“") + *hisTable + QStringLiteral("”！"));
        return false;
    }
    const QStringList hisColumns = his_->columns(*hisTable);
    for (int i = 0; i < parts.size(); ++i) {
        if (!containsName(hisColumns, fields[i])) {
            say(QStringLiteral("HIS表“") + *hisTable + QStringLiteral("”中没有字段“") + fields[i] + QStringLiteral("”！"));
            return false;
        }
        // Every field is qualified with the one table left in hisTable, that of the last mapped
        // row, so the mapping of one of our tables has to stay within a single HIS table or view.
        parts[i] = *hisTable + QLatin1Char('.') + fields[i] + QStringLiteral(" as ") + parts[i];
    }
    *list = parts.join(QLatin1Char(','));
    return true;
}

bool THisInterface::ImportNewPatients(const QString& department, QProgressBar* progress) {
    if (!ready()) return false;
    db::Connection& main = DMod->db->MainConnection;
    if (!main.begin()) {
        // No transaction is open here, so this leaves without fail.
        say(main.lastError());
        return false;
    }
    db::Query emr;
    bool ok = false;
    // Stays of all departments are read, so a patient already recorded under another department is
    // not inserted again.
    DMod->db->Query(emr, QStringLiteral(" select zhuyuanno ,ruyuancount from EMR_DOC_EMR_INFO "), true, {}, &ok);
    if (!ok) return fail(QString());
    // Pairs compared as pairs: "12"/3 does not hide "1"/23.
    QSet<QString> known;
    known.reserve(emr.recordCount());
    for (bool more = emr.first(); more && !emr.eof(); more = emr.next())
        known.insert(stayKey(emr.field(0).value(), emr.field(1).value()));
    emr.close();
    QString list, table;
    if (!BuildSelectList(QStringLiteral("EMR_DOC_EMR_INFO"), &list, &table)) return fail(QString());
    db::Query his(his_);
    // The inner select gives the columns our names; the outer one is needed because a where clause
    // cannot use an alias of its own select. The mapping must therefore cover TagReciveUnitID.
    his.setSql(QStringLiteral("select * from (select distinct ") + list + QStringLiteral(" from ") + table +
               QStringLiteral(") tmp where TagReciveUnitID = ?"));
    his.setValues({department});
    if (!his.open()) return fail(his.lastError());
    const QStringList names = his.fieldNames();
    // Column names come from the result itself, so they stand in the same order as the values
    // gathered by index below.
    const QString insert = QStringLiteral("insert into EMR_DOC_EMR_INFO (") + names.join(QLatin1Char(',')) +
                           QStringLiteral(") values (") + QStringList(names.size(), QStringLiteral("?")).join(',') +
                           QLatin1Char(')');
    const int zyhAt = his.fieldIndex(QStringLiteral("ZhuYuanNo")), countAt = his.fieldIndex(QStringLiteral("RuYuanCount"));
    reset(progress, his.recordCount());
    for (bool more = his.first(); more && !his.eof(); more = his.next()) {
        step(progress);
        const db::Field zyh = his.field(zyhAt), count = his.field(countAt);
        // Without both number and count there is no key to compare, so the row is passed over,
        // though the bar has already counted it.
        if (zyh.isNull() || count.isNull()) continue;
        const QString key = stayKey(zyh.value(), count.value());
        if (known.contains(key)) continue;
        // Noted before the insert, so a second HIS row for the same stay, differing in some other
        // column and so not removed by distinct, is skipped.
        known.insert(key);
        QVariantList values;
        for (int i = 0; i < names.size(); ++i) values << outsideValue(his.field(i).value());
        db::Query done;
        DMod->db->Query(done, insert, false, values);   // a failure is shown and loses this row only
    }
    if (!main.commit()) return fail(main.lastError());
    return true;
}

bool THisInterface::RefreshPatients(const QString& department, QProgressBar* progress) {
    if (!ready()) return false;
    db::Connection& main = DMod->db->MainConnection;
    if (!main.begin()) {
        say(main.lastError());
        return false;
    }
    QString list, table;
    if (!BuildSelectList(QStringLiteral("EMR_DOC_EMR_INFO"), &list, &table)) return fail(QString());
    const QString select = QStringLiteral("select * from (select ") + list + QStringLiteral(" from ") + table +
                           QStringLiteral(") tmp ");
    db::Query probe(his_);
    // The condition 1= 2 returns no rows; the query is run for its column names, which tell the
    // code below what is mapped.
    probe.setSql(select + QStringLiteral(" where 1= 2 and TagReciveUnitID = ?"));
    probe.setValues({department});
    if (!probe.open()) return fail(probe.lastError());
    const QStringList names = probe.fieldNames();
    const auto mapped = [&](const char* name) { return containsName(names, QLatin1String(name)); };
    db::Query stays;
    bool ok = false;
    // Stays already marked 出院 on our side are left out, so later HIS changes no longer reach them.
    DMod->db->Query(stays,
                    QStringLiteral(" select * from EMR_DOC_EMR_INFO where TagReciveUnitID = ? and PeopleEmrState <> ?"),
                    true, {department, QStringLiteral("出院")}, &ok);
    if (!ok || stays.recordCount() == 0) {
        reset(progress, 0);
        if (!main.commit()) return fail(main.lastError());
        return true;
    }
    // The updates address rows by primary key, so without one nothing can be written.
    const QString key = main.primaryKey(QStringLiteral("EMR_DOC_EMR_INFO"));
    if (key.isEmpty()) return fail(main.lastError());
    // The HIS rows of all these stays in a few queries (one per slice of numbers) rather than
    // one a stay: on a server each query is a round trip or more.
    QStringList numbers;
    // A patient with several open stays is asked for once; the admission count separates the rows
    // later.
    QSet<QString> seen;
    bool counted = false;
    for (bool more = stays.first(); more && !stays.eof(); more = stays.next()) {
        const QString zyh = stays.field(QStringLiteral("ZhuYuanNo")).toString();
        counted = counted || !stays.field(QStringLiteral("RuYuanCount")).isNull();
        if (!seen.contains(zyh)) {
            seen.insert(zyh);
            numbers << zyh;
        }
    }
    // One stay with a count is enough to require the mapping, since the matching below then reads
    // RuYuanCount from the HIS row.
    if (counted && !mapped("RuYuanCount"))
        return fail(QStringLiteral("HIS接口配置中没有EMR_DOC_EMR_INFO的字段“RuYuanCount”的对照！"));
    // Owns the queries that byNumber points into, so it must live as long as that map. Moving a
    // unique_ptr into the vector leaves the query's address unchanged.
    std::vector<std::unique_ptr<db::Query>> found;
    QHash<QString, QList<QPair<db::Query*, int>>> byNumber;   // HIS rows by inpatient number
    int hisRows = 0;
    constexpr int slice = 500;
    // 1200 numbers make three queries, of 500, 500 and 200 placeholders.
    for (qsizetype from = 0; from < numbers.size(); from += slice) {
        const QStringList part = numbers.mid(from, slice);
        auto his = std::make_unique<db::Query>(his_);
        his->setSql(select + QStringLiteral(" where ZhuYuanNo in (") +
                    QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
        his->setValues(QVariantList(part.begin(), part.end()));
        if (!his->open()) return fail(his->lastError());
        const int zyhAt = his->fieldIndex(QStringLiteral("ZhuYuanNo"));
        // Only the position is stored; the row is read later by seeking its query. The number is
        // stripped of padding here and again at lookup, so both sides meet under one key.
        for (bool row = his->first(); row && !his->eof(); row = his->next())
            byNumber[numberText(his->field(zyhAt).toString())].append({his.get(), his->row()});
        hisRows += his->recordCount();
        found.push_back(std::move(his));
    }
    reset(progress, hisRows);

    // The changes by stay row: each HIS row that differs sets its columns in turn, so a
    // later row of the same stay wins where both set a column.
    QList<QVariant> changedRows;
    QHash<QString, QMap<QString, QVariant>> changes;   // by the row's key text
    for (bool more = stays.first(); more && !stays.eof(); more = stays.next()) {
        const QString zyh = stays.field(QStringLiteral("ZhuYuanNo")).toString();
        const db::Field countField = stays.field(QStringLiteral("RuYuanCount"));
        const QString emrState = stays.field(QStringLiteral("PeopleEmrState")).toString();
        for (const auto& [his, at] : byNumber.value(numberText(zyh))) {
            his->seek(at);
            // A stay with count 2 ignores the HIS row of admission 1. A stay without a count takes
            // every HIS row of its number.
            if (!countField.isNull() && countText(his->field(QStringLiteral("RuYuanCount")).value()) !=
                                            countText(countField.value()))
                continue;
            step(progress);
            // An unmapped field counts as unchanged.
            const auto text = [&](const char* name) {
                return mapped(name) && his->field(QLatin1String(name)).toString() !=
                                           stays.field(QLatin1String(name)).toString();
            };
            // These six fields decide whether a row is written at all; once one differs, the other
            // mapped columns are written along with it. A difference in Sex alone triggers
            // nothing, but a new bed number carries Sex with it. The state is compared after
            // translation: HIS 1 against our 在院 is a change.
            const bool changed =
                text("PeopleName") || text("TagReciveUnitID") || text("ZhuZhiYiShengUid") || text("ChuangHao") ||
                (mapped("ChuYuanDate") && his->field(QStringLiteral("ChuYuanDate")).toDateTime() !=
                                              stays.field(QStringLiteral("ChuYuanDate")).toDateTime()) ||
                (mapped("PeopleEmrState") &&
                 state(his->field(QStringLiteral("PeopleEmrState")).toString(),
                       his->field(QStringLiteral("PeopleEmrState")).toString()) != emrState);
            if (!changed) continue;
            QMap<QString, QVariant> sets;
            for (const QString& name : names) {
                QVariant v = outsideValue(his->value(name));
                const QString hisText = his->field(name).toString();
                if (name.compare(QLatin1String("PeopleEmrState"), Qt::CaseInsensitive) == 0) {
                    // An unknown state code leaves the column out of the update, so our stored
                    // state stays as it is.
                    if (hisText != QLatin1String("1") && hisText != QLatin1String("0")) continue;
                    v = state(hisText, QString());
                } else if (name.compare(QLatin1String("Sex"), Qt::CaseInsensitive) == 0) {
                    // Codes 1 and 3 are stored as 男, 2 and 4 as 女; with any other code the stored
                    // value is kept.
                    if (hisText == QLatin1String("1") || hisText == QLatin1String("3")) v = QStringLiteral("男");
                    else if (hisText == QLatin1String("2") || hisText == QLatin1String("4")) v = QStringLiteral("女");
                    else continue;
                }
                sets.insert(name, v);
            }
            if (sets.isEmpty()) continue;
            const QVariant rowKey = stays.field(key).value();
            const QString keyText = rowKey.toString();
            // changes is keyed by text, so the original key value is kept here for the update,
            // once per stay even when several HIS rows change it.
            if (!changes.contains(keyText)) changedRows << rowKey;
            QMap<QString, QVariant>& into = changes[keyText];
            for (auto it = sets.cbegin(); it != sets.cend(); ++it) into.insert(it.key(), it.value());
        }
    }

    // One batch per set of columns changed (nearly always a single one).
    QMap<QStringList, QList<QVariantList>> batches;
    for (const QVariant& rowKey : std::as_const(changedRows)) {
        const QMap<QString, QVariant>& sets = changes[rowKey.toString()];
        QVariantList values{rowKey};
        // QMap iterates in key order, the same order keys() gives, so the values line up with the
        // column names of their batch. The row key comes first in both.
        for (const QVariant& v : sets) values << v;
        batches[sets.keys()] << values;
    }
    for (auto it = batches.cbegin(); it != batches.cend(); ++it) {
        QStringList columns{db::SqlIdentifier::quoted(key)};
        for (const QString& name : it.key()) columns << db::SqlIdentifier::quoted(name);
        db::BulkWrite writing(main, QStringLiteral("EMR_DOC_EMR_INFO"), columns);
        // A failing batch also undoes the batches before it, as all share the transaction.
        if (!writing.update(it.value())) return fail(writing.lastError());
    }
    if (!main.commit()) return fail(main.lastError());
    return true;
}
