// Filters and orders of the doctor workstation's list, on both engines.

#include "patients/DateBox.h"
#include "patients/PatientCardModel.h"
#include "tests/patients/PatientListTest.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <functional>
#include <optional>

namespace pattest {
namespace {

using Steps = std::function<void(PatientListTest&)>;

// The stays of 王医生 in 内科 that are in hospital: what the page starts with.
const QStringList mine = {"Z001/2", "Z002/1", "Z003/1", "Z004/1", "Z005/1", "Z006/1", "Z007/1", "Z008/1"};
// Z017/1 is also among the granted stays, so lists that join the two must not count it twice.
const QStringList surgery = {"Z016/1", "Z017/1", "Z018/1", "Z019/1", "Z020/1", "Z023/1",
                             "Z024/1", "Z025/1", "Z028/1", "Z029/1", "Z030/1"};
// Granted to 王医生, in grant order (one grant names a stay that is gone; one is given twice).
const QStringList granted = {"Z017/1", "Z003/1", "Z022/1"};

// Works on a copy and keeps duplicates, so a stay shown twice still makes a comparison fail.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Adds nothing to the base; a class of its own gives these tests their own suite, which is
// instantiated for the engines at the end.
class FilterOrderTest : public PatientListTest {};

// One filter setting. found lists what the filter itself should find; the test adds the granted
// stays, which show whatever the filter says.
struct FilterCase {
    const char* name;
    Steps steps;
    QStringList found;               // rows of the main statement
    // Left empty, no rights check is installed. A value becomes the answer of the check and also
    // makes the test expect that it was asked.
    std::optional<bool> right = {};  // the answer of the rights check, when it is asked
};

// Each case opens a new page, carries out its steps and compares the stays shown without regard to
// their order. The count label has to agree with the number of distinct stays, so a granted stay
// that the filter finds as well counts once.
TEST_P(FilterOrderTest, FiltersFindTheirStaysAndGrantsShowOnce) {
    if (IsSkipped()) return;
    auto run = [](PatientListTest& t) { t.click("suiImageButton6"); };
    // The whole department: the stays of D01 and the two of D02.
    const QStringList doctorsTwo = mine + QStringList{"Z009/1", "Z010/1"};
    // Typed text is matched as it stands: 欧' finds its patient and ' or '1'='1 finds nobody. Steps
    // without run rely on the state box or the Enter key to start the query.
    const std::vector<FilterCase> cases = {
        {"defaults", [](PatientListTest&) {}, mine},
        {"bed contains", [&](PatientListTest& t) { t.typeInto("suiEdit1", "1"); run(t); },
         {"Z001/2", "Z003/1", "Z004/1", "Z008/1"}},
        {"admission number, blanks and case ignored, by Enter",
         [](PatientListTest& t) {
             t.typeInto("Edit1", " z007 ");
             QTest::keyClick(t.child<QLineEdit>("Edit1"), Qt::Key_Return);
         },
         {"Z007/1"}},
        {"name", [&](PatientListTest& t) { t.typeInto("Edit2", "张"); run(t); }, {"Z001/2"}},
        {"name with a quote", [&](PatientListTest& t) { t.typeInto("Edit2", "欧'"); run(t); },
         {"Z007/1"}},
        {"name of blanks only", [&](PatientListTest& t) { t.typeInto("Edit2", "   "); run(t); },
         mine},
        {"name as SQL text", [&](PatientListTest& t) { t.typeInto("Edit2", "' or '1'='1"); run(t); },
         {}},
        {"state 全部 refreshes by itself",
         [](PatientListTest& t) { t.choose(t.page->findChild<QComboBox*>("ComboBox1"), "全部"); },
         mine + QStringList{"Z011/1", "Z012/1", "Z001/1", "Z014/1"}},
        {"state 出院",
         [](PatientListTest& t) { t.choose(t.page->findChild<QComboBox*>("ComboBox1"), "出院"); },
         {"Z011/1", "Z012/1", "Z001/1", "Z014/1"}},
        {"state 归档",
         [](PatientListTest& t) { t.choose(t.page->findChild<QComboBox*>("ComboBox1"), "归档"); },
         {"Z001/1", "Z014/1"}},
        {"case number",
         [&](PatientListTest& t) { t.advanced(); t.typeInto("edt_Ban", "BA007"); run(t); },
         {"Z007/1"}},
        {"diagnosis",
         [&](PatientListTest& t) { t.advanced(); t.typeInto("Edit3", "糖尿"); run(t); },
         {"Z003/1"}},
        {"every doctor of the department",
         [&](PatientListTest& t) { t.advanced(); t.choose(t.child<QComboBox>("cb_doc"), "全部"); run(t); },
         doctorsTwo},
        {"the doctor name picks the work card number",
         [&](PatientListTest& t) { t.advanced(); t.choose(t.child<QComboBox>("cb_doc"), "李医生"); run(t); },
         {"Z009/1", "Z010/1"}},
        {"typed work card number",
         [&](PatientListTest& t) {
             // The box is editable; typing goes to its line edit, not to its list.
             t.advanced();
             t.type(t.child<QComboBox>("ComboBox2")->lineEdit(), "D02");
             run(t);
         },
         {"Z009/1", "Z010/1"}},
        {"admitted from", [&](PatientListTest& t) { t.advanced(); t.typeDate("RzDateTimeEdit1", "2024-03-05"); run(t); },
         {"Z002/1", "Z003/1", "Z004/1", "Z008/1"}},
        {"admitted from, typed short", [&](PatientListTest& t) { t.advanced(); t.typeDate("RzDateTimeEdit1", "2024-3-5"); run(t); },
         {"Z002/1", "Z003/1", "Z004/1", "Z008/1"}},
        {"admitted up to a day takes all of it",
         [&](PatientListTest& t) { t.advanced(); t.typeDate("RzDateTimeEdit2", "2024-03-05"); run(t); },
         {"Z001/2", "Z002/1", "Z003/1", "Z005/1", "Z006/1", "Z007/1"}},
        {"admitted on one day",
         [&](PatientListTest& t) {
             // Equal days cover that whole day. The result is what the two cases above have in
             // common: from 03-05 gives Z002, Z003, Z004 and Z008, and up to 03-05 includes Z002
             // and Z003 but neither of the others.
             t.advanced();
             t.typeDate("RzDateTimeEdit1", "2024-03-05");
             t.typeDate("RzDateTimeEdit2", "2024-03-05");
             run(t);
         },
         {"Z002/1", "Z003/1"}},
        {"discharged on one day",
         [&](PatientListTest& t) {
             // The default state 在院 would leave out discharged stays, whatever the dates say.
             t.choose(t.child<QComboBox>("ComboBox1"), "出院");
             t.advanced();
             t.typeDate("RzDateTimeEdit3", "2024-01-15");
             t.typeDate("RzDateTimeEdit4", "2024-01-15");
             run(t);
         },
         {"Z012/1"}},
        {"viewable departments",
         [&](PatientListTest& t) {
             // Set after the page has opened, so the departments have to be read when the query
             // runs. The loop clears the list again for the next case.
             t.mod->person.viewkb = QStringList{"03"};
             t.advanced();
             t.choose(t.child<QComboBox>("cb_doc"), "全部");
             run(t);
         },
         doctorsTwo + QStringList{"Z026/1", "Z027/1"}},
        {"another department with the right",
         [&](PatientListTest& t) { t.advanced(); t.choose(t.child<QComboBox>("cb_kb"), "外科"); run(t); },
         surgery, true},
        {"every department with the right",
         [&](PatientListTest& t) { t.advanced(); t.choose(t.child<QComboBox>("cb_kb"), "全部"); run(t); },
         doctorsTwo + surgery + QStringList{"Z026/1", "Z027/1"}, true},
        {"another department refused",
         [&](PatientListTest& t) { t.advanced(); t.choose(t.child<QComboBox>("cb_kb"), "外科"); run(t); },
         mine, false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        mod->person.viewkb.clear();
        BrListOptions options = BrListOptions::Doctor();
        QStringList asked;
        // The check notes who was asked for which right and gives the case's answer. It has to be
        // in the options before open() takes them.
        if (c.right) options.checkPower = [&, answer = *c.right](const QString& gzkh, const QString& right) {
            asked << gzkh + QLatin1Char(':') + right;
            return answer;
        };
        open(options);
        c.steps(*this);
        QStringList expected = c.found;
        // Granted stays are added unless already found. For the defaults that is 8 stays plus
        // Z017/1 and Z022/1, because Z003/1 is among the 8, so the label reads 10人.
        for (const QString& g : granted)
            if (!expected.contains(g)) expected << g;
        // Joined to one text, so a failure shows both lists in full.
        EXPECT_EQ(sorted(keys()).join(","), sorted(expected).join(","));
        // Every patient shown is counted, a granted one too, each once.
        EXPECT_EQ(countLabel(), QString::number(expected.size()) + QStringLiteral("人"));
        if (c.right) {
            // Exactly one entry: the right is asked once, although the steps both choose a
            // department and run the query.
            EXPECT_EQ(asked, QStringList{"D01:全院病历检索权限"});
        }
        EXPECT_TRUE(boxes->shown().isEmpty());
    }
}

// A refused department must not leave the page half switched: the department goes back to 内科, and
// the doctor and card boxes still show the user.
TEST_P(FilterOrderTest, RefusedDepartmentLeavesTheBoxesAsTheyWere) {
    if (IsSkipped()) return;
    BrListOptions options = BrListOptions::Doctor();
    options.checkPower = [](const QString&, const QString&) { return false; };
    open(options);
    advanced();
    choose(child<QComboBox>("cb_kb"), "外科");
    EXPECT_EQ(child<QComboBox>("cb_kb")->currentText(), QStringLiteral("内科"));
    EXPECT_EQ(child<QComboBox>("cb_doc")->currentText(), QStringLiteral("王医生"));
    EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("D01"));
}

// The doctor, card and department lists open with 全部, yet the user's own entry is the one
// selected.
TEST_P(FilterOrderTest, DoctorAndDepartmentListsStartWithTheUser) {
    if (IsSkipped()) return;
    open();
    auto items = [](QComboBox* b) {
        QStringList l;
        for (int i = 0; i < b->count(); ++i) l << b->itemText(i);
        return l;
    };
    // Disabled users and users without the doctor workstation are left out.
    EXPECT_EQ(items(child<QComboBox>("cb_doc")), (QStringList{"全部", "王医生", "李医生"}));
    EXPECT_EQ(items(child<QComboBox>("ComboBox2")), (QStringList{"全部", "D01", "D02"}));
    EXPECT_EQ(child<QComboBox>("cb_doc")->currentText(), QStringLiteral("王医生"));
    EXPECT_EQ(items(child<QComboBox>("cb_kb")), (QStringList{"全部", "内科", "外科", "儿科"}));
    EXPECT_EQ(child<QComboBox>("cb_kb")->currentText(), QStringLiteral("内科"));
    EXPECT_FALSE(child<QWidget>("Panel3")->isVisible());
}

// Two kinds of bad dates, both with one message and an untouched list. A pair in the wrong order
// empties the date boxes, while a date that does not exist stays in its box.
TEST_P(FilterOrderTest, DatesOutOfOrderOrMistypedLeaveTheListAlone) {
    if (IsSkipped()) return;
    open();
    const QStringList before = keys();
    advanced();
    typeDate("RzDateTimeEdit1", "2024-03-06");
    typeDate("RzDateTimeEdit2", "2024-03-05");
    typeDate("RzDateTimeEdit3", "2024-01-01");
    // This name would narrow the list to very few stays, so an unchanged list shows that no query
    // ran.
    typeInto("Edit2", "张");
    click("suiImageButton6");
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("查询时起始日期不能大于截止日期，请重新设置"));
    EXPECT_EQ(keys(), before);
    // The discharge date was valid by itself and is emptied along with the reversed pair.
    for (const char* n : {"RzDateTimeEdit1", "RzDateTimeEdit2", "RzDateTimeEdit3"}) EXPECT_TRUE(child<DateBox>(n)->isEmpty()) << n;

