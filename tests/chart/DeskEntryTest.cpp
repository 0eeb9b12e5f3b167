// Every desk's chart data entry on both engines, as a user types: a value is stored as typed
// or refused as typed with the field and the value named; an archived stay refuses new,
// corrected and deleted days, also when another desk archived it after the form opened; a
// day that has not come is refused; Enter in the grid takes the cell and moves on.

#include "chart/Tfm_twdDateEdt.h"
#include "chart/TwdDayWriter.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/StringGrid.h"
#include "tests/chart/ChartFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

struct EntryDesk {
    const char* name;
    ChartOptions options;
};

std::vector<EntryDesk> entryDesks() {
    ChartOptions nurse = ChartOptions::Nurse();
    nurse.checkPower = [](const QString&, const QString&) { return true; };
    return {{"doctor", ChartOptions::Doctor()}, {"nurse", nurse}, {"records office", ChartOptions::RecordsOffice()}};
}

class DeskEntryTest : public charttest::ChartFixture {
protected:
    std::unique_ptr<Tfm_twdDateEdt> open(const ChartOptions& options) {
        auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, 1, options);
        form->date_1->setDate(QDate(2024, 1, 1));
        form->btn_QueryClick();
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }
    // Another workstation archives (or opens again) the stay, committed at once.
    void archive(bool archived) {
        db::Connection other;
        ASSERT_TRUE(openAgain(other));
        db::Query q(&other);
        q.setSql(QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = ? where ZhuYuanNo = ?"));
        q.setValues({archived ? 1 : 0, kStay});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }
    QString slotValue(const QString& column) {
        return value(QStringLiteral("select s.%1 from Erm_TwdSub s inner join Emr_TwdDate d on d.idNo = s.twdno"
                                    " where d.date = '2024-03-04' and s.htime = '8'")
                         .arg(column));
    }
};

TEST_P(DeskEntryTest, ATypedValueIsStoredAsTypedOrRefusedAsTyped) {
    // What is typed, and what comes of it: stored as typed, or refused with a message that
    // names the field and the value (the doctor's temperature and pulse cells keep their
    // own short texts).
    struct Place {
        const char* what;
        int column;           // slot cell at 8 o'clock, or 0 for a day field
        const char* doctor;   // the doctor's field (or slot column), then the older forms'
        const char* older;
        const char* good;
        const char* doctorName;   // as the messages name it
        const char* olderName;
        const char* range;
    };
    const Place places[] = {
        {"axillary", 2, "yb", "yb", "37.5", "8点的腋表", "8点的腋表", "34-44℃之间的数字"},
        {"pulse", 4, "mb", "mb", "80", "8点的脉搏", "8点的脉搏", "0-200次/分之间的整数"},
        {"weight", 0, "edt_TZ", "tz", "68.5", "体重(Kg)", "体重", "0-500kg之间的数字，或“卧床”"},
        {"intake", 0, "edt_Ryl", "zryl", "1500", "24H入液量(ml)", "总入液量", "0-20000ml之间的数字"},
    };
    const char* const typed[] = {"1e2", "-5", "37,5", "44", "nan", "", "good"};
    for (const EntryDesk& desk : entryDesks()) {
        const bool older = desk.options.olderDayColumns;
        for (const Place& p : places) {
            for (const char* t : typed) {
                const QString text = QString::fromUtf8(QByteArray(t) == "good" ? p.good : t);
                SCOPED_TRACE(std::string(desk.name) + " " + p.what + " \"" + text.toStdString() + "\"");
                run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
                auto form = open(desk.options);
                QTest::mouseClick(form->btn_add, Qt::LeftButton);
                form->date_inputtime->setDate(QDate(2024, 3, 4));
                boxes->clear();
                // 44 is taken by every field here; 1e2, -5, 37,5 and nan by none.
                const bool good = text.isEmpty() || text == QStringLiteral("44") || QByteArray(t) == "good";
                const QString name = QString::fromUtf8(older ? p.olderName : p.doctorName);
                const bool classic = !older && p.column > 0;
                const QString message =
                    classic ? (p.column == 2 ? QStringLiteral("体温数据必须在34-44之间！")
                                             : QStringLiteral("脉搏数据必须在0-200之间！"))
                            : QStringLiteral("%1“%2”有误：应为%3。").arg(name, text, QString::fromUtf8(p.range));
                QLineEdit* field = p.column ? nullptr : form->Field(QString::fromLatin1(older ? p.older : p.doctor));
                if (p.column) {
                    typeCell(form->AdvStringGrid1, p.column, 2, text, Qt::Key_Return);
                    // The cell's own check says it at once, as typed, and empties the cell.
                    EXPECT_EQ(boxTexts(), good ? QStringList() : QStringList{message});
                    EXPECT_EQ(form->AdvStringGrid1->cell(p.column, 2), good ? text : QString());
                } else {
                    ASSERT_NE(field, nullptr);
                    field->setFocus();
                    QTest::keyClicks(field, text);
                    EXPECT_EQ(field->text(), text);   // every key kept
                }
                QTest::mouseClick(form->btn_save, Qt::LeftButton);
                if (!good && !p.column) {
                    // Refused at the save: nothing stored, the form as typed.
                    EXPECT_EQ(boxTexts(), QStringList{message});
                    EXPECT_EQ(days(), 0);
                    EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
                    EXPECT_EQ(field->text(), text);
                    continue;
                }
                EXPECT_EQ(boxTexts(), good ? QStringList() : QStringList{message});
                ASSERT_EQ(days(), 1);
                const QString stored = p.column ? slotValue(QString::fromLatin1(p.doctor))
                                                : value(QStringLiteral("select %1 from Emr_TwdDate")
                                                            .arg(QString::fromLatin1(older ? p.older : p.doctor)));
                // A refused cell stores nothing of what was typed, never a changed value.
                EXPECT_EQ(stored, good ? text : QString());
                if (!p.column) {
                    // The same value in the other desks' column too.
                    EXPECT_EQ(value(QStringLiteral("select %1 from Emr_TwdDate")
                                        .arg(QString::fromLatin1(older ? p.doctor : p.older))),
                              text);
                }
            }
        }
    }
}

