/*
 * Drives the long-term grid (sheet 0) and the temporary grid (sheet 1) of an order form by cell
 * moves and key presses, then reads back texts, merges, cursor, drop-down lists and message boxes.
 * Entering a kind cell sets the captions and merges that later steps build on, so the kind goes in
 * before the item. Enter in the item cell then starts the look-up, which fills the row, shows a
 * message or opens the help window. Grid calls take the column first, then the row, and row 0 is
 * the header. Within a test the form keeps its state from step to step.
 */
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_YiZhu.h"
#include "orders/Tfm_helpwind.h"
#include "tests/orders/OrdersTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

namespace orderstest {
namespace {

class EntryTest : public OrdersTest {
protected:
    // Puts a kind into a row and enters its kind cell, as a click would.
    void enterKind(ui::StringGrid* grid, int row, const QString& kind) {
        // Going through column 0 makes the step into column 1 a real change of cell wherever the
        // cursor stood before, so a kind put into the same row again is entered again.
        grid->setCell(1, row, kind);
        grid->setCurrentCell(0, row);
        grid->setCurrentCell(1, row);
    }
    // Types a code into the item cell and presses Enter there.
    void enterItem(ui::StringGrid* grid, int row, const QString& code) {
        // The text goes in without an editor, so the key press reaches the grid itself and the
        // look-up is tested apart from the typing. The kind must already be in the row, as it
        // decides what is searched.
        grid->setCell(2, row, code);
        grid->setCurrentCell(2, row);
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // The ranges of a row from column 2 on: first column, width, text.
    static QList<std::tuple<int, int, QString>> ranges(const ui::StringGrid* grid, int row, int lastCol) {
        QList<std::tuple<int, int, QString>> out;
        // A merged range answers for any of its cells with the whole range, so the loop jumps from
        // range to range. With merges 2-4 and 5-6 and lastCol 6, column 2 gives width 3, right()
        // is 4, the next step starts at 5 with width 2, and 7 ends the loop. An unmerged cell
        // counts as a range of width 1.
        for (int col = 2; col <= lastCol;) {
            const QRect r = grid->mergedRange(col, row);
            out.append({r.x(), r.width(), grid->cell(r.x(), row)});
            col = r.right() + 1;
        }
        return out;
    }
};

using Ranges = QList<std::tuple<int, int, QString>>;

// One form serves the whole list, and a kind that does not write a caption leaves what the case
// before it wrote. The blank kind thus expects 其他项目 in column 2 from the Q case, and Z on the
// temporary sheet expects 医嘱片段录入 from the E case. Adding or moving a case can change what its
// successor must expect.
TEST_P(EntryTest, HeaderCaptionsAndMergesByKind) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    struct Case {
        int sheet;
        const char* kind;
        Ranges header;                      // columns 2 to 6 (long-term) or 9 (temporary)
        QList<std::pair<int, int>> merges;  // of the row: first column, width
    } cases[] = {
        {0, "1:护理项目", {{2, 3, "护理级别"}, {5, 2, "每日计价"}}, {{2, 2}}},
        {0, "2:饮食类型", {{2, 5, "饮食类型"}}, {{2, 5}}},
        {0, "E:医嘱套餐项目", {{2, 5, "医嘱片段"}}, {{2, 5}}},
        // Unmerged, so the department, "qd", "1" and the unit all show.
        {0, "9:专科治疗", {{2, 1, "专科治疗"}, {3, 1, "执行科室"}, {4, 3, "每日计价"}}, {}},
        {0, "F:输液液体", {{2, 2, "药品"}, {4, 1, "用法"}, {5, 2, "用量"}}, {{2, 2}}},
        {0, "Z:草药头", {{2, 2, "药品"}, {4, 1, "用法"}, {5, 2, "频度"}}, {{2, 2}, {5, 2}}},
        // A drug after a herbal head loses both of its merges.
        {0, "K:口服药", {{2, 2, "药品"}, {4, 1, "用法"}, {5, 2, "用量"}}, {{2, 2}}},
        {0, "Y:草药药品项", {{2, 3, "药品"}, {5, 2, "用量"}}, {{2, 3}}},
        {0, "H:相关收费项目", {{2, 3, "相关收费项目编号"}, {5, 2, "用量"}}, {{2, 3}}},
        {0, "Q:其他", {{2, 5, "其他项目"}}, {{2, 5}}},
        // No kind: only the merges go; the captions written last stay.
        {0, "", {{2, 1, "其他项目"}, {3, 1, "执行科室"}, {4, 1, "用法"}, {5, 1, "用量"}, {6, 1, ""}}, {}},
        {1, "1:化验", {{2, 2, "化验项目"}, {4, 3, "数量"}, {7, 2, "单位"}, {9, 1, "执行科室"}}, {{2, 2}, {4, 3}, {7, 2}}},
        {1, "L:一般治疗", {{2, 2, "一般治疗"}, {4, 3, "数量"}, {7, 2, "单位"}, {9, 1, "执行科室"}}, {{4, 3}, {7, 2}}},
        {1, "F:输液液体",
         {{2, 1, "药品"}, {3, 1, "用法"}, {4, 1, "每次用量"}, {5, 1, "单位"}, {6, 1, "几日量"}, {7, 1, "申领总量"},
          {8, 1, "单位"}, {9, 1, "执行科室"}},
         {}},
        {1, "C:皮试", {{2, 8, "皮试"}}, {{2, 8}}},
        {1, "E:医嘱套餐录入", {{2, 8, "医嘱片段录入"}}, {{2, 8}}},
        {1, "Z:草药头",
         {{2, 1, "医嘱片段录入"}, {3, 1, "用法"}, {4, 1, "每次用量"}, {5, 1, "单位"}, {6, 1, "几日量"},
          {7, 1, "申领总量"}, {8, 1, "单位"}, {9, 1, "执行科室"}},
         {}},
    };
    for (const Case& c : cases) {
        ui::StringGrid* grid = form->Grid(c.sheet);
        enterKind(grid, 1, QString::fromUtf8(c.kind));
        // The comparison ends at column 6 or 9; captions and merges further right are not looked
        // at.
        const int last = c.sheet == 0 ? 6 : 9;
        Ranges header;
        for (const auto& [first, width, caption] : c.header) header.append({first, width, caption});
        EXPECT_EQ(ranges(grid, 0, last), header) << c.kind;
        // The header and the row can merge differently, so both are compared. For nursing the
        // header joins columns 2 to 4, while the row joins only 2 and 3 and keeps column 4 as a
        // cell of its own for the usage. Only ranges wider than one column are collected, so an
        // empty list stands for a row without merges.
        QList<std::pair<int, int>> merges;
        for (int col = 2; col <= last;) {
            const QRect r = grid->mergedRange(col, 1);
            if (r.width() > 1) merges.append({r.x(), r.width()});
            col = r.right() + 1;
        }
        EXPECT_EQ(merges, c.merges) << c.kind;
    }
}

// Typed text may be lower case, have blanks around it or be the item's name: "  amxljn " and
// "心电监护" both find their item. Where the cursor goes next depends on the kind. A long-term drug
// goes on to the usage in column 4, while an order set skips its merged columns 2 to 6 and lands
// on 7, or on 10 on the temporary sheet, where the merge ends at 9.
TEST_P(EntryTest, EnterLooksTheItemUpAndFillsTheRow) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    struct Case {
        int sheet;
        const char* kind;
        const char* typed;
        // Column and text of the cells to check; a column left out is not checked, even if the
        // look-up fills it.
        std::vector<std::pair<int, const char*>> cells;
        int cursor;
    } cases[] = {
        {0, "F:输液液体", "lhnzsy", {{2, "0.9%氯化钠注射液"}, {4, "qd"}, {5, "1"}, {6, "ml"}}, 4},
        {0, "K:口服药", "  amxljn ", {{2, "阿莫西林胶囊"}, {4, "qd"}, {5, "1"}, {6, "g"}}, 4},
        {0, "1:护理项目", "EJHL", {{2, "二级护理"}, {4, "qd"}, {5, "1"}, {6, "日"}}, 4},
        {0, "L:一般治疗项目", "心电监护", {{2, "心电监护"}, {4, "qd"}, {5, "1"}, {6, "小时"}}, 4},
        {0, "9:专科治疗", "zj", {{2, "针灸"}, {3, "中医科"}, {4, "qd"}, {5, "1"}, {6, "次"}}, 4},
        {0, "Z:草药头", "SWT", {{2, "四物汤"}}, 4},
        {0, "E:医嘱套餐项目", "RYCG", {{2, "入院常规"}}, 7},
        // Column 4 lies inside the item cell: no "qd"; the cursor goes on to the amount.
        {0, "H:相关收费项目", "LZZ", {{2, "留置针"}, {4, "留置针"}, {5, "1"}, {6, "个"}}, 5},
        {0, "2:饮食类型", "", {{2, "普食"}}, 7},
        {0, "Q:其他", "", {}, 2},
        {1, "K:口服药", " amxljn", {{2, "阿莫西林胶囊"}, {3, "qd"}, {4, "1"}, {5, "g"}, {6, "1"}, {7, "1"}, {8, "盒"}}, 4},
        {1, "N:皮试用药", "QMSN", {{2, "青霉素钠"}, {5, "万U"}, {8, "支"}}, 4},
        {1, "D:出院带药", "ASPLCRP", {{2, "阿司匹林肠溶片"}, {5, "mg"}}, 4},
        {1, "1:化验", "xc", {{2, "血常规"}, {4, "1"}, {7, "次"}, {9, "检验科"}}, 4},
        {1, "2:特殊检查", "XBCT", {{2, "胸部CT"}, {9, "放射科"}}, 4},
        {1, "R:特殊治疗", "XQCC", {{2, "胸腔穿刺"}, {9, "内科"}}, 4},
        {1, "L:一般治疗", "XY", {{2, "吸氧"}, {3, "qd"}, {4, "1"}, {7, "小时"}}, 4},
        {1, "9:专科治疗", "TN", {{2, "推拿"}, {3, "qd"}, {4, "1"}, {7, "次"}, {9, "中医科"}}, 4},
        {1, "H:相关收费项目", "LZZ", {{2, "留置针"}, {4, "1"}, {7, "个"}}, 4},
        {1, "E:医嘱套餐录入", "SQCG", {{2, "术前常规"}}, 10},
        {1, "C:皮试", "青霉素", {{2, "青霉素"}, {10, "次"}}, 2},
    };
    for (const Case& c : cases) {
        ui::StringGrid* grid = form->Grid(c.sheet);
        // Removes what the case before filled in, so that a text left in the row cannot pass for a
        // result of this look-up.
        grid->clearCells(1);
        enterKind(grid, 1, QString::fromUtf8(c.kind));
        enterItem(grid, 1, QString::fromUtf8(c.typed));
        for (const auto& [col, text] : c.cells)
            EXPECT_EQ(grid->cell(col, 1), QString::fromUtf8(text)) << c.kind << " column " << col;
        EXPECT_EQ(grid->currentColumn(), c.cursor) << c.kind;
        EXPECT_EQ(grid->currentRow(), 1);
    }
    // Checked once for the whole list: an empty diet cell and an empty Q cell also pass without a
    // message.
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(EntryTest, UnknownAndSeveralItems) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ui::StringGrid* grid = form->AdvStringGrid1;
    enterKind(grid, 1, QStringLiteral("K:口服药"));
    enterItem(grid, 1, QStringLiteral("zzz"));
    // A code without a match gives one message and fills nothing in, so the typed text stays and
    // the usage column remains empty.
    ASSERT_EQ(boxTexts(), QStringList{QStringLiteral("无效数据")});
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("zzz"));
    EXPECT_EQ(grid->cell(4, 1), QString());

