// Entry by item kind on both sheets: editors, read-only cells, the drop-downs and header
// layout at each cell entry, the usage amount, the Enter look-up in the item cell with the
// fill from the HIS, and the stamp of an appended row.

#include "orders/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "orders/OrderKinds.h"
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_helpwind.h"
#include "platform/ui/MessageBox.h"

// The kind is compared as the full text of column 1, code and name together, so a kind whose text
// is changed in the lists must be changed here too or its cells fall back to plain text. Column 1
// is settled first, as it offers a list on both sheets whatever the row holds.
Tfm_YiZhu::EditorKind Tfm_YiZhu::GetEditorType(int sheet, int col, int row) const {
    const QString kind = Grid(sheet)->cell(1, row);
    if (col == 1) return EditorKind::ComboList;
    if (sheet == 0) {
        switch (col) {
        case 2:
            for (const char* k : {"2:饮食类型", "3:病情状况", "Y:草药药品项", "Q:其他"})
                if (kind == QString::fromUtf8(k)) return EditorKind::ComboList;
            return EditorKind::Text;
        case 4: return EditorKind::ComboList;
        case 5: return kind == QStringLiteral("Z:草药头") ? EditorKind::ComboList : EditorKind::PositiveNumber;
        case 7: return EditorKind::ComboEdit;
        default: return EditorKind::Text;
        }
    }
    switch (col) {
    case 2:
        return kind == QStringLiteral("C:皮试") || kind == QStringLiteral("Y:草药药品项") ? EditorKind::ComboEdit
                                                                                        : EditorKind::Text;
    case 3: return EditorKind::ComboList;
    case 5: return EditorKind::PositiveNumber;
    case 10: return EditorKind::ComboEdit;
    default: return EditorKind::Text;
    }
}

// A row past the loaded orders was appended in the grid and counts as not in effect, so it stays
// editable and gets checked. The bounds test comes before the index for that reason; the header
// row gives -1 and is turned away as well.
bool Tfm_YiZhu::IsLoadedRowInEffect(int sheet, int row) const {
    const int i = row - 1;
    if (sheet == 0) return i >= 0 && i < engine_->LongTermOrders.size() && engine_->LongTermOrders[i].InEffect();
    return i >= 0 && i < engine_->TemporaryOrders.size() && engine_->TemporaryOrders[i].InEffect();
}

// The listed columns are closed on every row, whatever its state. Among them are the doctor and
// time that StampRow writes: 11 and 13 on the long-term sheet, 12 and 17 on the temporary one.
bool Tfm_YiZhu::CanEditCell(int sheet, int col, int row) const {
    static const QList<int> longTermReadOnly = {0, 10, 11, 12, 13};
    static const QList<int> temporaryReadOnly = {0, 12, 16, 17};
    if ((sheet == 0 ? longTermReadOnly : temporaryReadOnly).contains(col)) return false;
    // A nurse has taken the order over: it is in effect and stays as it is.
    return !IsLoadedRowInEffect(sheet, row);
}

// Prepares a cell as it is entered. The drop-down is emptied first and refilled from the row's
// kind, so a cell without choices does not keep those of the cell left before.
void Tfm_YiZhu::SelectCell(int sheet, int col, int row) {
    ui::StringGrid* grid = Grid(sheet);
    const QString kind = grid->cell(1, row);
    grid->setComboItems({});
    grid->setAdvanceOnEnter(col != 2);   // Enter in the item cell looks the item up
    QStringList items;
    if (col == 1) {
        // The headers follow the kind of the row, so the layout is applied again when its kind
        // cell is entered.
        OrderKinds::ApplyLayout(*grid, sheet == 0, row, kind);
        items = sheet == 0 ? engine_->LongTermKinds : engine_->TemporaryKinds;
    } else if (sheet == 0) {
        const bool herbal = kind == QStringLiteral("Z:草药头");
        if (col == 2 && kind == QStringLiteral("2:饮食类型")) {
            items = engine_->Diets;
            // The default goes in only where the cell is blank; a diet already chosen is kept.
            if (grid->cell(2, row).isEmpty()) grid->setCell(2, row, QStringLiteral("普食"));
        } else if (col == 2 && kind == QStringLiteral("3:病情状况")) {
            items = {QStringLiteral("病危"), QStringLiteral("病重")};
        } else if (col == 4) {
            items = herbal ? engine_->HerbalUsages : engine_->Usages;
        } else if (col == 5 && herbal) {
            items = engine_->Usages;
        } else if (col == 7) {
            items = engine_->Remarks;
        }
    } else {
        if (col == 2 && kind == QStringLiteral("C:皮试"))
            items = engine_->SkinTestDrugs;
        else if (col == 3)
            items = engine_->Usages;
        else if (col == 10)
            items = engine_->Remarks;
    }
    grid->setComboItems(items);
    // Entering the usage cell also refreshes the amount beside it from the usage that is there
    // now.
    if (sheet == 0 && col == 4) ShowUsageAmount(row);
}

