/*
 * Prepares administration tests on top of the shared doctor fixture: module options, users and
 * bitmaps go in, and two lookups find widgets by their visible text. The lookups return null when
 * nothing matches, so a test should check the result before using it.
 */
#include "tests/admin/AdminTest.h"

#include "admin/RightsPanel.h"

#include "platform/os/PasswordHash.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QGuiApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>

namespace admintest {

void AdminTest::SetUp() {
    DoctorTest::SetUp();
    // Closing the main window must not end the test program's event loops for good.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

TDMod::Options AdminTest::moduleOptions() const {
    TDMod::Options options = TDMod::Options::Administration();
    // Reports success without starting a process.
    options.startProgram = [](const QString&) { return true; };
    return options;
}

// The card number is stored hashed as the password, so a test logs in by typing the card twice. Of
// the four workstation flags only SysManager is 1.
void AdminTest::addAdministrator(const QString& card, const QString& name, const QVariant& zt, const QString& group) {
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, MM, zt, DoctorWorkStation, caredesk, SysManager,"
                        " archivedesk, qxzid) values (?, ?, '1', ?, ?, 0, 0, 1, 0, ?)")},
        {card, name, os::hashPassword(card), zt, group});
}

// QFile::copy doesn't overwrite, so a second call in the same folder fails. The assertion leaves
// only this helper; the calling test runs on unless it checks for a fatal failure.
void AdminTest::shipBitmaps() {
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QDir shipped(fixtures::binDir() + QStringLiteral("/data"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.BMP")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), folder + QStringLiteral("/data/") + name));
}

QCheckBox* AdminTest::right(admin::RightsPanel* panel, const QString& name) {
    for (const auto& g : panel->groups)
        for (QCheckBox* r : g.rights)
            if (r->text() == name) return r;
    return nullptr;
}

QListWidgetItem* AdminTest::entry(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return list->item(i);
    return nullptr;
}

}  // namespace admintest
