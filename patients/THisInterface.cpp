#include "patients/THisInterface.h"

#include "core/TDMod.h"
#include "patients/OutsideValue.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

#include <QProgressBar>
#include <QSet>

namespace {

void say(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text); }

bool containsName(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

// The admission count as both databases agree on it: a number's digits, else the text.
QString countText(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

QString stayKey(const QVariant& zyh, const QVariant& count) {
    return zyh.toString() + QChar(0x1f) + countText(count);
}

void reset(QProgressBar* progress, int maximum) {
    if (!progress) return;
    progress->setMaximum(maximum);
    progress->setValue(0);
}

void step(QProgressBar* progress) {
    if (progress) progress->setValue(progress->value() + 1);
}

QString state(const QString& his, const QString& otherwise) {
    if (his == QLatin1String("1")) return QStringLiteral("出院");
    if (his == QLatin1String("0")) return QStringLiteral("在院");
    return otherwise;
}

}  // namespace

THisInterface::THisInterface(db::Connection* his) : his_(his ? his : &DMod->ADoCon_Interface) {
    if (!his_->isOpen()) {
        say(QStringLiteral("没有连接到HIS数据库！"));
        return;
    }
    LoadTableNames();
}

THisInterface::~THisInterface() = default;

void THisInterface::LoadTableNames() {
    TableNames = his_->tables() + his_->views();
    if (TableNames.isEmpty() && !his_->lastError().isEmpty()) say(his_->lastError());
}

bool THisInterface::ready() { return his_->isOpen(); }

bool THisInterface::fail(const QString& text) {
    DMod->db->MainConnection.rollback();
    if (!text.isEmpty()) say(text);
    return false;
}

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
        if (field.isEmpty()) continue;
        const QString name = q.field(QStringLiteral("filedname")).toString().trimmed();
        *hisTable = q.field(QStringLiteral("yourtable")).toString().trimmed();
        if (!containsName(own, name)) {
            say(QStringLiteral("HIS接口配置中的“") + name + QStringLiteral("”不是") + emrTable + QStringLiteral("的字段！"));
            return false;
        }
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
        parts[i] = *hisTable + QLatin1Char('.') + fields[i] + QStringLiteral(" as ") + parts[i];
    }
    *list = parts.join(QLatin1Char(','));
    return true;
}

bool THisInterface::ImportNewPatients(const QString& department, QProgressBar* progress) {
    if (!ready()) return false;
    db::Connection& main = DMod->db->MainConnection;
    if (!main.begin()) {
        say(main.lastError());
        return false;
    }
    db::Query emr;
    bool ok = false;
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
    his.setSql(QStringLiteral("select * from (select distinct ") + list + QStringLiteral(" from ") + table +
               QStringLiteral(") tmp where TagReciveUnitID = ?"));
    his.setValues({department});
    if (!his.open()) return fail(his.lastError());
    const QStringList names = his.fieldNames();
    const QString insert = QStringLiteral("insert into EMR_DOC_EMR_INFO (") + names.join(QLatin1Char(',')) +
                           QStringLiteral(") values (") + QStringList(names.size(), QStringLiteral("?")).join(',') +
                           QLatin1Char(')');
    const int zyhAt = his.fieldIndex(QStringLiteral("ZhuYuanNo")), countAt = his.fieldIndex(QStringLiteral("RuYuanCount"));
    reset(progress, his.recordCount());
    for (bool more = his.first(); more && !his.eof(); more = his.next()) {
        step(progress);
        const db::Field zyh = his.field(zyhAt), count = his.field(countAt);
        if (zyh.isNull() || count.isNull()) continue;
        const QString key = stayKey(zyh.value(), count.value());
        if (known.contains(key)) continue;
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
    probe.setSql(select + QStringLiteral(" where 1= 2 and TagReciveUnitID = ?"));
    probe.setValues({department});
    if (!probe.open()) return fail(probe.lastError());
    const QStringList names = probe.fieldNames();
    const auto mapped = [&](const char* name) { return containsName(names, QLatin1String(name)); };
    db::Query stays;
    bool ok = false;
    DMod->db->Query(stays,
                    QStringLiteral(" select * from EMR_DOC_EMR_INFO where TagReciveUnitID = ? and PeopleEmrState <> ?"),
                    true, {department, QStringLiteral("出院")}, &ok);
    for (bool more = ok && stays.first(); more && !stays.eof(); more = stays.next()) {
        const QString zyh = stays.field(QStringLiteral("ZhuYuanNo")).toString();
        const db::Field countField = stays.field(QStringLiteral("RuYuanCount"));
        db::Query his(his_);
        his.setSql(select + QStringLiteral(" where ZhuYuanNo = ?") +
                   (countField.isNull() ? QString() : QStringLiteral(" and RuYuanCount = ?")));
        his.setValues(countField.isNull() ? QVariantList{zyh} : QVariantList{zyh, countField.toInt()});
        if (!his.open()) return fail(his.lastError());
        reset(progress, his.recordCount());
        for (bool row = his.first(); row && !his.eof(); row = his.next()) {
            step(progress);
            const auto text = [&](const char* name) {
                return mapped(name) && his.field(QLatin1String(name)).toString() !=
                                           stays.field(QLatin1String(name)).toString();
            };
            const QString emrState = stays.field(QStringLiteral("PeopleEmrState")).toString();
            const bool changed =
                text("PeopleName") || text("TagReciveUnitID") || text("ZhuZhiYiShengUid") || text("ChuangHao") ||
                (mapped("ChuYuanDate") && his.field(QStringLiteral("ChuYuanDate")).toDateTime() !=
                                              stays.field(QStringLiteral("ChuYuanDate")).toDateTime()) ||
                (mapped("PeopleEmrState") &&
                 state(his.field(QStringLiteral("PeopleEmrState")).toString(),
                       his.field(QStringLiteral("PeopleEmrState")).toString()) != emrState);
            if (!changed) continue;
            QStringList sets;
            QVariantList values;
            for (const QString& name : names) {
                QVariant v = outsideValue(his.value(name));
                const QString hisText = his.field(name).toString();
                if (name.compare(QLatin1String("PeopleEmrState"), Qt::CaseInsensitive) == 0) {
                    if (hisText != QLatin1String("1") && hisText != QLatin1String("0")) continue;
                    v = state(hisText, QString());
                } else if (name.compare(QLatin1String("Sex"), Qt::CaseInsensitive) == 0) {
                    if (hisText == QLatin1String("1") || hisText == QLatin1String("3")) v = QStringLiteral("男");
                    else if (hisText == QLatin1String("2") || hisText == QLatin1String("4")) v = QStringLiteral("女");
                    else continue;
                }
                sets << name + QStringLiteral(" = ?");
                values << v;
            }
            if (sets.isEmpty()) continue;
            values << zyh;
            if (!countField.isNull()) values << countField.toInt();
            db::Query done;
            bool written = false;
            DMod->db->Query(done,
                            QStringLiteral("update EMR_DOC_EMR_INFO set ") + sets.join(QLatin1Char(',')) +
                                QStringLiteral(" where ZhuYuanNo = ? and RuYuanCount ") +
                                (countField.isNull() ? QStringLiteral("is null") : QStringLiteral("= ?")),
                            false, values, &written);
            if (!written) return fail(QString());
        }
    }
    if (!main.commit()) return fail(main.lastError());
    return true;
}