    // Several matches open the help window with the kind and the code; its choice fills.
    QString shownKind, shownCode;
    QStringList listed;
    // The hook plays the user: it picks a row, presses OK and returns the window's result. It
    // writes to the locals above by reference and runs inside the enterItem call below, so they
    // must still exist then.
    Tfm_helpwind::SetHookForTesting([&](Tfm_helpwind& w) {
        shownKind = w.Kind;
        for (int r = 0; r < w.Grid1->rowCount(); ++r) {
            listed << w.Grid1->item(r, 0)->text();
            if (w.Grid1->item(r, 0)->text() == QLatin1String("Y007")) w.Grid1->setCurrentCell(r, 0);
        }
        // Read after the choice, because the box shows the code of the current row and not the
        // typed text: with Y007 current it holds AQMSP, although only "a" was typed.
        shownCode = w.Edit1->text();
        w.Button1Click();
        return w.result();
    });
    enterItem(grid, 1, QStringLiteral("a"));
    EXPECT_EQ(shownKind, QStringLiteral("K:口服药"));
    // The order of the rows in the window is not part of the check.
    listed.sort();
    // By pinyin, and 5%葡萄糖注射液 by its Wubi code.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Y002"), QStringLiteral("Y005"), QStringLiteral("Y006"),
                                   QStringLiteral("Y007")}));
    EXPECT_EQ(shownCode, QStringLiteral("AQMSP"));
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("阿奇霉素片"));
    EXPECT_EQ(grid->currentColumn(), 4);

    // Cancelled: the row stays as typed.
    Tfm_helpwind::SetHookForTesting([](Tfm_helpwind& w) {
        w.Button2Click();
        return w.result();
    });
    // The row still holds the item chosen before; its "qd" in column 4 would make the check for an
    // empty usage fail.
    grid->clearCells(1);
    enterKind(grid, 1, QStringLiteral("K:口服药"));
    enterItem(grid, 1, QStringLiteral("A"));
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("A"));
    EXPECT_EQ(grid->cell(4, 1), QString());
    // Still the one message from "zzz": neither a choice nor a cancel in the help window adds
    // another.
    EXPECT_EQ(boxes->shown().size(), 1);
}

