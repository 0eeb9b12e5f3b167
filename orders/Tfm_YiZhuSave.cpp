// "新增", "删除" and "保存": a new row on the active sheet, removing a row not stored, and
// writing the checked rows into CQYZD or LSYZD in one transaction of the HIS connection,
// then the stay's orders header.

#include "orders/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "orders/OrderKinds.h"
#include "orders/TEmr_Yz.h"
#include "platform/ui/MessageBox.h"

namespace {

// A value the HIS stores as null when empty.
QVariant timeValue(const QDateTime& t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QDateTime>()); }

// The columns both order tables end with; EMR 1 marks the rows entered here.
template <typename Order>
QList<std::pair<QString, QVariant>> sharedColumns(const Order& r, const QString& xjbz) {
    // The rows are returned as name and value pairs, so WriteOrders can build its column list and
    // its bound values from one source and the two cannot fall out of step. XJBZ comes from the
    // caller and not from the row.
    return {{QStringLiteral("JJBZ"), r.JJBZ},       {QStringLiteral("ZBBZ"), r.ZBBZ},
            {QStringLiteral("XJBZ"), xjbz},         {QStringLiteral("ZT"), r.ZT},
            {QStringLiteral("YXBZ"), r.YXBZ},       {QStringLiteral("XGSFXMBH"), r.XGSFXMBH},
            {QStringLiteral("SYDS"), r.SYDS},       {QStringLiteral("EMR"), 1}};
}

}  // namespace

void Tfm_YiZhu::btn_AddClick() {
    const int sheet = PageIndex;
    ui::StringGrid* grid = Grid(sheet);
    const bool noLoaded = sheet == 0 ? engine_->LongTermOrders.isEmpty() : engine_->TemporaryOrders.isEmpty();
    // Without loaded orders the last row takes the new order; otherwise a row is added.
    if (!noLoaded) grid->addRow();
    // Row 0 is the heading, so the last grid row is rowCount() - 1.
    const int row = grid->rowCount() - 1;
    if (sheet == 0 || !noLoaded) grid->merge(2, row, 2);
    StampRow(sheet, row);
}

// Grid row r stands for list index r - 1, and rows past the end of the loaded list exist in the
// grid alone. With 3 loaded orders, row 2 is index 1 and is asked about in the table first; row 4
// is index 3, not loaded, and simply leaves the grid.
void Tfm_YiZhu::btn_delClick() {
    const int sheet = PageIndex;
    ui::StringGrid* grid = Grid(sheet);
    const int row = grid->currentRow();
    if (row < 1) return;
    const int i = row - 1;
    const bool loaded = sheet == 0 ? i < engine_->LongTermOrders.size() : i < engine_->TemporaryOrders.size();
    if (loaded) {
        const int hh = sheet == 0 ? engine_->LongTermOrders[i].HH : engine_->TemporaryOrders[i].HH;
        // The order table is asked at the moment of the click, by row number HH, because the list
        // in memory may be older than what is stored. A stored order is refused here, and list and
        // grid stay as they are.
        if (engine_->OrderExists(sheet == 0 ? QStringLiteral("CQYZD") : QStringLiteral("LSYZD"), hh)) {
            ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("该医嘱已生效，不能删除"),
                                     ui::BoxIcon::Warning);
            return;
        }
        // List and grid must lose the same position. If only one of them did, the rows below would
        // point at their neighbours' orders.
        if (sheet == 0)
            engine_->LongTermOrders.removeAt(i);
        else
            engine_->TemporaryOrders.removeAt(i);
    }
    // The grid keeps its heading and at least one row, since btn_AddClick puts a first order into
    // the last row without adding one. With 2 rows left, the single order row is emptied instead
    // of removed.
    if (grid->rowCount() > 2)
        grid->removeRow(row);
    else
        grid->clearCells(1);
}

