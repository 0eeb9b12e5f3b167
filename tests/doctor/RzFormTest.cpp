/*
 * Drives the log viewer TFRM_RZ through its own widgets over rows the fixture writes straight into
 * EMR_RZ. Each case starts from the same six entries, placed around the database server's current
 * date so that both ends of the date range can be probed. The viewer is queried by clicking its
 * button, and its grid, footer, sort order and printed text are then compared with those rows. The
 * last case goes through the main window instead and checks only that its handler opens the
 * viewer.
 */
#include "doctor/TFRM_RZ.h"
#include "platform/print/PagePrinter.h"
#include "platform/querygrid/QueryGrid.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include "platform/print/PreviewDialog.h"
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

namespace {

// The main window's fixture, for its handler; the viewer itself needs only the data module.
class RzFormTest : public doctortest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        run({QStringLiteral("delete from EMR_RZ")});
        // The day comes from the database server, not from the local clock; the viewer's default
        // dates are compared with it below.
        today = dmod->db->GetServerTime().date();
        add("医生工作站", "病历", "新增", "新增病历 入院记录", "张明", QDateTime(today, QTime(9, 30)));
        // Midnight exactly: this entry sits on the lower bound of a query that starts today.
        add("医生工作站", "病历", "删除", "删除病历 病程记录", "李红", QDateTime(today, QTime(0, 0)));
        add("医生工作站", "模板", "修改", "修改模板", "张明", QDateTime(today, QTime(23, 59)));
        add("护士工作站", "体温单", "新增", "录入体温", "王芳", QDateTime(today.addDays(-1), QTime(12, 0)));
        // Midnight of tomorrow sits on the upper bound of the default range, while the next entry,
        // two days ahead, lies beyond it.
        add("护士工作站", "体温单", "新增", "明天的", "王芳", QDateTime(today.addDays(1), QTime(0, 0)));
        add("医生工作站", "病历", "新增", "后天的", "张明", QDateTime(today.addDays(2), QTime(8, 0)));
    }
    void add(const char* yj, const char* ej, const char* kind, const char* text, const char* who,
             const QDateTime& at) {
        run({QStringLiteral("insert into EMR_RZ (YJFL, EJFL, CZLX, RZRL, CZR, CZRNO, CZSJ) values (?, ?, ?, ?, ?, '1', ?)")},
            {QString::fromUtf8(yj), QString::fromUtf8(ej), QString::fromUtf8(kind), QString::fromUtf8(text),
             QString::fromUtf8(who), at});
    }
    // The choices of a box without its blank ones. The sort is by character code, so expected
    // lists must be written in that order, e.g. 张明, 李红, 王芳.
    static QStringList items(const QComboBox* box) {
        QStringList t;
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemText(i).isEmpty()) t << box->itemText(i);
        t.sort();
        return t;
    }
    // Texts of the log column, sorted because these checks are about which rows were found and not
    // about their order.
    static QStringList contents(const TFRM_RZ& form) {
        QStringList t = form.DBGridEh1->column(QStringLiteral("日志内容"));
        t.sort();
        return t;
    }
    QDate today;
};

