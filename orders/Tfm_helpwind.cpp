/*
 * Offers the HIS items of one order kind for a typed code and keeps the chosen item's code and
 * name. The constructor builds the widgets and loads the list at once: the kind selects a query,
 * the code becomes a bound prefix pattern, and the result fills the table with the query's column
 * names as headings. Those headings are a contract, since the selected item is read back by title
 * and not by position. Run shows the window, and OK copies the current row before accepting.
 */
#include "orders/Tfm_helpwind.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// files initialise. One hook serves all windows.
Tfm_helpwind::Hook& hook() {
    static Tfm_helpwind::Hook h;
    return h;
}

// These kinds share one query in kindQuery. The whole text is compared, so an entry must match the
// kind's wording exactly.
const QStringList kDrugKinds = {
    QStringLiteral("F:输液液体"),   QStringLiteral("G:输液添加药"),     QStringLiteral("I:肌肉注射药"),
    QStringLiteral("T:静脉注射药"), QStringLiteral("X:皮下注射药"),     QStringLiteral("K:口服药"),
    QStringLiteral("W:雾化用药"),   QStringLiteral("J:外用药及其它药"), QStringLiteral("D:出院带药"),
    QStringLiteral("N:皮试用药")};

// The text already ends inside a where clause, so users of it append their conditions with " and
// ".
const QString kDrugColumns = QStringLiteral(
    "select YPBH as 编号, SPMC as 名称, GG as 规格, PYJM as 拼音简码, WBJM as 五笔,"
    " cast(XDWLSDJ as decimal(19, 4)) as 小单位单价 from MZ_XDCFYP where YFMASK = 'N'");

}  // namespace

Tfm_helpwind::Tfm_helpwind(QWidget* owner, const QString& kind, const QString& code) : QDialog(owner), Kind(kind) {
    setWindowTitle(QStringLiteral("项目输入帮助窗口"));
    Edit1 = new QLineEdit(this);
    Grid1 = new QTableWidget(this);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Lets eventFilter see Enter and Escape before the table handles them.
    Grid1->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入简码"), this));
    top->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid1);
    layout->addLayout(buttons);
    setFixedSize(546, 321);
    connect(ok, &QPushButton::clicked, this, &Tfm_helpwind::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &Tfm_helpwind::Button2Click);
    // Connected before Load, because Load selects the first row and that signal puts the row's
    // pinyin code into Edit1.
    connect(Grid1, &QTableWidget::currentCellChanged, this, &Tfm_helpwind::CurrentRowChanged);
    Load(code);
}

// Setting an empty function brings back the normal modal window.
void Tfm_helpwind::SetHookForTesting(Hook h) { hook() = std::move(h); }

int Tfm_helpwind::Run() {
    // The hook gets a window whose list is already loaded, and its return value stands in for the
    // dialog result.
    if (hook()) return hook()(*this);
    return exec();
}

QString Tfm_helpwind::HisSetting(const QString& key) {
    db::Query q;
    // No data module, a failed query and a missing key give the same empty answer, so callers
    // cannot tell them apart.
    if (!DMod || DMod->QueryHis(q, QStringLiteral("SELECT  SZ FROM MZ_XTCS WHERE ZDM = ?"), true, {key}) <= 0) return {};
    return q.field(0).toString();
}

QString Tfm_helpwind::KindQuery(const QString& kind, const QString& code, QVariantList* values) {
    // The typed code is a prefix looked for as it is: every like of the text escapes.
    QString sql = kindQuery(kind, db::SqlLike::StartingWith(code), values);
    // The replacement finds the exact text " like ?". A condition added to kindQuery with other
    // spacing or capitals would miss the escape clause, and a typed % or _ would no longer be
    // matched as itself.
    return sql.replace(QStringLiteral(" like ?"), QStringLiteral(" like ?") + db::SqlLike::kEscape);
}

