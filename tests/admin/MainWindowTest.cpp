/*
 * Drives the administration main window through its real widgets and checks tiles, menu buttons,
 * top band and leaving. The fixture empties both menu tables, and a test then inserts its own rows
 * before it constructs the window, because buttons and start tiles are checked straight after
 * construction. Dialogs and file opening go through hooks passed to the constructor, and message
 * boxes through the shared box recorder, so nothing blocks waiting for a user. Expected titles are
 * computed from the row codes and compared with the tiles that are not hidden.
 */
#include "admin/BmpButton.h"
#include "admin/Tfm_about.h"
#include "admin/Tfrm_AdmindeskMain.h"
#include "platform/os/ProgramInfo.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <QToolButton>

namespace {

class AdminMainWindowTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // A fatal assertion or a skip inside the base SetUp returns from that function alone, so
        // the state has to be tested here before anything relies on it.
        if (HasFatalFailure() || IsSkipped()) return;
        // The first-level buttons' bitmaps, beside the program as shipped.
        shipBitmaps();
        // The same holds for a fatal assertion inside the helper that copies the bitmaps.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        // Empty tables make exact tile and button counts possible. Items go before the menus they
        // refer to.
        run({QStringLiteral("delete from Emr_SecondMenu"), QStringLiteral("delete from Emr_FirstMenu")});
    }

    void addFirst(const QString& id, const QString& name) {
        run({QStringLiteral("insert into Emr_FirstMenu (firstmenuid, firstmenuname) values (?, ?)")}, {id, name});
    }
    // visible: 1, 0 or null.
    void addItem(const QString& code, const QString& first, const QVariant& visible, const QByteArray& image = {}) {
        // Title and info are derived from the code, so 0102 is titled 项0102, which titlesOf() and
        // the literal expectations rely on. An empty image is bound as a typed null, not as a
        // zero-length blob.
        run({QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname, secondmenuinfo,"
                            " secondmenuimage, visible) values (?, ?, ?, ?, ?, ?)")},
            {code, first, QStringLiteral("项") + code, QStringLiteral("说明") + code,
             image.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(image), visible});
    }

    // The titles of the shown tiles, in tile order.
    static QStringList shownTitles(const admin::Tfrm_AdmindeskMain& w) {
        // isHidden() reads the tile's own flag and so works on a window that was not shown;
        // isVisible() would be false for the children of such a window.
        QStringList titles;
        for (const auto& tile : w.Tiles())
            if (!tile.panel->isHidden()) titles << tile.title->text();
        return titles;
    }
    // Both ends are included and numbers are padded to four digits: 101 to 103 without 102 gives
    // 项0101 and 项0103.
    static QStringList titlesOf(int from, int to, const QList<int>& skip = {}) {
        QStringList titles;
        for (int i = from; i <= to; ++i)
            if (!skip.contains(i)) titles << QStringLiteral("项%1").arg(i, 4, 10, QLatin1Char('0'));
        return titles;
    }

    // A typed null int, which is bound as SQL NULL and so differs from a stored 0.
    const QVariant null = QVariant(QMetaType::fromType<int>());
};

