/*
 * Moves data from the HIS database into this system's own tables, guided by the field mapping in
 * Emr_HisInterfaceSet. The long-lived connection only lists tables and columns for choosing a
 * mapping; an import opens a connection of its own and closes it once the rows are copied.
 * ImportTable drives the work: the mapping is checked, a transaction begins on DMod's main
 * connection, and users' state and passwords are read before a clear can remove them. Then the
 * rows are copied, the super-administrator is ensured and the written users are enabled. The
 * helpers that write run on that same main connection, so a failure in one of them undoes the
 * whole import.
 */
#include "admin/THisInterface.h"

#include "core/ConfigManage.h"
#include "core/OutsideConnection.h"
#include "core/TDMod.h"
#include "patients/OutsideValue.h"
#include "platform/db/BulkWrite.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/os/PasswordHash.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringGrid.h"
#include "shell/LoginSettings.h"

#include <QHash>
#include <QSet>
#include <utility>

#include <algorithm>

namespace admin {

namespace {

void say(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text); }

// A HIS name as its catalogue spells it, quoted, so that a name the administrator typed
// can only ever name a table or column and case survives on either engine.
QString quotedName(const QString& name) {
    QString n = name;
    // An embedded quote is doubled before the outer ones are added: A"B becomes "A""B", still one
    // identifier. Doing it in the other order would double the enclosing quotes as well.
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The entry of the list that equals the name without regard to case; empty when none.
QString spelled(const QStringList& names, const QString& name) {
    // If two names differ only in case, the first in the list wins. Callers treat the empty result
    // as "not in the catalogue", so no check for existence is needed beside this one.
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return {};
}

// The settings are read from ConfigManage at each call, so a connection opened for an import uses
// the values in force then, which need not be those the long-lived connection was opened with.
bool openHis(db::Connection& connection, QString* error) {
    const ConfigManage* config = ConfigManage::Instance();
    return OutsideConnection::Open(connection, config->Server_s, config->Database_s, config->User_s,
                                   config->Password_s, error);
}

// Runs on the main connection and therefore inside whatever transaction the caller has begun
// there; it neither commits nor rolls back. *error is written only on failure.
bool exec(const QString& sql, const QVariantList& values, QString* error) {
    db::Query q(&DMod->db->MainConnection);
    q.setSql(sql);
    q.setValues(values);
    if (q.exec()) return true;
    *error = q.lastError();
    return false;
}

const QString kUsers = QStringLiteral("EMR_YHB");

}  // namespace

// A failed connection leaves the object usable but with no table names, so LoadFieldNames then
// finds nothing and returns without a message.
THisInterface::THisInterface() {
    QString error;
    if (!openHis(Connection, &error)) {
        say(QStringLiteral("连接数据库失败"));
        return;
    }
    LoadTableNames();
}

THisInterface::~THisInterface() { Connection.close(); }

// The names are fixed constants, which is why the import can join them into its SQL unquoted.
// SaveMapping and ImportTable both take the empty result as a refusal and return false with no
// message.
QString THisInterface::SystemTable(int kind) {
    switch (kind) {
    case 0: return QStringLiteral("EMR_BQ");
    case 1: return QStringLiteral("EMR_KB");
    case 2: return kUsers;
    case 3: return QStringLiteral("EMR_DOC_EMR_INFO");
    default: return {};
    }
}

void THisInterface::LoadTableNames() {
    TableNames.clear();
    if (!Connection.isOpen()) return;
    const QStringList names = Connection.tables() + Connection.views();
    // An empty list can mean a database without tables or a failed catalogue read; only the
    // connection's error text tells them apart, and only the second is reported.
    if (names.isEmpty() && !Connection.lastError().isEmpty()) return say(Connection.lastError());
    for (const QString& name : names)
        if (!Connection.columns(name).isEmpty()) TableNames << name;
}

void THisInterface::LoadFieldNames(const QString& table) {
    FieldNames.clear();
    // The typed name is replaced by the catalogue's spelling before it is quoted, since a quoted
    // identifier may be matched with regard to case.
    const QString name = spelled(TableNames, table.trimmed());
    if (name.isEmpty()) return;
    db::Query q(&Connection);
    // The condition is false for every row, so no data is fetched, but the result still describes
    // its columns, and their names are what is wanted.
    q.setSql(QStringLiteral("SELECT * from ") + quotedName(name) + QStringLiteral(" where 1= 2"));
    if (!q.open()) return say(QStringLiteral("获取表字段出错，请检查是否存在该表名"));
    FieldNames = q.fieldNames();
}

// The order of these columns is a contract: LoadMapping fills cells by the same positions,
// SaveMapping reads 0, 1, 2, 4 and 5, and HasKeyField looks at 5. Moving a header means changing
// all of them.
void THisInterface::SetGridHeaders(ui::StringGrid* grid) {
    Headers = QStringList{QStringLiteral("EMR表"),    QStringLiteral("EMR字段名称"), QStringLiteral("EMR字段类型"),
                          QStringLiteral("说明"),     QStringLiteral("接口表名"),    QStringLiteral("接口字段")};
    grid->setColumnCount(int(Headers.size()));
    if (grid->rowCount() < 2) grid->setRowCount(2);
    grid->setFixedRows(1);
    for (int c = 0; c < Headers.size(); ++c) grid->setCell(c, 0, Headers[c]);
}

void THisInterface::LoadMapping(const QString& emrTable, ui::StringGrid* grid) {
    grid->clearCells(1);
    db::Query q;
    int rows = 0;
    if (!emrTable.isEmpty())
        rows = DMod->db->Query(q, QStringLiteral("select * from Emr_HisInterfaceSet where emrtable = ? order by row_id"),
                               true, {emrTable});
    // One row is added for the header, and at least one row stays below it: five mapping rows give
    // a grid of six, none gives two.
    grid->setRowCount(std::max(rows + 1, 2));
    // Listed in the order of the grid's headers, because the index in this array is also the grid
    // column.
    static const char* columns[] = {"emrtable", "filedname", "filedtype", "bz", "yourtable", "yourfiled"};
    int row = 1;
    for (bool more = rows > 0 && q.first(); more && !q.eof(); more = q.next(), ++row)
        for (int c = 0; c < 6; ++c) grid->setCell(c, row, q.field(QLatin1String(columns[c])).toString());
}

// Row 1 matters because CopyRows matches rows by the first mapped field. mappedFields drops rows
// without an interface field, so with a blank here the next filled row would silently become the
// match key.
bool THisInterface::HasKeyField(ui::StringGrid* grid) {
    return grid->rowCount() > 1 && !grid->cell(5, 1).trimmed().isEmpty();
}

bool THisInterface::SaveMapping(int tab, ui::StringGrid* grid) {
    // The tab is only checked for being a known kind. Which table a row belongs to comes from its
    // own first cell, not from the tab.
    if (SystemTable(tab).isEmpty()) return false;
    db::Connection& main = DMod->db->MainConnection;
    if (!main.begin()) {
        say(TDataBase::CommitFailedText(main.lastError()));
        return false;
    }
    QString error;
    bool ok = true;
    // The loop stops at the first failing row, so the error reported is that row's and is not
    // overwritten by a later one.
    for (int row = 1; ok && row < grid->rowCount(); ++row) {
        const QString emrTable = grid->cell(0, row).trimmed(), field = grid->cell(1, row).trimmed();
        // The spare row below the mapping is no column of ours.
        if (emrTable.isEmpty() || field.isEmpty()) continue;
        // These three values follow the placeholders of both statements: the update puts the table
        // and field after them for its where clause, the insert puts them in front. The
        // description in column 3 is shown but not written back.
        const QVariantList values{grid->cell(2, row), grid->cell(4, row).trimmed(), grid->cell(5, row).trimmed()};
        db::Query q(&main);
        q.setSql(QStringLiteral("update Emr_HisInterfaceSet set filedtype = ?, yourtable = ?, yourfiled = ? "
                                "where emrtable = ? and filedname = ?"));
        q.setValues(values + QVariantList{emrTable, field});
        ok = q.exec();
        // No row affected is taken to mean that the mapping has no row for this field yet, so one
        // is added.
        if (ok && q.rowsAffected() == 0) {
            q.setSql(QStringLiteral("insert into Emr_HisInterfaceSet (emrtable, filedname, filedtype, yourtable, yourfiled) "
                                    "values (?, ?, ?, ?, ?)"));
            q.setValues(QVariantList{emrTable, field} + values);
            ok = q.exec();
        }
        if (!ok) error = q.lastError();
    }
    if (ok && !main.commit()) {
        ok = false;
        error = TDataBase::CommitFailedText(main.lastError());
    }
    if (!ok) {
        // A failed commit comes through here too. The rollback precedes the message, so the
        // transaction is not held open while the box waits for the user.
        main.rollback();
        say(error);
    }
    return ok;
}

// Works on the saved mapping, not on what a grid shows. The order by row_id is kept in *fields,
// and its first entry becomes the field CopyRows matches rows by.
bool THisInterface::mappedFields(db::Connection& his, const QString& emrTable, QList<Mapped>* fields, QString* source,
                                 QString* error) {
    db::Query q(&DMod->db->MainConnection);
    q.setSql(QStringLiteral("select filedname, yourtable, yourfiled from Emr_HisInterfaceSet where emrtable = ? "
                            "order by row_id"));
    q.setValues({emrTable});
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    struct Row {
        QString field, table, column;
    };
    QList<Row> rows;
    // Rows without an interface column are simply not part of the import, so their fields are
    // neither checked nor copied.
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString column = q.field(2).toString().trimmed();
        if (!column.isEmpty())
            rows.push_back({q.field(0).toString().trimmed(), q.field(1).toString().trimmed(), column});
    }
    // Besides giving the user a clear reason, this return guards the calls of rows.last() below,
    // which need at least one row.
    if (rows.isEmpty()) {
        *error = emrTable + QStringLiteral("没有配置接口字段，请先选择接口表名和接口字段！");
        return false;
    }
    // The rows are read from the table of the last one; each must name it.
    const QStringList hisTables = his.tables() + his.views();
    *source = spelled(hisTables, rows.last().table);
    const QStringList ours = DMod->db->MainConnection.columns(emrTable);
    // When the last row's table is unknown, the column list stays empty. The loop still refuses
    // for the right reason, because its table checks come before the column check.
    const QStringList theirs = source->isEmpty() ? QStringList{} : his.columns(*source);
    for (const Row& r : rows) {
        const QString where = emrTable + QLatin1Char('.') + r.field;
        const QString field = spelled(ours, r.field);
        if (field.isEmpty()) {
            *error = QStringLiteral("%1中没有字段“%2”，不能导入！").arg(emrTable, r.field);
            return false;
        }
        if (spelled(hisTables, r.table).isEmpty()) {
            *error = QStringLiteral("%1的接口表名“%2”不是HIS接口数据库中的表或视图，不能导入！").arg(where, r.table);
            return false;
        }
        if (r.table.compare(rows.last().table, Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("%1的接口表名“%2”与其他字段的接口表名“%3”不同，不能导入！")
                         .arg(where, r.table, rows.last().table);
            return false;
        }
        const QString column = spelled(theirs, r.column);
        if (column.isEmpty()) {
            *error = QStringLiteral("%1的接口字段“%2”不是HIS表“%3”的字段，不能导入！").arg(where, r.column, *source);
            return false;
        }
        // Both names are the catalogues' spellings rather than the typed ones, which matters since
        // CopyRows quotes them.
        fields->push_back({field, column});
    }
    return true;
}

// The order of steps matters: state and passwords are read before the delete, the
// super-administrator is checked after the copy, and users are enabled last so that this overrides
// any state the copied rows brought. From the begin onwards every failure ends in the one rollback
// at the bottom, which also restores cleared rows.
bool THisInterface::ImportTable(int kind, bool clear, bool takePasswords) {
    const QString table = SystemTable(kind);
    if (table.isEmpty()) return false;
    const auto refuse = [](const QString& text) {
        say(text);
        return false;
    };
    // The mapping is checked against both databases before anything is written.
    db::Connection his;
    QList<Mapped> fields;
    QString source, error;
    if (!openHis(his, &error) || !mappedFields(his, table, &fields, &source, &error)) return refuse(error);
    db::Connection& main = DMod->db->MainConnection;
    if (!main.begin()) return refuse(TDataBase::CommitFailedText(main.lastError()));
    // Clearing the users removes the built-in super-administrator, who comes back with the
    // initial password set for him: its hash (a deliberately slow one) is made on another core while
    // the rows are copied.
    std::future<QString> superHash;
    // Only a clear of the users is certain to need this hash. If the password is unreadable or
    // empty no task is started, and ensureSuperAdministrator reports the reason. When an import
    // fails early, destroying the future waits for the task, so the return can be delayed by the
    // hashing.
    if (clear && table == kUsers) {
        bool readable = false;
        const QString password = LoginSettings::SuperAccountPassword(&readable);
        if (readable && !password.isEmpty())
            superHash = std::async(std::launch::async, [password] { return os::hashPassword(password); });
    }
    QVariantList written;
    // Read before anything is cleared: a user disabled here stays disabled, and keeps the
    // password of this system unless the HIS passwords were chosen.
    QSet<QString> disabled;
    QHash<QString, QVariant> passwords;
    bool ok = table != kUsers || disabledUsers(&disabled, &error);
    // With takePasswords the map stays empty, so CopyRows finds no stored hash for any card and
    // uses the HIS values.
    if (ok && table == kUsers && !takePasswords) ok = storedPasswords(&passwords, &error);
    ok = ok && (!clear || exec(QStringLiteral("delete from ") + table, {}, &error));
    ok = ok && CopyRows(his, table, source, fields, &written, &error, passwords);
    his.close();
    // Runs for every kind of import, not just users, so importing wards is also refused if the
    // account is missing and cannot be made.
    ok = ok && ensureSuperAdministrator(&error, superHash.valid() ? &superHash : nullptr);
    // The keys CopyRows reports as written are used here as cards and compared with GZKH.
    if (ok && table == kUsers) ok = enableUsers(written, disabled, &error);
    if (ok && !main.commit()) {
        ok = false;
        error = TDataBase::CommitFailedText(main.lastError());
    }
    if (ok) return true;
    main.rollback();
    return refuse(error);
}

// Works in three stages: read both sides into memory, decide for each HIS row whether it is new or
// a change, then write in two batches. It expects the caller's transaction to be open and leaves
// commit and rollback to it.
bool THisInterface::CopyRows(db::Connection& his, const QString& emrTable, const QString& sourceTable,
                             const QList<Mapped>& fields, QVariantList* written, QString* error,
                             const QHash<QString, QVariant>& keptPasswords) {
    if (fields.isEmpty()) return true;
    QStringList theirs, ours;
    for (const Mapped& f : fields) {
        theirs << quotedName(f.hisColumn);
        ours << db::SqlIdentifier::quoted(f.field);
    }
    // The select lists the columns in the order of the mapping, so position i in a result row, in
    // fields and in ours is the same field throughout.
    db::Query outside(&his);
    outside.setSql(QStringLiteral("select ") + theirs.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                   quotedName(sourceTable));
    if (!outside.open()) {
        *error = outside.lastError();
        return false;
    }
    db::Connection& main = DMod->db->MainConnection;
    // The primary key is what identifies a stored row, while rows are matched by the first mapped
    // field; the two may be different columns.
    const QString key = db::SqlIdentifier::quoted(main.primaryKey(emrTable));
    // The rows the table holds, by the text of the key field: the first found of each.
    QHash<QString, QVariant> rows;
    db::Query existing(&main);
    // Sorting by primary key makes "first found" predictable. If keys 3 and 7 both hold the match
    // text A1, the map gets 3, and a HIS row A1 changes row 3 and leaves 7 alone. Rows with a null
    // match field are left out and so are never matched.
    existing.setSql(QStringLiteral("select %1, %2 from %3 order by %1").arg(key, ours[0], emrTable));
    if (!existing.open()) {
        *error = existing.lastError();
        return false;
    }
    rows.reserve(existing.recordCount());
    for (bool more = existing.first(); more && !existing.eof(); more = existing.next())
        if (!existing.field(1).isNull() && !rows.contains(existing.field(1).toString()))
            rows.insert(existing.field(1).toString(), existing.field(0).value());
    existing.close();

    // Positions within the mapping, -1 while the field is not mapped. Without both, no stored hash
    // can be put back, and without the password position nothing is hashed.
    int password = -1, card = -1;
    // The built-in super-administrator is this system's own: a HIS row of its card changes
    // neither its password nor its rights.
    const bool users = emrTable == kUsers;
    const bool keyIsCard = users && fields[0].field.compare(QLatin1String("GZKH"), Qt::CaseInsensitive) == 0;
    const QString super = users ? LoginSettings::SuperAccount() : QString();
    if (users)
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].field.compare(QLatin1String("MM"), Qt::CaseInsensitive) == 0) password = i;
            if (fields[i].field.compare(QLatin1String("GZKH"), Qt::CaseInsensitive) == 0) card = i;
        }

    QList<QVariantList> incoming;
    QList<bool> keptPassword;   // the row carries the user's stored hash, not a HIS password
    incoming.reserve(outside.recordCount());
    for (bool more = outside.first(); more && !outside.eof(); more = outside.next()) {
        QVariantList values;
        values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i) values << outsideValue(outside.field(i).value());
        // The card is trimmed for this comparison, so padding in the HIS column does not let the
        // row through. Skipping comes before either list is appended to, which keeps incoming and
        // keptPassword equal in length.
        if (keyIsCard && !values[0].isNull() && values[0].toString().trimmed() == super) continue;
        const auto stored = password >= 0 && card >= 0 && !values[card].isNull()
                                ? keptPasswords.constFind(values[card].toString())
                                : keptPasswords.constEnd();
        // The stored hash takes the place of the HIS password in the row, and the flag below stops
        // hashIncoming from hashing it a second time.
        if (stored != keptPasswords.constEnd()) values[password] = stored.value();
        keptPassword << (stored != keptPasswords.constEnd());
        incoming << values;
    }
    outside.close();
    // Done before the first row is inserted or updated, because the rows are written with their
    // hashes in place.
    if (password >= 0 && !hashIncoming(&incoming, password, keptPassword)) {
        *error = QStringLiteral("无法加密导入用户的口令（内存不足），没有导入任何用户！");
        return false;
    }

    // What each row does is decided in order, as a statement a row would: a row whose key the
    // table holds changes that row, one whose key an earlier row brought changes the new row,
    // any other is new. Then the new rows and the changes are written in batches.
    QList<QVariantList> inserts, updates;
    QStringList insertKeys, updateKeys;               // the key texts, for the error
    QHash<QString, qsizetype> newByKey, changeByRow;  // key text → new row; row key → change
    QList<qsizetype> newRowOf(incoming.size(), -1);   // the new row an incoming row became
    QVariantList rowKeys(incoming.size());            // the stored row an incoming row changes
    // Say the table holds A and the HIS rows are A, B, B, A. The first A makes a change, the first
    // B a new row, the second B overwrites that new row's values and the last A overwrites the
    // change. One update and one insert remain, newRowOf is -1, 0, 0, -1, and four keys are
    // reported as written.
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        const QVariantList& values = incoming[i];
        const bool hasKey = !values[0].isNull();
        const QString keyText = values[0].toString();
        if (const auto found = hasKey ? rows.constFind(keyText) : rows.constEnd(); found != rows.constEnd()) {
            rowKeys[i] = found.value();
            const QString row = found.value().toString();
            if (const auto change = changeByRow.constFind(row); change != changeByRow.constEnd()) {
                // The later row replaces the whole set of values, so each stored row is updated
                // once and the last HIS row wins.
                updates[*change] = QVariantList{found.value()} + values;
            } else {
                changeByRow.insert(row, updates.size());
                updates << (QVariantList{found.value()} + values);
                updateKeys << keyText;
            }
        } else if (const auto earlier = hasKey ? newByKey.constFind(keyText) : newByKey.constEnd();
                   earlier != newByKey.constEnd()) {
            // Inserted and then changed by this row: it goes in with this row's values.
            inserts[*earlier] = values;
            newRowOf[i] = *earlier;
        } else {
            // A row with a null key is not remembered, so it can never be merged with another: two
            // such rows become two new rows.
            if (hasKey) newByKey.insert(keyText, inserts.size());
            newRowOf[i] = inserts.size();
            inserts << values;
            insertKeys << keyText;
        }
    }

    db::BulkWrite adding(main, emrTable, ours);
    QVariantList newKeys;
    // newKeys is read by position further down, entry n being the key of inserts[n].
    if (!adding.insert(inserts, key, &newKeys)) {
        const QString keyText = insertKeys.value(adding.failedRow());
        *error = QStringLiteral("导入%1（%2）出错：%3").arg(emrTable, keyText, adding.lastError());
        return false;
    }
    db::BulkWrite changing(main, emrTable, QStringList{key} + ours);
    if (!changing.update(updates)) {
        const QString keyText = updateKeys.value(changing.failedRow());
        *error = QStringLiteral("导入%1（%2）出错：%3").arg(emrTable, keyText, changing.lastError());
        return false;
    }
    written->reserve(incoming.size());
    // Each incoming row has either a new-row index or a stored key. A key appears once per
    // incoming row, so merged rows repeat it; enableUsers drops the repeats.
    for (qsizetype i = 0; i < incoming.size(); ++i) *written << (newRowOf[i] >= 0 ? newKeys.value(newRowOf[i]) : rowKeys[i]);
    return true;
}