// The check runs before the write, and && keeps the write from starting when the check refuses.
// Only a committed write reaches the message and the reload; after a failure the lists in memory
// stay, so nothing entered is lost from them.
void Tfm_YiZhu::btn_SaveClick() {
    if (PageIndex == 0) {
        if (CheckLongTermSheet() && WriteLongTermOrders()) {
            ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("长嘱保存成功"), ui::BoxIcon::Information);
            // WriteOrders does not hand the new row numbers back to its caller, so the list is
            // dropped and read again from the table.
            engine_->LongTermOrders.clear();
            LoadLongTermOrders(InpatientNo, AdmissionCount);
        }
    } else if (CheckTemporarySheet() && WriteTemporaryOrders()) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("临嘱保存成功"), ui::BoxIcon::Information);
        engine_->TemporaryOrders.clear();
        LoadTemporaryOrders(InpatientNo, AdmissionCount);
    }
    // The header is stored whatever became of the orders.
    if (HeaderData.isEditing() && !HeaderData.post()) {
        // The error text is copied before cancel() gives up the edit, so the message tells why the
        // post failed.
        const QString error = HeaderData.lastError();
        HeaderData.cancel();
        ui::MessageBox::platform(QStringLiteral("错误"), error, ui::BoxIcon::Critical);
    }
    OpenHeader();
}

// Answers false when the look-up returns zero or less, and when the class is empty, "3" or "7";
// another class, such as "1", answers true. The two order builders below then store "Y" in QT for
// a drug instead of the row's own value.
bool Tfm_YiZhu::HasInsuranceClass(const QString& code) {
    db::Query q;
    if (DMod->QueryHis(q, QStringLiteral("select YBXMLB from YP where YPBH = ?"), true, {code}) <= 0) return false;
    const QString kind = q.field(0).toString();
    return !kind.isEmpty() && kind != QLatin1String("3") && kind != QLatin1String("7");
}