// The limit of 30 is applied before visibility: the five rows not visible use up their places, 25
// tiles are shown, and 0131 does not move up to fill a gap.
TEST_P(AdminMainWindowTest, TheStartPageShowsTheVisibleAmongTheFirstThirtyInThreeColumns) {
    addFirst(QStringLiteral("01"), QStringLiteral("科室管理"));
    addFirst(QStringLiteral("02"), QStringLiteral("权限管理"));
    // 40 rows by code; among the first 30, 0105 and 0112 hidden, 0120 null, 0125 and 0130 hidden.
    const QList<int> hidden{105, 112, 125, 130}, nullVisible{120};
    // The first menu gets 0101 to 0120 and the second 0121 to 0140, so the 30 rows of the start
    // page cross the border between two menus.
    for (int i = 101; i <= 140; ++i)
        addItem(QString::number(i).rightJustified(4, QLatin1Char('0')), i <= 120 ? QStringLiteral("01") : QStringLiteral("02"),
                hidden.contains(i) ? QVariant(0) : nullVisible.contains(i) ? null : QVariant(1));
    admin::Tfrm_AdmindeskMain w;
    ASSERT_TRUE(w.BuildError().isEmpty()) << qPrintable(w.BuildError());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PavrelEMR V") + os::programVersion() + QStringLiteral(" 系统管理工作站"));
    // This counts the tiles that exist, not the 25 that are shown.
    EXPECT_EQ(w.Tiles().size(), 30);
    EXPECT_EQ(w.CurrentLayout(), admin::Tfrm_AdmindeskMain::ThreeColumns);
    EXPECT_EQ(shownTitles(w), titlesOf(101, 130, {105, 112, 120, 125, 130}));
    EXPECT_TRUE(w.lbl1->text().isEmpty());
    // Column width is an integer division, so the expectations must divide before they multiply.
    // With a width of 900 a column is 300: tiles start at 15, 315 and 615, are 250 wide, and the
    // fourth wraps to y = 70.
    const int width = w.pnl2->width();
    const QRect first = w.Tiles()[0].panel->geometry(), second = w.Tiles()[1].panel->geometry(),
                third = w.Tiles()[2].panel->geometry(), fourth = w.Tiles()[3].panel->geometry();
    EXPECT_EQ(first, QRect(15, 0, width / 3 - 50, 70));
    EXPECT_EQ(second.topLeft(), QPoint(width / 3 + 15, 0));
    EXPECT_EQ(third.topLeft(), QPoint(2 * (width / 3) + 15, 0));
    EXPECT_EQ(fourth.topLeft(), QPoint(15, 70));
    // The tile carries its row's texts and code.
    EXPECT_EQ(w.Tiles()[0].info->text(), QStringLiteral("说明0101"));
    EXPECT_EQ(w.Tiles()[0].code, QStringLiteral("0101"));
    // With 25 rows shown, the last of the 30 tiles has no row and must carry no code.
    EXPECT_TRUE(w.Tiles()[29].code.isEmpty());
}

// Escape, the close box and 退出系统 end the session only after the user says so.
TEST_P(AdminMainWindowTest, LeavingAsksFirst) {
    admin::Tfrm_AdmindeskMain w(nullptr);
    int answer = ui::No;
    // The answer is captured by reference, so changing the variable between two attempts changes
    // what the next box returns.
    boxes->setAnswerer([&](ui::BoxRequest&) { return answer; });
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Escape", [&] { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [&] { w.close(); }},
        {"退出系统", [&] { w.bu_tcxt->click(); }},
    };
    // Every way is tried with No and then with Yes. The Yes closes the window, hence the show() at
    // the start of each pass. Comparing with a one-element list also proves that the question is
    // not asked twice, for instance by the button and again by the close it causes.
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        w.show();
        QCoreApplication::processEvents();
        boxes->clear();
        answer = ui::No;
        leave();
        EXPECT_EQ(boxTexts(), QStringList{admin::Tfrm_AdmindeskMain::LeaveQuestion()});
        EXPECT_TRUE(w.isVisible());
        boxes->clear();
        answer = ui::Yes;
        leave();
        EXPECT_EQ(boxTexts(), QStringList{admin::Tfrm_AdmindeskMain::LeaveQuestion()});
        EXPECT_FALSE(w.isVisible());
    }
    // The answerer refers to a local variable of this test and must be gone before that variable
    // is.
    boxes->setAnswerer(nullptr);
}