// The grid holds one drop-down list at a time, replaced when a cell is entered, so a list can be
// checked only after moving to its cell. Two rows of different kinds show that the list follows
// the row as well as the column.
TEST_P(EntryTest, DropDownsFollowTheRowEntered) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ui::StringGrid* grid = form->AdvStringGrid1;
    grid->addRow();
    enterKind(grid, 1, QStringLiteral("K:口服药"));
    enterKind(grid, 2, QStringLiteral("Z:草药头"));
    const TEmr_Yz& e = *form->Engine();
    grid->setCurrentCell(4, 1);
    EXPECT_EQ(grid->comboItems(), e.Usages);
    grid->setCurrentCell(4, 2);   // down into the herbal head's usage
    EXPECT_EQ(grid->comboItems(), e.HerbalUsages);
    // In a herbal head column 5 is the frequency, chosen from the list that gives other drugs
    // their usage in column 4. In a drug row the same column is the amount, so it has no list and
    // takes a number.
    grid->setCurrentCell(5, 2);
    EXPECT_EQ(grid->comboItems(), e.Usages);
    EXPECT_EQ(form->GetEditorType(0, 5, 2), ui::StringGrid::EditorKind::ComboList);
    grid->setCurrentCell(5, 1);
    EXPECT_TRUE(grid->comboItems().isEmpty());
    EXPECT_EQ(form->GetEditorType(0, 5, 1), ui::StringGrid::EditorKind::PositiveNumber);
    grid->setCurrentCell(7, 1);
    EXPECT_EQ(grid->comboItems(), e.Remarks);
    grid->setCurrentCell(1, 1);
    EXPECT_EQ(grid->comboItems(), e.LongTermKinds);
    EXPECT_TRUE(grid->advanceOnEnter());
    grid->setCurrentCell(2, 1);
    EXPECT_FALSE(grid->advanceOnEnter());   // Enter there is the look-up

    // A diet row's empty item cell gets "普食"; a chosen diet stays.
    enterKind(grid, 1, QStringLiteral("2:饮食类型"));
    // Emptied explicitly, since the default is meant for an item cell without text.
    grid->setCell(2, 1, QString());
    grid->setCurrentCell(2, 1);
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("普食"));
    EXPECT_EQ(grid->comboItems(), e.Diets);
    grid->setCell(2, 1, QStringLiteral("流质"));
    // Leaving for column 7, beyond the merged columns 2 to 6, and coming back enters the item cell
    // anew; this time it holds a text, which the default must not replace.
    grid->setCurrentCell(7, 1);
    grid->setCurrentCell(2, 1);
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("流质"));
    enterKind(grid, 1, QStringLiteral("3:病情状况"));
    grid->setCurrentCell(2, 1);
    EXPECT_EQ(grid->comboItems(), (QStringList{QStringLiteral("病危"), QStringLiteral("病重")}));

    // Temporary: skin-test drugs for a skin test, usages in column 3.
    ui::StringGrid* temporary = form->AdvStringGrid2;
    enterKind(temporary, 1, QStringLiteral("C:皮试"));
    temporary->setCurrentCell(2, 1);
    EXPECT_EQ(temporary->comboItems(), e.SkinTestDrugs);
    EXPECT_EQ(form->GetEditorType(1, 2, 1), ui::StringGrid::EditorKind::ComboEdit);
    temporary->setCurrentCell(3, 1);   // inside the skin test's merged cell
    // The skin test merges columns 2 to 9, so the cursor is reported at the first of them. The
    // drug kind set next removes that merge, and column 3 can be entered by itself.
    EXPECT_EQ(temporary->currentColumn(), 2);
    enterKind(temporary, 1, QStringLiteral("K:口服药"));
    temporary->setCurrentCell(3, 1);
    EXPECT_EQ(temporary->comboItems(), e.Usages);
    temporary->setCurrentCell(10, 1);
    EXPECT_EQ(temporary->comboItems(), e.Remarks);
}