bool THisInterface::ensureSuperAdministrator(QString* error, std::future<QString>* made) {
    const QString card = LoginSettings::SuperAccount();
    db::Query q(&DMod->db->MainConnection);
    q.setSql(QStringLiteral("select GZKH from EMR_YHB where GZKH = ?"));
    q.setValues({card});
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    // An existing account is left exactly as it is, and a hash made ahead then goes unused.
    if (!q.isEmpty()) return true;
    bool readable = false;
    // The setting is read again even if a hash was made ahead, since an absent future does not say
    // whether the setting was unreadable or empty, and each has its own message.
    const QString password = LoginSettings::SuperAccountPassword(&readable);
    if (!readable) {
        *error = QStringLiteral("无法读取超级管理员的初始口令（ConfigEMR.ini [Login] SuperAccountPassword）！");
        return false;
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("没有设置超级管理员的初始口令（ConfigEMR.ini [Login] SuperAccountPassword），"
                                "不能建立超级管理员%1，没有导入！")
                     .arg(card);
        return false;
    }
    // Waits if the other thread has not finished. A future yields its value once, so it must not
    // be asked again after this.
    const QString hash = made ? made->get() : os::hashPassword(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("无法加密超级管理员的初始口令（内存不足），没有导入！");
        return false;
    }
    return exec(QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, SysManager, qxzid) values (?, ?, ?, 1, 1, '10')"),
                {card, card, hash}, error);
}

