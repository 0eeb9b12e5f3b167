/*
 * Holds the tables that tell an order sheet how to treat each kind, keyed by the full kind text,
 * such as "1:化验". Long-term and temporary sheets number their columns differently and have
 * separate tables, so longTerm must match the sheet at every call. ApplyLayout draws a kind's
 * header and row merges from the layout tables. LookUpTable picks the table for the item cell,
 * asking first whether the kind is a drug, which is decided by its stored code.
 */
#include "orders/OrderKinds.h"

#include "orders/TEmr_Yz.h"
#include "platform/ui/StringGrid.h"

#include <QHash>

namespace {

using Layout = OrderKinds::Layout;

// These are stored codes, not the letters that kind texts begin with: F, G, I, J and K head drug
// layouts below but stand in neither list.
const QStringList kLongTermDrugCodes = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                        QStringLiteral("8"), QStringLiteral("T"), QStringLiteral("X"),
                                        QStringLiteral("W"), QStringLiteral("A")};
const QStringList kTemporaryDrugCodes = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                         QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("X"),
                                         QStringLiteral("N"), QStringLiteral("W"), QStringLiteral("D"),
                                         QStringLiteral("B")};

// Each layout has its header spans first and the merges of the order's own row second. The two may
// differ: a treatment's caption covers columns 2 to 4, but its row joins only 2 and 3 and leaves 4
// as a cell of its own.
QHash<QString, Layout> longTermLayouts() {
    const Layout treatment{{{2, 4, QStringLiteral("护理级别")}, {5, 6, QStringLiteral("每日计价")}}, {{2, 3}}};
    const Layout drug{{{2, 3, QStringLiteral("药品")}, {4, 4, QStringLiteral("用法")}, {5, 6, QStringLiteral("用量")}},
                      {{2, 3}}};
    const auto whole = [](const char* caption) {
        return Layout{{{2, 6, QString::fromUtf8(caption)}}, {{2, 6}}};
    };
    QHash<QString, Layout> l;
    l[QStringLiteral("1:护理项目")] = treatment;
    l[QStringLiteral("2:饮食类型")] = whole("饮食类型");
    l[QStringLiteral("3:病情状况")] = whole("病情状况");
    l[QStringLiteral("E:医嘱套餐项目")] = whole("医嘱片段");
    l[QStringLiteral("L:一般治疗项目")] =
        Layout{{{2, 4, QStringLiteral("一般治疗项目")}, {5, 6, QStringLiteral("每日计价")}}, {{2, 3}}};
    for (const char* k : {"F:输液液体", "G:输液添加药", "I:肌肉注射药", "T:静脉注射药", "X:皮下注射药", "K:口服药",
                          "W:雾化用药", "J:外用药及其它药"})
        l[QString::fromUtf8(k)] = drug;
    l[QStringLiteral("9:专科治疗")] = Layout{
        {{2, 2, QStringLiteral("专科治疗")}, {3, 3, QStringLiteral("执行科室")}, {4, 6, QStringLiteral("每日计价")}}, {}};
    l[QStringLiteral("Z:草药头")] =
        Layout{{{2, 3, QStringLiteral("药品")}, {4, 4, QStringLiteral("用法")}, {5, 6, QStringLiteral("频度")}},
               {{2, 3}, {5, 6}}};
    l[QStringLiteral("Y:草药药品项")] =
        Layout{{{2, 4, QStringLiteral("药品")}, {5, 6, QStringLiteral("用量")}}, {{2, 4}}};
    l[QStringLiteral("H:相关收费项目")] =
        Layout{{{2, 4, QStringLiteral("相关收费项目编号")}, {5, 6, QStringLiteral("用量")}}, {{2, 4}}};
    l[QStringLiteral("Q:其他")] = whole("其他项目");
    return l;
}

