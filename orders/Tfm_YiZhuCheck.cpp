// Checking the rows of the active sheet that are not in effect and turning each into the
// record the writers store. The first failure is shown with its cell selected; nothing is
// written after it.

#include "orders/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "core/TextLimit.h"
#include "orders/OrderAmount.h"
#include "orders/OrderKinds.h"
#include "orders/TEmr_Yz.h"
#include "platform/ui/MessageBox.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace {

// The same digits mean different things on the two sheets: "4" is a treatment among long-term
// orders and a fluid among temporary ones, and "6" is the reverse. Compare a code only with the
// pair of its own sheet, or additives get tied to the wrong rows.
const QString kLongTermFluid = QStringLiteral("6"), kLongTermAdditive = QStringLiteral("5");
const QString kTemporaryFluid = QStringLiteral("4"), kTemporaryAdditive = QStringLiteral("3");

}  // namespace

// Returns false so that a check can report and stop in one return statement. The cell is selected
// on the grid of PageIndex, so PageIndex must already name the sheet being checked.
bool Tfm_YiZhu::FailAt(int col, int row, const QString& message) {
    ui::MessageBox::platform(QStringLiteral("提示"), message, ui::BoxIcon::Warning);
    Grid(PageIndex)->setCurrentCell(col, row);
    return false;
}

// An empty problem text means the cell was accepted and the number is in value. Otherwise the text
// itself becomes the message.
bool Tfm_YiZhu::NumberAt(int col, int row, double* value) {
    const QString problem = OrderAmount::Problem(Grid(PageIndex)->cell(col, row), value);
    return problem.isEmpty() || FailAt(col, row, problem);
}

// Serves the numbers that are parsed here rather than by NumberAt. Both bounds are accepted, and a
// NaN fails because neither comparison holds for it.
bool Tfm_YiZhu::AmountInRange(int col, int row, double value) {
    if (value >= 0 && value <= MaxAmount) return true;
    return FailAt(col, row, OrderAmount::RangeProblem(Grid(PageIndex)->cell(col, row)));
}

// Call this only after ValidateOrderRow has succeeded for the same row: it reads the last record
// of the sheet's list, which is the one that call appended. On an empty list last() has nothing to
// return.
bool Tfm_YiZhu::FitsColumns(int sheet, int row) {
    const bool longTerm = sheet == 0;
    const PendingOrder order = longTerm ? LongTermOrder(engine_->NewLongTermOrders.last())
                                        : TemporaryOrder(engine_->NewTemporaryOrders.last());
    // Two parallel lists in the same order, so found.index picks both the field's name and its
    // value.
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : order.values) {
        names << name;
        values << value;
    }
    const TextLimit::TooLong found = TextLimit::Find(DMod->ADoCon_Interface, longTerm ? QStringLiteral("CQYZD")
                                                                                      : QStringLiteral("LSYZD"),
                                                     names, values);
    if (!found) return true;
    // The text came from a cell of the row: shown there, under that column's title.
    const ui::StringGrid* grid = Grid(sheet);
    const QString text = values[found.index].toString();
    // Column 1 is the fallback for a value that stands in no cell as such, for example a code
    // looked up from a name. If two columns hold the same text, the leftmost is selected.
    int col = 1;
    for (int c = 1; c < grid->columnCount(); ++c)
        if (grid->cell(c, row).trimmed() == text.trimmed()) {
            col = c;
            break;
        }
    // The column's title, which follows the row's kind; where it has none, the stored field's.
    static const QHash<QString, QString> fieldTitles = {
        {QStringLiteral("YP"), QStringLiteral("医嘱内容")}, {QStringLiteral("BZ"), QStringLiteral("备注")},
        {QStringLiteral("QT"), QStringLiteral("其他")},     {QStringLiteral("PS"), QStringLiteral("皮试")},
        {QStringLiteral("JLDW"), QStringLiteral("单位")}};
    QString title = grid->cell(col, 0).trimmed();
    // BZ, for instance, becomes 备注, while a field that is not in the table is shown under its own
    // name.
    if (title.isEmpty()) title = fieldTitles.value(names[found.index], names[found.index]);
    return FailAt(col, row, TextLimit::Message(title, found));
}