// Replaces the clear passwords in the given column with their hashes, in place. On failure some
// rows may already be changed, so the caller must discard the whole list, as CopyRows does.
bool THisInterface::hashIncoming(QList<QVariantList>* rows, int column, const QList<bool>& kept) {
    // Hashing is nearly all of a users import's time: every core works on it.
    QStringList clear;
    clear.reserve(rows->size());
    for (int i = 0; i < rows->size(); ++i) {
        const QVariant& v = (*rows)[i][column];
        // Kept and null entries go in as empty strings purely to hold their place, so that
        // hashed[i] still belongs to row i.
        clear << (kept[i] || v.isNull() ? QString() : v.toString());
    }
    const QStringList hashed = os::hashPasswords(clear, [&](int done) {
        // The callback is optional, hence the test. The total counts all rows, including those
        // that only hold a place.
        if (HashProgress) HashProgress(done, int(clear.size()));
    });
    for (int i = 0; i < rows->size(); ++i) {
        // An empty password is hashed too; only a null stays null, and a kept hash as it is.
        if (kept[i] || (*rows)[i][column].isNull()) continue;
        // For the rows "abc", empty, null and kept, the first takes its hash from the batch, the
        // second is hashed singly here, and the last two never reach this line.
        const QString hash = clear[i].isEmpty() ? os::hashPassword(QString()) : hashed[i];
        // A missing hash would be stored as no password at all, which lets anyone in.
        if (hash.isEmpty()) return false;
        (*rows)[i][column] = hash;
    }
    return true;
}

