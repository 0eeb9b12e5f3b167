/*
 * Checks the work reminder window with its writing limits, its archiving list and its quality
 * messages, and before that the calculation of the time left. The clock is fixed at kNow and
 * handed to the window, and all rows are dated backwards from it, so every shown duration can be
 * worked out by hand. Rows must be in place before form() is called, because creating the window
 * already loads its pages; later changes show only after a search or a change of page.
 * RemindMessagesTest builds on the stays and records of RemindTest.
 */
#include "doctor/Tfm_remind.h"
#include "platform/querygrid/QueryGrid.h"
#include "shell/Tfm_checkpower.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

// ago(23, 10) lies 23 hours and 10 minutes before kNow, which leaves 50 minutes of a 24-hour
// limit.
QDateTime ago(int hours, int minutes = 0) { return kNow.addSecs(-(hours * 3600 + minutes * 60)); }

// Turns each row into one text with its cells split by "|". Sorting makes the comparison
// independent of the order in which the window lists the rows.
QStringList lines(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Finds a line by the stay number in its first column and takes the first match. Callers use the
// result at once, so they may ask only for lines that are in the list.
QTreeWidgetItem* lineOf(const QTreeWidget* list, const QString& zyh) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == zyh) return list->topLevelItem(i);
    return nullptr;
}

// The result is the limit minus the distance between base and now. 2.5 hours are 150 minutes, less
// 25 leaves 125, shown as 2 hours 5 minutes; below one hour the hour part is dropped. An expired
// limit stays at zero instead of going negative, and text that is no number gives an empty result.
TEST(RemainingTime, HoursAndMinutesLeftOfALimit) {
    struct Case {
        const char* limit;
        QDateTime base;
        const char* shown;
    };
    const Case cases[] = {
        {"24", ago(23, 10), "50分钟"},
        {"24", ago(25), "0小时0分钟"},
        {"24.00", ago(24), "0小时0分钟"},
        {"24", ago(23), "1小时0分钟"},
        {"72", ago(75), "0小时0分钟"},
        {"72", ago(10), "62小时0分钟"},
        {"2.5", ago(0, 25), "2小时5分钟"},
        {"0.5", ago(0, 29), "1分钟"},
        {"24", kNow.addSecs(3600), "23小时0分钟"},   // a base after now counts its distance
        {"abc", ago(1), ""},
        {"", ago(1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tfm_remind::RemainingTime(kNow, c.base, QString::fromUtf8(c.limit)), QString::fromUtf8(c.shown))
            << c.limit << " " << qPrintable(c.base.toString());
}

// The department 1 of 张明 (1001) with stays of its own; the clock stands at kNow.
class RemindTest : public doctortest::DoctorTest {
protected:
    void SetUp() override {
        DoctorTest::SetUp();
        // A skip or a fatal failure in the base class only ends the base SetUp, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
        // Empties the demo stays, so the lists below can be compared whole.
        run({QStringLiteral("delete from EMR_DOC_EMR_INFO")});
        stay("Z1", 1, "王一", "1001", "1", ago(500), ago(400), 1);   // an earlier, archived stay
        stay("Z1", 2, "王一", "1001", "1", ago(23, 10), {}, 0);
        stay("Z2", 1, "王二", "1001", "1", ago(25), {}, 0);
        stay("Z3", 1, "王三", "1001", "1", ago(100), ago(10), 0);
        stay("Z4", 1, "王四", "1002", "1", ago(200), ago(75), 0);    // another doctor
        stay("Z5", 1, "王五", "1003", "2", ago(200), ago(5), 0);     // another department
        stay("Z6", 1, "王六", "1001", "1", ago(200), ago(5), 1);     // archived
        stay("Z7", 1, "王七", "1002", "1", ago(200), {}, 0, "出院");  // discharged, no date
        // A limit counts as met when the stay has a record of the item in SXYWYNO. The three
        // limits cover a plain number, one with decimals and one that cannot be read.
        run({QStringLiteral("insert into EMR_BlWriteControl (BH, SXXM, SXYWYNO, Event, SX) values"
                            " ('000001', '入院记录', '11', '入院之后', '24'),"
                            " ('000002', '出院记录', '12', '出院之后', '24.00'),"
                            " ('000003', '首次病程记录', '13', '入院之后', 'abc')"),
             QStringLiteral("insert into EMR_BlGDControl (BH, SX) values ('000001', '72')")});
        // 入院记录 of Z1's earlier stay, 首次病程记录 of Z2's stay.
        rZ1old = record("Z1", 1, "11", "入院记录");
        // Item 99 belongs to none of the limits, so this record must not take a reminder off the
        // list for the current stay.
        rZ1 = record("Z1", 2, "99", "日常病程记录");
        rZ2 = record("Z2", 1, "13", "首次病程记录");
        rZ4 = record("Z4", 1, "11", "入院记录");
    }
    // Without a discharge time the column is bound as null, not as an invalid date. Doctor 1001
    // gets one display name and anyone else the other.
    void stay(const char* zyh, int count, const char* name, const char* doctor, const char* department,
              const QDateTime& in, const QDateTime& out, int archived, const char* state = nullptr) {
        // A given state wins; otherwise it follows from the discharge time. Z7 needs the given
        // one, being discharged without a date.
        const QString emrState = state ? QString::fromUtf8(state) : out.isValid() ? QStringLiteral("出院") : QStringLiteral("在院");
        run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, ZhuZhiYiShengUid,"
                            " ZhuZhiYiShengName, TagReciveUnitID, RuYuanDate, ChuYuanDate, GuiDang, PeopleEmrState)"
                            " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")},
            {QString::fromUtf8(zyh), count, QString::fromUtf8(name), QString::fromUtf8(doctor),
             QString::fromUtf8(doctor) == QStringLiteral("1001") ? QStringLiteral("张明") : QStringLiteral("李华"),
             QString::fromUtf8(department), in, out.isValid() ? QVariant(out) : QVariant(), archived, emrState});
    }
    QString record(const char* zyh, int count, const char* item, const char* name) {
        run({QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount) values (?, ?, ?, ?)")},
            {QString::fromUtf8(item), QString::fromUtf8(name), QString::fromUtf8(zyh), count});
        // The highest number is the row just inserted, as the tests add records one after the
        // other.
        return value(QStringLiteral("select max(BH) from EMR_BGBLB"));
    }
    // The clock is passed in as a function, so the time left and the times written both start from
    // kNow.
    std::unique_ptr<Tfm_remind> form() {
        auto f = std::make_unique<Tfm_remind>(nullptr, [] { return kNow; });
        f->show();
        return f;
    }
    // Reads the flag of admission 1 only; the current stay of Z1 is admission 2 and needs a query
    // of its own.
    int archived(const char* zyh) {
        return count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = 1"),
                     {QString::fromUtf8(zyh)});
    }
    QString rZ1old, rZ1, rZ2, rZ4;
};

