#pragma once
// The main window on a demo database, logged in as 1001 (张明, 内科), shown without a modal
// loop. The side panels' loaders note their calls; the barcode socket gets a name of its
// own for each test.

#include "doctor/Tfm_main.h"
#include "tests/doctor/DoctorTest.h"

#include <QStringList>
#include <memory>

class QTreeWidgetItem;
class Tfm_EditSub;

namespace doctortest {

// Tfm_main with the side panels' loaders noted instead of run, or noted and run when
// runsLoaders is set (the panels' own tests).
class NotingMain : public Tfm_main {
public:
    using Tfm_main::Tfm_main;
    void AdvEdit1Change() override {
        calls << QStringLiteral("AdvEdit1Change ") + SubTemplateFilter;
        if (runsLoaders) Tfm_main::AdvEdit1Change();
    }
    void LoadTypicalCases(const QString& department, int kind) override {
        calls << QStringLiteral("LoadTypicalCases %1 %2").arg(department).arg(kind);
        if (runsLoaders) Tfm_main::LoadTypicalCases(department, kind);
    }
    void LoadDataGroup(const QString& id) override {
        calls << QStringLiteral("LoadDataGroup ") + id;
        if (runsLoaders) Tfm_main::LoadDataGroup(id);
    }
    void LoadDocDataGroups() override {
        calls << QStringLiteral("LoadDocDataGroups");
        if (runsLoaders) Tfm_main::LoadDocDataGroups();
    }
    QStringList calls;
    bool runsLoaders = false;
};

class MainWindowFixture : public DoctorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window (after the switches and settings a test wants) and shows it; with
    // realLoaders set its side panels load for real.
    void open();
    // Makes a stay current as the patient list does.
    void choose(const QString& zyh, const QString& name);
    // A record of the stay 2024000101 / 1; answers its BH.
    QString addRecord(const QString& item, const QString& name);
    // A new record of that stay (陈建国, 男) opened on the editor page; the page.
    Tfm_EditSub* openRecordOfFirstStay(const QString& item, const QString& name);
    // Texts of the record tree, depth first.
    QStringList treeTexts() const;
    QString selectedTreeText() const;
    // The patient panel's value of a row.
    QString panelValue(int row) const;

    std::unique_ptr<NotingMain> window;
    bool realLoaders = false;
    QString socketName;
};

}  // namespace doctortest