    boxes->clear();
    // February 2024 has 29 days, so the text has the right form but is no date.
    typeDate("RzDateTimeEdit2", "2024-02-30");
    click("suiImageButton6");
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_TRUE(boxes->shown()[0].text.contains(QStringLiteral("2024-02-30")));
    EXPECT_EQ(keys(), before);
    EXPECT_EQ(child<DateBox>("RzDateTimeEdit2")->text(), QStringLiteral("2024-02-30"));   // kept for correcting
}

// advanced() toggles the panel. Hiding it empties its boxes and sets the doctor to 全部, not back to
// the user; cancel then resets the name and state boxes of the main panel.
TEST_P(FilterOrderTest, HidingTheAdvancedPanelAndCancelResetTheFilters) {
    if (IsSkipped()) return;
    open();
    advanced();
    EXPECT_TRUE(child<QWidget>("Panel3")->isVisible());
    typeInto("edt_Ban", "BA007");
    typeDate("RzDateTimeEdit1", "2024-03-05");
    advanced();
    EXPECT_FALSE(child<QWidget>("Panel3")->isVisible());
    EXPECT_TRUE(child<QLineEdit>("edt_Ban")->text().isEmpty());
    EXPECT_TRUE(child<DateBox>("RzDateTimeEdit1")->isEmpty());
    EXPECT_EQ(child<QComboBox>("cb_doc")->currentText(), QStringLiteral("全部"));

    typeInto("Edit2", "张");
    choose(child<QComboBox>("ComboBox1"), "出院");
    click("suiImageButton8");
    EXPECT_TRUE(child<QLineEdit>("Edit2")->text().isEmpty());
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("在院"));
    // The doctor boxes now say 全部: every doctor of the department, and the granted stays.
    EXPECT_EQ(countLabel(), QString::number(keys().size()) + QStringLiteral("人"));
    // The page opened with 10 stays: 8 of D01 and two more by grant. With the whole department
    // there are 12, so more than 10 proves that the doctor filter is off.
    EXPECT_GT(keys().size(), 10);
}

