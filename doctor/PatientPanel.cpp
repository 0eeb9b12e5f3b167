/*
 * Shows the current stay's patient data as a two-column table, captions on the left and values on
 * the right. The captions are set once at construction; ShowPatientInfo reads the stay chosen in
 * DMod and refills the value column, so it has to be called again whenever that stay changes.
 * Captions and values are matched by position alone.
 */
#include "doctor/PatientPanel.h"

#include "core/TDMod.h"
#include "doctor/CurrentStay.h"
#include "platform/db/DbQuery.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

PatientPanel::PatientPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("spnl1"));
    setWindowTitle(QStringLiteral("病人信息"));
    advstrngrd1 = new QTableWidget(RowCount, 2, this);
    advstrngrd1->setObjectName(QStringLiteral("advstrngrd1"));
    advstrngrd1->horizontalHeader()->hide();
    advstrngrd1->verticalHeader()->hide();
    advstrngrd1->setColumnWidth(0, 70);
    advstrngrd1->setColumnWidth(1, 124);
    // The last column takes the width that is left, so the value column grows with the panel
    // beyond the width set above.
    advstrngrd1->horizontalHeader()->setStretchLastSection(true);
    advstrngrd1->verticalHeader()->setDefaultSectionSize(22);
    advstrngrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    advstrngrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // All ten rows show at once.
    advstrngrd1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    advstrngrd1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, the height must hold every row: 10 rows of 22 pixels make 220,
    // plus the frame at top and bottom. It has to agree with the section size set above.
    advstrngrd1->setFixedHeight(RowCount * 22 + 2 * advstrngrd1->frameWidth());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(advstrngrd1);
    FillCaptions();
}

// The order fixes which value belongs in which row; a change here needs the same change in the
// values list of ShowPatientInfo, and in RowCount if the number changes.
QStringList PatientPanel::Captions() {
    return {QStringLiteral("姓         名:"), QStringLiteral("年         龄:"), QStringLiteral("主治医生:"),
            QStringLiteral("住  院   号:"),  QStringLiteral("病         区:"), QStringLiteral("病  案   号:"),
            QStringLiteral("床         位:"), QStringLiteral("入院日期:"),     QStringLiteral("诊         断:"),
            QStringLiteral("入院次数:")};
}

void PatientPanel::FillCaptions() {
    const QStringList captions = Captions();
    for (int row = 0; row < RowCount; ++row) advstrngrd1->setItem(row, 0, new QTableWidgetItem(captions[row]));
}

// Years alone are shown once there are any: 3 years 2 months gives "3岁". Below one year, months
// and days are joined without the zero parts: 0, 2, 5 gives "2月5天", and all zeros give an empty
// text.
QString PatientPanel::AgeText(int years, int months, int days) {
    if (years != 0) return QString::number(years) + QStringLiteral("岁");
    QString text;
    if (months != 0) text += QString::number(months) + QStringLiteral("月");
    if (days != 0) text += QString::number(days) + QStringLiteral("天");
    return text;
}

// Needs DMod with its database. Without an admission number the whole panel is hidden; otherwise
// it is shown and filled from the row matching both admission number and admission count.
void PatientPanel::ShowPatientInfo() {
    if (DMod->ZhuYuanNo.isEmpty()) {
        advstrngrd1->hide();
        hide();
        return;
    }
    show();
    advstrngrd1->show();

    db::Query q;
    DMod->db->Query(q,
                    QStringLiteral("select PeopleName, ZHAGE, NianLing_Sui, NianLing_Yue, NianLing_Tian,"
                                   " ZhuZhiYiShengName, ZhuYuanNo, BingQu, BingAnHao, ChuangHao, RuYuanDate,"
                                   " RuYuanZhenDuan, RuYuanCount from EMR_DOC_EMR_INFO"
                                   " where ZhuYuanNo = ? and RuYuanCount = ?"),
                    true, {DMod->ZhuYuanNo, CurrentStayCount()});
    // Stays empty when the query fails or finds nothing, which blanks the value column below
    // instead of leaving the previous patient's data.
    QStringList values;
    if (q.isOpen() && !q.isEmpty()) {
        q.first();
        const auto text = [&](const char* name) { return q.field(QString::fromLatin1(name)).toString(); };
        // The stored age text wins; it is worked out from years, months and days only when that
        // text is empty.
        QString age = text("ZHAGE");
        if (age.isEmpty())
            age = AgeText(q.field(QStringLiteral("NianLing_Sui")).toInt(), q.field(QStringLiteral("NianLing_Yue")).toInt(),
                          q.field(QStringLiteral("NianLing_Tian")).toInt());
        // A null date stays blank. Otherwise the formatted text has 19 characters, and its first
        // 16 keep date, hour and minute without the seconds.
        const db::Field admitted = q.field(QStringLiteral("RuYuanDate"));
        const QString date =
            admitted.isNull() ? QString() : admitted.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).left(16);
        values = {text("PeopleName"), age,       text("ZhuZhiYiShengName"), text("ZhuYuanNo"),
                  text("BingQu"),     text("BingAnHao"), text("ChuangHao"), date,
                  text("RuYuanZhenDuan"), text("RuYuanCount")};
    }
    // Every row gets a new item, with empty text where there is no value; the table deletes the
    // item it replaces.
    for (int row = 0; row < RowCount; ++row)
        advstrngrd1->setItem(row, 1, new QTableWidgetItem(row < values.size() ? values[row] : QString()));
}