TEST_P(DeskEntryTest, AnArchivedStayRefusesNewCorrectedAndDeletedDays) {
    addDay(QStringLiteral("D1"), QStringLiteral("2024-03-02"), {}, 1, {"zryl", "1000", "edt_Ryl", "1000"});
    run({QStringLiteral("insert into Erm_TwdSub (twdno, htime, yb) values ('D1', '4', '37')")});
    const QDateTime saved = dateTime(QStringLiteral("select inputdatetime from Emr_TwdDate where idNo = 'D1'"));
    const auto unchanged = [&] {
        EXPECT_EQ(ids(), QStringList{QStringLiteral("D1")});
        EXPECT_EQ(dayValue(QStringLiteral("D1"), QStringLiteral("zryl")), QStringLiteral("1000"));
        EXPECT_EQ(dateTime(QStringLiteral("select inputdatetime from Emr_TwdDate where idNo = 'D1'")), saved);
        EXPECT_EQ(value(QStringLiteral("select yb from Erm_TwdSub where twdno = 'D1'")), QStringLiteral("37"));
        EXPECT_EQ(slotRows(QStringLiteral("D1")), 1);
    };
    const QString refused = TwdDayWriter::ArchivedText();
    for (const EntryDesk& desk : entryDesks()) {
        SCOPED_TRACE(desk.name);
        const QString intake = desk.options.olderDayColumns ? QStringLiteral("zryl") : QStringLiteral("edt_Ryl");
        archive(false);

        // A new day and a correction, each archived at another desk while it is typed: the
        // day keeps its key and values.
        for (const bool correcting : {false, true}) {
            SCOPED_TRACE(correcting ? "change" : "new");
            archive(false);
            auto form = open(desk.options);
            if (correcting) {
                selectDay(*form, QStringLiteral("D1"));
                QTest::mouseClick(form->btn_edt, Qt::LeftButton);
                ASSERT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Edit);
                form->Field(intake)->selectAll();
            } else {
                QTest::mouseClick(form->btn_add, Qt::LeftButton);
                form->date_inputtime->setDate(QDate(2024, 3, 3));
            }
            QTest::keyClicks(form->Field(intake), QStringLiteral("1501"));
            archive(true);
            boxes->clear();
            QTest::mouseClick(form->btn_save, Qt::LeftButton);
            EXPECT_EQ(boxTexts(), QStringList{refused});
            unchanged();
        }

        // Delete: archived while the question is up.
        archive(false);
        auto form = open(desk.options);
        selectDay(*form, QStringLiteral("D1"));
        boxes->setAnswerer([this](ui::BoxRequest& r) {
            if (r.kind != ui::BoxKind::YesNo) return ui::Ok;
            archive(true);
            return ui::Yes;
        });
        boxes->clear();
        QTest::mouseClick(form->btn_delete, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("您是否真的要删除!"), refused}));
        unchanged();
        answer(true);

        // Archived before: each command says so at once and opens nothing.
        form = open(desk.options);
        selectDay(*form, QStringLiteral("D1"));
        for (QPushButton* b : {form->btn_add, form->btn_edt, form->btn_delete}) {
            boxes->clear();
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_EQ(boxTexts(), QStringList{refused}) << qPrintable(b->text());
            EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Browse);
        }
        unchanged();
    }
    // Open again, a correction keeps the day's key.
    archive(false);
    auto form = open(ChartOptions::Doctor());
    selectDay(*form, QStringLiteral("D1"));
    QTest::mouseClick(form->btn_edt, Qt::LeftButton);
    form->Field(QStringLiteral("edt_Ryl"))->selectAll();
    QTest::keyClicks(form->Field(QStringLiteral("edt_Ryl")), QStringLiteral("1501"));
    boxes->clear();
    QTest::mouseClick(form->btn_save, Qt::LeftButton);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("D1")});
    EXPECT_EQ(dayValue(QStringLiteral("D1"), QStringLiteral("edt_Ryl")), QStringLiteral("1501"));
    EXPECT_EQ(dayValue(QStringLiteral("D1"), QStringLiteral("zryl")), QStringLiteral("1501"));
}