// The result is assigned before it is tested, so after a failure value holds an invalid time. A
// blank cell fails too, as no format matches it.
bool Tfm_YiZhu::TimeAt(int col, int row, QDateTime* value) {
    const QString text = Grid(PageIndex)->cell(col, row).trimmed();
    *value = ParseTime(text);
    if (value->isValid()) return true;
    return FailAt(col, row, QStringLiteral("“%1”不是有效的日期时间").arg(text));
}

// Formats are tried in order and the first that fits the whole text wins. A time such as 8:05
// fails the first pattern, which wants two-digit hours, and is taken by the second. If none fits,
// the invalid result is what TimeAt reports.
QDateTime Tfm_YiZhu::ParseTime(const QString& text) {
    for (const char* format : {"yyyy/MM/dd HH:mm", "yyyy/M/d H:mm", "yyyy/MM/dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss",
                               "yyyy-MM-dd HH:mm"}) {
        const QDateTime t = QDateTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid()) return t;
    }
    return {};
}

bool Tfm_YiZhu::CheckLongTermSheet() { return CheckSheet(0); }

bool Tfm_YiZhu::CheckTemporarySheet() { return CheckSheet(1); }

// Rebuilds the sheet's list of new records from the top. When it returns false the list may still
// hold the rows before the failure, and also the failing row if FitsColumns rejected it, so the
// list may be used only after true.
bool Tfm_YiZhu::CheckSheet(int sheet) {
    if (sheet == 0)
        engine_->NewLongTermOrders.clear();
    else
        engine_->NewTemporaryOrders.clear();
    const int saved = PageIndex;
    // The row checks, FailAt and the cell readers go by PageIndex, so it is switched to the
    // checked sheet for the loop. The loop ends through ok instead of returning, which lets the
    // saved page be restored on failure as well.
    PageIndex = sheet;
    // Starts at 0, so an additive with no fluid above it gets 0 and does not inherit a number from
    // an earlier check.
    fluidNumber_ = 0;
    bool ok = true;
    const ui::StringGrid* grid = Grid(sheet);
    for (int row = 1; row < grid->rowCount() && ok; ++row) {
        // A row in effect produces no record, but it can be the fluid that new additives below it
        // belong to, so its number still has to be picked up.
        if (IsLoadedRowInEffect(sheet, row)) {
            NoteFluid(sheet, row);
            continue;
        }
        // The order matters: the first call appends the record that the second one measures, and a
        // row that failed has no record to measure.
        ok = ValidateOrderRow(row) && FitsColumns(sheet, row);
    }
    PageIndex = saved;
    return ok;
}

// Rows of other kinds return early and leave the number alone, so an additive still finds its
// fluid when other rows stand between them.
void Tfm_YiZhu::NoteFluid(int sheet, int row) {
    // A fluid above sets the number its additives belong to: a loaded fluid's own number,
    // or none yet for a new one, which the writer numbers.
    const QString code = OrderKinds::StoredCode(sheet == 0, Grid(sheet)->cell(1, row));
    if (code != (sheet == 0 ? kLongTermFluid : kTemporaryFluid)) return;
    const int i = row - 1;
    if (sheet == 0)
        fluidNumber_ = i < engine_->LongTermOrders.size() ? engine_->LongTermOrders[i].HH : 0;
    else
        fluidNumber_ = i < engine_->TemporaryOrders.size() ? engine_->TemporaryOrders[i].HH : 0;
}

bool Tfm_YiZhu::ValidateOrderRow(int row) {
    return PageIndex == 0 ? ValidateLongTermRow(row) : ValidateTemporaryRow(row);
}