// Column 5 is written in every case: with the SL of the usage named in column 4, or with an empty
// text when there is no such usage, its SL is null or the query fails.
void Tfm_YiZhu::ShowUsageAmount(int row) {
    db::Query q;
    QString amount;
    if (DMod->QueryHis(q, QStringLiteral("select SL from YF where MC = ?"), true, {AdvStringGrid1->cell(4, row)}) > 0 &&
        !q.field(0).isNull())
        amount = FormatNumber(q.field(0).toDouble());
    AdvStringGrid1->setCell(5, row, amount);
}

// True tells the caller that the key was handled. It answers just for column 2, the column where
// SelectCell has switched the grid's own advance on Enter off; in others the grid moves on by
// itself.
bool Tfm_YiZhu::KeyDown(int sheet, int key) {
    ui::StringGrid* grid = Grid(sheet);
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || grid->currentColumn() != 2) return false;
    EnterItem(sheet, grid->currentRow());
    return true;
}

// With columns 2 and 3 merged, a move to column 3 goes to 4, since the range starts left of the
// target. A move to 2, the start of the merge, stays there. If the merge reaches the last column
// there is no cell after it and the target is kept.
void Tfm_YiZhu::MoveTo(int sheet, int col, int row) {
    ui::StringGrid* grid = Grid(sheet);
    const QRect range = grid->mergedRange(col, row);
    // A target hidden inside a merged cell moves on to the first cell after it.
    if (range.x() < col && range.right() + 1 < grid->columnCount()) col = range.right() + 1;
    grid->setCurrentCell(col, row);
}

// Resolves what was typed in the item cell to one code and hands it to FillItem. It leaves the
// row's item untouched when the kind has no look-up table, the cell is blank, nothing matches or
// the help window is cancelled.
void Tfm_YiZhu::EnterItem(int sheet, int row) {
    const bool longTerm = sheet == 0;
    ui::StringGrid* grid = Grid(sheet);
    const QString kind = grid->cell(1, row);
    // These kinds take their item from a list, so there is no code to look up and the cursor goes
    // straight to the remarks.
    if (longTerm && (kind == QStringLiteral("2:饮食类型") || kind == QStringLiteral("3:病情状况"))) {
        MoveTo(sheet, 7, row);
        return;
    }
    // Written ahead of the look-up, so it stands even when one of the returns below is taken.
    if (!longTerm && kind == QStringLiteral("C:皮试")) grid->setCell(10, row, QStringLiteral("次"));
    QString lx;
    const QString table = OrderKinds::LookUpTable(longTerm, kind, &lx);
    if (table.isEmpty()) return;
    QString code = grid->cell(2, row).trimmed().toUpper();
    if (code.isEmpty()) return;
    // -1 ends with a message and 1 lets the typed code stand. Any other result opens the help
    // window, whose choice replaces the code.
    const int found = engine_->LookUpItem(table, code, lx);
    if (found == -1) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("无效数据"), ui::BoxIcon::Information);
        return;
    }
    if (found != 1) {
        Tfm_helpwind help(this, kind, code);
        if (help.Run() != QDialog::Accepted) return;
        code = help.Code;
    }
    FillItem(sheet, row, kind, code);
}