// Enter in any filter box and "开始查询" read the stays again: what another desk admitted or
// moved into the department meanwhile shows, also when the filter only narrows the last one.
TEST_P(FilterOrderTest, EnterAndTheButtonReadTheDatabaseAgain) {
    if (IsSkipped()) return;
    open();
    // A connection of its own, so its rows reach the page just by way of the database.
    db::Connection other;   // another workstation
    ASSERT_TRUE(openAgain(other));
    const QString f = QStringLiteral("女"), in = QStringLiteral("在院"), one = QStringLiteral("一病区");
    // The new stay belongs to D01, is in hospital and has the diagnosis 肺炎, so it passes the
    // default filters. Number, name and bed are what the steps vary.
    const auto admit = [&](const char* zyh, const char* name, const char* bed) {
        ASSERT_TRUE(insertStays(other, {{QString::fromLatin1(zyh), 1, QString::fromUtf8(name), f, in,
                                         QString::fromLatin1(bed), "01", "D01", "2024-03-09 08:00:00", "", false,
                                         "BA031", "肺炎", one, 33, 0, 0, ""}}));
    };
    const auto enter = [this](const char* box, const QString& text) {
        typeInto(box, text);
        QTest::keyClick(child<QLineEdit>(box), Qt::Key_Return);
    };
    // Adds the granted stays before comparing, as in the filter cases above.
    const auto shown = [this](QStringList found) {
        for (const QString& g : granted)
            if (!found.contains(g)) found << g;
        EXPECT_EQ(sorted(keys()).join(","), sorted(found).join(","));
        EXPECT_EQ(countLabel(), QString::number(found.size()) + QStringLiteral("人"));
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList found;
    };
    // The steps share one page and build on each other: filters stay typed and admitted stays stay
    // on file. Their order therefore matters, and a step taken out changes what the later ones
    // find.
    const std::vector<Step> steps = {
        {"a name", [&] { enter("Edit2", "张"); }, {"Z001/2"}},
        {"a stay admitted elsewhere, the same name again",
         [&] {
             // The name box already says 张 from the step before. Narrowing the stays already
             // loaded could not bring up Z031, so finding it takes a new read.
             admit("Z031", "张兰", "21");
             enter("Edit2", "张");
         },
         {"Z001/2", "Z031/1"}},
        {"a narrower name", [&] { enter("Edit2", "张兰"); }, {"Z031/1"}},
        {"the name cleared", [&] { enter("Edit2", ""); }, mine + QStringList{"Z031/1"}},
        {"Enter in the bed box with nothing changed",
         [&] {
             admit("Z032", "何芳", "22");
             enter("suiEdit1", "");
         },
         mine + QStringList{"Z031/1", "Z032/1"}},
        {"a diagnosis of the advanced panel",
         [&] {
             // 肺炎 fits Z004, whose diagnosis is 社区获得性肺炎, and the three stays admitted so far,
             // which get that diagnosis from admit.
             advanced();
             admit("Z033", "孔静", "23");
             enter("Edit3", "肺炎");
         },
         {"Z004/1", "Z031/1", "Z032/1", "Z033/1"}},
        {"a typed % stands for itself", [&] { enter("Edit3", "%"); }, {}},
        {"the button",
         [&] {
             // Emptying the box without Enter starts nothing by itself; the button below applies
             // it and also brings in Z034.
             typeInto("Edit3", "");
             admit("Z034", "严红", "24");
             click("suiImageButton6");
         },
         mine + QStringList{"Z031/1", "Z032/1", "Z033/1", "Z034/1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        shown(step.found);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// Gives null when the page has no action of that name, and the callers use the result directly.
QAction* menuEntry(Tfm_BrList* page, const char* name) { return page->findChild<QAction*>(QLatin1String(name)); }

// Checks the order of the cards, so the lists are compared unsorted. In the name and time orders,
// granted stays that the filter did not find follow at the end in grant order, Z017/1 before
// Z022/1; in the bed order they are sorted in with the others.
TEST_P(FilterOrderTest, BedTimeAndNameOrders) {
    if (IsSkipped()) return;
    open();
    // Numbered beds by number, other beds after them, cards without a bed last in statement order.
    const QStringList byBed = {"Z003/1", "Z002/1", "Z017/1", "Z007/1", "Z001/2",
                               "Z022/1", "Z004/1", "Z008/1", "Z005/1", "Z006/1"};
    EXPECT_EQ(keys().join(","), byBed.join(","));

    menuEntry(page.get(), "mniN3")->trigger();
    EXPECT_EQ(page->OrderMode(), 1);
    EXPECT_EQ(keys().join(","), QStringList({"Z004/1", "Z001/2", "Z002/1", "Z006/1", "Z007/1", "Z003/1", "Z008/1", "Z005/1",
                                   "Z017/1", "Z022/1"}).join(","));
    // A refresh puts the beds in order again; the name order still shapes the statement,
    // so the cards without a bed follow it.
    click("suiImageButton6");
    // The two cards without a bed have changed places against the first list: by name Z006/1 comes
    // before Z005/1.
    EXPECT_EQ(keys().join(","), QStringList({"Z003/1", "Z002/1", "Z017/1", "Z007/1", "Z001/2", "Z022/1", "Z004/1",
                                             "Z008/1", "Z006/1", "Z005/1"}).join(","));

    menuEntry(page.get(), "mni1")->trigger();
    EXPECT_EQ(keys().join(","), QStringList({"Z005/1", "Z006/1", "Z001/2", "Z007/1", "Z003/1", "Z002/1", "Z008/1", "Z004/1",
                                   "Z017/1", "Z022/1"}).join(","));
    // Choosing a state reads the list again, so the time order is triggered once more before it is
    // checked.
    choose(child<QComboBox>("ComboBox1"), "出院");
    menuEntry(page.get(), "mni1")->trigger();
    // None of the three granted stays is among the discharged ones found, so all three follow in
    // grant order: Z017/1, Z003/1, Z022/1.
    EXPECT_EQ(keys().join(","), QStringList({"Z001/1", "Z014/1", "Z012/1", "Z011/1", "Z017/1", "Z003/1", "Z022/1"}).join(","));
}

EMR_BOTH_ENGINES(FilterOrderTest);

}  // namespace
}  // namespace pattest