bool THisInterface::storedPasswords(QHash<QString, QVariant>* passwords, QString* error) {
    db::Query q(&DMod->db->MainConnection);
    q.setSql(QStringLiteral("select GZKH, MM from EMR_YHB"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) passwords->insert(q.field(0).toString(), q.field(1).value());
    return true;
}

bool THisInterface::disabledUsers(QSet<QString>* cards, QString* error) {
    db::Query q(&DMod->db->MainConnection);
    // A null state counts as disabled, so such a user is not enabled by an import either.
    q.setSql(QStringLiteral("select GZKH from EMR_YHB where coalesce(zt, 0) = 0"));
    if (!q.open()) {
        *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) cards->insert(q.field(0).toString());
    return true;
}

// Splits the written cards into two lists by their state before the import; each card goes into
// one list once. The super-administrator is left out, so the import does not alter its state here.
bool THisInterface::enableUsers(const QVariantList& cards, const QSet<QString>& disabled, QString* error) {
    const QString super = LoginSettings::SuperAccount();
    QVariantList enable, keepDisabled;
    QSet<QString> seen;
    for (const QVariant& c : cards) {
        const QString card = c.toString();
        if (card == super || seen.contains(card)) continue;
        seen.insert(card);
        (disabled.contains(card) ? keepDisabled : enable) << card;
    }
    // In slices, so that no statement carries more values than an engine takes.
    const auto update = [&](const QString& set, const QVariantList& list) {
        // With 1200 cards the statements carry 500, 500 and 200 values. An empty list runs no
        // statement and counts as success.
        constexpr int kSlice = 500;
        for (int from = 0; from < list.size(); from += kSlice) {
            const QVariantList slice = list.mid(from, kSlice);
            // One placeholder per card, so three cards give "?, ?, ?"; the cards themselves are
            // bound as values and never become part of the SQL text.
            const QString marks = QStringList(slice.size(), QStringLiteral("?")).join(QStringLiteral(", "));
            if (!exec(QStringLiteral("update EMR_YHB set %1 where GZKH in (%2)").arg(set, marks), slice, error))
                return false;
        }
        return true;
    };
    // A mapped state column cannot enable a user disabled here either.
    return update(QStringLiteral("DoctorWorkStation = 1, zt = 1"), enable) &&
           update(QStringLiteral("DoctorWorkStation = 1, zt = 0"), keepDisabled);
}

}  // namespace admin
