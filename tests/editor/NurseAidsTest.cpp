// What the nurse and records office record pages take from elsewhere: the nurse's template
// management, whose edited template is the one a new nursing record is made from, and the
// workstation's own ICD-10 pick behind "ICD-10国际编码"; on both engines.
#include "tests/editor/EdtBlFixture.h"

#include "design/TFm_MbXj.h"
#include "design/Tfm_BaseMbEdt.h"
#include "references/ReferenceGrid.h"
#include "references/Tfm_ICD10.h"

#include <QAction>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace edtbltest;

// Chinese reaches a widget as an input method commits it.
void commit(QWidget* target, const QString& text) {
    target->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers the event before it returns, so the event may live on the stack and
    // callers can look at the result at once.
    QCoreApplication::sendEvent(target, &event);
}

// Adds helpers that write templates and ICD-10 codes straight into their tables, for tests that
// then work the forms as a user would. Modal dialogs go to a dialog runner, which shows the form,
// acts on it and returns its result. The runner outlives the call and captures test locals by
// reference, so each test sets it back to null as soon as the triggering click or action returns.
class NurseAids : public EdtBlTest {
protected:
    // Files a template under the item given, which need not be a nursing one, and returns the
    // row's key for NewFromTemplate. The body and the XML column are made from the same sidecar
    // object, so the two belong together.
    QString putNursingTemplate(const QString& name, const QString& item, int kind) {
        TDoc sidecar;
        sidecar.GUID = QStringLiteral("TPL");
        const QByteArray body = templateBody(sidecar);
        return putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", name},
                                                      {"YWHDNO", item},
                                                      {"kind", kind},
                                                      {"Zhxgr", QStringLiteral("赵丽")},
                                                      {"Sort", 0},
                                                      {"GsRL", body},
                                                      {"XML", sidecar.SidecarBytes()}});
    }
    // One chain of three levels: big kind 02 holds kind 5, and kind 5 holds the code C16.9. The
    // code row repeats both keys.
    void putCodes() {
        putRow(QStringLiteral("EMR_ICD10BIGKIND"), {{"bigkindcode", "02"}, {"bigkindNAME", QStringLiteral("肿瘤")}});
        putRow(QStringLiteral("EMR_ICD10kind"), {{"id", 5},
                                                {"parentid", "-1"},
                                                {"KindName", QStringLiteral("恶性肿瘤")},
                                                {"Bigkindcode", "02"}});
        putRow(QStringLiteral("EMR_ICD10"), {{"ID", 51},
                                            {"ICD10", "C16.9"},
                                            {"ICD10Name", QStringLiteral("胃恶性肿瘤")},
                                            {"ICD10HeadPY", "WEXZL"},
                                            {"KindID", 5},
                                            {"BigKindCode", "02"}});
    }
    // Puts the caret behind the last character, so a picked text must show up as the old text plus
    // the pick.
    void caretAtEnd() {
        QTextCursor c(body().document()->part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        body().setTextCursor(c);
    }
};

TEST_P(NurseAids, TheNursesTemplateManagementEditsTheTemplateANewRecordIsMadeFrom) {
    const QString mine = putNursingTemplate(QStringLiteral("夜班护理记录"), Item, 2);
    // Its name also contains 夜班, so a search that ignored the item would find two rows instead of
    // one.
    putNursingTemplate(QStringLiteral("夜班病程记录"), QStringLiteral("11"), 2);   // not a nursing item
    Tfm_BaseMbEdt form(nullptr, Tfm_BaseMbEdt::Options::Nurse());
    // isVisible is false for every child of a hidden window, so the check on btn_webmb means
    // something only once the form is shown.
    form.show();
    QStringList roots;
    for (int i = 0; i < form.TreeView1->topLevelItemCount(); ++i) roots << form.TreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, (QStringList{QStringLiteral("标准模板"), QStringLiteral("个人模板")}));
    EXPECT_FALSE(form.btn_webmb->isVisible());

    // The name search looks through the nursing items' templates.
    commit(form.Edit1, QStringLiteral("夜班"));
    ASSERT_EQ(form.Rows().size(), 1);
    EXPECT_EQ(form.Rows().first().gsmc, QStringLiteral("夜班护理记录"));
    // Makes the found template the current row, the one the edit button is to open.
    form.DBGridEh1->setCurrentCell(0, 0);

    // 编辑模板: the designer adds a sentence and saves.
    int designed = 0;
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        auto* designer = qobject_cast<TFm_MbXj*>(&d);
        // Dialogs other than the designer are turned down, so an unexpected one neither blocks the
        // test nor counts as designed.
        if (!designer) return int(QDialog::Rejected);
        ++designed;
        designer->show();
        QTextCursor c(designer->SRichViewEdit1->document()->part(richtext::Part::Body));
        // Moves to the end so that the sentence is added after the template's text and replaces
        // nothing.
        c.movePosition(QTextCursor::End);
        designer->SRichViewEdit1->setTextCursor(c);
        commit(designer->SRichViewEdit1, QStringLiteral("夜间体温平稳。"));
        QAction* save = designer->findChild<QAction*>(QStringLiteral("actSave"));
        // Should the action be missing, nothing is saved and the check for the one saved message
        // fails.
        if (save) save->trigger();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(form.suiButton4, Qt::LeftButton);
    richtext::CommandDialogs::setDialogRunner(nullptr);
    ASSERT_EQ(designed, 1);
    // The designer's 保存 says it saved, and nothing else is said.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功！")}) << qPrintable(shownTexts().join('|'));

    // A new nursing record from it has the sentence, and the template's elements filled in.
    Tfm_Edt_Bl* p = open();
    // Uses the key returned when the row was first written, so the sentence can appear only if the
    // designer saved into that same template.
    p->NewFromTemplate(mine, Item);
    EXPECT_TRUE(plainText().contains(QStringLiteral("夜间体温平稳。"))) << qPrintable(plainText());
    // The element holds the patient's name, so the new record is filled in and is more than a copy
    // of the template.
    EXPECT_EQ(textOf("K-NAME"), QStringLiteral("张三"));
}

