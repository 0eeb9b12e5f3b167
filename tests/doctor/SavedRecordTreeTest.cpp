// A record saved for the first time from the record window's 保存 is in the main window's
// tree when the box says so: a record of a single item, and one of an item of several whose
// name is asked.

#include "core/EmrMessages.h"
#include "doctor/PatientRecordTree.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/Tfm_Input.h"
#include "platform/ui/WindowMessage.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace {

using doctortest::MainWindowFixture;

// Adds templates to the main window's fixture and sees to it that the dialog runner set by a case
// does not outlive it.
class SavedRecordTreeTest : public MainWindowFixture {
protected:
    // The runner is shared by the whole program and refers to a local of the test. Clearing it
    // here also covers a test left early by a failed ASSERT.
    void TearDown() override {
        richtext::CommandDialogs::setDialogRunner({});
        MainWindowFixture::TearDown();
    }
    // A template of the item with a line of body; answers its number.
    QString addTemplate(const QString& name, const QString& item, bool several) {
        richtext::Document body;
        QTextCursor c(body.part(richtext::Part::Body));
        body.insertText(c, QStringLiteral("正文"), 0);
        // IsSingle is given 1 for an item of several records and 0 for a single one, the reverse
        // of what its name suggests.
        run({QStringLiteral("insert into Emr_BlGSNew (GsMc, YWHDNO, IsSingle, kind, GsRL) values (?, ?, ?, 0, ?)")},
            {name, item, several ? 1 : 0, richtext::StoredForm::save(body)});
        // The insert does not name the number, so the highest one is taken as the new row's. This
        // holds while numbers grow and nothing else inserts.
        return value(QStringLiteral("select max(GSBH) from Emr_BlGSNew"));
    }
};

TEST_P(SavedRecordTreeTest, ARecordSavedTheFirstTimeIsInTheTreeWhenTheBoxSaysSo) {
    struct Case {
        const char* name;
        QString templateName, item;
        bool several;
        QString nameGiven;   // the name the dialog is answered with (several only)
    } cases[] = {
        {"a single record", QStringLiteral("出院小结"), QStringLiteral("1"), false, {}},
        {"one of several, named", QStringLiteral("日常病程"), QStringLiteral("11"), true, QStringLiteral("病程一")},
    };
    QStringList templates;
    // The templates are stored before the main window is opened.
    for (const Case& c : cases) templates << addTemplate(c.templateName, c.item, c.several);
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    ui::WindowMessage::send(window.get(), WM_EMR_PATIENTCHANGED);

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Answers the name dialog by filling in the case's name and pressing its button; other
        // dialogs are rejected.
        richtext::CommandDialogs::setDialogRunner([&c](QDialog& d) {
            auto* input = qobject_cast<Tfm_Input*>(&d);
            if (!input) return int(QDialog::Rejected);
            input->Edit1->setText(c.nameGiven);
            input->suiButton1Click();
            return input->result();
        });
        window->Editor()->NewRecordFromTemplate(templates[i]);
        emit window->RecordTree->ShowRecordPage();
        QCoreApplication::processEvents();
        Tfm_EditSub* page = window->Editor()->ActivePage();
        ASSERT_NE(page, nullptr);
        QTest::keyClicks(page->SRichViewEdit1, QStringLiteral("abc"));

        // An item of several is listed under the name given, e.g. 病程一, a single one under its
        // template's name, e.g. 出院小结.
        const QString shown = c.several ? c.nameGiven : c.templateName;
        QStringList whileTheBoxShows;
        // Reads the tree at the moment the success box is up, which shows that the record was
        // added before the message and not after it was closed.
        boxes->setAnswerer([&](ui::BoxRequest& r) {
            if (r.text.startsWith(QStringLiteral("保存成功"))) whileTheBoxShows = treeTexts();
            return int(ui::Ok);
        });
        QTest::mouseClick(window->Editor()->btn_Save, Qt::LeftButton);
        // The answerer writes to a list local to this round, so it goes before the round ends.
        boxes->setAnswerer(nullptr);

        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = '2024000101' and BLMC = ?"), {shown}), 1);
        EXPECT_TRUE(whileTheBoxShows.contains(shown)) << qPrintable(whileTheBoxShows.join('|'));
        EXPECT_TRUE(treeTexts().contains(shown)) << qPrintable(treeTexts().join('|'));
        // Saving also clears the editor's modified mark left by the typed text.
        EXPECT_FALSE(page->SRichViewEdit1->isModified());
    }
}

EMR_DOCTOR_ENGINES(SavedRecordTreeTest);

}  // namespace