TEST_P(AdminMainWindowTest, AFirstLevelClickShowsItsVisibleItemsInTwoColumns) {
    addFirst(QStringLiteral("01"), QStringLiteral("科室管理"));
    addFirst(QStringLiteral("08"), QStringLiteral("其他"));
    // Here visibility is applied before the limit, unlike on the start page: without the null
    // 0103, the 30 tiles reach up to 0131, and 0132 to 0136 fall off.
    for (int i = 1; i <= 36; ++i)
        addItem(QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("01"), i == 3 ? null : QVariant(1));
    addItem(QStringLiteral("0801"), QStringLiteral("08"), 1);
    addItem(QStringLiteral("0802"), QStringLiteral("08"), 0);
    // An id that only begins like the menu's is not its item.
    addItem(QStringLiteral("0899"), QStringLiteral("080"), 1);
    admin::Tfrm_AdmindeskMain w;
    ASSERT_TRUE(w.BuildError().isEmpty()) << qPrintable(w.BuildError());
    ASSERT_EQ(w.FirstButtons().size(), 2);
    // A menu such as 08 may lack pictures without a build error; its button is still created in
    // the second 45-pixel slot.
    EXPECT_TRUE(w.FirstButtons()[0]->HasBitmaps());
    EXPECT_FALSE(w.FirstButtons()[1]->HasBitmaps());
    EXPECT_EQ(w.FirstButtons()[1]->geometry(), QRect(0, 45, 137, 45));

    QTest::mouseClick(w.FirstButtons()[0], Qt::LeftButton);
    EXPECT_EQ(w.CurrentLayout(), admin::Tfrm_AdmindeskMain::TwoColumns);
    EXPECT_EQ(w.lbl1->text(), QStringLiteral("当前目录为：科室管理"));
    QStringList expected;
    for (int i = 1; i <= 31; ++i)
        if (i != 3) expected << QStringLiteral("项01%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(shownTitles(w), expected);
    // With a width of 800 a column is 400: tiles start at 25 and 425, are 325 wide, and the third
    // wraps to the next row.
    const int width = w.pnl2->width();
    EXPECT_EQ(w.Tiles()[0].panel->geometry(), QRect(25, 0, width / 2 - 75, 70));
    EXPECT_EQ(w.Tiles()[1].panel->geometry().topLeft(), QPoint(width / 2 + 25, 0));
    EXPECT_EQ(w.Tiles()[2].panel->geometry().topLeft(), QPoint(25, 70));

    // "08": a button without pictures that works as the others.
    QTest::mouseClick(w.FirstButtons()[1], Qt::LeftButton);
    EXPECT_EQ(w.lbl1->text(), QStringLiteral("当前目录为：其他"));
    // The 30 tiles of the previous menu must be hidden again, or their titles would appear here
    // too.
    EXPECT_EQ(shownTitles(w), QStringList{QStringLiteral("项0801")});
}

TEST_P(AdminMainWindowTest, HoveringNamesTheTileAndLightsIt) {
    addFirst(QStringLiteral("01"), QStringLiteral("科室管理"));
    addItem(QStringLiteral("0101"), QStringLiteral("01"), 1);
    addItem(QStringLiteral("0102"), QStringLiteral("01"), 1);
    admin::Tfrm_AdmindeskMain w;
    w.show();
    QLabel* click = w.Tiles()[1].click;
    // sendEvent() delivers synchronously, so the label can be checked at once without an event
    // loop.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(click, &enter);
    // Until a first-level button is clicked, the path starts with 主界面.
    EXPECT_EQ(w.lbl1->text(), QStringLiteral("当前目录为：主界面\\项0102"));
    EXPECT_FALSE(w.Tiles()[1].highlight->pixmap().isNull());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(click, &leave);
    EXPECT_TRUE(w.Tiles()[1].highlight->pixmap().isNull());
    // After a first-level click the menu's name leads.
    QTest::mouseClick(w.FirstButtons()[0], Qt::LeftButton);
    QCoreApplication::sendEvent(w.Tiles()[0].click, &enter);
    EXPECT_EQ(w.lbl1->text(), QStringLiteral("当前目录为：科室管理\\项0101"));
}

TEST_P(AdminMainWindowTest, PicturesTopBandAndBrokenMenus) {
    // A tile without a picture has an empty icon.
    QImage picture(48, 48, QImage::Format_RGB888);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory, since the column stores the bytes of an image file.
    picture.save(&buffer, "BMP");
    addItem(QStringLiteral("0101"), QStringLiteral("01"), 1, bytes);
    addItem(QStringLiteral("0102"), QStringLiteral("01"), 1);
    // No first-level menus: no buttons, the start tiles still show.
    {
        admin::Tfrm_AdmindeskMain w;
        EXPECT_TRUE(w.FirstButtons().isEmpty());
        // Both items name menu 01, which has no row, and the start page still lists them.
        EXPECT_EQ(shownTitles(w), (QStringList{QStringLiteral("项0101"), QStringLiteral("项0102")}));
        EXPECT_FALSE(w.Tiles()[0].icon->pixmap().isNull());
        // A 48-pixel picture centred in a 70-pixel tile starts at (70 - 48) / 2 = 11.
        EXPECT_EQ(w.Tiles()[0].icon->y(), 11);
        EXPECT_TRUE(w.Tiles()[1].icon->pixmap().isNull());
        EXPECT_TRUE(w.btn1->isHidden());

        QString aboutText, manual;
        // The first hook receives a dialog in place of running it and returns its result; the
        // second receives the path to open. Both write to locals declared before the window.
        admin::Tfrm_AdmindeskMain hooked(nullptr, {[&](QDialog& d) {
                                                        if (auto* about = qobject_cast<admin::Tfm_about*>(&d))
                                                            aboutText = d.windowTitle() + "|" + about->lblver->text();
                                                        return int(QDialog::Rejected);
                                                    },
                                                    [&](const QString& file) { manual = file; }});
        hooked.bu_gyxt->click();
        EXPECT_EQ(aboutText, QStringLiteral("关于系统|系统管理工作站版本：") + os::programVersion());
        // Without the manual's file the click says so; with it, the file is opened.
        const QString file = admin::Tfrm_AdmindeskMain::ManualFile();
        // A file left from an earlier run would make the first click succeed.
        QFile::remove(file);
        boxes->clear();
        hooked.bu_syzn->click();
        EXPECT_TRUE(manual.isEmpty());
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("未找到使用指南“%1”。").arg(QDir::toNativeSeparators(file))});
        // Opening a file for writing does not create its directory. The empty file is enough, as
        // the click needs it to exist.
        QDir().mkpath(QFileInfo(file).path());
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        hooked.bu_syzn->click();
        EXPECT_EQ(manual, file);
    }
    // A first-level id that is no whole number, or a missing bitmap, stops the window.
    addFirst(QStringLiteral("0x"), QStringLiteral("坏"));
    EXPECT_FALSE(admin::Tfrm_AdmindeskMain().BuildError().isEmpty());
    // The bad id has to go first, so that the next failure can come from the missing bitmap alone.
    run({QStringLiteral("delete from Emr_FirstMenu")});
    addFirst(QStringLiteral("02"), QStringLiteral("权限管理"));
    QFile::remove(folder + QStringLiteral("/data/qxglup.BMP"));
    EXPECT_FALSE(admin::Tfrm_AdmindeskMain().BuildError().isEmpty());
}

