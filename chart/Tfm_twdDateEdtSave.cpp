// Tfm_twdDateEdt: writing and deleting a day, each in one transaction.
#include "chart/Tfm_twdDateEdt.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/StringGrid.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

const QDate ZeroDate(1899, 12, 30);

// The time cell as a date-time: a time alone stands on the day of the value 0; invalid
// for an empty cell, a text that reads as no time and the value 0 itself.
QDateTime eventTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QDateTime dt;
    for (const char* f : {"HH:mm", "H:mm", "HH:mm:ss", "H:mm:ss"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid()) {
            dt = QDateTime(ZeroDate, time);
            break;
        }
    }
    if (!dt.isValid())
        for (const char* f : {"yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid()) break;
        }
    if (dt.isValid() && dt.date() == ZeroDate && dt.time() == QTime(0, 0)) return {};
    return dt;
}

}  // namespace

QString Tfm_twdDateEdt::NewDayId() { return DMod->NextSerialNo(QStringLiteral("Emr_TwdDate"), QStringLiteral("idNo"), 5, true); }

bool Tfm_twdDateEdt::run(const QString& sql, const QVariantList& values, QString& error) {
    db::Query q;
    bool ok = false;
    TDataBase::RunOn(DMod->db->MainConnection, q, sql, false, values, TDataBase::ExecFailure::Silent, false, &ok);
    if (!ok) error = q.lastError();
    return ok;
}

QStringList Tfm_twdDateEdt::daysOn(const QString& date, const QString& except) const {
    QStringList ids;
    db::Query q;
    QVariantList values{date};
    values << stayValues();
    DMod->db->Query(q, QStringLiteral("select idNo from Emr_TwdDate where date = ? and ") + stayCondition(), true,
                    values);
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString id = q.field(QStringLiteral("idNo")).toString();
        if (id != except) ids << id;
    }
    return ids;
}

std::vector<Tfm_twdDateEdt::Slot> Tfm_twdDateEdt::slotRows() const {
    std::vector<Slot> rows;
    const auto cell = [this](int c, int r) { return AdvStringGrid1->cell(c, r); };
    for (int r = 1; r <= 6; ++r) {
        Slot s;
        s.htime = cell(0, r);
        s.kb = cell(1, r);
        s.yb = cell(2, r);
        s.gb = cell(3, r);
        s.mb = cell(4, r);
        s.hx = cell(5, r);
        s.xl = cell(6, r);
        s.event = cell(7, r);
        s.eventtime = eventTime(cell(8, r));
        if (options_.coolingColumn) s.wljw = cell(9, r);
        rows.push_back(s);
    }
    return rows;
}

bool Tfm_twdDateEdt::SaveDay() {
    if (!DMod || !DMod->db || mode_ == Mode::Browse) return false;
    const QString date = date_inputtime->date().toString(QStringLiteral("yyyy-MM-dd"));
    // A day that stands on the date already is replaced only when the user says so: on a
    // new day, and on a corrected day moved to another date.
    QStringList replaced;
    if (mode_ == Mode::Add || date != editedDate_) {
        replaced = daysOn(date, editedId_);
        if (!replaced.isEmpty() &&
            !CEmrError().Confirm(QStringLiteral("提示："),
                                 QStringLiteral("已存在") + date + QStringLiteral("数据，是否替换?")))
            return false;
    }
    return writeDay(replaced, mode_ == Mode::Edit ? editedId_ : QString(), slotRows());
}

bool Tfm_twdDateEdt::writeDay(const QStringList& replaced, const QString& edited, const std::vector<Slot>& rows) {
    db::Connection& c = DMod->db->MainConnection;
    const bool own = !c.inTransaction();
    if (own && !c.begin()) {
        CEmrError().ShowError(QStringLiteral("数据库错误"), c.lastError());
        return false;
    }
    QString error;
    const auto fail = [&] {
        if (own) c.rollback();
        CEmrError().ShowError(QStringLiteral("数据库错误"), error);
        return false;
    };
    QStringList gone = replaced;
    if (!edited.isEmpty()) gone << edited;
    for (const QString& id : gone) {
        if (!run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}, error) ||
            !run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id}, error))
            return fail();
    }

    // The day row. Its key is taken here, inside the transaction; when another workstation
    // took the same key in the meantime the insert fails on it and the next one is tried.
    QStringList columns{QStringLiteral("idNo"), QStringLiteral("Zyh")};
    QVariantList values{QString(), zyh_};
    if (options_.admissionCount) {
        columns << QStringLiteral("ruyuancount");
        values << ruyuancount_;
    }
    columns << QStringLiteral("xy1") << QStringLiteral("xy2");
    values << edt_xyhight->text() + QStringLiteral("/") + edt_xyhightl->text()
           << Edt_xy_row->text() + QStringLiteral("/") + Edt_xy_rowl->text();
    for (const DayField& f : fields_) {
        columns << f.column;
        values << edits_.value(f.column.toLower())->text();
    }
    columns << QStringLiteral("date") << QStringLiteral("inputdatetime") << QStringLiteral("operator");
    values << date_inputtime->date().toString(QStringLiteral("yyyy-MM-dd")) << QDateTime::currentDateTime()
           << DMod->person.XM;
    const QString marks = QStringLiteral("?") + QStringLiteral(", ?").repeated(int(columns.size()) - 1);
    const QString insertDay = QStringLiteral("insert into Emr_TwdDate (") + columns.join(QStringLiteral(", ")) +
                              QStringLiteral(") values (") + marks + QStringLiteral(")");
    QString id;
    for (int attempt = 1;; ++attempt) {
        id = NewDayId();
        values[0] = id;
        if (run(insertDay, values, error)) break;
        db::Query taken;
        const bool clash = attempt < 5 && DMod->db->Query(taken, QStringLiteral("select idNo from Emr_TwdDate where idNo = ?"),
                                                          true, {id}) > 0;
        if (!clash) return fail();
    }

    // Six slot rows in grid order, empty ones too.
    const QString insertSlot = options_.coolingColumn
                                   ? QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event,"
                                                    " eventtime, wljw) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   : QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event,"
                                                    " eventtime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Slot& s : rows) {
        QVariantList v{id, s.htime, s.kb, s.yb, s.gb, s.mb, s.hx, s.xl, s.event,
                       s.eventtime.isValid() ? QVariant(s.eventtime) : QVariant(QMetaType::fromType<QDateTime>())};
        if (options_.coolingColumn) v << s.wljw;
        if (!run(insertSlot, v, error)) return fail();
    }
    if (own && !c.commit()) {
        error = c.lastError();
        return fail();
    }
    return true;
}

void Tfm_twdDateEdt::DeleteDay() {
    const QString id = CurrentDayId();
    if (id.isEmpty() || !DMod || !DMod->db) return;
    if (!CEmrError().Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    // Exactly the day shown, with its slots, or nothing.
    db::Connection& c = DMod->db->MainConnection;
    const bool own = !c.inTransaction() && c.begin();
    QString error;
    const bool ok = run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}, error) &&
                    run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id}, error) &&
                    (!own || c.commit());
    if (!ok) {
        if (error.isEmpty()) error = c.lastError();
        if (own) c.rollback();
        CEmrError().ShowError(QStringLiteral("数据库错误"), error);
    }
    QueryDays();
}
