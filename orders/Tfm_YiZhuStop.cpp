// What the sheet does with its rows besides entering items: an additive must follow a
// fluid, a kind chosen stamps the doctor and time, a double click stops or cancels a stored
// order, and the row colours show what is in effect, stopped or cancelled.

#include "orders/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_yzcl.h"
#include "platform/ui/MessageBox.h"

#include <QRadioButton>

bool Tfm_YiZhu::CellValidate(int sheet, int col, int row, QString& value) {
    ui::StringGrid* grid = Grid(sheet);
    bool valid = true;
    if (col == 1 && value == QStringLiteral("G:输液添加药")) {
        // Looking one row up is enough, because an additive above had to pass the same test:
        // fluid, additive, additive is accepted. Row 1 has only the heading above it, so above
        // stays empty and an additive there is refused and its cell cleared.
        const QString above = row > 1 ? grid->cell(1, row - 1) : QString();
        if (above != QStringLiteral("F:输液液体") && above != QStringLiteral("G:输液添加药")) {
            ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("输液添加药必须跟在输液液体后"),
                                     ui::BoxIcon::Warning);
            value.clear();
            valid = false;
        }
    }
    // This also runs after a refusal. A row whose cell in column 11 (long-term) or 12 (temporary)
    // is already filled is not stamped again, so changing the kind later keeps what stands there.
    if (col == 1 && grid->cell(sheet == 0 ? 11 : 12, row).isEmpty()) StampRow(sheet, row);
    return valid;
}

// The order of the tests sets the colour. An order in effect with ZT "T" is grey on the long-term
// sheet, which returns early, but cyan on the temporary one. An invalid colour is returned for the
// heading and for rows not loaded.
QColor Tfm_YiZhu::CellColor(int sheet, int, int row) const {
    const int i = row - 1;
    QString status;
    bool inEffect = false;
    if (sheet == 0) {
        if (i < 0 || i >= engine_->LongTermOrders.size()) return {};
        status = engine_->LongTermOrders[i].ZT;
        inEffect = engine_->LongTermOrders[i].InEffect();
        if (inEffect) return QColor(Qt::lightGray);   // on this sheet what is in effect stays grey
    } else {
        if (i < 0 || i >= engine_->TemporaryOrders.size()) return {};
        status = engine_->TemporaryOrders[i].ZT;
        inEffect = engine_->TemporaryOrders[i].InEffect();
    }
    if (status == QLatin1String("C")) return QColor(Qt::red);
    if (status == QLatin1String("T")) return QColor(Qt::cyan);
    if (inEffect) return QColor(Qt::lightGray);
    return {};
}

// Returns SQL text to be spliced into a statement, not a value to bind, so the time comes from the
// database and not from this program's clock. Both forms give local time in whole seconds.
QString Tfm_YiZhu::ServerNow(db::Engine engine) {
    return engine == db::Engine::Postgres ? QStringLiteral("localtimestamp(0)")
                                          : QStringLiteral("datetime('now', 'localtime')");
}

void Tfm_YiZhu::DblClickCell(int sheet, int, int row) {
    if (row < 1) return;
    const int i = row - 1;
    const int saved = sheet == 0 ? LongTermCount : TemporaryCount;
    const int loaded = sheet == 0 ? int(engine_->LongTermOrders.size()) : int(engine_->TemporaryOrders.size());
    // A row must lie within both the saved count and the loaded list; a newly added one has
    // nothing in the table to update.
    if (i >= saved || i >= loaded) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("该医嘱未生效，请先存盘"), ui::BoxIcon::Information);
        return;
    }
    Tfm_yzcl dialog(this);
    dialog.exec();
    if (!dialog.Confirmed) return;
    // "C" and "T" are the values CellColor paints red and cyan.
    const QString status = dialog.RadioButton1->isChecked() ? QStringLiteral("C") : QStringLiteral("T");
    const int hh = sheet == 0 ? engine_->LongTermOrders[i].HH : engine_->TemporaryOrders[i].HH;
    const QString table = sheet == 0 ? QStringLiteral("CQYZD") : QStringLiteral("LSYZD");
    db::Query q;
    bool ok = false;
    DMod->QueryHis(q,
                   QStringLiteral("update %1 set ZT = ?, TZSJ = %2, TZYS = ? where HH = ? and ZYH = ? and LOGNO = ?")
                       .arg(table, ServerNow(DMod->ADoCon_Interface.engine())),
                   false, {status, DMod->person.XM, hh, InpatientNo, AdmissionCount}, &ok);
    if (!ok) {
        // The row keeps its status and colour: nothing was stored.
        ui::MessageBox::platform(QStringLiteral("错误"), q.lastError(), ui::BoxIcon::Critical);
        return;
    }
    // The list changes only after the table did; the repaint then takes the new colour from it.
    if (sheet == 0)
        engine_->LongTermOrders[i].ZT = status;
    else
        engine_->TemporaryOrders[i].ZT = status;
    Grid(sheet)->repaintCells();
}

void Tfm_YiZhu::btn_cancleClick() { reject(); }
