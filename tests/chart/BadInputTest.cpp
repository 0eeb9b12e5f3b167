// "体温单数据编辑" under bad input and two writers, on both engines: values that are no
// finite number, texts longer than their columns, and two workstations saving days at
// the same moment.

#include "chart/Tfm_twdDateEdt.h"
#include "chart/TwdDayWriter.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/StringGrid.h"
#include "tests/chart/ChartFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

class BadInputTest : public charttest::ChartFixture {
protected:
    std::unique_ptr<Tfm_twdDateEdt> addForm(const ChartOptions& options = ChartOptions::Doctor()) {
        auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, 1, options);
        form->show();
        QTest::mouseClick(form->btn_add, Qt::LeftButton);
        form->date_inputtime->setDate(QDate(2024, 3, 4));
        return form;
    }
    // A refused save: one error box with the text, nothing written, the form still adding
    // with what was typed.
    void expectRefused(Tfm_twdDateEdt& form, const QString& message) {
        boxes->clear();
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
        ASSERT_EQ(boxes->shown().size(), 1) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
        EXPECT_EQ(boxes->shown()[0].text, message);
        EXPECT_EQ(days(), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub")), 0);
        EXPECT_EQ(form.EditMode(), Tfm_twdDateEdt::Mode::Add);
    }
};

TEST_P(BadInputTest, ValuesThatAreNoFiniteNumberAreRefusedInTheCellAndAtTheSave) {
    const QString temperature = QStringLiteral("体温数据必须在34-44之间！"), pulse = QStringLiteral("脉搏数据必须在0-200之间！");
    struct Case {
        int column;
        const char* text;
        QString message;   // empty: accepted
    } cases[] = {
        {1, "nan", temperature},   {2, "inf", temperature},   {3, "-inf", temperature},  {2, "NaN", temperature},
        {1, "1e999", temperature}, {4, "nan", pulse},         {6, "inf", pulse},         {4, "+inf", pulse},
        {5, "nan", QStringLiteral("8点的呼吸“nan”有误：应为0-100次/分之间的整数。")},
        {5, "-inf", QStringLiteral("8点的呼吸“-inf”有误：应为0-100次/分之间的整数。")},
        {5, "-", QStringLiteral("8点的呼吸“-”有误：应为0-100次/分之间的整数。")},
        {5, "1e3", QStringLiteral("8点的呼吸“1e3”有误：应为0-100次/分之间的整数。")},
        {9, "nan", QStringLiteral("8点的物理降温“nan”有误：应为34-44℃之间的数字。")},
        {9, "1e400", QStringLiteral("8点的物理降温“1e400”有误：应为34-44℃之间的数字。")},
        {1, "36.5", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.column));
        auto form = addForm();
        // As the cell's check after editing sees it.
        QString value = QString::fromLatin1(c.text);
        boxes->clear();
        EXPECT_EQ(form->AdvStringGrid1EditCellDone(c.column, 2, value), c.message.isEmpty());
        EXPECT_EQ(boxTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(value, c.message.isEmpty() ? QString::fromLatin1(c.text) : QString());
        // And as it reaches the grid without its editor: the save refuses it, the cell
        // at fault current and its text kept for correcting.
        form->AdvStringGrid1->setCell(c.column, 2, QString::fromLatin1(c.text));
        if (c.message.isEmpty()) continue;
        expectRefused(*form, c.message);
        EXPECT_EQ(form->AdvStringGrid1->currentColumn(), c.column);
        EXPECT_EQ(form->AdvStringGrid1->currentRow(), 2);
        EXPECT_EQ(form->AdvStringGrid1->cell(c.column, 2), QString::fromLatin1(c.text));
    }
    // The older forms check the same, in words that name the cell.
    auto nurse = addForm(ChartOptions::RecordsOffice());
    QString value = QStringLiteral("nan");
    boxes->clear();
    EXPECT_FALSE(nurse->AdvStringGrid1EditCellDone(1, 1, value));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("4点的口表“nan”有误：应为34-44℃之间的数字。")});
    value = QStringLiteral("34");
    EXPECT_TRUE(nurse->AdvStringGrid1EditCellDone(1, 1, value));
}

