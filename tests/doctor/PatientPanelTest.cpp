/*
 * Checks the panel that shows the facts of one hospital stay: how an age is worded, and what the
 * table's second column holds for a patient, without one, and for an admission that has no row.
 * The stay is chosen through the shared dmod by inpatient number and admission count, and the
 * panel is asked to read it again with ShowPatientInfo after each change.
 */
#include "doctor/PatientPanel.h"
#include "tests/doctor/DoctorTest.h"

#include <QTableWidget>

namespace {

class PatientPanelTest : public doctortest::DoctorTest {
protected:
    // A cell without an item counts as an empty text, so the list has RowCount entries in row
    // order.
    QStringList values(const PatientPanel& panel) {
        QStringList texts;
        for (int row = 0; row < PatientPanel::RowCount; ++row) {
            const QTableWidgetItem* item = panel.advstrngrd1->item(row, 1);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }
};

// Years hide the smaller parts: 45, 3, 2 gives only 45岁. Without years the zero parts drop out, so
// 0, 2, 0 gives 2月.
TEST(PatientPanelAge, YearsElseMonthsAndDays) {
    struct Case {
        int years, months, days;
        QString text;
    } cases[] = {
        {45, 3, 2, QStringLiteral("45岁")},
        {0, 2, 0, QStringLiteral("2月")},
        {0, 3, 5, QStringLiteral("3月5天")},
        {0, 0, 6, QStringLiteral("6天")},
        {0, 0, 0, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(PatientPanel::AgeText(c.years, c.months, c.days), c.text);
}

TEST_P(PatientPanelTest, ShowsTheStaysFactsAndHidesWithoutAPatient) {
    // ZHAGE is emptied so the age comes from the three number columns; the 33 seconds show that
    // the time is cut to 09:05.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set ZHAGE = '', NianLing_Sui = 0, NianLing_Yue = 3, NianLing_Tian = 5,"
                        " RuYuanDate = ?, BingAnHao = 'B9' where ZhuYuanNo = '2024000103'")},
        {QDateTime(QDate(2012, 8, 1), QTime(9, 5, 33))});
    PatientPanel panel;
    EXPECT_EQ(panel.advstrngrd1->columnCount(), 2);
    EXPECT_EQ(panel.advstrngrd1->item(3, 0)->text(), QStringLiteral("住  院   号:"));
    panel.show();
    // Every row shows without scrolling.
    EXPECT_GE(panel.advstrngrd1->viewport()->height(), PatientPanel::RowCount * 22);
    dmod->ZhuYuanNo.clear();
    panel.ShowPatientInfo();
    EXPECT_TRUE(panel.isHidden());

    dmod->ZhuYuanNo = QStringLiteral("2024000103");
    dmod->RuYuanCount = QStringLiteral("1");
    panel.ShowPatientInfo();
    EXPECT_FALSE(panel.isHidden());
    EXPECT_FALSE(panel.advstrngrd1->isHidden());
    EXPECT_EQ(values(panel), (QStringList{QStringLiteral("杨晓东"), QStringLiteral("3月5天"), QStringLiteral("李华"),
                                          QStringLiteral("2024000103"), QStringLiteral("内科病区"), QStringLiteral("B9"),
                                          QStringLiteral("103"), QStringLiteral("2012-08-01 09:05"),
                                          QStringLiteral("社区获得性肺炎"), QStringLiteral("1")}));

    // A ready-made age text wins.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set ZHAGE = '3个月' where ZhuYuanNo = '2024000103'")});
    panel.ShowPatientInfo();
    EXPECT_EQ(values(panel)[1], QStringLiteral("3个月"));

    // An admission without a row shows nothing.
    dmod->RuYuanCount = QStringLiteral("7");
    // The panel still holds the last stay's texts here, so old values must be cleared too.
    panel.ShowPatientInfo();
    EXPECT_EQ(values(panel), QStringList(PatientPanel::RowCount, QString()));
}

EMR_DOCTOR_ENGINES(PatientPanelTest);

}  // namespace