TEST_P(NurseAids, EachWorkstationsPickInsertsWhatItsChoiceSays) {
    putCodes();
    const QString gsbh = putNursingTemplate(QStringLiteral("一般护理记录"), Item, 0);
    struct Case {
        const char* name;
        Tfm_Edt_Bl::Station station;
        bool code;        // the nurse's "插入内容:" choice
        bool cancel;      // "退出" in place of the insert button
        QString picked;
    } cases[] = {
        {"nurse, name", Tfm_Edt_Bl::Station::Nurse, false, false, QStringLiteral("胃恶性肿瘤")},
        {"nurse, code", Tfm_Edt_Bl::Station::Nurse, true, false, QStringLiteral("C16.9")},
        {"nurse, cancelled", Tfm_Edt_Bl::Station::Nurse, false, true, QString()},
        {"records office", Tfm_Edt_Bl::Station::RecordsOffice, false, false, QStringLiteral("胃恶性肿瘤")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool nurse = c.station == Tfm_Edt_Bl::Station::Nurse;
        Tfm_Edt_Bl* p = open(c.station);
        // The nurse's page needs a record to insert into; the records office page is used as it
        // opens.
        if (nurse) p->NewFromTemplate(gsbh, Item);
        caretAtEnd();
        const QString before = plainText();
        QString captions, picked;
        bool openAfterDoubleClick = false;
        richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
            auto* f = qobject_cast<Tfm_ICD10*>(&d);
            if (!f) return int(QDialog::Rejected);
            // Shown first, because the captions below depend on which widgets are visible.
            f->show();
            // A hidden widget leaves its place empty, so the bars still tell which one is absent.
            // The records office form gives "插入|退出|||": no search button, no choice of content, no
            // toolbar.
            captions = f->suiButton1->text() + QLatin1Char('|') + f->suiButton2->text() + QLatin1Char('|') +
                       (f->btn_find->isVisible() ? f->btn_find->text() : QString()) + QLatin1Char('|') +
                       (f->RadioGroup1->isVisible() ? f->RadioGroup1->title() : QString()) + QLatin1Char('|') +
                       (f->RzToolbar1->isVisible() ? QStringLiteral("tools") : QString());
            commit(f->suiEdit1, QStringLiteral("C16"));
            // The nurse's form searches when its button is clicked, while the other has narrowed
            // its list by the time the text is committed.
            if (nurse) QTest::mouseClick(f->btn_find, Qt::LeftButton);
            // Without exactly one row there is no certain cell to click. Leaving here keeps
            // openAfterDoubleClick false, so the test fails below.
            if (f->DBGrid1->rowCount() != 1) return int(QDialog::Rejected);
            // A double click picks nothing in either form.
            const QRect cell = f->DBGrid1->visualItemRect(f->DBGrid1->item(0, 0));
            QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            openAfterDoubleClick = f->isVisible() && f->result() != QDialog::Accepted;
            if (c.code) QTest::mouseClick(f->rb_code, Qt::LeftButton);
            QTest::mouseClick(c.cancel ? f->suiButton2 : f->suiButton1, Qt::LeftButton);
            // Read inside the runner, while the form still exists; after a cancel it must be
            // empty.
            picked = f->PickedText;
            return f->result();
        });
        p->Commands->ICD101->trigger();
        richtext::CommandDialogs::setDialogRunner(nullptr);
        EXPECT_EQ(captions, nurse ? QStringLiteral("插  入|退  出|查 询|插入内容:|") : QStringLiteral("插入|退出|||"));
        EXPECT_TRUE(openAfterDoubleClick);
        EXPECT_EQ(picked, c.picked);
        // The nurse's page takes it at the caret; the records office's pages are read only.
        EXPECT_EQ(plainText(), nurse ? before + c.picked : before);
    }
}

EMR_DOC_BOTH_ENGINES(NurseAids);

}  // namespace