// Entering the usage cell derives the amount in column 5 from the usage: "tid" gives 3. A usage
// such as 每周一次 empties the amount, so that the 3 from before does not stay behind.
TEST_P(EntryTest, UsageAmount) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ui::StringGrid* grid = form->AdvStringGrid1;
    enterKind(grid, 1, QStringLiteral("K:口服药"));
    grid->setCell(4, 1, QStringLiteral("tid"));
    grid->setCurrentCell(4, 1);
    EXPECT_EQ(grid->cell(5, 1), QStringLiteral("3"));
    grid->setCell(4, 1, QStringLiteral("每周一次"));
    // The cursor already stands on column 4, so it has to leave and return for the new usage to
    // take effect.
    grid->setCurrentCell(5, 1);
    grid->setCurrentCell(4, 1);
    EXPECT_EQ(grid->cell(5, 1), QString());
    grid->setCell(4, 1, QStringLiteral("prn"));   // a usage without an amount
    grid->setCurrentCell(5, 1);
    grid->setCurrentCell(4, 1);
    EXPECT_EQ(grid->cell(5, 1), QString());
}

// Row 1 of both sheets is a transcribed order and row 2 is not. The refusal is checked in two ways
// for each column, by asking CanEditCell and by trying to open the editor, which shows that the
// grid follows the form's rule.
TEST_P(EntryTest, ATranscribedRowRefusesEveryCell) {
    Tfm_YiZhu* form = openSheet();
    for (int sheet : {0, 1}) {
        ui::StringGrid* grid = form->Grid(sheet);
        for (int col = 0; col < grid->columnCount(); ++col) {
            EXPECT_FALSE(form->CanEditCell(sheet, col, 1)) << sheet << " " << col;
            grid->setCurrentCell(col, 1);
            EXPECT_FALSE(grid->editCurrentCell()) << sheet << " " << col;
        }
        // An order not yet transcribed stays editable, apart from the read-only columns.
        EXPECT_TRUE(form->CanEditCell(sheet, 2, 2));
        // Column 0 holds the row number and column 13 or 17 the time of the order; they stay
        // closed even where the rest of the row is open.
        EXPECT_FALSE(form->CanEditCell(sheet, 0, 2));
        EXPECT_FALSE(form->CanEditCell(sheet, sheet == 0 ? 13 : 17, 2));
    }
    EXPECT_FALSE(form->CanEditCell(1, 2, 14));   // stopped after transcription
    EXPECT_TRUE(form->CanEditCell(1, 2, 13));
    // A check box of a transcribed row does not toggle.
    form->AdvStringGrid1->setCurrentCell(8, 1);
    QTest::keyClick(form->AdvStringGrid1, Qt::Key_Space);
    // The box is off, held as "0"; a toggle would have left "1".
    EXPECT_EQ(form->AdvStringGrid1->cell(8, 1), QStringLiteral("0"));
}