// A desk writing one stay's days holds up only that stay's: meanwhile another workstation
// corrects and adds days of another stay; a day of the stay being written waits for it (here
// its wait is cut short, and it changes nothing), and goes in once that desk has committed.
TEST_P(DeskEntryTest, ADeskWritingAStayHoldsUpOnlyThatStaysDays) {
    if (!pg()) GTEST_SKIP() << "on SQLite one writer holds the whole file";
    const QString otherStay = QStringLiteral("2024000103");
    addDays(2);
    run({QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, ruyuancount, date) values ('Y1', ?, 1, '2024-03-02')")},
        {otherStay});
    const auto day = [](const QString& zyh, const QDate& date, const QString& pulse) {
        TwdDayWriter::Day d;
        d.zyh = zyh;
        d.ruyuancount = 1;
        d.date = date;
        d.columns = QStringList{QStringLiteral("date")};
        d.values = QVariantList{date.toString(QStringLiteral("yyyy-MM-dd"))};
        Ttwdatesub s;
        s.htime = QStringLiteral("8");
        s.mb = pulse;
        d.times = {s};
        return d;
    };
    db::Connection& first = dmod->db->MainConnection;
    ASSERT_TRUE(first.beginWriting());
    TwdDayWriter one(first);
    ASSERT_TRUE(one.Save(day(kStay, QDate(2024, 3, 1), QStringLiteral("80")), QStringLiteral("T120240301")))
        << qPrintable(one.Error());

    db::Connection second;
    ASSERT_TRUE(openAgain(second));
    db::Query wait(&second);
    wait.setSql(QStringLiteral("set lock_timeout = '3s'"));
    ASSERT_TRUE(wait.exec()) << qPrintable(wait.lastError());
    TwdDayWriter other(second);
    EXPECT_TRUE(other.Save(day(otherStay, QDate(2024, 3, 2), QStringLiteral("90")), QStringLiteral("Y1")))
        << qPrintable(other.Error());
    EXPECT_TRUE(other.Save(day(otherStay, QDate(2024, 3, 3), QStringLiteral("91")))) << qPrintable(other.Error());
    const QString added = other.Id();
    EXPECT_FALSE(other.Save(day(kStay, QDate(2024, 3, 2), QStringLiteral("99")), QStringLiteral("T120240302")));
    EXPECT_FALSE(other.Refused());

    ASSERT_TRUE(first.commit());
    EXPECT_EQ(value(QStringLiteral("select mb from Erm_TwdSub where twdno = 'T120240301'")), QStringLiteral("80"));
    EXPECT_EQ(value(QStringLiteral("select mb from Erm_TwdSub where twdno = 'Y1'")), QStringLiteral("90"));
    EXPECT_EQ(value(QStringLiteral("select mb from Erm_TwdSub where twdno = ?"), {added}), QStringLiteral("91"));
    EXPECT_EQ(slotRows(QStringLiteral("T120240302")), 6) << "the day that waited is as it was";
    EXPECT_TRUE(other.Save(day(kStay, QDate(2024, 3, 2), QStringLiteral("99")), QStringLiteral("T120240302")))
        << qPrintable(other.Error());
    EXPECT_EQ(value(QStringLiteral("select mb from Erm_TwdSub where twdno = 'T120240302'")), QStringLiteral("99"));
}

