// Every desk's chart data entry on both engines: a value no body can have is refused at the
// save with a message naming the field, and nothing is stored; a character a field cannot
// take gets a word as it is typed and stays; numbers are stored as they read.

#include "chart/Tfm_twdDateEdt.h"
#include "platform/ui/StringGrid.h"
#include "tests/chart/ChartFixture.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// The desk picks the options the form is built with, and in the tests also which fields exist,
// under what names and with what wording.
enum class Desk { Doctor, Nurse, RecordsOffice };

// Builds fresh options on each call, so a form never shares them with an earlier case. The records
// office leaves the switch by break and takes the last return, which also gives the function a
// value on every path.
ChartOptions optionsOf(Desk desk) {
    switch (desk) {
    case Desk::Doctor: return ChartOptions::Doctor();
    case Desk::Nurse: {
        ChartOptions o = ChartOptions::Nurse();
        // Answers yes to any pair of arguments, so whatever the form asks through this hook is
        // granted and a case can fail only on the value it enters.
        o.checkPower = [](const QString&, const QString&) { return true; };
        return o;
    }
    case Desk::RecordsOffice: break;
    }
    return ChartOptions::RecordsOffice();
}

const char* nameOf(Desk desk) {
    return desk == Desk::Doctor ? "doctor" : desk == Desk::Nurse ? "nurse" : "records office";
}

// Where a value goes: a slot cell (column of the grid, row 1 being 4 o'clock), a day
// field by its column, or the two fields of a blood pressure ("xy1", "xy2").
struct Place {
    // 0 marks a day field. The helpers test column > 0 before they look at the field name, so a
    // cell leaves the name empty and a day field leaves the column at 0.
    int column = 0;
    QString field;
};
Place cell(int column) { return {column, {}}; }
Place field(const char* column) { return {0, QString::fromLatin1(column)}; }

// The helpers here split a case into steps: addForm opens a record, put or type enters a value at
// a Place, and shown reads it back from the form. The tests press the save button themselves and
// then look at the message boxes and the tables.
class ValueCheckTest : public charttest::ChartFixture {
protected:
    // Returns a visible form already in Add mode and dated 2024-03-04, the date by which the
    // limits test later finds its first row. The mode is checked with EXPECT because a googletest
    // ASSERT can only be used in a function returning void.
    std::unique_ptr<Tfm_twdDateEdt> addForm(Desk desk) {
        auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, 1, optionsOf(desk));
        form->show();
        QTest::mouseClick(form->btn_add, Qt::LeftButton);
        EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
        form->date_inputtime->setDate(QDate(2024, 3, 4));
        return form;
    }
    // Puts the value in as a paste or a stored value would: past the typing guard.
    static void put(Tfm_twdDateEdt& form, const Place& at, const QString& value) {
        if (at.column > 0) {
            form.AdvStringGrid1->setCell(at.column, 1, value);
        } else if (at.field == QStringLiteral("xy1") || at.field == QStringLiteral("xy2")) {
            // Splits at the first slash: "120/" gives "120" and an empty low half, "/80" an empty
            // high half and "80". Without a slash the whole text goes into the high half and the
            // low one is emptied, so putting an empty string clears both.
            const int slash = value.indexOf(QLatin1Char('/'));
            QLineEdit* high = at.field == QStringLiteral("xy1") ? form.edt_xyhight : form.Edt_xy_row;
            QLineEdit* low = at.field == QStringLiteral("xy1") ? form.edt_xyhightl : form.Edt_xy_rowl;
            high->setText(slash < 0 ? value : value.left(slash));
            low->setText(slash < 0 ? QString() : value.mid(slash + 1));
        } else {
            // An ASSERT in a helper leaves only the helper: the test is marked failed but its body
            // goes on after the call.
            ASSERT_NE(form.Field(at.field), nullptr) << qPrintable(at.field);
            form.Field(at.field)->setText(value);
        }
    }
    // For a pressure this is the high half only. Text typed at "xy1" therefore goes there, and
    // shown gives "120" for a pressure put in as "120/301".
    static QLineEdit* edit(Tfm_twdDateEdt& form, const Place& at) {
        if (at.field == QStringLiteral("xy1")) return form.edt_xyhight;
        if (at.field == QStringLiteral("xy2")) return form.Edt_xy_row;
        return form.Field(at.field);
    }
    // Types through the cell's editor or into the field as a user does.
    void type(Tfm_twdDateEdt& form, const Place& at, const QString& text) {
        if (at.column > 0) {
            typeCell(form.AdvStringGrid1, at.column, 1, text);
            return;
        }
        QLineEdit* e = edit(form, at);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        QTest::keyClicks(e, text);
    }
    // Chinese text committed by an input method.
    static void commit(QLineEdit* e, const QString& text) {
        // QTest::keyClicks reduces each character to Latin-1, so 卧床 cannot be typed through it and
        // is committed as an input method would do it. sendEvent delivers before it returns, so
        // the event can live on the stack.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(e, &event);
    }
    // Reads the form, not the database: the grid's row 1 for a cell, the edit for a day field.
    QString shown(Tfm_twdDateEdt& form, const Place& at) {
        return at.column > 0 ? form.AdvStringGrid1->cell(at.column, 1) : edit(form, at)->text();
    }
};