// Expects one line per limit still open. Z3 was discharged 10 hours ago and has 14 of 24 left, Z6
// has 19. Z2 already has its item 13 record and keeps only the admission limit, 25 hours old and
// so at zero. Archived stays are listed too, but no stay of another doctor.
TEST_P(RemindTest, WritingRemindersOfTheDoctorsOwnStays) {
    auto f = form();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("工作提醒"));
    EXPECT_EQ(f->suiPageControl1->currentIndex(), 0);
    EXPECT_EQ(f->suiPageControl1->tabText(0), QStringLiteral("病历书写提醒"));
    // Z1's earlier stay wrote its 入院记录, which does not count for the current stay; an
    // unreadable limit keeps its line; the discharged Z3 gets only the discharge limit.
    EXPECT_EQ(lines(f->ListView2),
              (QStringList{QStringLiteral("Z1|王一|1|出院记录|出院之后|24.00|0小时0分钟"),
                           QStringLiteral("Z1|王一|2|入院记录|入院之后|24|50分钟"),
                           QStringLiteral("Z1|王一|2|首次病程记录|入院之后|abc|"),
                           QStringLiteral("Z2|王二|1|入院记录|入院之后|24|0小时0分钟"),
                           QStringLiteral("Z3|王三|1|出院记录|出院之后|24.00|14小时0分钟"),
                           QStringLiteral("Z6|王六|1|出院记录|出院之后|24.00|19小时0分钟")}));
    EXPECT_EQ(f->ListView2->topLevelItem(0)->background(0).color(), QColor(166, 202, 240));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

