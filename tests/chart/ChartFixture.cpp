/*
 * Prepares the database for the chart tests and gives them short ways to fill, query and operate
 * it. Set-up empties the chart tables, then points the shared module at one stay, so a test starts
 * from no days and adds what it needs. Rows written by the helpers go straight into the tables,
 * past the form, which lets a test store data the form itself would not write. The grid helpers
 * work the other way and send real key strokes through the cell editor.
 */
#include "tests/chart/ChartFixture.h"

#include "chart/Tfm_twdDateEdt.h"
#include "platform/ui/StringGrid.h"
#include "platform/print/PagePrinter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace charttest {

void ChartFixture::SetUp() {
    DoctorTest::SetUp();
    // A skip or a fatal failure in the base set-up ends only that function. Without this check the
    // lines below would go on to use a module that may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    // The demo's chart days belong to another stay; the keys of this test start afresh.
    run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
    dmod->person.Load(QStringLiteral("1001"));
    dmod->ZhuYuanNo = kStay;
    dmod->RuYuanCount = QStringLiteral("1");
    // This update matches on the stay number alone, so it has to run before the second admission
    // is inserted. In the other order, that row's date of 2024-05-01 would be overwritten too.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set RuYuanDate = ? where ZhuYuanNo = ?")},
        {QDateTime(kAdmission, QTime(9, 30)), kStay});
    run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, ChuangHao, RuYuanDate,"
                        " TagReciveUnitID, Sex) values (?, '刘桂英', 2, '115', ?, '2', '女')")},
        {kStay, QDateTime(QDate(2024, 5, 1), QTime(8, 0))});
}

void ChartFixture::TearDown() {
    // The dialog runner is shared by the whole program, so one set by a test is cleared here
    // before it can reach the next test.
    printing::PagePrinter::setDialogRunner({});
    DoctorTest::TearDown();
}

// The extra columns come as name, value, name, value. The names are joined into the SQL text and
// the values are bound.
void ChartFixture::addDay(const QString& idNo, const QString& date, const std::vector<SlotRow>& slotList,
                          int ruyuancount, const QStringList& columnsAndValues) {
    QString columns = QStringLiteral("idNo, Zyh, ruyuancount, date, operator");
    QString marks = QStringLiteral("?, ?, ?, ?, ?");
    QVariantList values{idNo, kStay, ruyuancount, date, QStringLiteral("张明")};
    // {"xy1", "130", "xy2", "/"} adds two columns, two marks and two values, which keeps the three
    // lists equally long. A last name without a value is left out.
    for (int i = 0; i + 1 < columnsAndValues.size(); i += 2) {
        columns += QStringLiteral(", ") + columnsAndValues[i];
        marks += QStringLiteral(", ?");
        values << columnsAndValues[i + 1];
    }
    run({QStringLiteral("insert into Emr_TwdDate (") + columns + QStringLiteral(") values (") + marks +
         QStringLiteral(")")},
        values);
    // An invalid eventtime is bound as a null of the date-time type, so the parameter keeps its
    // type on both engines.
    for (const SlotRow& s : slotList)
        run({QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event, wljw, eventtime)"
                            " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")},
            {idNo, s.htime, s.kb, s.yb, s.gb, s.mb, s.hx, s.xl, s.event, s.wljw,
             s.eventtime.isValid() ? QVariant(s.eventtime) : QVariant(QMetaType::fromType<QDateTime>())});
}

// Day d gets the temperature 36.d, starting again after ten days, and the pulse 76 + d, so
// neighbouring days can be told apart. The key joins admission and date: T120240301 for 2024-03-01
// of admission 1.
void ChartFixture::addDays(int n, const QDate& first, int ruyuancount) {
    for (int d = 0; d < n; ++d) {
        std::vector<SlotRow> slotList;
        for (const char* h : {"4", "8", "12", "16", "20", "0"}) {
            SlotRow s;
            s.htime = QString::fromLatin1(h);
            s.yb = QStringLiteral("36.%1").arg(d % 10);
            s.mb = QString::number(76 + d);
            s.hx = QStringLiteral("18");
            slotList.push_back(s);
        }
        const QDate date = first.addDays(d);
        addDay(QStringLiteral("T%1%2").arg(ruyuancount).arg(date.toString(QStringLiteral("yyyyMMdd"))),
               date.toString(QStringLiteral("yyyy-MM-dd")), slotList, ruyuancount);
    }
}

// The condition becomes part of the SQL text, with its ? marks filled from values. The default 1 =
// 1 counts the whole table, other stays included.
int ChartFixture::days(const QString& condition, const QVariantList& values) {
    return count(QStringLiteral("select count(*) from Emr_TwdDate where ") + condition, values);
}

int ChartFixture::slotRows(const QString& idNo) {
    return count(QStringLiteral("select count(*) from Erm_TwdSub where twdno = ?"), {idNo});
}

QString ChartFixture::dayValue(const QString& idNo, const QString& column) {
    return value(QStringLiteral("select ") + column + QStringLiteral(" from Emr_TwdDate where idNo = ?"), {idNo});
}

QStringList ChartFixture::ids() {
    db::Query q(&dmod->db->MainConnection);
    q.setSql(QStringLiteral("select idNo from Emr_TwdDate order by idNo"));
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
    QStringList out;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) out << q.field(0).toString();
    return out;
}

// The ASSERT macros leave this helper only, so the calling test runs on after a failure here. The
// end key is what closes the entry, so checks on the cell belong after the call.
void ChartFixture::typeCell(ui::StringGrid* grid, int column, int row, const QString& text, Qt::Key end) {
    grid->setFocus();
    grid->setCurrentCell(column, row);
    ASSERT_TRUE(grid->editCurrentCell()) << "cell " << column << "," << row << " cannot be edited";
    QWidget* editor = grid->activeEditor();
    ASSERT_TRUE(editor) << "no editor for cell " << column << "," << row;
    // Selecting the old text makes the typed characters replace it instead of adding to it.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end);
}

// Column 0 of the list holds the key. Column 1 is made current, and a missing key is reported as a
// failure without stopping the test.
void ChartFixture::selectDay(Tfm_twdDateEdt& form, const QString& id) {
    for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
        if (form.DBGridEh1->item(r, 0)->text() == id) {
            form.DBGridEh1->setCurrentCell(r, 1);
            return;
        }
    ADD_FAILURE() << "no day " << qPrintable(id) << " in the list";
}

// The lambda copies yes, because it is called long after this function has returned. Boxes of
// another kind are answered with Ok.
void ChartFixture::answer(bool yes) {
    boxes->setAnswerer([yes](ui::BoxRequest& r) {
        return r.kind == ui::BoxKind::YesNo ? (yes ? ui::Yes : ui::No) : ui::Ok;
    });
}

}  // namespace charttest
