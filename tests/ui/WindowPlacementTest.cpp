// Windows kept on the screen they open on; dialogs centred on their owner.

#include "platform/ui/WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, AFrameIsMovedInAsLittleAsItTakes) {
    const QRect area(0, 0, 1280, 800);
    const struct {
        const char* name;
        QRect frame, kept;
    } cases[] = {
        {"inside", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"title bar above the top", {116, -29, 1088, 764}, {116, 0, 1088, 764}},
        {"off the right and the bottom", {1100, 700, 400, 300}, {880, 500, 400, 300}},
        {"off the left", {-500, 200, 400, 300}, {0, 200, 400, 300}},
        {"taller than the area", {50, -40, 600, 900}, {50, 0, 600, 900}},
        {"wider and off screen", {2000, 3000, 1500, 300}, {0, 500, 1500, 300}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::KeptOnScreen(c.frame, area), c.kept) << c.name;
}

// A dialog placed off the screen (as a login form once came back after 退出) is brought
// back when it shows.
TEST(WindowPlacement, AWindowShownOffTheScreenComesBackOnIt) {
    ui::KeepWindowsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.move(area.right() + 500, area.top() - 400);
    dialog.show();
    QTest::qWait(250);
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
    dialog.hide();
    dialog.move(area.left() - 1000, area.top() + 10);
    dialog.show();
    QTest::qWait(250);
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
}

// The password form the login opens stands in the middle of the login, each time it shows;
// one the user moves stays where it was put, and one without an owner shown stands in the
// middle of the screen.
TEST(WindowPlacement, ADialogStandsInTheMiddleOfItsOwnerEachTimeItShows) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.left() + 40, area.top() + 30, 520, 420);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(200, 150);
    ui::KeepCentredOnOwner(&dialog);
    ui::KeepCentredOnOwner(&dialog);   // a second call adds nothing
    const auto offCentre = [&](const QRect& of) {
        const QPoint off = dialog.frameGeometry().center() - of.center();
        return off.manhattanLength();
    };
    dialog.show();
    QTest::qWait(250);
    EXPECT_LE(offCentre(owner.frameGeometry()), 1);
    dialog.hide();
    owner.move(area.left() + 150, area.top() + 90);
    dialog.show();
    QTest::qWait(250);
    EXPECT_LE(offCentre(owner.frameGeometry()), 1) << "centred on the owner where it is now";
    dialog.hide();
    dialog.show();
    const QPoint put = dialog.pos() + QPoint(-37, 23);
    dialog.move(put);
    QTest::qWait(250);
    EXPECT_EQ(dialog.pos(), put) << "moved by the user";
    dialog.hide();
    owner.hide();
    dialog.show();
    QTest::qWait(250);
    EXPECT_LE(offCentre(area), 1) << "no owner shown";
}

}  // namespace