TEST_P(EntryTest, EnterPastTheLastCellAppendsAStampedRow) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$"));
    for (int sheet : {0, 1}) {
        ui::StringGrid* grid = form->Grid(sheet);
        // Enter treats lastBox as the last stop of a row: the columns after it are passed over and
        // the cursor goes to column 1 of the next row.
        const int doctor = sheet == 0 ? 11 : 12, time = sheet == 0 ? 13 : 17, lastBox = sheet == 0 ? 9 : 15;
        grid->setCurrentCell(lastBox, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        // The header, the blank first row and the appended one make 3. The checks below read row
        // 2, so the test stops here if it is missing.
        ASSERT_EQ(grid->rowCount(), 3) << sheet;
        EXPECT_EQ(grid->currentRow(), 2);
        EXPECT_EQ(grid->currentColumn(), 1);
        EXPECT_EQ(grid->cell(0, 2), QStringLiteral("2"));
        EXPECT_EQ(grid->cell(doctor, 2), QStringLiteral("张明"));
        // The time comes from the clock, so only its shape is compared, as in 2012/08/15 14:30.
        EXPECT_TRUE(stamp.match(grid->cell(time, 2)).hasMatch()) << qPrintable(grid->cell(time, 2));
        EXPECT_EQ(grid->cell(lastBox - 1, 2), QStringLiteral("0"));
        // Enter from row 1 into the existing row 2 stamps nothing.
        grid->setCell(doctor, 2, QString());
        // With the doctor cleared, a second stamp would show as a name in row 2. The count stays
        // at 3 because row 1 is no longer the last row.
        grid->setCurrentCell(lastBox, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->currentRow(), 2);
        EXPECT_EQ(grid->cell(doctor, 2), QString());
        // The first row of an empty sheet was not appended by Enter and carries no doctor.
        EXPECT_EQ(grid->cell(doctor, 1), QString());
    }
}

