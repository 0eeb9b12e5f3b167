#pragma once
// The records office main window on a demo database, logged in as 9001 (管理员), shown
// without a modal loop. The record page notes what it was asked to open, the orders sheet
// notes its stay, the three forms of the buttons note their opening.

#include "editor/Tfm_Edt_Bl.h"
#include "records/Tfm_main.h"
#include "tests/records/RecordsTest.h"
#include "tests/station/StayWindowFixture.h"

#include <QLabel>
#include <QStringList>

namespace recordstest {

class NotingPage : public Tfm_Edt_Bl {
public:
    NotingPage(QWidget* owner, QObject* mainWindow) : Tfm_Edt_Bl(owner, mainWindow, Station::RecordsOffice) {}
    using Tfm_Edt_Bl::OpenRecord;
    void SaveBeforeLeave() override {
        calls << QStringLiteral("SaveBeforeLeave ") + RecordNo;
        Tfm_Edt_Bl::SaveBeforeLeave();
    }
    void OpenRecord(const QString& blbh, const QString& ywyno) override {
        calls << QStringLiteral("OpenRecord %1 %2").arg(blbh, ywyno);
        Tfm_Edt_Bl::OpenRecord(blbh, ywyno);
    }
    void OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind) override {
        if (kind != MedicalRoot) calls << QStringLiteral("OpenRecord %1 %2 %3").arg(blbh, ywyno, kind);
        Tfm_Edt_Bl::OpenRecord(blbh, ywyno, kind);
    }
    inline static const QString MedicalRoot = QStringLiteral("住院病历");
    QStringList calls;
};

class NotingMain : public records::Tfm_main {
public:
    using Tfm_main::Tfm_main;
    NotingPage* Page() const { return static_cast<NotingPage*>(RecordPage()); }
    // The stay each orders sheet was made for.
    QStringList ordersMade;
    QStringList calls;

protected:
    Tfm_Edt_Bl* CreateRecordPage(QWidget* parent) override { return new NotingPage(parent, this); }
    QWidget* CreateOrdersSheet(QWidget* parent) override;
    void OpenScoring() override { calls << QStringLiteral("scoring"); }
    void OpenCodes() override { calls << QStringLiteral("codes"); }
    void OpenRules() override { calls << QStringLiteral("rules"); }
};

class RecordsMainFixture : public stationtest::StayWindowFixture<NotingMain, RecordsTest> {
protected:
    RecordsMainFixture() : StayWindowFixture(QStringLiteral("9001"), QStringLiteral("archivedesk")) {}

    // Makes a number current as the patient list does and sends 4002.
    void choose(const QString& zyh);
    // An inpatient record of the stay 2024000101 / 1; answers its BH.
    QString addRecord(const QString& item, const QString& name, const QString& zyh = QStringLiteral("2024000101"));
    // n chart days of the number.
    void addChartDays(int n, const QString& zyh);
    void click(const QString& text);
    int page() const;
    QString lastBox() const;
};

}  // namespace recordstest