// Columns run up to 9 here, against 6 on the long-term sheet. A merge that starts at a column
// other than 2, 4 or 7 also needs that column in the split loop of ApplyLayout, or it stays behind
// when the kind changes.
QHash<QString, Layout> temporaryLayouts() {
    const auto item = [](const char* caption, bool mergeItem) {
        Layout l{{{2, 3, QString::fromUtf8(caption)},
                  {4, 6, QStringLiteral("数量")},
                  {7, 8, QStringLiteral("单位")},
                  {9, 9, QStringLiteral("执行科室")}},
                 {{4, 6}, {7, 8}}};
        // Without this merge columns 2 and 3 stay separate in the row, although the header caption
        // spans both.
        if (mergeItem) l.rowMerges.prepend({2, 3});
        return l;
    };
    const auto whole = [](const char* caption) {
        return Layout{{{2, 9, QString::fromUtf8(caption)}}, {{2, 9}}};
    };
    // Every span is a single column and there are no row merges, so a drug only changes the
    // captions.
    const Layout drug{{{2, 2, QStringLiteral("药品")},
                       {3, 3, QStringLiteral("用法")},
                       {4, 4, QStringLiteral("每次用量")},
                       {5, 5, QStringLiteral("单位")},
                       {6, 6, QStringLiteral("几日量")},
                       {7, 7, QStringLiteral("申领总量")},
                       {8, 8, QStringLiteral("单位")}},
                      {}};
    QHash<QString, Layout> l;
    l[QStringLiteral("1:化验")] = item("化验项目", true);
    l[QStringLiteral("2:特殊检查")] = item("特殊检查", true);
    l[QStringLiteral("R:特殊治疗")] = item("特殊治疗", true);
    l[QStringLiteral("L:一般治疗")] = item("一般治疗", false);
    l[QStringLiteral("9:专科治疗")] = item("专科治疗", false);
    l[QStringLiteral("H:相关收费项目")] = item("相关收费项目编号", true);
    for (const char* k : {"F:输液液体", "G:输液添加药", "I:肌肉注射药", "T:静脉注射药", "X:皮下注射药", "N:皮试用药",
                          "K:口服药", "W:雾化用药", "D:出院带药", "J:外用药及其它药"})
        l[QString::fromUtf8(k)] = drug;
    l[QStringLiteral("Q:其他")] = whole("其他");
    l[QStringLiteral("C:皮试")] = whole("皮试");
    l[QStringLiteral("E:医嘱套餐录入")] = whole("医嘱片段录入");
    l[QStringLiteral("E:医嘱套餐项目")] = l[QStringLiteral("E:医嘱套餐录入")];   // a stored order set
    // An empty layout has the same effect as an unknown kind: old merges are undone and nothing
    // new is drawn.
    l[QStringLiteral("Z:草药头")] = Layout{};
    l[QStringLiteral("Y:草药药品项")] = Layout{};
    return l;
}

}  // namespace

// The position in the list is the column number that the layouts refer to. Blank captions belong
// to columns that a merge covers or ApplyLayout names later. Widths() has to keep the same length,
// 14 long-term and 18 temporary entries.
QStringList OrderKinds::Captions(bool longTerm) {
    if (longTerm)
        return {QStringLiteral("序号"), QStringLiteral("医嘱项目"), QString(),           QStringLiteral("药品"),
                QStringLiteral("用法"), QStringLiteral("用量"),     QString(),           QStringLiteral("备注"),
                QStringLiteral("备"),   QStringLiteral("急"),       QStringLiteral("滴速"), QStringLiteral("开嘱医师"),
                QStringLiteral("过嘱护士"), QStringLiteral("开始医嘱时间")};
    return {QStringLiteral("序号"), QStringLiteral("医嘱项目"), QStringLiteral("化验项目"), QString(),
            QStringLiteral("数量"), QString(),                 QString(),                  QStringLiteral("单位"),
            QString(),              QStringLiteral("执行科室"), QStringLiteral("备注"),     QStringLiteral("滴速"),
            QStringLiteral("医师"), QStringLiteral("备"),       QStringLiteral("急"),       QStringLiteral("限用"),
            QStringLiteral("执行护士"), QStringLiteral("开始医嘱时间")};
}

QList<int> OrderKinds::Widths(bool longTerm) {
    if (longTerm) return {49, 122, 55, 107, 54, 45, 42, 64, 64, 64, 64, 64, 75, 103};
    return {49, 97, 137, 40, 35, 31, 41, 39, 63, 60, 50, 56, 48, 29, 22, 33, 60, 110};
}

// Both tables are built on the first call and never changed afterwards, so the returned pointer
// stays valid.
const OrderKinds::Layout* OrderKinds::FindLayout(bool longTerm, const QString& kind) {
    static const QHash<QString, Layout> longTermTable = longTermLayouts();
    static const QHash<QString, Layout> temporaryTable = temporaryLayouts();
    const QHash<QString, Layout>& table = longTerm ? longTermTable : temporaryTable;
    const auto it = table.find(kind);
    return it == table.end() ? nullptr : &*it;
}