// Each kind has its own query and its own set of columns, and each branch ends by moving the
// cursor to the next cell to fill. The branches for drugs, packages and charge items serve both
// sheets and must stay ahead of the sheet-specific ones, which treat whatever remains as a
// treatment or examination.
void Tfm_YiZhu::FillItem(int sheet, int row, const QString& kind, const QString& code) {
    const bool longTerm = sheet == 0;
    ui::StringGrid* grid = Grid(sheet);
    db::Query q;
    bool ok = false;
    bool found = false;
    // Reads the item by its code; a failing query ends the fill (its box is shown).
    const auto read = [&](const QString& sql) {
        // Two results are kept apart: ok is false when the query failed, which ends the fill,
        // while found is false when it ran but no row has the code. In the second case the fill
        // goes on with blank names and the usual defaults.
        found = DMod->QueryHis(q, sql, true, {code}, &ok) > 0;
        return ok;
    };
    const auto value = [&](const char* field) { return found ? q.field(QString::fromLatin1(field)).toString() : QString(); };
    // The table name goes in through arg, because a placeholder can carry a value but not a table;
    // the code stays bound to the question mark. The left join keeps an item that has no
    // department.
    const QString department = QStringLiteral(
        "select i.MC, i.DW, KB.KSMC from %1 i left join KB on i.KB = KB.BH where i.BH = ?");

    if (OrderKinds::IsDrugKind(longTerm, kind)) {
        // YPDW is joined twice, once for the dose unit and once for the stock unit. Left joins
        // keep a drug found even if one of its units is not in that table.
        if (!read(QStringLiteral("select d.SPMC, u.MC as JLDWMC, k.MC as KCDWMC from MZ_XDCFYP d"
                                 " left join YPDW u on d.JLDW = u.BH left join YPDW k on d.KCDW = k.BH"
                                 " where d.YPBH = ?")))
            return;
        grid->setCell(2, row, value("SPMC"));
        if (longTerm) {
            grid->setCell(4, row, QStringLiteral("qd"));
            grid->setCell(5, row, QStringLiteral("1"));
            grid->setCell(6, row, value("JLDWMC"));
        } else {
            grid->setCell(3, row, QStringLiteral("qd"));
            grid->setCell(4, row, QStringLiteral("1"));
            grid->setCell(5, row, value("JLDWMC"));
            // The temporary check requires numbers in columns 4, 6 and 7 for a drug, so these
            // defaults let an untouched row pass it.
            grid->setCell(6, row, QStringLiteral("1"));
            grid->setCell(7, row, QStringLiteral("1"));
            grid->setCell(8, row, value("KCDWMC"));
        }
        MoveTo(sheet, 4, row);
        return;
    }
    if (kind == QStringLiteral("E:医嘱套餐项目") || kind == QStringLiteral("E:医嘱套餐录入")) {
        if (!read(QStringLiteral("select MC from CQYZ_YZPDH where BH = ?"))) return;
        grid->setCell(2, row, value("MC"));
        // A package needs neither usage nor amount, so the cursor skips to the remarks: column 7
        // on the long-term sheet, 10 on the temporary one.
        MoveTo(sheet, longTerm ? 7 : 10, row);
        return;
    }
    if (kind == QStringLiteral("H:相关收费项目")) {
        if (!read(QStringLiteral("select MC, DW from SFXMBZB where BH = ?"))) return;
        grid->setCell(2, row, value("MC"));
        if (longTerm) {
            grid->setCell(6, row, value("DW"));
            grid->setCell(5, row, QStringLiteral("1"));
        } else {
            // The unit goes to the column from which the check of each sheet reads it for JLDW: 7
            // here, 6 on the long-term sheet for its own charge items.
            grid->setCell(7, row, value("DW"));
            grid->setCell(4, row, QStringLiteral("1"));
        }
        MoveTo(sheet, 4, row);
        return;
    }
    if (longTerm) {
        if (kind == QStringLiteral("Z:草药头")) {
            if (!read(QStringLiteral("select CFMC from CYCFMBH where BH = ?"))) return;
            grid->setCell(2, row, value("CFMC"));
        } else {
            // Of the three tables only the specialty one is read with the department, so KSMC
            // exists in the result just for that kind and column 3 is filled under the same
            // condition.
            const bool specialty = kind == QStringLiteral("9:专科治疗");
            const QString table = specialty                                     ? QStringLiteral("ZKZLMC")
                                  : kind == QStringLiteral("1:护理项目") ? QStringLiteral("HLMC")
                                                                                : QStringLiteral("ZLMC");
            if (!read(specialty ? department.arg(table)
                                : QStringLiteral("select MC, DW from %1 where BH = ?").arg(table)))
                return;
            grid->setCell(2, row, value("MC"));
            grid->setCell(6, row, value("DW"));
            grid->setCell(4, row, QStringLiteral("qd"));
            grid->setCell(5, row, QStringLiteral("1"));
            if (specialty) grid->setCell(3, row, value("KSMC"));
        }
        MoveTo(sheet, 4, row);
        return;
    }
    const bool general = kind == QStringLiteral("L:一般治疗");
    // A kind that is neither general nor specialty treatment is read from YJDX, the table the
    // temporary check uses for kinds 1, 2 and 8.
    if (!read(general ? QStringLiteral("select MC, DW from ZLMC where BH = ?")
                      : department.arg(kind == QStringLiteral("9:专科治疗") ? QStringLiteral("ZKZLMC")
                                                                           : QStringLiteral("YJDX"))))
        return;
    grid->setCell(2, row, value("MC"));
    grid->setCell(7, row, value("DW"));
    if (general || kind == QStringLiteral("9:专科治疗")) grid->setCell(3, row, QStringLiteral("qd"));
    // The query for general treatment selects no KSMC. For the others the department's name goes
    // to column 9, where the check turns it into ZXKS.
    if (!general) grid->setCell(9, row, value("KSMC"));
    grid->setCell(4, row, QStringLiteral("1"));
    MoveTo(sheet, 4, row);
}

// The check reads these cells back: the doctor as KSYS or KYZYS, and the time through TimeAt.
// FormatTime must therefore produce a text that ParseTime accepts.
void Tfm_YiZhu::StampRow(int sheet, int row) {
    const QString doctor = DMod->person.XM;
    const QString now = FormatTime(QDateTime::currentDateTime());
    ui::StringGrid* grid = Grid(sheet);
    grid->setCell(sheet == 0 ? 11 : 12, row, doctor);
    grid->setCell(sheet == 0 ? 13 : 17, row, now);
}

void Tfm_YiZhu::AutoAdvance(int sheet, int, int toRow, bool appended) {
    // Only a row Enter has just added is stamped; moving between rows leaves them as they are.
    if (appended) StampRow(sheet, toRow);
}