// The archiving list goes by department and not by doctor, so Z4 of doctor 1002 is in it. Z5 of
// department 2, the archived stays and the patients still admitted are left out.
TEST_P(RemindTest, ArchivingListOfTheDepartmentAndArchiving) {
    auto f = form();
    EXPECT_FALSE(f->suiButton3->isEnabled());   // the page takes no input
    // 200 hours are 8 days and 8 hours, which from noon leads back to 04:00; 100 hours are 4 days
    // and 4 hours, which leads to 08:00. With the limit of 72 hours Z3 has 62 left and Z4, at 75,
    // none. Z7 has no discharge time and shows a fixed text.
    const QString in4 = QStringLiteral("2026-03-02 04:00:00"), in3 = QStringLiteral("2026-03-06 08:00:00");
    EXPECT_EQ(lines(f->ListView1),
              (QStringList{QStringLiteral("Z3|王三|1|张明|") + in3 + QStringLiteral("|2026-03-10 02:00:00|62小时0分钟"),
                           QStringLiteral("Z4|王四|1|李华|") + in4 + QStringLiteral("|2026-03-07 09:00:00|0小时0分钟"),
                           QStringLiteral("Z7|王七|1|李华|") + in4 + QStringLiteral("||24小时")}));

    // Nothing checked.
    f->suiButton3Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择患者！")});
    boxes->clear();

    // Without the right the user is asked for an authorisation; refused, nothing changes.
    run({QStringLiteral("delete from EMR_YHBQX where gzkh = '1001' and qxid = '0110'")});
    // One line has to be checked, or the handler would stop at the message about choosing a
    // patient and never reach the rights check.
    lineOf(f->ListView1, QStringLiteral("Z3"))->setCheckState(0, Qt::Checked);
    {
        doctortest::ModalAnswer refuse("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        f->suiButton3Click();
        EXPECT_EQ(refuse.handled(), 1);
    }
    EXPECT_EQ(archived("Z3"), 0);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));

    // With the right every checked line is archived; the list stays as it was.
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1001', '0110')")});
    // Checks all lines, which is how Z4 comes to be archived below without being checked singly;
    // Z7 is then taken out again.
    f->suiButton1Click();
    lineOf(f->ListView1, QStringLiteral("Z7"))->setCheckState(0, Qt::Unchecked);
    f->suiButton3Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("归档成功！")});
    EXPECT_EQ(boxes->shown().last().icon, ui::BoxIcon::Information);
    EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(archived("Z3"), 1);
    EXPECT_EQ(archived("Z4"), 1);
    EXPECT_EQ(archived("Z7"), 0);
    // The current stay of Z1 was not in the list and must be untouched.
    EXPECT_EQ(count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z1' and RuYuanCount = 2")), 0);
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 3);
    // The other button clears all checks, including those of the lines just archived.
    f->suiButton2Click();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f->ListView1->topLevelItem(i)->checkState(0), Qt::Unchecked);

    // Changing to the page reloads it: the archived stays are gone.
    f->suiPageControl1->setCurrentIndex(1);
    // Z7 alone is left, the one that was unchecked.
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
}

// The lines are worked through in list order and the first failing update ends the run. The
// message about success must not appear, and the last box has to be the database error.
TEST_P(RemindTest, AFailedArchivingUpdateStopsAndClaimsNoSuccess) {
    if (pg()) GTEST_SKIP() << "the failing update is made with an SQLite trigger";
    // The trigger aborts just the update of Z4, so the failure falls in the middle of the checked
    // lines.
    run({QStringLiteral("create trigger refuse_z4 before update on EMR_DOC_EMR_INFO when old.ZhuYuanNo = 'Z4'"
                        " begin select raise(abort, 'refused'); end")});
    auto f = form();
    f->suiButton1Click();
    f->suiButton3Click();
    const QStringList texts = boxTexts();
    EXPECT_FALSE(texts.contains(QStringLiteral("归档成功！"))) << qPrintable(texts.join('|'));
    ASSERT_FALSE(boxes->shown().isEmpty());
    EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("数据库错误"));
    EXPECT_EQ(archived("Z4"), 0);
    EXPECT_EQ(archived("Z7"), 0);   // listed after Z4: not tried
}