// Splits the old merges first, then lays out the new kind. Row 0 is shared by the whole sheet, so
// its captions follow the row laid out last, while the row merges touch only the given row.
void OrderKinds::ApplyLayout(ui::StringGrid& grid, bool longTerm, int row, const QString& kind) {
    // Undo what an earlier kind laid out. The long-term row also loses a herbal head's
    // merge at column 5, or a drug chosen after it would hide its unit.
    if (longTerm) {
        grid.split(2, row);
        grid.split(5, row);
        // These are the columns where a long-term header span wider than one column can start; 4
        // is there for "9:专科治疗", whose last caption covers 4 to 6.
        for (int col : {2, 4, 5}) grid.split(col, 0);
        if (kind == QStringLiteral("Y:草药药品项")) grid.split(3, 0);
    } else {
        for (int col : {2, 4, 7}) {
            grid.split(col, 0);
            grid.split(col, row);
        }
    }
    const Layout* layout = FindLayout(longTerm, kind);
    if (!layout) return;
    for (const Span& s : layout->header) {
        grid.setCell(s.first, 0, s.caption);
        // merge() takes a column count, not a last column: the span 5 to 6 passes 2.
        if (s.last > s.first) grid.merge(s.first, 0, s.last - s.first + 1);
    }
    for (const auto& [first, last] : layout->rowMerges) grid.merge(first, row, last - first + 1);
}

QString OrderKinds::LookUpTable(bool longTerm, const QString& kind, QString* lx) {
    // Cleared first, so that a filter left from an earlier kind does not survive for a kind that
    // has none.
    if (lx) lx->clear();
    if (IsDrugKind(longTerm, kind)) return QStringLiteral("MZ_XDCFYP");
    static const QHash<QString, QString> longTermTables = {
        {QStringLiteral("1:护理项目"), QStringLiteral("HLMC")},   {QStringLiteral("L:一般治疗项目"), QStringLiteral("ZLMC")},
        {QStringLiteral("9:专科治疗"), QStringLiteral("ZKZLMC")}, {QStringLiteral("Z:草药头"), QStringLiteral("CYCFMBH")},
        {QStringLiteral("E:医嘱套餐项目"), QStringLiteral("CQYZ_YZPDH")},
        {QStringLiteral("H:相关收费项目"), QStringLiteral("SFXMBZB")}};
    static const QHash<QString, QString> temporaryTables = {
        {QStringLiteral("L:一般治疗"), QStringLiteral("ZLMC")}, {QStringLiteral("9:专科治疗"), QStringLiteral("ZKZLMC")},
        {QStringLiteral("H:相关收费项目"), QStringLiteral("SFXMBZB")},
        {QStringLiteral("E:医嘱套餐录入"), QStringLiteral("CQYZ_YZPDH")},
        {QStringLiteral("E:医嘱套餐项目"), QStringLiteral("CQYZ_YZPDH")}};
    static const QHash<QString, QString> temporaryKindsOfYjdx = {
        {QStringLiteral("1:化验"), QStringLiteral("H")}, {QStringLiteral("2:特殊检查"), QStringLiteral("J")},
        {QStringLiteral("R:特殊治疗"), QStringLiteral("Z")}};
    if (longTerm) return longTermTables.value(kind);
    // These three kinds share one table and differ only in the filter: "1:化验" gives YJDX with H,
    // "2:特殊检查" gives YJDX with J.
    if (temporaryKindsOfYjdx.contains(kind)) {
        if (lx) *lx = temporaryKindsOfYjdx.value(kind);
        return QStringLiteral("YJDX");
    }
    // A kind that is neither a drug nor listed gives an empty name, meaning there is no look-up.
    return temporaryTables.value(kind);
}

// The same code can differ between sheets: "6" is a drug only on the long-term one, "3" only on
// the temporary one.
bool OrderKinds::IsDrugCode(bool longTerm, const QString& code) {
    return (longTerm ? kLongTermDrugCodes : kTemporaryDrugCodes).contains(code);
}

QString OrderKinds::StoredCode(bool longTerm, const QString& kind) {
    if (!longTerm && kind == QStringLiteral("E:医嘱套餐录入")) return QStringLiteral("E");
    return TEmr_Yz::KindText(longTerm, false, kind);
}

// The kind text is turned into its stored code before the test. The temporary "E:医嘱套餐录入" becomes
// E, which is in no drug list, so LookUpTable goes on to CQYZ_YZPDH.
bool OrderKinds::IsDrugKind(bool longTerm, const QString& kind) {
    return IsDrugCode(longTerm, StoredCode(longTerm, kind));
}