TEST_P(BadInputTest, TextsLongerThanTheirColumnsAreRefusedAlikeOnBothEngines) {
    const QString fifty(50, QChar(0x964d)), fiftyOne(51, QChar(0x964d));   // 降
    struct Case {
        const char* name;
        std::function<void(Tfm_twdDateEdt&)> fill;
        QString message;
    };
    const std::vector<Case> cases = {
        {"the event of the 4 o'clock slot", [&](Tfm_twdDateEdt& f) { f.AdvStringGrid1->setCell(7, 1, fiftyOne); },
         QStringLiteral("“4点的事件”最多50个字（现有51个字），请缩短后再保存。")},
        {"days after the operation",
         [&](Tfm_twdDateEdt& f) { f.Field(QStringLiteral("edt_SSTS"))->setText(fiftyOne); },
         QStringLiteral("“手术天数”最多50个字（现有51个字），请缩短后再保存。")},
        {"a hidden field", [&](Tfm_twdDateEdt& f) { f.Field(QStringLiteral("edt_QT"))->setText(fiftyOne + fifty); },
         QStringLiteral("“其它”最多50个字（现有101个字），请缩短后再保存。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = addForm();
        c.fill(*form);
        expectRefused(*form, c.message);
    }
    // Fifty characters fit, counted as the databases count them: one for a character
    // beyond the basic plane too.
    auto form = addForm();
    const QString wide = QString::fromUcs4(std::u32string(50, U'\U00020000').c_str());
    ASSERT_EQ(wide.size(), 100);
    form->AdvStringGrid1->setCell(7, 1, wide);
    form->Field(QStringLiteral("edt_SSTS"))->setText(fifty);
    boxes->clear();
    QTest::mouseClick(form->btn_save, Qt::LeftButton);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    const QString id = todayPrefix() + QStringLiteral("00001");
    EXPECT_EQ(dayValue(id, QStringLiteral("edt_SSTS")), fifty);
    EXPECT_EQ(value(QStringLiteral("select event from Erm_TwdSub where twdno = ? and htime = '4'"), {id}), wide);
}

// Workstations saving chart days at the same moment, each on its own connection: two
// others through the day writer on threads, this one through the form. Every save of each
// goes through, each day with its own key and its six slots.
TEST_P(BadInputTest, WorkstationsSavingDaysAtOnceNeverFail) {
    constexpr int kEach = 120, kOthers = 2;
    const db::ConnectionParams params = dmod->db->MainConnection.params();
    std::atomic<int> otherFailures{0};
    QString otherError;
    std::mutex errorLock;
    const auto other = [&](int n) {
        db::Connection c;
        if (!c.open(params)) {
            otherFailures += kEach;
            const std::lock_guard<std::mutex> hold(errorLock);
            otherError = c.lastError();
            return;
        }
        TwdDayWriter writer(c);
        QList<Ttwdatesub> times;
        for (const char* h : {"4", "8", "12", "16", "20", "0"}) {
            Ttwdatesub s;
            s.htime = QString::fromLatin1(h);
            s.yb = QStringLiteral("36.6");
            times << s;
        }
        for (int i = 0; i < kEach; ++i) {
            TwdDayWriter::Day day;
            day.zyh = QStringLiteral("其他%1").arg(n);
            day.ruyuancount = 1;
            day.date = QDate(2023, 1, 1).addDays(i);
            day.columns = QStringList{QStringLiteral("date")};
            day.values = QVariantList{day.date.toString(QStringLiteral("yyyy-MM-dd"))};
            day.times = times;
            if (!writer.Save(day)) {
                ++otherFailures;
                const std::lock_guard<std::mutex> hold(errorLock);
                otherError = writer.Error();
            }
            // Saving back to back, but not holding the file for seconds on end: a writer
            // that waits longer than the busy timeout is refused, by design.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        c.close();
    };
    std::vector<std::thread> others;
    for (int n = 0; n < kOthers; ++n) others.emplace_back(other, n);
    auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, 1);
    form->show();
    for (int i = 0; i < kEach; ++i) {
        QTest::mouseClick(form->btn_add, Qt::LeftButton);
        form->date_inputtime->setDate(QDate(2022, 1, 1).addDays(i));
        form->AdvStringGrid1->setCell(2, 1, QStringLiteral("37"));
        QTest::mouseClick(form->btn_save, Qt::LeftButton);
    }
    for (std::thread& t : others) t.join();
    EXPECT_EQ(otherFailures, 0) << qPrintable(otherError);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    const QStringList keys = ids();
    EXPECT_EQ(keys.size(), (kOthers + 1) * kEach);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(days(QStringLiteral("Zyh = ?"), {kStay}), kEach);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub")), 6 * (kOthers + 1) * kEach);
}

EMR_CHART_ENGINES(BadInputTest);

}  // namespace