// Returns the highest HH of the stay in this table plus one, or -1 with *error filled. It must run
// inside a transaction already begun on his: the lock ends with the transaction, and without one
// the number could be taken twice before the insert.
int Tfm_YiZhu::NextRowNumber(db::Connection& his, const QString& table, const QString& inpatientNo,
                             int admissionCount, QString* error) {
    // Two workstations must not number one stay's orders at once: the number is taken under
    // a lock that lasts until the transaction ends.
    db::Query q(&his);
    if (his.engine() == db::Engine::Postgres) {
        // The lock key joins table, stay and admission count, so saves to the other table or for
        // another stay normally do not wait. Two keys with the same hash would only wait for each
        // other needlessly.
        q.setSql(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"));
        q.setValues({QStringLiteral("%1/%2/%3").arg(table, inpatientNo).arg(admissionCount)});
        if (!q.open()) {
            *error = q.lastError();
            return -1;
        }
    } else {
        // A write, even one that changes nothing, takes the file's write lock at once.
        q.setSql(QStringLiteral("update %1 set HH = HH where 1 = 0").arg(table));
        if (!q.exec()) {
            *error = q.lastError();
            return -1;
        }
    }
    q.setSql(QStringLiteral("select max(HH) from %1 where ZYH = ? and LOGNO = ?").arg(table));
    q.setValues({inpatientNo, admissionCount});
    if (!q.open()) {
        *error = q.lastError();
        return -1;
    }
    // max() over no rows still gives one row holding null, which toInt() turns into 0, so a stay's
    // first order gets number 1. With a highest HH of 7 the result is 8.
    return q.field(0).toInt() + 1;
}

// Each row is looked up by its HH and then inserted, updated or skipped. fluid and additive are
// the YZXM codes that mean those kinds in this table. True is returned only after the commit; an
// error on one row rolls back the rows before it too, and the user has then already seen the
// message.
bool Tfm_YiZhu::WriteOrders(const QString& table, const QList<PendingOrder>& rows, const QString& fluid,
                            const QString& additive) {
    if (rows.isEmpty()) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("请增加医嘱"), ui::BoxIcon::Information);
        return false;
    }
    db::Connection& his = DMod->ADoCon_Interface;
    QString error;
    // error is captured by reference, so it must be set before fail() is called. The rollback is
    // conditional because fail() also serves a begin() that did not succeed. It returns false so
    // that callers can write "return fail()".
    const auto fail = [&] {
        if (his.inTransaction()) his.rollback();
        ui::MessageBox::platform(QStringLiteral("错误"), error, ui::BoxIcon::Critical);
        return false;
    };
    if (!his.begin()) {
        error = his.lastError();
        return fail();
    }
    // The lock first: on the local file a read before it could leave two writers waiting
    // for each other.
    int counter = NextRowNumber(his, table, InpatientNo, AdmissionCount, &error);
    if (counter < 0) return fail();
    db::Query q(&his);
    // XSEBZ is read once for the stay and written to each stored row. A stay without a row here
    // leaves it a null string and does not stop the save.
    q.setSql(QStringLiteral("select XSEBZ from ZYDJB_JX where ZYH = ? and LOGNO = ?"));
    q.setValues({InpatientNo, AdmissionCount});
    if (!q.open()) {
        error = q.lastError();
        return fail();
    }
    const QString xsebz = q.isEmpty() ? QString() : q.field(0).toString();
    // Remembers the number of the last fluid inserted across turns of the loop, so rows must
    // arrive in sheet order, each fluid before its additives.
    int fluidNumber = 0;
    for (const PendingOrder& r : rows) {
        // The answer separates three cases: no row means insert, a row with FLRQ set means leave
        // alone, and a row with FLRQ null means update.
        q.setSql(QStringLiteral("select FLRQ from %1 where ZYH = ? and LOGNO = ? and HH = ?").arg(table));
        q.setValues({InpatientNo, AdmissionCount, r.HH});
        if (!q.open()) {
            error = q.lastError();
            return fail();
        }
        // names and values are filled in parallel; position n of one must belong to position n of
        // the other, because the placeholders are bound by position.
        QStringList names{QStringLiteral("ZYH"), QStringLiteral("LOGNO"), QStringLiteral("XSEBZ")};
        QVariantList values{InpatientNo, AdmissionCount, xsebz};
        for (const auto& [name, value] : r.values) {
            names << name;
            values << value;
        }
        if (q.isEmpty()) {
            // A new row takes its number from counter. Its own r.HH served only for the look-up
            // above.
            names << QStringLiteral("HH");
            values << counter;
            if (r.YZXM == fluid) fluidNumber = counter;
            if (r.YZXM == fluid || r.YZXM == additive) {
                // An additive belongs to the stored fluid the check found above it, or else
                // to the fluid this write numbered last.
                names << QStringLiteral("DSYHH");
                // A fluid points at itself. When the highest HH was 7 and a fluid with two
                // additives is new, the fluid gets HH 8 and DSYHH 8, and the additives get HH 9
                // and 10, both with DSYHH 8. An additive that arrives with DSYHH 5 keeps 5.
                values << (r.YZXM == fluid ? counter : r.DSYHH ? r.DSYHH : fluidNumber);
            }
            // Only inserts move the counter, so updated and skipped rows leave no gaps in the
            // numbering.
            ++counter;
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
            q.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        } else if (!q.field(0).isNull()) {
            continue;   // transcribed by a nurse since the sheet was loaded: left as it is
        } else {
            // Only while still not transcribed, also against a nurse at this moment.
            q.setSql(QStringLiteral("update %1 set %2 = ? where ZYH = ? and LOGNO = ? and HH = ? and FLRQ is null")
                         .arg(table, names.join(QStringLiteral(" = ?, "))));
            values << InpatientNo << AdmissionCount << r.HH;
        }
        q.setValues(values);
        if (!q.exec()) {
            error = q.lastError();
            return fail();
        }
    }
    if (!his.commit()) {
        error = his.lastError();
        return fail();
    }
    return true;
}