// values must hold one entry per placeholder, in the order they appear in the text. It starts with
// a single pattern, and branches with more placeholders add to it or replace it. Kinds are
// compared as whole texts because prefixes repeat: "1:护理项目" and "1:化验" both begin with "1:" but
// read different sources.
QString Tfm_helpwind::kindQuery(const QString& kind, const QString& like, QVariantList* values) {
    // Without coalesce a null CYBZ would make the comparison unknown and the item would vanish
    // from the list.
    const QString notB = QStringLiteral("coalesce(CYBZ, '') <> 'B'");
    const QString items = QStringLiteral("select BH as 编号, MC as 名称, DJ as 单价, DW as 单位, PYJM as 拼音简码, WBJM as 五笔 from ");
    // The left join keeps items whose KB matches no department. The second placeholder, LX, is
    // bound by the branch that uses this text.
    const QString byDepartment = QStringLiteral(
        "select v.BH as 编号, v.MC as 名称, v.PYJM as 拼音简码, KB.KSMC from %1 v left join KB on v.KB = KB.BH"
        " where v.PYJM like ? and v.LX = ?");
    *values = {like};
    if (kind == QStringLiteral("1:护理项目")) {
        *values << like;
        // The parentheses matter: "and" binds tighter than "or", so without them an item marked
        // 'B' would still appear when its PYJM matched.
        return items + QStringLiteral("HLMC where (PYJM like ? or MC like ?) and ") + notB;
    }
    if (kind == QStringLiteral("L:一般治疗项目") || kind == QStringLiteral("L:一般治疗"))
        return items + QStringLiteral("V_SFXMBZ_YZ_HYXM where PYJM like ? and ") + notB + QStringLiteral(" and LX = 'Z'");
    if (kDrugKinds.contains(kind)) {
        *values = {like, like, like, like, like, HisSetting(QStringLiteral("ZXYFYK"))};
        return kDrugColumns + QStringLiteral(
                                  " and (PYJM like ? or WBJM like ? or FPYJM like ? or SRF3 like ? or YPBH like ?)"
                                  " and YFBH = ? and YPLX = '0' and coalesce(SXDM, '') <> '3' order by SPMC");
    }
    if (kind == QStringLiteral("Y:草药药品项")) {
        *values = {like, like, HisSetting(QStringLiteral("MZZYF"))};
        return kDrugColumns + QStringLiteral(" and (PYJM like ? or SPMC like ?) and YFBH = ? and SXDM = '3' order by SPMC");
    }
    if (kind == QStringLiteral("9:专科治疗"))
        return QStringLiteral(
            "select z.BH as 编号, z.MC as 名称, z.PYJM as 拼音简码, z.DJ as 单价, KB.KSMC from ZKZLMC z"
            " left join KB on z.KB = KB.BH where z.PYJM like ? and coalesce(z.CYBZ, '') <> 'B'");
    // The order sets of both sheets come from the long-term table their look-up reads.
    if (kind == QStringLiteral("E:医嘱套餐项目") || kind == QStringLiteral("E:医嘱套餐录入"))
        return QStringLiteral("select BH as 编号, MC as 名称, PYJM as 拼音简码 from CQYZ_YZPDH where PYJM like ?");
    if (kind == QStringLiteral("H:相关收费项目"))
        return QStringLiteral(
                   "select BH as 编号, MC as 名称, PYJM as 拼音简码, DJ as 单价, DW as 单位 from SFXMBZB"
                   " where PYJM like ? and ") + notB;
    if (kind == QStringLiteral("1:化验")) {
        *values << QStringLiteral("H");
        // arg() fills in the view name; the extra condition can simply follow because byDepartment
        // ends in its where clause.
        return byDepartment.arg(QStringLiteral("V_SFXMBZ_YZ_HYXM_1")) + QStringLiteral(" and coalesce(v.CYBZ, '') <> 'B'");
    }
    if (kind == QStringLiteral("2:特殊检查")) {
        *values << QStringLiteral("J");
        return byDepartment.arg(QStringLiteral("V_SFXMBZ_YZ_HYXM"));
    }
    if (kind == QStringLiteral("R:特殊治疗")) {
        *values << QStringLiteral("Z");
        return byDepartment.arg(QStringLiteral("V_SFXMBZ_YZ_HYXM_1")) + QStringLiteral(" and coalesce(v.CYBZ, '') <> 'B'");
    }
    if (kind == QStringLiteral("Z:草药头"))
        return QStringLiteral("select BH as 编号, CFMC as 名称, PYJM as 拼音简码 from CYCFMBH where PYJM like ?");
    // An unknown kind has no placeholders, so the pattern is removed as well. Load stops on the
    // empty text.
    values->clear();
    return {};
}

// The grid is emptied first, so an unknown kind or a failed query leaves no rows and no columns. A
// query that succeeds without hits still shows its headings.
void Tfm_helpwind::Load(const QString& code) {
    Grid1->setRowCount(0);
    Grid1->setColumnCount(0);
    QVariantList values;
    const QString sql = KindQuery(Kind, code, &values);
    if (sql.isEmpty() || !DMod) return;
    db::Query q;
    bool ok = false;
    DMod->QueryHis(q, sql, true, values, &ok);
    if (!ok) return;
    Grid1->setColumnCount(q.fieldCount());
    Grid1->setHorizontalHeaderLabels(q.fieldNames());
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const int row = Grid1->rowCount();
        Grid1->insertRow(row);
        for (int c = 0; c < q.fieldCount(); ++c) Grid1->setItem(row, c, new QTableWidgetItem(q.field(c).toString()));
    }
    if (Grid1->rowCount() > 0) Grid1->setCurrentCell(0, 0);
}

// Finds the column by heading, since its position differs between kinds: 拼音简码 is the third column
// for order sets but the fourth for drugs. A missing column or cell gives an empty string.
QString Tfm_helpwind::ColumnText(int row, const QString& title) const {
    for (int c = 0; c < Grid1->columnCount(); ++c) {
        const QTableWidgetItem* header = Grid1->horizontalHeaderItem(c);
        if (header && header->text().compare(title, Qt::CaseInsensitive) == 0)
            return Grid1->item(row, c) ? Grid1->item(row, c)->text() : QString();
    }
    return {};
}

void Tfm_helpwind::CurrentRowChanged() {
    const int row = Grid1->currentRow();
    if (row >= 0) Edit1->setText(ColumnText(row, QStringLiteral("拼音简码")));
}

// OK with no current row also accepts, leaving Code and Name empty, so acceptance alone does not
// prove that an item was chosen.
void Tfm_helpwind::Button1Click() {
    const int row = Grid1->currentRow();
    Code = row >= 0 ? ColumnText(row, QStringLiteral("编号")) : QString();
    Name = row >= 0 ? ColumnText(row, QStringLiteral("名称")) : QString();
    accept();
}

void Tfm_helpwind::Button2Click() { reject(); }

void Tfm_helpwind::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the list so that the arrow keys and Enter work at once; eventFilter acts only
    // on keys sent to Grid1.
    Grid1->setFocus();
}

bool Tfm_helpwind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            // Returning true ends the key's handling here, so neither the table nor the dialog
            // acts on it a second time.
            return true;
        }
        if (key == Qt::Key_Escape) {
            Button2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