TEST_P(RzFormTest, ListsHoldTheLoggedValuesAndQueryAtOnceShowsToday) {
    TFRM_RZ form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("日志"));
    EXPECT_EQ(items(form.cb_mainFL), (QStringList{QStringLiteral("医生工作站"), QStringLiteral("护士工作站")}));
    EXPECT_EQ(items(form.cb_EJFL), (QStringList{QStringLiteral("体温单"), QStringLiteral("模板"), QStringLiteral("病历")}));
    EXPECT_EQ(items(form.cb_kind), (QStringList{QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("新增")}));
    EXPECT_EQ(items(form.cb_CZR), (QStringList{QStringLiteral("张明"), QStringLiteral("李红"), QStringLiteral("王芳")}));
    EXPECT_EQ(form.AdvDateTimePicker1->date(), today);
    EXPECT_EQ(form.AdvDateTimePicker2->date(), today.addDays(1));
    // Opening the viewer fills the boxes but runs no query; the grid stays empty until the button
    // is clicked.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);

    QTest::mouseClick(form.suiButton1, Qt::LeftButton);
    EXPECT_EQ(form.DBGridEh1->titles(), (QStringList{QStringLiteral("工作站"), QStringLiteral("模块"), QStringLiteral("类型"),
                                                    QStringLiteral("日志内容"), QStringLiteral("操作人"),
                                                    QStringLiteral("操作时间")}));
    // The range runs from today 00:00 to tomorrow 00:00, both included: today's three entries and
    // 明天的 are found, yesterday's 录入体温 and 后天的 are not. That gives the 4 in the footer.
    EXPECT_EQ(contents(form), (QStringList{QStringLiteral("修改模板"), QStringLiteral("删除病历 病程记录"),
                                           QStringLiteral("新增病历 入院记录"), QStringLiteral("明天的")}));
    EXPECT_EQ(form.DBGridEh1->footer().mid(0, 2), (QStringList{QStringLiteral("小计:"), QStringLiteral("4")}));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(RzFormTest, FiltersByListsTypedTextsContentAndMidnightBounds) {
    TFRM_RZ form(nullptr);
    form.show();
    // One query: the four box texts, the text looked for in the content, and the date bounds as
    // days from today. An empty string sets no condition.
    struct Case {
        const char* yj;
        const char* ej;
        const char* kind;
        const char* who;
        const char* text;
        int fromDays, toDays;
        QStringList expected;
    } cases[] = {
        {"医生工作站", "", "", "", "", 0, 1, {"修改模板", "删除病历 病程记录", "新增病历 入院记录"}},
        {"", "病历", "新增", "", "", -1, 3, {"后天的", "新增病历 入院记录"}},
        {"", "", "", "张明", "病历", 0, 1, {"新增病历 入院记录"}},
        // Typed, in no list: still compared for equality.
        {"无此工作站", "", "", "", "", -1, 3, {}},
        {"", "", "", "", "%", -1, 3, {}},
        // Both bounds at midnight: only the 00:00 entry of a single day.
        {"", "", "", "", "", 0, 0, {"删除病历 病程记录"}},
        {"", "", "", "", "", -1, 0, {"删除病历 病程记录", "录入体温"}},
    };
    for (const Case& c : cases) {
        const std::pair<QComboBox*, const char*> lists[] = {
            {form.cb_mainFL, c.yj}, {form.cb_EJFL, c.ej}, {form.cb_kind, c.kind}, {form.cb_CZR, c.who}};
        for (const auto& [box, text] : lists) {
            // The form is shared by all cases, so what the case before typed has to go first.
            box->lineEdit()->clear();
            type(box->lineEdit(), QString::fromUtf8(text));
        }
        form.AdvEdit1->clear();
        type(form.AdvEdit1, QString::fromUtf8(c.text));
        form.AdvDateTimePicker1->setDate(today.addDays(c.fromDays));
        form.AdvDateTimePicker2->setDate(today.addDays(c.toDays));
        QTest::mouseClick(form.suiButton1, Qt::LeftButton);
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(contents(form), expected) << c.yj << c.ej << c.kind << c.who << c.text << c.fromDays << c.toDays;
        // The footer's second cell counts the rows found, 0 for an empty result too.
        EXPECT_EQ(form.DBGridEh1->footer().value(1), QString::number(expected.size()));
    }
}

TEST_P(RzFormTest, TitleClicksSortUpThenDownAndThePreviewShowsTheRows) {
    TFRM_RZ form(nullptr);
    form.show();
    // From yesterday to three days ahead covers all six entries, so sorting and printing work on
    // the full set.
    form.AdvDateTimePicker1->setDate(today.addDays(-1));
    form.AdvDateTimePicker2->setDate(today.addDays(3));
    QTest::mouseClick(form.suiButton1, Qt::LeftButton);
    ASSERT_EQ(form.DBGridEh1->rowCount(), 6);
    QHeaderView* header = form.DBGridEh1->table()->horizontalHeader();
    const int timeColumn = 5;
    // Clicks inside the title's left edge at half height. The click goes to the header's viewport,
    // which is the widget that takes the mouse in a Qt item view.
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    QStringList times = form.DBGridEh1->column(QStringLiteral("操作时间"));
    // The expected order is that of the shown texts, so it matches the order in time only while
    // the column's format sorts as text.
    std::sort(times.begin(), times.end());
    clickTitle(timeColumn);
    EXPECT_EQ(form.DBGridEh1->column(QStringLiteral("操作时间")), times);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(timeColumn);
    std::reverse(times.begin(), times.end());
    EXPECT_EQ(form.DBGridEh1->column(QStringLiteral("操作时间")), times);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // One flag for all titles: the next column goes on ascending.
    clickTitle(4);
    // By character code 张 comes before 李 and 王, so 张明 on top means ascending; descending would put
    // 王芳 there.
    EXPECT_EQ(form.DBGridEh1->column(QStringLiteral("操作人")).first(), QStringLiteral("张明"));

    int previews = 0;
    // Stands in for running the dialog: it counts previews and answers Rejected at once, so the
    // test does not wait for a user.
    printing::PagePrinter::setDialogRunner([&](QDialog& d) {
        if (dynamic_cast<printing::PreviewDialog*>(&d)) ++previews;
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(form.suiButton2, Qt::LeftButton);
    // The runner refers to the local counter and must be taken out before that goes out of scope.
    printing::PagePrinter::setDialogRunner({});
    EXPECT_EQ(previews, 1);
    const QString printed = form.DBGridEh1->tableDocument(QStringLiteral("日志"))->toPlainText();
    for (const char* text : {"新增病历 入院记录", "录入体温", "后天的", "小计:", "操作时间"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(RzFormTest, TheMainWindowsHandlerOpensTheViewer) {
    open();
    // The answer has to be in place before the handler is called, because a modal dialog keeps the
    // call from returning until it is closed.
    doctortest::ModalAnswer answer("TFRM_RZ", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    window->btn_ShowRzClick();
    EXPECT_EQ(answer.handled(), 1);
}

EMR_DOCTOR_ENGINES(RzFormTest);

}  // namespace