// HH, YZXM and DSYHH are also kept outside the column list, because WriteOrders decides by them.
// For a drug this runs a query on YP, and QT becomes "Y" when the drug has a class that counts.
Tfm_YiZhu::PendingOrder Tfm_YiZhu::LongTermOrder(const TCzDate& r) {
    const bool drug = OrderKinds::IsDrugCode(true, r.YZXM);
    PendingOrder order{r.HH, r.YZXM, r.DSYHH,
                       {{QStringLiteral("KSSJ"), timeValue(r.KSSJ)},
                        {QStringLiteral("KSYS"), r.KSYS},
                        {QStringLiteral("FLCS"), r.FLCS},
                        {QStringLiteral("YZXM"), r.YZXM},
                        {QStringLiteral("HLJB"), r.HLJB},
                        {QStringLiteral("YS"), r.YS},
                        {QStringLiteral("BQ"), r.BQ},
                        {QStringLiteral("ZL"), r.ZL},
                        {QStringLiteral("ZKZL"), r.ZKZL},
                        {QStringLiteral("ZXKS"), r.ZXKS},
                        {QStringLiteral("YP"), r.YP},
                        {QStringLiteral("YF"), r.YF},
                        {QStringLiteral("YL"), r.YL},
                        {QStringLiteral("JL"), r.JL},
                        {QStringLiteral("JLDW"), r.JLDW},
                        {QStringLiteral("QT"), drug && HasInsuranceClass(r.YP) ? QStringLiteral("Y") : r.QT},
                        {QStringLiteral("BZ"), r.BZ}}};
    order.values << sharedColumns(r, XjbzValue);
    return order;
}

// The rows are built completely before WriteOrders begins its transaction, so the drug look-ups do
// not lengthen the time the lock is held.
bool Tfm_YiZhu::WriteLongTermOrders() {
    QList<PendingOrder> rows;
    for (const TCzDate& r : engine_->NewLongTermOrders) rows.append(LongTermOrder(r));
    // In CQYZD a fluid has YZXM "6" and an additive "5".
    return WriteOrders(QStringLiteral("CQYZD"), rows, QStringLiteral("6"), QStringLiteral("5"));
}

// Works as LongTermOrder does, with the columns of LSYZD; the false makes the drug test use the
// codes of the temporary sheet.
Tfm_YiZhu::PendingOrder Tfm_YiZhu::TemporaryOrder(const LzDate& r) {
    const bool drug = OrderKinds::IsDrugCode(false, r.YZXM);
    PendingOrder order{r.HH, r.YZXM, r.DSYHH,
                       {{QStringLiteral("KYZSJ"), timeValue(r.KYZSJ)},
                        {QStringLiteral("KYZYS"), r.KYZYS},
                        {QStringLiteral("FLCS"), r.FLCS},
                        {QStringLiteral("YZXM"), r.YZXM},
                        {QStringLiteral("HYXM"), r.HYXM},
                        {QStringLiteral("TSJC"), r.TSJC},
                        {QStringLiteral("YLZL"), r.YLZL},
                        {QStringLiteral("ZL"), r.ZL},
                        {QStringLiteral("ZKZL"), r.ZKZL},
                        {QStringLiteral("ZXKS"), r.ZXKS},
                        {QStringLiteral("QT"), drug && HasInsuranceClass(r.YP) ? QStringLiteral("Y") : r.QT},
                        {QStringLiteral("PS"), r.PS},
                        {QStringLiteral("YP"), r.YP},
                        {QStringLiteral("YF"), r.YF},
                        {QStringLiteral("YL"), r.YL},
                        {QStringLiteral("JL"), r.JL},
                        {QStringLiteral("YPZL"), r.YPZL},
                        {QStringLiteral("JLDW"), r.JLDW},
                        {QStringLiteral("KCDW"), r.KCDW},
                        {QStringLiteral("JRL"), r.JRL},
                        {QStringLiteral("BZ"), r.BZ}}};
    order.values << sharedColumns(r, XjbzValue);
    return order;
}

bool Tfm_YiZhu::WriteTemporaryOrders() {
    QList<PendingOrder> rows;
    for (const LzDate& r : engine_->NewTemporaryOrders) rows.append(TemporaryOrder(r));
    // The codes differ from the long-term table: here "4" is the fluid and "3" the additive.
    // Swapping the pairs would link additives to the wrong rows.
    return WriteOrders(QStringLiteral("LSYZD"), rows, QStringLiteral("4"), QStringLiteral("3"));
}