TEST_P(ValueCheckTest, ABadValueIsRefusedWithItsMessageAndNothingIsStored) {
    const QString temperature = QStringLiteral("体温数据必须在34-44之间！"), pulse = QStringLiteral("脉搏数据必须在0-200之间！");
    struct Case {
        Desk desk;
        Place at;
        const char* value;
        QString message;
    };
    // The values go past plain range errors. "nan" is neither below nor above a limit, so a check
    // that only refuses what is too low or too high would let it by. "1e309" and "1e400" are
    // beyond a double. "1e3" is 1000 and "1e2" is 100, both inside their ranges, and are refused
    // for how they are written; "80.5" is in range but not whole.
    const std::vector<Case> cases = {
        // The doctor's form keeps its own words for the temperatures and the pulse.
        {Desk::Doctor, cell(2), "99", temperature},
        {Desk::Doctor, cell(1), "1e309", temperature},
        {Desk::Doctor, cell(3), "-5", temperature},
        {Desk::Doctor, cell(4), "201", pulse},
        {Desk::Doctor, cell(6), "-1", pulse},
        {Desk::Doctor, cell(4), "80.5", pulse},
        {Desk::Doctor, cell(5), "101", QStringLiteral("4点的呼吸“101”有误：应为0-100次/分之间的整数。")},
        {Desk::Doctor, cell(9), "nan", QStringLiteral("4点的物理降温“nan”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, cell(9), "inf", QStringLiteral("4点的物理降温“inf”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, cell(9), "1e400", QStringLiteral("4点的物理降温“1e400”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, cell(9), "abc", QStringLiteral("4点的物理降温“abc”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, cell(9), "99", QStringLiteral("4点的物理降温“99”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, cell(9), "-1", QStringLiteral("4点的物理降温“-1”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, field("xy1"), "abc/80",
         QStringLiteral("血压(1)“abc/80”有误：应为收缩压/舒张压两个0-300mmHg之间的整数。")},
        {Desk::Doctor, field("xy2"), "120/", QStringLiteral("血压(2)“120/”有误：应为收缩压/舒张压两个0-300mmHg之间的整数。")},
        {Desk::Doctor, field("edt_Ryl"), "-5x", QStringLiteral("24H入液量(ml)“-5x”有误：应为0-20000ml之间的数字。")},
        {Desk::Doctor, field("edt_YSL"), "30000", QStringLiteral("24H出液量(ml)“30000”有误：应为0-20000ml之间的数字。")},
        {Desk::Doctor, field("edt_CLLL"), "1e3", QStringLiteral("尿量(ml)“1e3”有误：应为0-20000ml之间的数字。")},
        {Desk::Doctor, field("edt_DB"), "100",
         QStringLiteral("大便(次/日)“100”有误：应为0-99之间的整数，或※、☆、E、n/E。")},
        {Desk::Doctor, field("edt_TZ"), "600", QStringLiteral("体重(Kg)“600”有误：应为0-500kg之间的数字，或“卧床”。")},
        // The nurse's and records office's forms name the field, the value and the range.
        {Desk::Nurse, cell(2), "99", QStringLiteral("4点的腋表“99”有误：应为34-44℃之间的数字。")},
        {Desk::Nurse, cell(2), "1309", QStringLiteral("4点的腋表“1309”有误：应为34-44℃之间的数字。")},
        {Desk::Nurse, cell(1), "-5", QStringLiteral("4点的口表“-5”有误：应为34-44℃之间的数字。")},
        {Desk::Nurse, cell(3), "nan", QStringLiteral("4点的肛表“nan”有误：应为34-44℃之间的数字。")},
        {Desk::Nurse, cell(4), "201", QStringLiteral("4点的脉搏“201”有误：应为0-200次/分之间的整数。")},
        {Desk::Nurse, cell(6), "inf", QStringLiteral("4点的心率“inf”有误：应为0-200次/分之间的整数。")},
        {Desk::Nurse, cell(5), "-3", QStringLiteral("4点的呼吸“-3”有误：应为0-100次/分之间的整数。")},
        {Desk::Nurse, field("xy1"), "abc/80", QStringLiteral("血压(1)“abc/80”有误：应为收缩压/舒张压两个0-300mmHg之间的整数。")},
        {Desk::Nurse, field("zryl"), "-5x", QStringLiteral("总入液量“-5x”有误：应为0-20000ml之间的数字。")},
        {Desk::Nurse, field("pc_db"), "x", QStringLiteral("排出量_大便(次)“x”有误：应为0-99之间的整数，或※、☆、E、n/E。")},
        {Desk::Nurse, field("pc_nl"), "-1", QStringLiteral("排出量_尿量(ml)“-1”有误：应为0-20000ml之间的数字。")},
        {Desk::Nurse, field("tz"), "abc", QStringLiteral("体重“abc”有误：应为0-500kg之间的数字，或“卧床”。")},
        {Desk::RecordsOffice, cell(2), "45", QStringLiteral("4点的腋表“45”有误：应为34-44℃之间的数字。")},
        {Desk::RecordsOffice, cell(4), "1e2", QStringLiteral("4点的脉搏“1e2”有误：应为0-200次/分之间的整数。")},
        {Desk::RecordsOffice, field("xy2"), "400/80",
         QStringLiteral("血压(2)“400/80”有误：应为收缩压/舒张压两个0-300mmHg之间的整数。")},
        {Desk::RecordsOffice, field("zryl"), "inf", QStringLiteral("总入液量“inf”有误：应为0-20000ml之间的数字。")},
        {Desk::RecordsOffice, field("tz"), "-0.5", QStringLiteral("体重“-0.5”有误：应为0-500kg之间的数字，或“卧床”。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.desk)) + ": " + c.value + " in " +
                     (c.at.column ? std::to_string(c.at.column) : c.at.field.toStdString()));
        // A new form for each case, so the value refused last time cannot cause this refusal. The
        // tables need no clearing in between, as each case expects them to be empty.
        auto form = addForm(c.desk);
        // A good value beside it, which must not be stored either.
        form->AdvStringGrid1->setCell(2, 2, QStringLiteral("36.8"));
        put(*form, c.at, QString::fromUtf8(c.value));
        // Cleared just before the click, so the count below holds only what the save itself shows.
        boxes->clear();
        QTest::mouseClick(form->btn_save, Qt::LeftButton);
        // Exactly one box: a save that reported twice would fail as well. ASSERT, because the next
        // lines read the first entry.
        ASSERT_EQ(boxes->shown().size(), 1) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
        EXPECT_EQ(boxes->shown()[0].text, c.message);
        EXPECT_EQ(days(), 0);
        // The 36.8 in row 2 is what gives this count its point: a save that wrote the good slots
        // before meeting the bad value would leave a row here.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub")), 0);
        // The form stays as it was, for correcting.
        EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
        // Only cells are checked further. They have a check of their own on leaving the editor,
        // which must agree with the one at the save.
        if (c.at.column > 0) {
            EXPECT_EQ(shown(*form, c.at), QString::fromUtf8(c.value));
            // The cell's own check after editing says the same and empties it.
            QString value = QString::fromUtf8(c.value);
            boxes->clear();
            // The check takes the text by reference and returns false to refuse it. It gets a
            // copy, as it empties what it is given; the same message must come from here as from
            // the save button.
            EXPECT_FALSE(form->AdvStringGrid1EditCellDone(c.at.column, 1, value));
            EXPECT_EQ(boxTexts(), QStringList{c.message});
            EXPECT_TRUE(value.isEmpty());
        }
    }
}

TEST_P(ValueCheckTest, EveryCheckedFieldOfEveryDeskRefusesWhatNoBodyHasAndTakesItsLimits) {
    // Per kind of value: what no body has (or what is no number), and the two limits, which
    // are taken.
    struct Kind {
        // Values that each must be refused alone, while the two limits below must be accepted, so
        // an off-by-one in either direction shows.
        std::vector<const char*> bad;
        const char *low, *high;
    };
    // 33.9 and 44.1 lie just outside the limits. "37,5" has a decimal comma and "三十七" is the
    // number in words; neither is taken as 37.5 or 37.
    const Kind temperature{{"33.9", "44.1", "-37", "nan", "inf", "1e2", "37,5", "三十七"}, "34", "44"};
    // 80.5 and 1e2 (100) are within 0-200 and fail only because they are not written as whole
    // numbers.
    const Kind pulse{{"201", "-1", "80.5", "nan", "1e2", "-0.5"}, "0", "200"};
    const Kind respiration{{"101", "-1", "20.5", "abc"}, "0", "100"};
    // Each half is held to 0-300 by itself, hence one value with the first half too high and one
    // with the second. "120/" and "/80" show that half a pressure is refused, though leaving both
    // halves empty is allowed.
    const Kind pressure{{"301/80", "120/301", "-1/80", "abc/80", "120/", "/80", "120.5/80"}, "0/0", "300/300"};
    // "1,500" would be in range if the comma were read as a thousands separator; it must not be.
    const Kind amount{{"20001", "-1", "inf", "-5x", "1e3", "1,500"}, "0", "20000"};
    // With a mark the number before the slash is still limited to 99, so "100/E" is refused, and
    // the order is fixed, so "E/1" is too.
    const Kind stools{{"100", "-1", "1.5", "x", "100/E", "E/1"}, "0", "99"};
    // A part of the permitted word is not enough: "卧" is refused where "卧床" is taken.
    const Kind weight{{"500.1", "-1", "abc", "nan", "卧"}, "0", "500"};
    const QString classicTemperature = QStringLiteral("体温数据必须在34-44之间！"),
                  classicPulse = QStringLiteral("脉搏数据必须在0-200之间！");
    struct Field {
        Place at;
        const Kind* kind;
        QString message;   // %1 the value
        QString stored;    // the column it goes into: a slot column (4 o'clock) or a day column
    };
    // Leaves %1 open for the value. With 呼吸 and its range, the value 101 gives
    // 4点的呼吸“101”有误：应为0-100次/分之间的整数。 The hour is fixed because cells are always put into row 1.
    const auto slotMessage = [](const char* name, const char* range) {
        return QStringLiteral("4点的") + QString::fromUtf8(name) + QStringLiteral("“%1”有误：应为") +
               QString::fromUtf8(range) + QStringLiteral("。");
    };
    const auto dayMessage = [](const char* name, const char* range) {
        return QString::fromUtf8(name) + QStringLiteral("“%1”有误：应为") + QString::fromUtf8(range) + QStringLiteral("。");
    };
    const char *deg = "34-44℃之间的数字", *beats = "0-200次/分之间的整数", *breaths = "0-100次/分之间的整数",
               *mmHg = "收缩压/舒张压两个0-300mmHg之间的整数", *ml = "0-20000ml之间的数字",
               *times = "0-99之间的整数，或※、☆、E、n/E", *kg = "0-500kg之间的数字，或“卧床”";
    // Temperatures and pulses in columns 1-4 and 6 have fixed sentences without %1, while
    // respiration and column 9 use the general form naming field and value. For a day field the
    // last entry is the same name as its place.
    const std::vector<Field> doctor = {
        {cell(1), &temperature, classicTemperature, "kb"},
        {cell(2), &temperature, classicTemperature, "yb"},
        {cell(3), &temperature, classicTemperature, "gb"},
        {cell(4), &pulse, classicPulse, "mb"},
        {cell(5), &respiration, slotMessage("呼吸", breaths), "hx"},
        {cell(6), &pulse, classicPulse, "xl"},
        {cell(9), &temperature, slotMessage("物理降温", deg), "wljw"},
        {field("xy1"), &pressure, dayMessage("血压(1)", mmHg), "xy1"},
        {field("xy2"), &pressure, dayMessage("血压(2)", mmHg), "xy2"},
        {field("edt_Ryl"), &amount, dayMessage("24H入液量(ml)", ml), "edt_Ryl"},
        {field("edt_YSL"), &amount, dayMessage("24H出液量(ml)", ml), "edt_YSL"},
        {field("edt_CLLL"), &amount, dayMessage("尿量(ml)", ml), "edt_CLLL"},
        {field("edt_DB"), &stools, dayMessage("大便(次/日)", times), "edt_DB"},
        {field("edt_TZ"), &weight, dayMessage("体重(Kg)", kg), "edt_TZ"},
    };
    // The nurse's and the records office's forms: the older fields, no physical cooling.
    const std::vector<Field> older = {
        {cell(1), &temperature, slotMessage("口表", deg), "kb"},
        {cell(2), &temperature, slotMessage("腋表", deg), "yb"},
        {cell(3), &temperature, slotMessage("肛表", deg), "gb"},
        {cell(4), &pulse, slotMessage("脉搏", beats), "mb"},
        {cell(5), &respiration, slotMessage("呼吸", breaths), "hx"},
        {cell(6), &pulse, slotMessage("心率", beats), "xl"},
        {field("xy1"), &pressure, dayMessage("血压(1)", mmHg), "xy1"},
        {field("xy2"), &pressure, dayMessage("血压(2)", mmHg), "xy2"},
        {field("zryl"), &amount, dayMessage("总入液量", ml), "zryl"},
        {field("pc_nl"), &amount, dayMessage("排出量_尿量(ml)", ml), "pc_nl"},
        {field("pc_db"), &stools, dayMessage("排出量_大便(次)", times), "pc_db"},
        {field("tz"), &weight, dayMessage("体重", kg), "tz"},
    };
    for (const Desk desk : {Desk::Doctor, Desk::Nurse, Desk::RecordsOffice}) {
        SCOPED_TRACE(nameOf(desk));
        const std::vector<Field>& fields = desk == Desk::Doctor ? doctor : older;
        // One form serves all the fields of a desk, so each value has to be taken out again before
        // the next goes in.
        auto form = addForm(desk);
        for (const Field& f : fields) {
            for (const char* bad : f.kind->bad) {
                // Inside this loop the name hides the value() query helper that is called further
                // down, after the loop.
                const QString value = QString::fromUtf8(bad);
                SCOPED_TRACE(f.stored.toStdString() + " = " + bad);
                put(*form, f.at, value);
                boxes->clear();
                QTest::mouseClick(form->btn_save, Qt::LeftButton);
                ASSERT_EQ(boxes->shown().size(), 1) << qPrintable(boxTexts().join('|'));
                EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
                // The doctor's fixed sentences have no %1, and calling arg() on such a text makes
                // Qt print a warning, so they are compared as they are.
                EXPECT_EQ(boxes->shown()[0].text, f.message.contains(QStringLiteral("%1")) ? f.message.arg(value)
                                                                                              : f.message);
                EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
                // What was typed stays for correcting.
                if (!f.at.field.startsWith(QStringLiteral("xy"))) {
                    EXPECT_EQ(shown(*form, f.at), value);
                }
                // Without this the bad value would still be in the form at the next field's save
                // and could be refused in its place.
                put(*form, f.at, QString());
            }
        }
        EXPECT_EQ(days(), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub")), 0);

        // Every field at its lower limit on one day, at its upper limit on the next: taken
        // and stored as typed.
        for (const bool upper : {false, true}) {
            SCOPED_TRACE(upper ? "upper limits" : "lower limits");
            if (upper) {
                // The second pass needs a record of its own, and a different date so that the two
                // rows can be told apart below.
                QTest::mouseClick(form->btn_add, Qt::LeftButton);
                form->date_inputtime->setDate(QDate(2024, 3, 5));
            }
            // All fields are filled before the one save, so a limit wrongly refused shows as a box
            // and fails the check that follows.
            for (const Field& f : fields) put(*form, f.at, QString::fromUtf8(upper ? f.kind->high : f.kind->low));
            boxes->clear();
            QTest::mouseClick(form->btn_save, Qt::LeftButton);
            EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
            const QString date = upper ? QStringLiteral("2024-03-05") : QStringLiteral("2024-03-04");
            const QString id = value(QStringLiteral("select idNo from Emr_TwdDate where date = ?"), {date});
            // The queries below are all bound to this id; without a row they would only repeat the
            // same failure for every field.
            ASSERT_FALSE(id.isEmpty());
            for (const Field& f : fields) {
                // Slot values are in Erm_TwdSub, tied to the day by twdno, with row 1 stored under
                // htime '4'; the others are columns of the day. A column name cannot be bound to a
                // ?, so it is set in by arg() and only the id is bound.
                const QString stored =
                    f.at.column > 0
                        ? value(QStringLiteral("select %1 from Erm_TwdSub where twdno = ? and htime = '4'").arg(f.stored),
                                {id})
                        : dayValue(id, f.stored);
                EXPECT_EQ(stored, QString::fromUtf8(upper ? f.kind->high : f.kind->low)) << qPrintable(f.stored);
            }
        }
        // The next desk uses the same two dates and expects empty tables after its refusals. Slot
        // rows go first, as they carry the id of their day.
        run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
    }
}

TEST_P(ValueCheckTest, ACharacterAFieldCannotTakeGetsAWordAndStaysAsTyped) {
    struct Case {
        Desk desk;
        Place at;
        const char* typed;
        // A cell is checked on being left: a refused one ends empty and an accepted one holds the
        // tidied number, so "-0" leaves "0". A day field keeps exactly what was typed.
        const char* kept;   // what the cell or field holds after typing (and leaving a cell)
        QString word;
        QString box;        // the check on leaving the cell, when it refuses
    };
    // Every key stays where it was typed: the word names the character that cannot belong
    // to a value; a cell's check, when it is left, refuses the value as typed.
    const std::vector<Case> cases = {
        {Desk::Doctor, cell(2), "1e309", "", QStringLiteral("4点的腋表只能填写数字和小数点，不能输入“e”。"),
         QStringLiteral("体温数据必须在34-44之间！")},
        {Desk::Doctor, cell(9), "3a7", "", QStringLiteral("4点的物理降温只能填写数字和小数点，不能输入“a”。"),
         QStringLiteral("4点的物理降温“3a7”有误：应为34-44℃之间的数字。")},
        {Desk::Doctor, field("edt_TZ"), "6o", "6o", QStringLiteral("体重(Kg)只能填写数字或“卧床”，不能输入“o”。"), {}},
        {Desk::Nurse, cell(2), "-5", "", QStringLiteral("4点的腋表只能填写数字和小数点，不能输入“-”。"),
         QStringLiteral("4点的腋表“-5”有误：应为34-44℃之间的数字。")},
        {Desk::Nurse, cell(4), "-0", "0", QStringLiteral("4点的脉搏只能填写整数，不能输入“-”。"), {}},
        {Desk::Nurse, cell(6), "8 0", "", QStringLiteral("4点的心率只能填写整数，不能输入空格。"),
         QStringLiteral("4点的心率“8 0”有误：应为0-200次/分之间的整数。")},
        {Desk::Nurse, field("zryl"), "-5x", "-5x", QStringLiteral("总入液量只能填写数字和小数点，不能输入“-”。"), {}},
        {Desk::Nurse, field("xy1"), "abc", "abc", QStringLiteral("血压(1)只能填写整数，不能输入“a”。"), {}},
        {Desk::RecordsOffice, cell(5), "1e1", "", QStringLiteral("4点的呼吸只能填写整数，不能输入“e”。"),
         QStringLiteral("4点的呼吸“1e1”有误：应为0-100次/分之间的整数。")},
        {Desk::RecordsOffice, field("pc_db"), "2x", "2x",
         QStringLiteral("排出量_大便(次)只能填写整数或※、☆、E、n/E，不能输入“x”。"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.desk)) + ": " + c.typed + " in " +
                     (c.at.column ? std::to_string(c.at.column) : c.at.field.toStdString()));
        auto form = addForm(c.desk);
        // The label has to start empty, or a word found after typing might not come from this
        // case.
        EXPECT_TRUE(form->lb_Hint->text().isEmpty());
        boxes->clear();
        type(*form, c.at, QString::fromUtf8(c.typed));
        EXPECT_EQ(form->lb_Hint->text(), c.word);
        EXPECT_EQ(shown(*form, c.at), QString::fromUtf8(c.kept));
        // Also proves the reverse: typing an unsuitable character into a day field opens no box,
        // only the word.
        EXPECT_EQ(boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
    // The word stays while its field is typed in, and goes with a key elsewhere.
    auto form = addForm(Desk::Nurse);
    // The 5 after the x is a valid digit, so this also shows that a good key in the same field
    // does not take the word away.
    type(*form, field("zryl"), QStringLiteral("1x5"));
    EXPECT_EQ(form->lb_Hint->text(), QStringLiteral("总入液量只能填写数字和小数点，不能输入“x”。"));
    // Also in a tip under the field, which lets a click through to the field it covers.
    EXPECT_TRUE(form->lb_Tip->isVisible());
    EXPECT_EQ(form->lb_Tip->text(), form->lb_Hint->text());
    // The tip is placed in screen coordinates, its corner at the lower left of the field, so it
    // has to follow the field's global position.
    EXPECT_EQ(form->lb_Tip->pos(), form->Field(QStringLiteral("zryl"))->mapToGlobal(
                                       QPoint(0, form->Field(QStringLiteral("zryl"))->height())));
    // A widget has a window handle only once it has a native window of its own; the next line
    // reads the flags through it.
    ASSERT_NE(form->lb_Tip->windowHandle(), nullptr);
    EXPECT_TRUE(form->lb_Tip->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    // One valid key in another field removes both the word and the tip.
    type(*form, field("pc_nl"), QStringLiteral("8"));
    EXPECT_TRUE(form->lb_Hint->text().isEmpty());
    EXPECT_FALSE(form->lb_Tip->isVisible());
    // A click on the form puts the tip away and leaves the word.
    type(*form, field("zryl"), QStringLiteral("y"));
    EXPECT_TRUE(form->lb_Tip->isVisible());
    // Only the click is tested here, with no key after it: the tip goes but the label keeps its
    // text, unlike after the "8" above.
    QTest::mouseClick(form->Field(QStringLiteral("pc_nl")), Qt::LeftButton);
    EXPECT_FALSE(form->lb_Tip->isVisible());
    EXPECT_FALSE(form->lb_Hint->text().isEmpty());
    // What a field takes passes without a word: the customary marks too.
    commit(form->Field(QStringLiteral("tz")), QStringLiteral("卧床"));
    EXPECT_EQ(form->Field(QStringLiteral("tz"))->text(), QStringLiteral("卧床"));
    // The word for “y” is still in the label at this point, so finding it empty below means that
    // it was removed and that none of these entries brought a new one.
    type(*form, field("pc_db"), QStringLiteral("1/E"));
    type(*form, cell(2), QStringLiteral("36.5"));
    EXPECT_TRUE(form->lb_Hint->text().isEmpty()) << qPrintable(form->lb_Hint->text());
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(ValueCheckTest, NumbersAreStoredAsTheyReadAndAnEmptyPressureAsNothing) {
    struct Case {
        Desk desk;
        Place at;
        const char* value;
        const char* stored;
        QString column;   // of the day row, or of the 4 o'clock slot
    };
    // Stored values are tidied as text, not reprinted from a number: "036.50" loses its leading
    // zero but keeps the last one, where a reprint would give 36.5. "37." loses the bare point,
    // "-0" its sign, and "0120/080" is tidied in each half. Marks and 卧床 go in unchanged.
    const std::vector<Case> cases = {
        {Desk::Doctor, cell(4), "-0", "0", QStringLiteral("mb")},
        {Desk::Nurse, cell(6), "-0", "0", QStringLiteral("xl")},
        {Desk::Doctor, cell(2), "036.50", "36.50", QStringLiteral("yb")},
        {Desk::RecordsOffice, cell(1), "37.", "37", QStringLiteral("kb")},
        {Desk::Doctor, cell(9), "37.5", "37.5", QStringLiteral("wljw")},
        {Desk::Doctor, field("xy1"), "0120/080", "120/80", QStringLiteral("xy1")},
        {Desk::Nurse, field("xy2"), "", "", QStringLiteral("xy2")},
        {Desk::Doctor, field("edt_DB"), "1/E", "1/E", QStringLiteral("edt_DB")},
        {Desk::Nurse, field("pc_db"), "※", "※", QStringLiteral("pc_db")},
        {Desk::Doctor, field("edt_TZ"), "卧床", "卧床", QStringLiteral("edt_TZ")},
        {Desk::Nurse, field("zryl"), "1500.5", "1500.5", QStringLiteral("zryl")},
        {Desk::RecordsOffice, field("tz"), "0", "0", QStringLiteral("tz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.desk)) + ": " + c.value);
        // Cleared before each case, so the single day expected below is this one and ids().first()
        // is its row. Not clearing afterwards leaves the last case's row for the check that
        // follows the loop.
        run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
        auto form = addForm(c.desk);
        put(*form, c.at, QString::fromUtf8(c.value));
        boxes->clear();
        QTest::mouseClick(form->btn_save, Qt::LeftButton);
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        // Holds for the empty pressure too: a day with nothing entered is still saved as a row.
        ASSERT_EQ(days(), 1);
        const QString id = ids().first();
        const QString stored = c.at.column > 0
                                   ? value(QStringLiteral("select %1 from Erm_TwdSub where twdno = ? and htime = '4'")
                                               .arg(c.column),
                                           {id})
                                   : dayValue(id, c.column);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
    }
    // Neither reading typed: both stored empty.
    EXPECT_TRUE(dayValue(ids().first(), QStringLiteral("xy1")).isEmpty());
}

// TEST_P bodies run only when the suite is instantiated with parameters, so the tests above depend
// on this line, and a new TEST_P in this suite is picked up by it as well.
EMR_CHART_ENGINES(ValueCheckTest);

}  // namespace