// The drug is found by the text of column 2, the same SPMC that FillItem writes there. A failed
// query and an unknown name both end in the same message. Callers that have no field for the stock
// unit pass nullptr.
bool Tfm_YiZhu::DrugAt(int row, QString* code, double* dose, QString* unit, QString* stockUnit) {
    const QString name = Grid(PageIndex)->cell(2, row);
    db::Query q;
    if (DMod->QueryHis(q, QStringLiteral("select YPBH, JL, JLDW, KCDW from MZ_XDCFYP where SPMC = ?"), true, {name}) <= 0)
        return FailAt(2, row, QStringLiteral("无效数据"));   // never a drug order without its drug
    *code = q.field(QStringLiteral("YPBH")).toString();
    *dose = q.field(QStringLiteral("JL")).toDouble();
    *unit = q.field(QStringLiteral("JLDW")).toString();
    if (stockUnit) *stockUnit = q.field(QStringLiteral("KCDW")).toString();
    return true;
}

// Works on a local record in three steps: the fields common to all kinds, those the kind calls
// for, then remarks and flags. It is appended at the very end, so a row rejected on the way leaves
// nothing in the list. Names in the cells are turned into codes by CodeOfName, and where the item
// is required an empty code is refused.
bool Tfm_YiZhu::ValidateLongTermRow(int row) {
    const ui::StringGrid* grid = AdvStringGrid1;
    TEmr_Yz& e = *engine_;
    const auto cell = [&](int col) { return grid->cell(col, row); };
    const auto code = [&](const char* table, int col) { return e.CodeOfName(QString::fromLatin1(table), cell(col)); };
    TCzDate r;
    r.ZYH = InpatientNo;
    r.LOGNO = QString::number(AdmissionCount);
    // Row 0 is the header, so row n matches loaded order n - 1. With three orders loaded, row 3
    // takes the number of the third and row 4, newly appended, gets 0.
    r.HH = row - 1 < e.LongTermOrders.size() ? e.LongTermOrders[row - 1].HH : 0;
    if (!TimeAt(13, row, &r.KSSJ)) return false;
    r.KSYS = cell(11);
    r.FLCS = 0;
    r.YZXM = OrderKinds::StoredCode(true, cell(1));
    if (r.YZXM.isEmpty()) return FailAt(1, row, QStringLiteral("医嘱项目不能为空!"));
    const auto is = [&](const char* c) { return r.YZXM == QLatin1String(c); };

    if (is("1")) {
        r.HLJB = code("HLMC", 2);
        if (r.HLJB.isEmpty()) return FailAt(2, row, QStringLiteral("护理级别不能不空"));
        r.YP = cell(6);
    } else if (is("2")) {
        r.YS = code("YSMC", 2);
        if (r.YS.isEmpty()) return FailAt(2, row, QStringLiteral("饮食不能不空"));
    } else if (is("3")) {
        // These are the two texts SelectCell offers for this kind; anything else, blank included,
        // is refused.
        if (cell(2) == QStringLiteral("病危"))
            r.BQ = QStringLiteral("2");
        else if (cell(2) == QStringLiteral("病重"))
            r.BQ = QStringLiteral("1");
        else
            return FailAt(2, row, QStringLiteral("病情状况"));
    } else if (is("4")) {
        r.ZL = code("ZLMC", 2);
        if (r.ZL.isEmpty()) return FailAt(2, row, QStringLiteral("治疗不能为空"));
        r.YP = cell(6);
    } else if (is("9")) {
        r.ZKZL = code("ZKZLMC", 2);
        r.ZXKS = code("KB", 3);
        if (r.ZKZL.isEmpty()) return FailAt(2, row, QStringLiteral("专科治疗不能为空"));
        r.YF = code("YF", 4);
        if (!NumberAt(5, row, &r.YL)) return false;
    } else if (is("E")) {
        r.YP = code("CQYZ_YZPDH", 2);
    } else if (is("Z")) {
        r.YP = code("CYCFMBH", 2);
        // For this kind the usage stands in column 5, which is why GetEditorType gives that cell a
        // list, and column 4 is kept as plain text in QT.
        r.YF = code("YF", 5);
        r.QT = cell(4);
    } else if (OrderKinds::IsDrugCode(true, r.YZXM)) {
        // Blank cells are caught before the drug query, so the message names the missing entry.
        if (cell(2).isEmpty()) return FailAt(2, row, QStringLiteral("药品不能为空"));
        if (cell(4).isEmpty()) return FailAt(4, row, QStringLiteral("用法不能为空"));
        if (cell(5).isEmpty()) return FailAt(5, row, QStringLiteral("用量不能为空"));
        // Dose and dose unit come from the drug's own record, not from the unit shown in column 6.
        if (!DrugAt(row, &r.YP, &r.JL, &r.JLDW, nullptr)) return false;
        r.YF = code("YF", 4);
        if (!NumberAt(5, row, &r.YL)) return false;
    } else if (is("C")) {
        r.YP = code("SFXMBZB", 2);
        if (r.YP.isEmpty()) return FailAt(2, row, QStringLiteral("药品不能为空"));
        if (!NumberAt(5, row, &r.YL)) return false;
        r.JLDW = cell(6);
    } else if (is("B") || is("Y")) {
        r.YP = cell(2);   // the item as typed, shown again when loaded
    }
    // Comes after the item checks, so a missing item is reported before a bad amount.
    if (is("1") || is("4")) {
        r.YF = code("YF", 4);
        if (!NumberAt(5, row, &r.YL)) return false;
    }
    // The row's own number is noted before additives below read it. A loaded fluid with HH 12
    // gives the next additive DSYHH 12; a new fluid gives 0.
    if (r.YZXM == kLongTermFluid) fluidNumber_ = r.HH;
    if (r.YZXM == kLongTermAdditive) r.DSYHH = fluidNumber_;
    r.BZ = cell(7);
    r.ZBBZ = grid->checked(8, row) ? QStringLiteral("1") : QStringLiteral("0");
    r.JJBZ = grid->checked(9, row) ? QStringLiteral("1") : QStringLiteral("0");
    r.ZT = QStringLiteral("N");
    r.YXBZ = QStringLiteral("1");
    r.XGSFXMBH.clear();
    // FitsColumns takes this record as the last of the list, so nothing may be appended after it
    // for the same row.
    e.NewLongTermOrders << r;
    return true;
}

