// Tfm_twdDateEdt: checking a day, and writing and deleting it through TwdDayWriter.
#include "chart/Tfm_twdDateEdt.h"

#include "chart/TwdDayWriter.h"
#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TextLimit.h"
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

QString Tfm_twdDateEdt::NewDayId() { return TwdDayWriter(DMod->db->MainConnection).NextId(); }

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

QList<Ttwdatesub> Tfm_twdDateEdt::slotRows() const {
    QList<Ttwdatesub> rows;
    const auto cell = [this](int c, int r) { return AdvStringGrid1->cell(c, r); };
    for (int r = 1; r <= 6; ++r) {
        Ttwdatesub s;
        s.htime = r == 6 ? options_.lastSlotHour : cell(0, r);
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

void Tfm_twdDateEdt::dayRow(QStringList& columns, QVariantList& values, QStringList& labels) const {
    // A reading is its two numbers; none is stored empty, not as a lone "/".
    const auto pressure = [](const QLineEdit* high, const QLineEdit* low) {
        return high->text().isEmpty() && low->text().isEmpty() ? QString()
                                                                 : high->text() + QStringLiteral("/") + low->text();
    };
    columns << QStringLiteral("xy1") << QStringLiteral("xy2");
    values << pressure(edt_xyhight, edt_xyhightl) << pressure(Edt_xy_row, Edt_xy_rowl);
    labels << QStringLiteral("血压(1)") << QStringLiteral("血压(2)");
    QStringList own;
    for (const DayField& f : fields_) own << f.column.toLower();
    for (const DayField& f : fields_) {
        const QString value = edits_.value(f.column.toLower())->text();
        const QString label = QString(f.label).remove(QLatin1Char(':'));
        columns << f.column;
        values << value;
        labels << label;
        // The other desks' column of the same value, so every desk reads what was typed here.
        const QString twin = TTwdDate::TwinOf(f.column);
        if (!twin.isEmpty() && !own.contains(twin)) {
            columns << twin;
            values << value;
            labels << label;
        }
    }
    columns << QStringLiteral("date") << QStringLiteral("inputdatetime") << QStringLiteral("operator");
    values << date_inputtime->date().toString(QStringLiteral("yyyy-MM-dd")) << QDateTime::currentDateTime()
           << DMod->person.XM;
    labels << QStringLiteral("测量日期") << QString() << QStringLiteral("录入人");
}

bool Tfm_twdDateEdt::CheckLengths() {
    // The day row, then each slot's cells: the first text longer than its column holds is
    // refused before anything is written, in the same words on both engines.
    db::Connection& c = DMod->db->MainConnection;
    QStringList columns, labels;
    QVariantList values;
    dayRow(columns, values, labels);
    if (const TextLimit::TooLong t = TextLimit::Find(c, QStringLiteral("Emr_TwdDate"), columns, values)) {
        CEmrError().ShowError(QStringLiteral("错误："), TextLimit::Message(labels[t.index], t));
        return false;
    }
    const int last = options_.coolingColumn ? 9 : 8;
    for (int r = 1; r <= 6; ++r) {
        QStringList slotColumns;
        QVariantList slotValues;
        for (int col = 1; col <= last; ++col) {
            slotColumns << SlotColumnName(col);
            slotValues << AdvStringGrid1->cell(col, r);
        }
        if (const TextLimit::TooLong t = TextLimit::Find(c, QStringLiteral("Erm_TwdSub"), slotColumns, slotValues)) {
            const int col = t.index + 1;
            AdvStringGrid1->setCurrentCell(col, r);
            CEmrError().ShowError(QStringLiteral("错误："),
                                  TextLimit::Message(AdvStringGrid1->cell(0, r) + QStringLiteral("点的") +
                                                         AdvStringGrid1->cell(col, 0),
                                                     t));
            return false;
        }
    }
    return true;
}

bool Tfm_twdDateEdt::SaveDay() {
    if (!DMod || !DMod->db || mode_ == Mode::Browse) return false;
    if (!CheckDay()) return false;
    const QString date = date_inputtime->date().toString(QStringLiteral("yyyy-MM-dd"));
    // A day that stands on the date already is replaced only when the user says so: on a
    // new day, and on a corrected day moved to another date.
    QStringList gone;
    if (mode_ == Mode::Add || date != editedDate_) {
        gone = daysOn(date, editedId_);
        if (!gone.isEmpty() &&
            !CEmrError().Confirm(QStringLiteral("提示："),
                                 QStringLiteral("已存在") + date + QStringLiteral("数据，是否替换?")))
            return false;
    }
    TwdDayWriter::Day day;
    day.zyh = zyh_;
    // Also where days are listed by the number alone, so the other desks' charts show it.
    if (ruyuancount_ > 0) day.ruyuancount = ruyuancount_;
    day.date = date_inputtime->date();
    QStringList labels;
    dayRow(day.columns, day.values, labels);
    day.times = slotRows();
    day.cooling = options_.coolingColumn;
    TwdDayWriter writer(DMod->db->MainConnection);
    const bool saved = writer.Save(day, mode_ == Mode::Edit ? editedId_ : QString(), gone);
    report(writer);
    return saved;
}

void Tfm_twdDateEdt::report(const TwdDayWriter& writer) {
    if (!writer.Error().isEmpty()) {
        CEmrError().ShowError(writer.Refused() ? QStringLiteral("错误：") : QStringLiteral("数据库错误"), writer.Error());
        return;
    }
    if (!writer.Disagreeing().isEmpty())
        CEmrError().ShowInfo(QStringLiteral("提示："),
                             QStringLiteral("以下日期的手术天数是填写的，与体温单上的手术日期不符，请核对：\n") +
                                 writer.Disagreeing().join(QLatin1Char('\n')));
}

void Tfm_twdDateEdt::DeleteDay() {
    const QString id = CurrentDayId();
    if (id.isEmpty() || !DMod || !DMod->db) return;
    if (!CEmrError().Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    // Exactly the day shown, with its slots, or nothing.
    TwdDayWriter writer(DMod->db->MainConnection);
    writer.Delete(id);
    report(writer);
    QueryDays();
}