TEST_P(DeskEntryTest, ADayThatHasNotComeIsRefused) {
    for (const EntryDesk& desk : entryDesks()) {
        SCOPED_TRACE(desk.name);
        auto form = open(desk.options);
        QTest::mouseClick(form->btn_add, Qt::LeftButton);
        QTest::mouseClick(form->btn_Next, Qt::LeftButton);
        const QDate tomorrow = QDate::currentDate().addDays(1);
        ASSERT_EQ(form->date_inputtime->date(), tomorrow);
        typeCell(form->AdvStringGrid1, 2, 1, QStringLiteral("36.8"));
        boxes->clear();
        QTest::mouseClick(form->btn_save, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{TwdDayWriter::FutureText(tomorrow)});
        EXPECT_EQ(days(), 0);
        // Kept for correcting the date.
        EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
        EXPECT_EQ(form->AdvStringGrid1->cell(2, 1), QStringLiteral("36.8"));
        QTest::mouseClick(form->btn_Pre, Qt::LeftButton);
        QTest::mouseClick(form->btn_save, Qt::LeftButton);
        EXPECT_EQ(days(QStringLiteral("date = ?"), {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}), 1);
        run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
    }
}

TEST_P(DeskEntryTest, EnterInTheGridTakesTheCellAndMovesOnWithoutSaving) {
    for (const EntryDesk& desk : entryDesks()) {
        SCOPED_TRACE(desk.name);
        auto form = open(desk.options);
        QTest::mouseClick(form->btn_add, Qt::LeftButton);
        form->date_inputtime->setDate(QDate(2024, 3, 4));
        ui::StringGrid* grid = form->AdvStringGrid1;
        // A value, then the event list and the time: each Enter takes its cell.
        typeCell(grid, 2, 3, QStringLiteral("37.2"));
        EXPECT_EQ(grid->currentColumn(), 3);
        EXPECT_EQ(grid->currentRow(), 3);
        grid->setCurrentCell(7, 3);
        ASSERT_TRUE(grid->editCurrentCell());
        QTest::keyClick(grid->activeEditor(), Qt::Key_Down);
        QTest::keyClick(grid->activeEditor(), Qt::Key_Return);
        EXPECT_EQ(grid->currentColumn(), 8);
        EXPECT_EQ(grid->cell(7, 3), QStringLiteral("入院"));
        QTest::keyClick(grid, Qt::Key_Return);
        // Enter on a cell without an editor, and on the last one.
        grid->setCurrentCell(grid->columnCount() - 1, 6);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
        EXPECT_EQ(days(), 0);
        EXPECT_EQ(grid->cell(2, 3), QStringLiteral("37.2"));
        // 保存 saves.
        QTest::mouseClick(form->btn_save, Qt::LeftButton);
        EXPECT_EQ(days(), 1);
        EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Browse);
        run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
    }
}

EMR_CHART_ENGINES(DeskEntryTest);

}  // namespace
