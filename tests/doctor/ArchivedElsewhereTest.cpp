// A stay archived at the records office while the doctor works on it: the main window says
// so within the tree's watch interval (with how to keep what was typed), the patient list's
// card shows it and the desk takes the flag; an archiving of another listed stay shows
// when the doctor comes back to this window. This desk's own archiving warns nobody.
#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "doctor/PatientRecordTree.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "patients/PatientCardModel.h"
#include "patients/StayDocumentsWatch.h"
#include "patients/Tfm_BrList.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/WindowMessage.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

using doctortest::MainWindowFixture;

class ArchivedElsewhereTest : public MainWindowFixture {
protected:
    void archiveElsewhere(const QString& zyh, int archived = 1) {
        db::Connection other;
        ASSERT_TRUE(openAgain(other));
        db::Query q(&other);
        q.setSql(QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = ? where ZhuYuanNo = ? and RuYuanCount = 1"));
        q.setValues({archived, zyh});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }
    // Whether the list's card of that stay shows "已归档".
    bool cardArchived(const QString& zyh) const {
        const PatientCardModel* model = window->BrList()->CardModel();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->card(i)->ZhuYuanNo == zyh) return model->index(i, 0).data(PatientCardModel::ArchivedRole).toBool();
        ADD_FAILURE() << "no card of " << zyh.toStdString();
        return false;
    }
    QString warning() const {
        for (const QString& t : boxTexts())
            if (t.contains(QStringLiteral("已在其他工作站归档"))) return t;
        return {};
    }
    static constexpr int kWait = 3 * StayDocumentsWatch::IntervalMs;
};

TEST_P(ArchivedElsewhereTest, TheOpenRecordIsWarnedAndTheCardShowsIt) {
    struct Case {
        const char* name;
        bool typed;
        QString warning;
    } cases[] = {
        {"nothing typed", false, QStringLiteral("患者[陈建国]已在其他工作站归档，打开的病历不能再保存。")},
        {"typed", true,
         QStringLiteral("患者[陈建国]已在其他工作站归档，打开的病历不能再保存。\n"
                        "已录入的内容不会丢失：点击“保存”时可以复制到剪贴板或另存为文件。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        archiveElsewhere(QStringLiteral("2024000101"), 0);
        open();
        Tfm_EditSub* page = openRecordOfFirstStay(QStringLiteral("1"), QStringLiteral("入院记录"));
        ASSERT_NE(page, nullptr);
        ui::WindowMessage::send(window.get(), WM_EMR_PATIENTCHANGED);
        window->BrList()->ShowCurrentPatient();
        ASSERT_FALSE(cardArchived(QStringLiteral("2024000101")));
        if (c.typed) QTest::keyClicks(page->SRichViewEdit1, QStringLiteral("abc"));
        boxes->clear();
        archiveElsewhere(QStringLiteral("2024000101"));
        // By the timer, as the doctor would see it.
        QTRY_VERIFY_WITH_TIMEOUT(!warning().isEmpty(), kWait);
        EXPECT_EQ(warning(), c.warning);
        EXPECT_EQ(boxes->shown().size(), 1);
        EXPECT_TRUE(dmod->GuiDang);
        EXPECT_TRUE(cardArchived(QStringLiteral("2024000101")));
        auto* archive = window->BrList()->ActionBar()->findChild<QPushButton*>(QStringLiteral("btn_GuiDan"));
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->text(), QStringLiteral("病历反归档"));
        // Said once.
        QTest::qWait(StayDocumentsWatch::IntervalMs + 500);
        EXPECT_EQ(boxes->shown().size(), 1);
        EXPECT_EQ(page->SRichViewEdit1->isModified(), c.typed);
        window.reset();
    }
}

TEST_P(ArchivedElsewhereTest, ThisDesksOwnArchivingWarnsNobody) {
    open();
    Tfm_EditSub* page = openRecordOfFirstStay(QStringLiteral("1"), QStringLiteral("入院记录"));
    ASSERT_NE(page, nullptr);
    ui::WindowMessage::send(window.get(), WM_EMR_PATIENTCHANGED);
    // As the archive action does after its write.
    archiveElsewhere(QStringLiteral("2024000101"));
    dmod->GuiDang = true;
    boxes->clear();
    auto* watch = window->RecordTree->findChild<StayDocumentsWatch*>();
    watch->Check();
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_TRUE(cardArchived(QStringLiteral("2024000101")));
}

TEST_P(ArchivedElsewhereTest, AnotherListedStayShowsArchivedWhenTheWindowComesBack) {
    open();
    ASSERT_FALSE(cardArchived(QStringLiteral("2024000102")));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY(QApplication::focusWindow() == elsewhere.windowHandle());
    archiveElsewhere(QStringLiteral("2024000102"));
    EXPECT_FALSE(cardArchived(QStringLiteral("2024000102")));
    window->activateWindow();
    QTRY_VERIFY(cardArchived(QStringLiteral("2024000102")));
    // Un-archived there: the card follows too.
    elsewhere.activateWindow();
    QTRY_VERIFY(QApplication::focusWindow() == elsewhere.windowHandle());
    archiveElsewhere(QStringLiteral("2024000102"), 0);
    window->activateWindow();
    QTRY_VERIFY(!cardArchived(QStringLiteral("2024000102")));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

EMR_DOCTOR_ENGINES(ArchivedElsewhereTest);

}  // namespace