// Same scheme as the long-term check, with other columns and codes. Several fields are set after
// the kind's branch, so the later assignments to YP decide what is stored; keep their order when
// adding a kind.
bool Tfm_YiZhu::ValidateTemporaryRow(int row) {
    const ui::StringGrid* grid = AdvStringGrid2;
    TEmr_Yz& e = *engine_;
    const auto cell = [&](int col) { return grid->cell(col, row); };
    const auto code = [&](const char* table, int col) { return e.CodeOfName(QString::fromLatin1(table), cell(col)); };
    LzDate r;
    r.ZYH = InpatientNo;
    r.LOGNO = QString::number(AdmissionCount);
    r.HH = row - 1 < e.TemporaryOrders.size() ? e.TemporaryOrders[row - 1].HH : 0;
    if (!TimeAt(17, row, &r.KYZSJ)) return false;
    r.KYZYS = cell(12);
    r.FLCS = 0;
    r.YZXM = OrderKinds::StoredCode(false, cell(1));
    if (r.YZXM.isEmpty()) return FailAt(1, row, QStringLiteral("医嘱项目不能为空!"));
    const auto is = [&](const char* c) { return r.YZXM == QLatin1String(c); };
    const bool drug = OrderKinds::IsDrugCode(false, r.YZXM);

    if (is("1") || is("2") || is("8")) {
        // One branch serves three kinds: the code picks the field that receives the item, and the
        // same code picks the message.
        QString* item = is("1") ? &r.HYXM : is("2") ? &r.TSJC : &r.YLZL;
        *item = code("YJDX", 2);
        if (item->isEmpty())
            return FailAt(2, row, is("1") ? QStringLiteral("化验项目数据有误")
                                          : is("2") ? QStringLiteral("特殊检查数据有误") : QStringLiteral("数据有误"));
        bool ok = false;
        // Parsed with the C locale so that the result does not depend on the machine's regional
        // settings. A blank cell fails the conversion, and isfinite turns away "inf" and "nan",
        // which the conversion accepts. The same cell is read again further down into YL.
        r.JL = QLocale::c().toDouble(cell(4).trimmed(), &ok);
        if (!ok || !std::isfinite(r.JL)) return FailAt(4, row, QStringLiteral("数量不能为空"));
        if (!AmountInRange(4, row, r.JL)) return false;
        r.YP = cell(7);
    } else if (is("6")) {
        r.ZL = code("ZLMC", 2);
        r.YF = code("YF", 3);
        r.YP = cell(7);
        if (r.ZL.isEmpty()) return FailAt(2, row, QStringLiteral("治疗不能为空"));
    } else if (is("9")) {
        r.ZKZL = code("ZKZLMC", 2);
        r.YP = cell(7);
        if (r.ZKZL.isEmpty()) return FailAt(2, row, QStringLiteral("治疗不能为空"));
    } else if (is("E")) {
        r.YP = code("CQYZ_YZPDH", 2);
    }
    r.ZXKS = code("KB", 9);
    r.QT.clear();
    if (is("C")) {
        r.PS = cell(2);
        if (r.PS.isEmpty()) return FailAt(2, row, QStringLiteral("皮试不能为空"));
    } else if (drug) {
        // Both amounts are checked before the drug is queried, so a mistyped number costs no
        // database call.
        if (!NumberAt(4, row, &r.YL) || !NumberAt(7, row, &r.YPZL)) return false;
        if (!DrugAt(row, &r.YP, &r.JL, &r.JLDW, &r.KCDW)) return false;
        r.YF = code("YF", 3);
        bool ok = false;
        // A fraction such as 1.5 is not an integer and fails here; a negative one converts and is
        // stopped by the range check.
        r.JRL = cell(6).trimmed().toInt(&ok);
        if (!ok) return FailAt(6, row, QStringLiteral("“%1”不是有效的整数").arg(cell(6).trimmed()));
        if (!AmountInRange(6, row, r.JRL)) return false;
    }
    r.BZ = cell(10);
    r.ZBBZ = grid->checked(13, row) ? QStringLiteral("1") : QStringLiteral("0");
    r.JJBZ = grid->checked(14, row) ? QStringLiteral("1") : QStringLiteral("0");
    r.ZT = QStringLiteral("N");
    r.YXBZ = QStringLiteral("1");
    r.XGSFXMBH.clear();
    if (is("H")) {
        r.YP = code("SFXMBZB", 2);
        if (r.YP.isEmpty()) return FailAt(2, row, QStringLiteral("药品不能为空"));
        if (!NumberAt(4, row, &r.YL)) return false;
        r.JLDW = cell(7);
    }
    if (is("1") || is("2") || is("8") || is("6") || is("9")) {
        r.YF = code("YF", 3);
        if (!NumberAt(4, row, &r.YL)) return false;
    }
    // Placed after the other assignments to YP so that for these kinds the typed text is what
    // remains.
    if (is("7") || is("Y") || is("Z")) r.YP = cell(2);   // the item as typed, shown again when loaded
    if (r.YZXM == kTemporaryFluid) fluidNumber_ = r.HH;
    if (r.YZXM == kTemporaryAdditive) r.DSYHH = fluidNumber_;
    e.NewTemporaryOrders << r;
    return true;
}