// Adds quality messages, each tied to a record by its number; the record leads to the stay and so
// to the doctor who sees the message.
class RemindMessagesTest : public RemindTest {
protected:
    void SetUp() override {
        RemindTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // These two names fill the item box of the search, after its entry for all.
        run({QStringLiteral("insert into ZYEmr_ZKPFXM (XMMC) values ('书写质量')"),
             QStringLiteral("insert into ZYEmr_ZKPFXM (XMMC) values ('时限')")});
        // The ages differ (48, 30, 20, 10 and 5 hours), which gives the sorting test a clear first
        // and last row; M2 is the only one confirmed from the start.
        message("M1", rZ1, "书写质量", "主诉不完整", ago(48), 0);
        message("M2", rZ2, "时限", "超时", ago(30), 1);
        message("M3", rZ4, "时限", "超时", ago(20), 0);      // another doctor's patient
        message("M4", rZ1, "时限", "超时", ago(10), 0);
        message("M5", rZ1old, "书写质量", "签名缺失", ago(5), 0);   // the earlier stay
    }
    void message(const char* bh, const QString& blbh, const char* item, const char* content, const QDateTime& sent,
                 int confirmed) {
        run({QStringLiteral("insert into Emr_Message_ZK (bh, blbh, zkxm, zkrl, fsr, fssj, qrjs) values (?, ?, ?, ?, ?, ?, ?)")},
            {QString::fromUtf8(bh), blbh, QString::fromUtf8(item), QString::fromUtf8(content), QStringLiteral("质控员"),
             sent, confirmed});
    }
    // Reads the message number from column 0. The column is hidden, but its cells still hold their
    // text. Sorted, so the grid's order does not matter.
    static QStringList numbers(const Tfm_remind& f) {
        QStringList out;
        const QTableWidget* t = f.dbgrdh1->table();
        for (int r = 0; r < t->rowCount(); ++r) out << t->item(r, 0)->text();
        out.sort();
        return out;
    }
};