// Only keys change the cells here. The first key in a cell goes to the grid and opens its editor;
// the following ones must go to the focused widget, which is then that editor. Once Enter has
// closed it, the grid takes the keys again.
TEST_P(EntryTest, AnOrderTypedAsADoctorTypesIt) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ui::StringGrid* grid = form->AdvStringGrid1;
    // The later keys are sent to whatever widget has the focus, so the grid must own it before it
    // opens an editor.
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_K);   // opens the kind list on "K:口服药"
    // Guards the next line, where Enter is meant for the open list.
    ASSERT_NE(grid->activeEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->cell(1, 1), QStringLiteral("K:口服药"));
    EXPECT_EQ(grid->currentColumn(), 2);
    // "a" alone matches several drugs, but "aspl" leaves one, so the row is filled without the
    // help window.
    QTest::keyClicks(grid, QStringLiteral("a"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("spl"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("阿司匹林肠溶片"));
    EXPECT_EQ(grid->cell(6, 1), QStringLiteral("mg"));
    EXPECT_EQ(grid->currentColumn(), 4);
    EXPECT_EQ(grid->cell(5, 1), QStringLiteral("1"));   // the amount of "qd"
    // The amount typed over, Enter on to the remark.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentColumn(), 5);
    // Typing on a filled cell replaces its text: the result is "2" and not "12".
    QTest::keyClicks(grid, QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->cell(5, 1), QStringLiteral("2"));
    EXPECT_EQ(grid->currentColumn(), 6);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// TEST_P bodies need an instantiation before they run, so the fixture has to be named here.
EMR_DOCTOR_ENGINES(EntryTest);

}  // namespace
}  // namespace orderstest
