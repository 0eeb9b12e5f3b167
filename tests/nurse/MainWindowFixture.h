#pragma once
// The nurse main window on a demo database, logged in as 2001 (赵丽), shown without a modal
// loop. The record page, the reminders and the template management note their calls.

#include "editor/Tfm_Edt_Bl.h"
#include "nurse/Tfm_main.h"
#include "tests/nurse/NurseTest.h"
#include "tests/station/StayWindowFixture.h"

#include <QStringList>

namespace nursetest {

class NotingPage : public Tfm_Edt_Bl {
public:
    using Tfm_Edt_Bl::Tfm_Edt_Bl;
    using Tfm_Edt_Bl::OpenRecord;
    void SaveBeforeLeave() override {
        calls << QStringLiteral("SaveBeforeLeave ") + RecordNo;
        Tfm_Edt_Bl::SaveBeforeLeave();
    }
    void RzToolButton1Click() override {
        calls << QStringLiteral("Save ") + RecordNo;
        Tfm_Edt_Bl::RzToolButton1Click();
    }
    void OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind) override {
        calls << QStringLiteral("OpenRecord %1 %2 %3").arg(blbh, ywyno, kind);
        Tfm_Edt_Bl::OpenRecord(blbh, ywyno, kind);
    }
    void NewFromTemplate(const QString& gsbh, const QString& ywhdno) override {
        calls << QStringLiteral("NewFromTemplate %1 %2").arg(gsbh, ywhdno);
        Tfm_Edt_Bl::NewFromTemplate(gsbh, ywhdno);
    }
    void ClearRecord() override {
        calls << QStringLiteral("ClearRecord");
        Tfm_Edt_Bl::ClearRecord();
    }
    QStringList calls;
};

class NotingMain : public nurse::Tfm_main {
public:
    using Tfm_main::Tfm_main;
    NotingPage* Page() const { return static_cast<NotingPage*>(RecordPage()); }
    // The reminder's choice: empty, the dialog is cancelled.
    QString reminderZyh, reminderCount;
    QStringList calls;

protected:
    Tfm_Edt_Bl* CreateRecordPage(QWidget* parent) override { return new NotingPage(parent, this); }
    bool ChooseReminder(QString* zyh, QString* count) override {
        calls << QStringLiteral("ChooseReminder");
        if (reminderZyh.isEmpty()) return false;
        *zyh = reminderZyh;
        *count = reminderCount;
        return true;
    }
    void OpenTemplateManager() override {
        calls << QStringLiteral("OpenTemplateManager");
        if (realTemplateManager) Tfm_main::OpenTemplateManager();
    }

public:
    bool realTemplateManager = false;
};

class NurseMainFixture : public stationtest::StayWindowFixture<NotingMain, NurseTest> {
protected:
    NurseMainFixture() : StayWindowFixture(QStringLiteral("2001"), QStringLiteral("caredesk")) {}

    // Makes a stay current as the ward list does and sends 4002.
    void choose(const QString& zyh);
    // A record of the stay 2024000101 / 1 in the table; answers its BH.
    QString addRecord(const QString& table, const QString& item, const QString& name);
    // A nursing record of the stay with the demo template's body, which opens editable.
    QString addWrittenRecord(const QString& name);
    // Types at the end of the record page's body (the page counts as changed).
    void typeOnPage(const QString& text);
    // Boxes answered: the question of an unsaved record with `leave`, the others with 是.
    void answerLeaving(int leave);
    // n chart days of the stay, entered by the operator.
    void addChartDays(int n, const QString& op, const QString& zyh = QStringLiteral("2024000101"));
    void click(const QString& text);

    int leaveAnswer = 0;
};

}  // namespace nursetest