// The top band opens the menu editor for a system manager alone and the element groups;
// the user guide it opens is shipped beside the programs, in Chinese.
TEST_P(AdminMainWindowTest, TheTopBandOpensTheMenuEditorTheElementGroupsAndTheShippedGuide) {
    QStringList opened;
    admin::Tfrm_AdmindeskMain w(nullptr, {[&](QDialog& d) {
                                              // The meta-object name includes the namespace, which
                                              // is why the expected names start with admin::.
                                              opened << QString::fromLatin1(d.metaObject()->className());
                                              return int(QDialog::Rejected);
                                          },
                                          nullptr});
    w.show();
    EXPECT_EQ(w.bu_cdsz->text(), QStringLiteral("菜单设置"));
    EXPECT_EQ(w.bu_yszbj->text(), QStringLiteral("元素组编辑"));
    for (const QToolButton* b : {w.bu_syzn, w.bu_gyxt, w.bu_tcxt, w.bu_cdsz, w.bu_yszbj}) {
        EXPECT_TRUE(b->isVisible()) << qPrintable(b->text());
        // geometry() is in the coordinates of the button's parent, so this comparison suits
        // buttons placed directly on Panel1. The next check makes sure the caption is not cut off.
        EXPECT_TRUE(w.Panel1->rect().contains(b->geometry())) << qPrintable(b->text());
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << qPrintable(b->text());
    }
    QTest::mouseClick(w.bu_cdsz, Qt::LeftButton);
    QTest::mouseClick(w.bu_yszbj, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("admin::Tfm_menuset"), QStringLiteral("admin::Tfm_GroupEdt")}));

    // Without the system-management flag the menu stays closed.
    run({QStringLiteral("update EMR_YHB set SysManager = 0 where GZKH = '9001'")});
    opened.clear();
    boxes->clear();
    // The flag was cleared in the database while the window stayed open and the person was not
    // reloaded, so the refusal shows that the right is looked up at the click.
    QTest::mouseClick(w.bu_cdsz, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(boxes->shown().isEmpty()) << "the refusal is said";

    QFile guide(fixtures::binDir() + QStringLiteral("/data/使用指南.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << qPrintable(guide.fileName());
    const QString text = QString::fromUtf8(guide.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<title>电子病历系统使用指南</title>")));
    // Reads the shipped file itself, not the window: the guide must mention each workstation and
    // the update section.
    for (const char* part : {"系统管理工作站", "医生工作站", "护士工作站", "病案管理工作站", "版本更新"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// Tests declared with TEST_P run only when their suite is instantiated, so this line must name the
// fixture.
EMR_DOCTOR_ENGINES(AdminMainWindowTest);

}  // namespace
