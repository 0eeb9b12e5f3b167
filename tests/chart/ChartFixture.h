#pragma once
// The chart on a demo database of either engine: user 1001 (张明) logged in, the stay
// 2024000102 / 1 (刘桂英, bed 102, 内科) admitted on 2024-03-01 at 09:30 and without chart
// days, a second stay of the same patient (admission 2, bed 115, 2024-05-01), and helpers
// that write chart days directly and drive the slot grid as a user does.

#include "tests/doctor/DoctorTest.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

class Tfm_twdDateEdt;
namespace ui {
class StringGrid;
}

namespace charttest {

struct SlotRow {
    QString htime, kb, yb, gb, mb, hx, xl, event, wljw;
    QDateTime eventtime;
};

class ChartFixture : public doctortest::DoctorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static inline const QString kStay = QStringLiteral("2024000102");
    static inline const QDate kAdmission = QDate(2024, 3, 1);

    // A day of the stay with its slot rows, as the data entry writes them.
    void addDay(const QString& idNo, const QString& date, const std::vector<SlotRow>& slotList = {},
                int ruyuancount = 1, const QStringList& columnsAndValues = {});
    // Days date0, date0+1, ... with six slots each (pulse, temperatures, respiration); from
    // the admission day, the first of the chart's first week, by default.
    void addDays(int n, const QDate& first = QDate(2024, 3, 1), int ruyuancount = 1);
    int days(const QString& condition = QStringLiteral("1 = 1"), const QVariantList& values = {});
    int slotRows(const QString& idNo);
    QString dayValue(const QString& idNo, const QString& column);
    QStringList ids();   // every idNo, in key order
    static QString todayPrefix() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // Types `text` into cell (column, row) of the grid through its editor, ending with the key.
    static void typeCell(ui::StringGrid* grid, int column, int row, const QString& text, Qt::Key end = Qt::Key_Return);
    // Makes the day `id` the current one of the form's day list.
    static void selectDay(Tfm_twdDateEdt& form, const QString& id);
    // Answers the yes/no questions.
    void answer(bool yes);
};


}  // namespace charttest

#define EMR_CHART_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, \
                             ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), doctortest::engineName)