// M3 never appears, since its record belongs to a stay of doctor 1002. M5 does, although it hangs
// on an earlier, archived stay: unlike the writing limits, messages are not tied to the current
// one.
TEST_P(RemindMessagesTest, TheSearchFiltersTheDoctorsMessages) {
    auto f = form();
    QStringList items;
    for (int i = 0; i < f->AdvComboBox1->count(); ++i) items << f->AdvComboBox1->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("全部"), QStringLiteral("书写质量"), QStringLiteral("时限")}));
    EXPECT_EQ(f->DateTimePicker2->dateTime(), kNow);
    // The preset range covers the last seven days, and the oldest message is two days old, so the
    // dates filter nothing out here.
    EXPECT_EQ(f->DateTimePicker1->dateTime(), kNow.addDays(-7));
    // Creation searched once already; the hidden columns are the number and the card.
    EXPECT_EQ(numbers(*f), (QStringList{"M1", "M2", "M4", "M5"}));
    QStringList shown;
    for (int c = 0; c < f->dbgrdh1->columnCount(); ++c)
        if (!f->dbgrdh1->table()->isColumnHidden(c)) shown << f->dbgrdh1->titles().at(c);
    EXPECT_EQ(shown, (QStringList{"患者姓名", "病历名称", "质控项目", "质控内容", "发送人", "发送时间", "是否确认", "接收时间"}));
    // Footer cells 2 and 3 hold the label and the number of rows found.
    EXPECT_EQ(f->dbgrdh1->footer().mid(2, 2), (QStringList{QStringLiteral("小计:"), QStringLiteral("4")}));

    struct Case {
        const char* name;
        const char* item;
        const char* content;
        const char* received;
        QStringList found;
    };
    // The name is trimmed and matched from its start, so the surname finds all while the given
    // name alone finds nothing, and "%" is no wildcard. The content must match in full: half of
    // the word finds nothing. Filters add up: the last case leaves M4 as the only unconfirmed
    // message with that patient, item and content.
    const Case cases[] = {
        {"", "全部", "", "全部", {"M1", "M2", "M4", "M5"}},
        {"王一", "全部", "", "全部", {"M1", "M4", "M5"}},
        {" 王 ", "全部", "", "全部", {"M1", "M2", "M4", "M5"}},
        {"一", "全部", "", "全部", {}},
        {"王%", "全部", "", "全部", {}},
        {"", "时限", "", "全部", {"M2", "M4"}},
        {"", "全部", "超时", "全部", {"M2", "M4"}},
        {"", "全部", "超", "全部", {}},
        {"", "全部", "", "是", {"M2"}},
        {"", "全部", "", "否", {"M1", "M4", "M5"}},
        {"王一", "时限", "超时", "否", {"M4"}},
    };
    for (const Case& c : cases) {
        f->edt_Name->setText(QString::fromUtf8(c.name));
        f->AdvComboBox1->setCurrentText(QString::fromUtf8(c.item));
        f->AdvEdit1->setText(QString::fromUtf8(c.content));
        f->AdvComboBox2->setCurrentText(QString::fromUtf8(c.received));
        f->btn1Click();
        EXPECT_EQ(numbers(*f), c.found) << c.name << "/" << c.item << "/" << c.content << "/" << c.received;
        // The footer must follow each search, down to 0 for an empty result.
        EXPECT_EQ(f->dbgrdh1->footer().value(3), QString::number(c.found.size()));
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

// Confirming writes the flag and the time of receipt for the current row, but the check mark in
// the grid changes only with the next search.
TEST_P(RemindMessagesTest, ConfirmingWritesTheRowButLeavesTheGridAsItWas) {
    auto f = form();
    QTableWidget* t = f->dbgrdh1->table();
    const int confirmedColumn = int(f->dbgrdh1->titles().indexOf(QStringLiteral("是否确认")));
    // Finds the row by message number each time, so the test does not rely on a row position that
    // a new search may change.
    auto rowOf = [&](const char* bh) {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == QLatin1String(bh)) return r;
        return -1;
    };
    // A confirmed message asks nothing.
    t->setCurrentCell(rowOf("M2"), 2);
    EXPECT_EQ(t->item(rowOf("M2"), confirmedColumn)->checkState(), Qt::Checked);
    f->dbgrdh1DblClick();
    EXPECT_TRUE(boxes->shown().isEmpty());

    // Cancelled: nothing written.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Cancel); });
    t->setCurrentCell(rowOf("M1"), 2);
    f->dbgrdh1DblClick();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("确认接收?"));
    EXPECT_EQ(count(QStringLiteral("select qrjs from Emr_Message_ZK where bh = 'M1'")), 0);

    // Without an answerer the box gets its default answer, which here lets the confirmation go
    // through, as the next lines show.
    boxes->setAnswerer(nullptr);
    f->dbgrdh1DblClick();
    EXPECT_EQ(count(QStringLiteral("select qrjs from Emr_Message_ZK where bh = 'M1'")), 1);
    EXPECT_EQ(dateTime(QStringLiteral("select JSSJ from Emr_Message_ZK where bh = 'M1'")), kNow);
    // One row only: M2 was inserted as confirmed without a time, and its double click must not
    // have added one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_Message_ZK where JSSJ is not null")), 1);
    EXPECT_EQ(t->item(rowOf("M1"), confirmedColumn)->checkState(), Qt::Unchecked);
    f->btn1Click();
    EXPECT_EQ(t->item(rowOf("M1"), confirmedColumn)->checkState(), Qt::Checked);
}

// The column sorted is the sending time. The first click sorts upwards and brings M1, sent 48
// hours ago, to the top; the second turns the order round and brings M5, sent 5 hours ago.
TEST_P(RemindMessagesTest, ATitleClickSortsUpThenDown) {
    auto f = form();
    const int content = int(f->dbgrdh1->titles().indexOf(QStringLiteral("发送时间")));
    f->dbgrdh1TitleBtnClick(content);
    EXPECT_EQ(f->dbgrdh1->table()->item(0, 0)->text(), QStringLiteral("M1"));
    f->dbgrdh1TitleBtnClick(content);
    EXPECT_EQ(f->dbgrdh1->table()->item(0, 0)->text(), QStringLiteral("M5"));
}

EMR_DOCTOR_ENGINES(RemindTest);
EMR_DOCTOR_ENGINES(RemindMessagesTest);

using RemindButtonTest = doctortest::MainWindowFixture;

TEST_P(RemindButtonTest, TheWorkReminderButtonOpensTheWindowModally) {
    open();
    // Must exist before the trigger: the window runs modally, so trigger() returns only after this
    // answer has closed it.
    doctortest::ModalAnswer answer("Tfm_remind", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    window->btn_gztx->trigger();
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

EMR_DOCTOR_ENGINES(RemindButtonTest);

}  // namespace
