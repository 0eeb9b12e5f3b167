/*
 * Opens the main windows of five programs one after another in a single process and checks that
 * each title reads product, version and then the program's own name. Each table row carries the
 * module options, a login card and a function that builds the window. For each row becomeProgram
 * first rebuilds the shared dmod on the same database, then a barcode socket is set up, and only
 * then is the window opened and its title compared. The administration program's about box is
 * checked too.
 */
#include "admin/Tfm_about.h"
#include "admin/Tfrm_AdmindeskMain.h"
#include "doctor/Tfm_main.h"
#include "nurse/Tfm_main.h"
#include "platform/os/ProgramInfo.h"
#include "records/Tfm_main.h"
#include "tests/doctor/DoctorTest.h"
#include "tests/fixtures/BarcodeSocket.h"
#include "update/TForm1.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class ProductTitle : public doctortest::DoctorTest {
protected:
    void SetUp() override {
        DoctorTest::SetUp();
        // Windows come and go during the test, and by default Qt quits the application when the
        // last one closes.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        // Also reached when the test ends before its own drop, for example through an exception;
        // after a full run it is a second call.
        fixtures::dropOwnBarcodeSocket();
        DoctorTest::TearDown();
    }
    // The data module of another program on the same database, logged in as card.
    void becomeProgram(TDMod::Options options, const QString& card) {
        // Reports success without launching anything. options is a copy, so the table's row stays
        // unchanged.
        options.startProgram = [](const QString&) { return true; };
        // The database is moved out before the old module is destroyed, otherwise it would go down
        // with it; the new module takes it over together with ConKind.
        std::unique_ptr<TDataBase> database = std::move(dmod->db);
        const int kind = dmod->ConKind;
        dmod.reset();
        dmod = std::make_unique<TDMod>(options);
        dmod->db = std::move(database);
        dmod->ConKind = kind;
        dmod->VersionText = options.fixedVersionText.isEmpty() ? os::programVersion() : options.fixedVersionText;
        ASSERT_TRUE(dmod->person.Load(card));
    }
};

TEST_P(ProductTitle, EveryProgramNamesOneProductAndVersionBeforeItsOwnName) {
    const QString product = QStringLiteral("PavrelEMR V") + os::programVersion();
    struct Shown {
        QString title;
        QStringList about;   // the about box's lines, where the program has one
    };
    const struct {
        const char* program;
        TDMod::Options options;
        const char* card;
        const char* station;   // the program's own name after the product
        // A function, not a ready window, because the window may only be built once becomeProgram
        // has switched dmod.
        std::function<Shown()> open;
    } programs[] = {
        {"emr", TDMod::Options::Doctor(), "1001", "医生工作站",
         [] { return Shown{Tfm_main().windowTitle(), {}}; }},
        {"caredesk", TDMod::Options::Nurse(), "2001", "住院护士工作站",
         [] { return Shown{nurse::Tfm_main().windowTitle(), {}}; }},
        {"archivedesk", TDMod::Options::RecordsOffice(), "9001", "病案管理工作站",
         [] { return Shown{records::Tfm_main().windowTitle(), {}}; }},
        {"admindesk", TDMod::Options::Administration(), "9001", "系统管理工作站",
         [] {
             Shown shown;
             // Receives the dialogs the main window would show, notes the about box's texts and
             // closes each with Rejected. shown is declared before main and so outlives it.
             admin::Tfrm_AdmindeskMain main(nullptr, {[&](QDialog& d) {
                                                          if (auto* about = qobject_cast<admin::Tfm_about*>(&d))
                                                              shown.about = QStringList{d.windowTitle(), about->name->text(),
                                                                                        about->lblver->text()};
                                                          return int(QDialog::Rejected);
                                                      },
                                                      {}});
             shown.title = main.windowTitle();
             QTest::mouseClick(main.bu_gyxt, Qt::LeftButton);
             return shown;
         }},
        {"Update", TDMod::Options::Doctor(), "1001", "检测更新", [] { return Shown{TForm1().windowTitle(), {}}; }},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        becomeProgram(p.options, QString::fromUtf8(p.card));
        // A failed ASSERT in becomeProgram leaves only that function, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
        fixtures::useOwnBarcodeSocket(QString::fromLatin1(p.program), this);
        const Shown shown = p.open();
        EXPECT_EQ(shown.title, product + QLatin1Char(' ') + QString::fromUtf8(p.station));
        if (QLatin1String(p.program) == QLatin1String("admindesk")) {
            EXPECT_EQ(shown.about, (QStringList{QStringLiteral("关于系统"), product,
                                                QStringLiteral("系统管理工作站版本：") + os::programVersion()}));
        }
        fixtures::dropOwnBarcodeSocket();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductTitle, ::testing::Values(db::Engine::Sqlite), doctortest::engineName);

}  // namespace
