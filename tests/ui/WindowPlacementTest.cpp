// Windows kept on the screen they open on.

#include "platform/ui/WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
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

}  // namespace
