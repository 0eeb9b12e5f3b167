/*
 * Drives the doctor's main window as a user or a child window would, by toolbar and menu actions,
 * mouse clicks, keys and window messages, then checks the widgets, the message boxes and the
 * database rows. A test prepares rows, switches and dmod first, then calls open(), since the
 * window takes its layout from them at start, and after that picks a stay with choose() or a
 * click. Shared state is dmod, the settings file, the recorded boxes and the one window, so loops
 * over cases reset the window before the next open(). Forms that run modally are handled by a
 * ModalAnswer, which has to exist before the action that opens the form, because that call returns
 * only after the form has closed.
 */
#include "platform/os/ProgramInfo.h"
#include "chart/TTWD.h"
#include "chart/Tfm_twd.h"
#include "core/ConfigManage.h"
#include "core/EmrMessages.h"
#include "core/TF_AQGZKL.h"
#include "platform/ui/Tfm_Input.h"
#include "doctor/Tfm_emrinfo.h"
#include "doctor/PatientPanel.h"
#include "doctor/PatientRecordTree.h"
#include "editor/Tfm_Edit.h"
#include "orders/Tfm_YiZhu.h"
#include "patients/Tfm_BrList.h"
#include "shell/WorkstationStatusBar.h"
#include "references/ReferenceGrid.h"
#include "references/TBG_Fmain.h"
#include "references/Tfm_ICD10.h"
#include "references/Tfm_YaoPinList.h"
#include "references/Tfm_zlgf.h"
#include "platform/ui/NoticeWindow.h"
#include "platform/ui/ToolPanelTab.h"
#include "platform/ui/WindowMessage.h"
#include "shell/Tfm_checkpower.h"
#include "tests/doctor/MainWindowFixture.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <stdexcept>

namespace {

using doctortest::MainWindowFixture;
using ui::WindowMessage;

// The helpers look actions up by object name, so the checks do not depend on captions or icons.
class MainWindowTest : public MainWindowFixture {
protected:
    // Answers the names in the order of the toolbar's actions, so comparing with a list checks the
    // order as well as the choice. Separators carry the button's name plus "_sep" and are left out
    // here; separatorShown() reads those.
    QStringList shownButtons() const {
        QStringList names;
        for (QAction* a : window->AdvToolBar1->actions())
            if (a->isVisible() && a->objectName().startsWith(QLatin1String("btn_")) &&
                !a->objectName().endsWith(QLatin1String("_sep")))
                names << a->objectName();
        return names;
    }
    // The action found is dereferenced at once, so the button named must have a "_sep" partner in
    // the window.
    bool separatorShown(const QString& button) const {
        return window->findChild<QAction*>(button + QStringLiteral("_sep"))->isVisible();
    }
    // Handling is synchronous: the tests check the outcome on the next line without running the
    // event loop. An lParam of 0 means that the message carries no value, which 4014 treats
    // differently from one with an id.
    void send(int message, qintptr lParam = 0) { WindowMessage::send(window.get(), message, 0, lParam); }
};

TEST_P(MainWindowTest, OpensOnThePatientListWithTheUserAndNoPatient) {
    // A stay and an open record page are left over in dmod on purpose before the window exists.
    // The checks further down that both are gone would prove nothing if they had been empty from
    // the start.
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    dmod->RecordPageOpen = true;
    open();
    // The version is taken from the program itself, so raising it does not break this check.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PavrelEMR V") + os::programVersion() + QStringLiteral(" 医生工作站"));
    EXPECT_EQ(window->RzStatusBar->RzStatusPane1->text(), QStringLiteral("工作人员:张明  工作科室:内科"));
    EXPECT_EQ(window->RzStatusBar->RzStatusPane2->text(), QStringLiteral("系统时间:"));
    // The clock's text changes while the test runs, so only its presence can be checked.
    EXPECT_FALSE(window->RzStatusBar->RzClockStatus1->text().isEmpty());
    // The window starts with no patient and no record opened.
    EXPECT_TRUE(dmod->ZhuYuanNo.isEmpty());
    EXPECT_FALSE(dmod->RecordPageOpen);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    ASSERT_NE(window->BrList(), nullptr);
    ASSERT_NE(window->Editor(), nullptr);
    // The patient list and the editor live inside the panels of the two pages, not as windows of
    // their own.
    EXPECT_EQ(window->BrList()->parentWidget(), window->Pl_BrList);
    EXPECT_EQ(window->Editor()->parentWidget(), window->Pl_BrEdt);
    EXPECT_TRUE(window->BrList()->isVisible());
    EXPECT_FALSE(window->spnl1->isVisible());
    EXPECT_EQ(window->RecordTree->TreeView1->topLevelItemCount(), 0);
    // The record list is out and locked; the record page's panels are in.
    EXPECT_TRUE(window->AdvToolPanelTab2->IsRolledOut(0));
    EXPECT_TRUE(window->AdvToolPanelTab2->IsLocked());
    EXPECT_EQ(window->AdvToolPanelTab2->Caption(0), QStringLiteral("病历列表"));
    // OpenPanel() answers -1 when no panel is rolled out, so the three panels of the record page
    // start as tabs only.
    EXPECT_EQ(window->AdvToolPanelTab1->OpenPanel(), -1);
    const QStringList right = {window->AdvToolPanelTab1->Caption(0), window->AdvToolPanelTab1->Caption(1),
                               window->AdvToolPanelTab1->Caption(2)};
    EXPECT_EQ(right, (QStringList{QStringLiteral("选择典型病例"), QStringLiteral("插入子模板"),
                                  QStringLiteral("调用数据组")}));
    EXPECT_EQ(window->spnl1->advstrngrd1->item(0, 0)->text(), QStringLiteral("姓         名:"));
}

// Two notices of services that are off stand one under the other, each whole, and the
// other panes keep their texts whole too; one said twice shows once.
TEST_P(MainWindowTest, TwoNoticesInTheStatusBarAreNotCut) {
    open();
    // A fixed, rather narrow size, so the result does not depend on the screen. The panes have to
    // share this width with two long notices.
    window->resize(1024, 737);
    const QString port = QStringLiteral("消息端口8100已被占用，收不到质控消息");
    const QString barcode = QStringLiteral("条码选病人未启用（本机的用户文件夹不可写：/run/user/1000/emr-barcode）");
    window->SayInStatusBar(port);
    window->SayInStatusBar(barcode);
    // The repeat comes after a different notice, so comparing with only the last text would not be
    // enough to drop it. The expected text keeps the order in which the notices were first said.
    window->SayInStatusBar(port);
    // The new texts change the size the panes ask for; the layout has to run before their geometry
    // is measured.
    QCoreApplication::processEvents();
    WorkstationStatusBar* bar = window->RzStatusBar;
    EXPECT_EQ(bar->RzNoticePane->text(), port + QLatin1Char('\n') + barcode);
    for (QLabel* pane : {bar->RzNoticePane, bar->RzStatusPane1, bar->RzClockStatus1}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_TRUE(pane->isVisible());
        // Width is measured line by line, since the pane must hold its longest line and not the
        // sum of both. Height is the font height times the line count: the notice pane has one
        // line break, so it needs room for two lines.
        for (const QString& line : pane->text().split(QLatin1Char('\n')))
            EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(line)) << qPrintable(line);
        EXPECT_GE(pane->contentsRect().height(), pane->fontMetrics().height() * int(pane->text().count(QLatin1Char('\n')) + 1));
        EXPECT_LE(pane->geometry().right(), bar->width());
    }
}

TEST_P(MainWindowTest, ToolBarFollowsTheModuleSwitchesAndTheDatabaseKind) {
    // The lists are in toolbar order. With kind 1 the switches add btn_xtgl, btn_zmb and btn_gztx
    // between btn_zsk and btn_Close; with kind 2 and the switches off, btn_emrinfo takes that
    // place.
    struct Case {
        int conKind;
        bool modulesOn;
        QStringList shown;
    } cases[] = {
        {1, true,
         {QStringLiteral("btn_mbgl"), QStringLiteral("btn_datagroup"), QStringLiteral("btn_zsk"),
          QStringLiteral("btn_xtgl"), QStringLiteral("btn_zmb"), QStringLiteral("btn_gztx"),
          QStringLiteral("btn_Close")}},
        {1, false,
         {QStringLiteral("btn_mbgl"), QStringLiteral("btn_datagroup"), QStringLiteral("btn_zsk"),
          QStringLiteral("btn_Close")}},
        {2, false,
         {QStringLiteral("btn_mbgl"), QStringLiteral("btn_datagroup"), QStringLiteral("btn_zsk"),
          QStringLiteral("btn_emrinfo"), QStringLiteral("btn_Close")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conKind << (c.modulesOn ? " on" : " off"));
        // 医嘱 stays on: the orders button is hidden whatever it says.
        run({QStringLiteral("update EMR_ModuleSet set 工作提醒 = ?, 子模板 = ?, 系统管理 = ?, 医嘱 = 1"
                            " where wordstation = '医生工作站'")},
            {int(c.modulesOn), int(c.modulesOn), int(c.modulesOn)});
        // Set before open(), like the switches above, because the buttons and menu items are
        // checked straight after the start with nothing refreshed in between.
        dmod->ConKind = c.conKind;
        open();
        EXPECT_EQ(shownButtons(), c.shown);
        // A hidden button must take its separator along, otherwise two separators would stand side
        // by side. btn_zsk, which no switch here touches, keeps its own.
        for (const char* b : {"btn_gztx", "btn_zmb", "btn_xtgl"})
            EXPECT_EQ(separatorShown(QLatin1String(b)), c.modulesOn) << b;
        EXPECT_TRUE(separatorShown(QStringLiteral("btn_zsk")));
        EXPECT_FALSE(separatorShown(QStringLiteral("btn_yz")));
        // The local file's own menu items; N4 never.
        for (QAction* a : {window->N7, window->N9, window->N12, window->N5})
            EXPECT_EQ(a->isVisible(), c.conKind == 2) << qPrintable(a->objectName());
        for (QAction* a : {window->N15, window->N3, window->mniN5}) EXPECT_TRUE(a->isVisible());
        EXPECT_FALSE(window->N4->isVisible());
        // The next case needs a window that starts under its own switches, so this one is
        // destroyed first.
        window.reset();
    }
}

TEST_P(MainWindowTest, NewsWindowOpensAtStartOnlyOnTheLocalFileUnlessSwitchedOff) {
    // A missing key counts as switched on: with kind 2 only an explicit "0" keeps the news window
    // away. The last case has no key either, yet opens nothing, so there the kind alone decides.
    struct Case {
        int conKind;
        const char* isAuto;   // null: key missing
        bool opens;
    } cases[] = {{2, nullptr, true}, {2, "0", false}, {2, "1", true}, {1, nullptr, false}};
    // An address must be set for the news window to open at all; without it the two cases that
    // expect a window would fail for the wrong reason.
    ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("NewsPage"),
                                         QStringLiteral("http://127.0.0.1:9/news.html"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conKind << " " << (c.isAuto ? c.isAuto : "missing"));
        TIniFile* ini = ConfigManage::IniFile();
        // Removed in each pass, because the settings outlive the window. Otherwise the last case,
        // which wants the key missing, would still find the "1" written by the case before it.
        ini->DeleteKey(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"));
        if (c.isAuto) ini->WriteString(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), c.isAuto);
        dmod->ConKind = c.conKind;
        open();
        EXPECT_EQ(window->NewsOpenedAtStart(), c.opens);
        // An ASSERT, since the block below uses News() without another check.
        ASSERT_EQ(window->News() != nullptr, c.opens);
        if (c.opens) {
            // The news window may appear only after the event loop has run, so this polls instead
            // of checking once.
            QTRY_VERIFY(window->News()->isVisible());
            EXPECT_FALSE(window->News()->isModal());
            EXPECT_TRUE(window->News()->CheckBox->isVisible());
            EXPECT_EQ(window->News()->windowTitle(), QStringLiteral("Pavrel资讯"));
        }
        window.reset();
    }
}

// The news window runs beside this window while it is modal: its box and Escape work, it
// stays closed, and without a news address it does not open at all.
TEST_P(MainWindowTest, NewsWindowIsUsableBesideTheModalMainWindow) {
    dmod->ConKind = 2;
    TIniFile* ini = ConfigManage::IniFile();
    ini->DeleteKey(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"));
    ini->WriteString(QStringLiteral("Web"), QStringLiteral("NewsPage"), QStringLiteral("http://127.0.0.1:9/news.html"));
    // The login form is modal when it runs this window modally in turn.
    QDialog login;
    // Shown with show() and not exec(), so the test goes on while an application-modal window is
    // already up, which is the situation the main window meets after a login.
    login.setWindowModality(Qt::ApplicationModal);
    login.show();
    // Built by hand instead of by open(), because modality must be set before a window is shown;
    // Qt does not apply it to one already visible.
    window = std::make_unique<doctortest::NotingMain>(nullptr);
    window->setWindowModality(Qt::ApplicationModal);   // as the login form runs it
    window->show();
    Tfm_emrinfo* news = window->News();
    ASSERT_NE(news, nullptr);
    QTRY_VERIFY(news->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(news));
    EXPECT_FALSE(news->windowFlags() & Qt::WindowStaysOnTopHint);
    // This window's own: its modality does not block it.
    EXPECT_EQ(news->windowHandle()->transientParent(), window->windowHandle());
    // Through the window system, as a user's click comes: a blocked window would drop it.
    const QPoint box = news->CheckBox->mapTo(news, QPoint(8, news->CheckBox->height() / 2));
    // The click goes to the native window and not to the check box widget, since an event sent
    // straight to the widget would arrive even if a modal window blocked it. The point lies 8
    // pixels from the box's left edge at half its height, where the tick mark is drawn, converted
    // to the news window's coordinates.
    QTest::mouseClick(news->windowHandle(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(news->CheckBox->isChecked());
    // The default passed is true, so false can only come from a value that ticking the box wrote;
    // a missing key would fail here.
    EXPECT_FALSE(ini->ReadBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), true));
    news->activateWindow();
    QTest::keyClick(news->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(news->isVisible());
    window.reset();
    // Ticked: the next start opens none.
    open();
    EXPECT_EQ(window->News(), nullptr);
    window.reset();
    // No address (the default): nothing to show, nothing opened.
    ini->DeleteKey(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"));
    // The IsAuto key is removed as well, which alone would let the window open, so the missing
    // address is the only thing left that can prevent it.
    ini->DeleteKey(QStringLiteral("Web"), QStringLiteral("NewsPage"));
    open();
    EXPECT_EQ(window->News(), nullptr);
    EXPECT_FALSE(window->NewsOpenedAtStart());
}

// Closing the window by "退出", by its frame or by ending its modal run (the logout back to
// the login form) first names the unsaved records, new or opened: 是 stores them, 否 drops
// them, 取消 keeps the window and the edits. Then the opened-record question as before.
TEST_P(MainWindowTest, ClosingAsksForUnsavedRecordsAndSavesThemOnYes) {
    // A template with real text, put in the database in the stored form in which records are kept,
    // because a new record is made by loading one.
    richtext::Document body;
    QTextCursor c(body.part(richtext::Part::Body));
    body.insertText(c, QStringLiteral("入院记录正文"), 0);
    run({QStringLiteral("insert into Emr_BlGSNew (GsMc, YWHDNO, IsSingle, kind, GsRL) values (?, '1', 0, 0, ?)")},
        {QStringLiteral("入院记录"), richtext::StoredForm::save(body)});
    // The highest number is taken to be the template just inserted.
    const QString gsbh = value(QStringLiteral("select max(GSBH) from Emr_BlGSNew"));
    enum Kind { New, Opened, Saved };
    enum Path { Button, Frame, Logout };
    // A New record has no row until it is stored, an Opened one has a row and typed changes, and a
    // Saved one is opened and left alone. Saved has stored = false although its answer is Yes: no
    // question comes, so nothing may be written.
    struct Case {
        Kind kind;
        int answer;     // of the unsaved question
        bool closes;
        bool stored;    // the typed text reached the database
    } cases[] = {
        {New, ui::Yes, true, true},     {New, ui::No, true, false},     {New, ui::Cancel, false, false},
        {Opened, ui::Yes, true, true},  {Opened, ui::No, true, false},  {Opened, ui::Cancel, false, false},
        {Saved, ui::Yes, true, false},
    };
    // Each of the three ways to close runs through the same seven cases, 21 windows in all, so
    // that no way out can skip the question.
    for (const Path path : {Button, Frame, Logout}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "path " << path << " kind " << k.kind << " answer " << k.answer);
            // Rows stored by earlier cases would spoil the count below, which expects 0 or 1
            // record of this name.
            run({QStringLiteral("delete from EMR_BGBLB")});
            boxes->clear();
            // The two questions are told apart by their buttons. The unsaved question has three
            // and gets the case's answer; the opened-record question has two and is answered Yes,
            // so that it never keeps the window open and only the first answer decides.
            boxes->setAnswerer([&](ui::BoxRequest& r) {
                if (r.kind == ui::BoxKind::YesNoCancel) return k.answer;
                if (r.kind == ui::BoxKind::YesNo) return int(ui::Yes);
                return int(ui::Ok);
            });
            open();
            choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
            QString bh;
            if (k.kind == New) {
                window->Editor()->NewRecordFromTemplate(gsbh);
            } else {
                bh = addRecord(QStringLiteral("1"), QStringLiteral("入院记录"));
                dmod->RecordPageOpen = true;   // as the tree does when it opens a record
                window->Editor()->OpenRecord(bh, false);
            }
            Tfm_EditSub* page = window->Editor()->ActivePage();
            ASSERT_NE(page, nullptr);
            if (k.kind != Saved) QTest::keyClicks(page->SRichViewEdit1, QStringLiteral("abc"));
            // Whatever was shown while opening is dropped, so the list holds only what closing
            // asks.
            boxes->clear();
            if (path == Button)
                window->btn_Close->trigger();
            else if (path == Frame)
                window->close();
            else
                window->reject();
            EXPECT_EQ(window->isVisible(), !k.closes);
            const QStringList asked = boxTexts();
            const QString unsaved = QStringLiteral("[入院记录] 没有保存,是否保存?点击“是”，保存退出；点击“否”，不保存退出");
            EXPECT_EQ(asked.contains(unsaved), k.kind != Saved) << qPrintable(asked.join('|'));
            // The opened-record question follows a change, unless the user stayed; with
            // nothing changed nothing is asked.
            EXPECT_EQ(asked.contains(QStringLiteral("病例是否已保存?")), k.kind == Opened && k.closes)
                << qPrintable(asked.join('|'));
            // For a New record the row itself shows the storing: 1 after Yes, 0 after No or
            // Cancel. The other kinds had their row from addRecord(), so the count stays 1 and the
            // change date has to tell.
            const int rows = count(QStringLiteral("select count(*) from EMR_BGBLB where BLMC = '入院记录'"));
            EXPECT_EQ(rows, k.kind == New ? (k.stored ? 1 : 0) : 1);
            if (k.kind == Opened || k.kind == Saved) {
                // ZHXGRQ is empty in a row from addRecord() and is filled when the record is
                // stored. Opened with Yes therefore gives a date, while Opened with No or Cancel,
                // and Saved, leave it null. New records have no number in bh and are skipped.
                const bool touched = !first(QStringLiteral("select ZHXGRQ from EMR_BGBLB where BH = ?"), {bh.toInt()}).isNull();
                EXPECT_EQ(touched, k.stored);
            }
            if (!k.closes) {
                EXPECT_TRUE(page->IsModified());
            }
            window.reset();
        }
    }
}

// After a new record opens the keys go into its body, not into the font box of the tool
// bar above it.
TEST_P(MainWindowTest, TypingRightAfterANewRecordLandsInTheBody) {
    richtext::Document body;
    QTextCursor c(body.part(richtext::Part::Body));
    body.insertText(c, QStringLiteral("正文"), 0);
    run({QStringLiteral("insert into Emr_BlGSNew (GsMc, YWHDNO, IsSingle, kind, GsRL) values (?, '1', 0, 0, ?)")},
        {QStringLiteral("入院记录"), richtext::StoredForm::save(body)});
    open();
    window->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so without this
    // wait the focus check below could find none.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    window->Editor()->NewRecordFromTemplate(value(QStringLiteral("select max(GSBH) from Emr_BlGSNew")));
    emit window->RecordTree->ShowRecordPage();   // what the tree does after the record-adding dialog
    QCoreApplication::processEvents();
    Tfm_EditSub* page = window->Editor()->ActivePage();
    ASSERT_NE(page, nullptr);
    // Remembered to show a wrong target: letters typed into the font box would change this text.
    const QString font = window->Editor()->cmbFont->currentText();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, page->SRichViewEdit1) << qPrintable(focus->objectName());
    // Typed into whatever has the focus, not into the editor by name, as real keys would go. The
    // caret of a fresh record stands at the start, so "abc" lands in front of the template's text.
    QTest::keyClicks(focus, QStringLiteral("abc"));
    EXPECT_EQ(page->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(), QStringLiteral("abc正文"));
    EXPECT_EQ(window->Editor()->cmbFont->currentText(), font);
}

// The demo database has something to look up in the writing aids, and an empty search
// says so.
TEST_P(MainWindowTest, DemoWritingAidsHoldDataAndSayWhenNothingIsFound) {
    // Lower limits rather than exact numbers, so the demo data can grow without touching this
    // test.
    EXPECT_GE(count(QStringLiteral("select count(*) from EMR_ICD10")), 30);
    // Counts diagnoses whose kind does not exist; 0 means that each entry has a group to belong
    // to.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_ICD10 i where not exists "
                                   "(select 1 from EMR_ICD10kind k where k.id = i.KindID)")), 0);
    EXPECT_GE(count(QStringLiteral("select count(*) from EMR_YAOPINLIST")), 25);
    EXPECT_GE(count(QStringLiteral("select count(*) from Emr_ZhenLiaoFangAn")), 2);

    Tfm_ICD10 icd(nullptr, QStringLiteral("病历编辑"));
    EXPECT_GE(icd.TreeView1->topLevelItemCount(), 5);
    // Setting the text already runs the search here and in the drug list below. The treatment
    // plans search only when their button is clicked.
    icd.suiEdit2->setText(QStringLiteral("高血压"));
    // An ASSERT, because the next line reads the current row, which an empty grid does not have.
    ASSERT_GE(icd.DBGrid1->rowCount(), 1);
    EXPECT_EQ(icd.DBGrid1->current(QStringLiteral("ICD10")), QStringLiteral("I10"));
    EXPECT_FALSE(icd.DBGrid1->ShowsNothingFound());
    icd.suiEdit2->setText(QStringLiteral("没有这种病"));
    EXPECT_EQ(icd.DBGrid1->rowCount(), 0);
    EXPECT_TRUE(icd.DBGrid1->ShowsNothingFound());
    EXPECT_EQ(icd.DBGrid1->findChild<QLabel*>(QStringLiteral("nothingFound"))->text(),
              QStringLiteral("没有找到符合条件的记录"));

    Tfm_YaoPinList drugs(nullptr);
    drugs.suiEdit1->setText(QStringLiteral("阿莫西林"));
    ASSERT_EQ(drugs.DBGrid1->rowCount(), 1);
    EXPECT_EQ(drugs.DBGrid1->current(QStringLiteral("name_cn")), QStringLiteral("阿莫西林胶囊"));
    drugs.suiEdit1->setText(QStringLiteral("没有这种药"));
    EXPECT_TRUE(drugs.DBGrid1->ShowsNothingFound());

    Tfm_zlgf plans(nullptr);
    plans.suiComboBox1->setCurrentIndex(0);
    EXPECT_GE(plans.TreeView1->topLevelItemCount(), 2);
    plans.suiEdit1->setText(QStringLiteral("糖尿病"));
    QTest::mouseClick(plans.suiButton2, Qt::LeftButton);
    EXPECT_EQ(plans.DBGrid1->rowCount(), 1);
    plans.suiEdit1->setText(QStringLiteral("没有这种病"));
    QTest::mouseClick(plans.suiButton2, Qt::LeftButton);
    EXPECT_TRUE(plans.DBGrid1->ShowsNothingFound());
}

TEST_P(MainWindowTest, CloseButtonAsksOnlyAfterAnOpenedRecordWasChanged) {
    // Reading the four cases: with no record, or one left unchanged, nothing is asked and even a
    // No cannot stop the closing. After a change, No to every question drops the edits at the
    // first and keeps the window at the second; Yes to both stores them and closes.
    struct Case {
        bool recordOpened;
        bool changed;
        int answer;   // of every question
        bool closes;
    } cases[] = {{false, false, ui::No, true}, {true, false, ui::No, true}, {true, true, ui::No, false},
                 {true, true, ui::Yes, true}};
    const QString bh = addRecord(QStringLiteral("1"), QStringLiteral("入院记录"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordOpened << " " << c.changed << " " << c.answer);
        boxes->clear();
        boxes->setAnswerer([&](ui::BoxRequest&) { return c.answer; });
        open();
        if (c.recordOpened) {
            choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
            dmod->RecordPageOpen = true;   // as the tree does when it opens a record
            window->Editor()->OpenRecord(bh, false);
            if (c.changed) QTest::keyClicks(window->Editor()->ActivePage()->SRichViewEdit1, QStringLiteral("abc"));
        }
        // Drops boxes from the opening, so that the unchanged cases can demand that closing shows
        // none whatever.
        boxes->clear();
        window->btn_Close->trigger();
        EXPECT_EQ(window->isVisible(), !c.closes);
        if (c.changed) {
            ASSERT_FALSE(boxes->shown().isEmpty());
            // Only the last box is checked, because the question about unsaved records comes
            // before this one.
            EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes->shown().last().text, QStringLiteral("病例是否已保存?"));
        } else {
            EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
        }
        window.reset();
    }
    // The frame's close asks the same.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    dmod->RecordPageOpen = true;
    window->Editor()->OpenRecord(bh, false);
    QTest::keyClicks(window->Editor()->ActivePage()->SRichViewEdit1, QStringLiteral("abc"));
    boxes->clear();
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("病例是否已保存?"))) << qPrintable(boxTexts().join('|'));
}

TEST_P(MainWindowTest, PatientMessagesRebuildTheTreeAndThePanel) {
    const QString admission = addRecord(QStringLiteral("1"), QStringLiteral("入院记录"));
    const QString daily = addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录"));
    open();

    // 4002: the patient list made a stay current.
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    // choose() only makes the stay current; it is this message that makes the window read it and
    // rebuild the tree and the panel.
    send(WM_EMR_PATIENTCHANGED);
    QStringList texts = treeTexts();
    ASSERT_FALSE(texts.isEmpty());
    // The patient is the root, so depth first its name comes before the records and can be taken
    // off before sorting the rest.
    EXPECT_EQ(texts.takeFirst(), QStringLiteral("陈建国"));
    texts.sort();   // no order within the records of one kind
    EXPECT_EQ(texts, (QStringList{QStringLiteral("入院记录"), QStringLiteral("日常病程记录")}));
    EXPECT_TRUE(window->spnl1->isVisible());
    // Row 0 of the panel is the name and row 3 the inpatient number.
    EXPECT_EQ(panelValue(0), QStringLiteral("陈建国"));
    EXPECT_EQ(panelValue(3), QStringLiteral("2024000101"));

    // 4008: the record window's active tab changed; an unknown number changes nothing.
    const QString number = daily;
    // The record number travels as a string in lParam. The record chosen is the second one added,
    // so the selection is not simply the first in the tree.
    send(WM_EMR_SELECTRECORD, WindowMessageParam(number));
    EXPECT_EQ(selectedTreeText(), QStringLiteral("日常病程记录"));
    const QString unknown = QStringLiteral("999999");
    send(WM_EMR_SELECTRECORD, WindowMessageParam(unknown));
    EXPECT_EQ(selectedTreeText(), QStringLiteral("日常病程记录"));
    EXPECT_EQ(window->nb_main->currentIndex(), 0);   // selecting opens nothing

    // 4004: a new record was saved.
    addRecord(QStringLiteral("10"), QStringLiteral("首次病程记录"));
    send(WM_EMR_RELOADRECORDTREE);
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("首次病程记录"))) << qPrintable(treeTexts().join('|'));
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("入院记录")));

    // 4006: the patient list removed the current stay.
    dmod->ZhuYuanNo.clear();
    send(WM_EMR_CLEARPATIENT);
    EXPECT_EQ(window->RecordTree->TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(window->spnl1->isVisible());
    (void)admission;
}

TEST_P(MainWindowTest, ClickingAPatientCardShowsThatStaysRecordsAndFacts) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院记录"));
    open();
    QListView* cards = window->BrList()->CardView();
    ASSERT_GT(cards->model()->rowCount(), 0);
    int row = -1;
    // The position in Cards() is used as the row of the view's model, so both have to keep the
    // same order.
    for (int i = 0; i < int(window->BrList()->Cards().size()); ++i)
        if (window->BrList()->Cards()[i].ZhuYuanNo == QLatin1String("2024000101")) row = i;
    ASSERT_GE(row, 0);
    const QModelIndex index = cards->model()->index(row, 0);
    // The click goes to a place in the viewport, so the card must be scrolled into view first; the
    // rectangle of a card further down would lie outside it.
    cards->scrollTo(index);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(index).center());
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));
    // No message is sent by the test here: the click alone has to make the stay current, fill the
    // tree and show the panel.
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("陈建国"), QStringLiteral("入院记录")}));
    EXPECT_TRUE(window->spnl1->isVisible());
    EXPECT_EQ(panelValue(2), QStringLiteral("张明"));
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
}

// The list asks the shell's rights check: another department needs "全院病历检索权限",
// which another user may authorise.
TEST_P(MainWindowTest, TheListShowsAnotherDepartmentOnlyWithTheSearchRight) {
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));   // 李华 of 内科, who lacks it
    open();
    Tfm_BrList* list = window->BrList();
    // Two boxes go together, cb_kb with the department names and cb_ksid with their ids. The
    // checks read the id, where 1 goes with 内科 and 2 with 外科.
    auto* department = list->findChild<QComboBox*>(QStringLiteral("cb_kb"));
    auto* ids = list->findChild<QComboBox*>(QStringLiteral("cb_ksid"));
    ASSERT_TRUE(department && ids);
    // Chooses the department by the keyboard and runs the query; answers the number of
    // authorisation dialogs.
    auto choose = [&](const QString& name, const char* card, const char* password) {
        // Set up before the first key, since it is not the test but the form's own modal loop that
        // runs this. Without a card it presses the other button and so refuses; otherwise it types
        // card and password and confirms. If no form appears it is never used, and handled()
        // answers 0.
        doctortest::ModalAnswer answer("Tfm_checkpower", [card, password](QWidget* w) {
            auto* d = static_cast<Tfm_checkpower*>(w);
            if (!card) return QTest::mouseClick(d->suiButton2, Qt::LeftButton);
            QTest::keyClicks(d->AdvEdit1, QString::fromUtf8(card));
            QTest::keyClicks(d->Edit1, QString::fromUtf8(password));
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
        });
        department->setFocus();
        const int target = department->findText(name);
        // Steps one entry at a time towards the target, as a user with the arrow keys would. The
        // break ends the loop when a key moves nothing, for example at the end of the list or when
        // the choice is put back; without it the loop would not finish.
        while (department->currentIndex() != target) {
            const int before = department->currentIndex();
            QTest::keyClick(department, before < target ? Qt::Key_Down : Qt::Key_Up);
            if (department->currentIndex() == before) break;
        }
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("suiImageButton6")), Qt::LeftButton);
        return answer.handled();
    };
    // 2024000107 is a stay in 外科, so its card shows whether that department's list was really
    // loaded, independent of what the box displays.
    auto surgeryShown = [&] {
        for (const TRoomDate& c : list->Cards())
            if (c.ZhuYuanNo == QLatin1String("2024000107")) return true;
        return false;
    };
    const QString surgery = QStringLiteral("外科"), medicine = QStringLiteral("内科");
    EXPECT_EQ(choose(surgery, nullptr, nullptr), 1);
    EXPECT_EQ(ids->currentText(), QStringLiteral("1")) << "refused: the department stays";
    EXPECT_FALSE(surgeryShown());
    EXPECT_EQ(choose(surgery, "9001", "9001"), 1);
    EXPECT_EQ(ids->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(surgeryShown()) << "authorised by another user";
    // Also needed for the next step: from 外科 the loop in choose() would have nothing to move, and
    // the absence of a question would prove nothing.
    EXPECT_EQ(choose(medicine, nullptr, nullptr), 0) << "the own department needs no right";
    // The right is given in the database while the user stays logged in. The next choice goes
    // through without loading the person again.
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1002', '0106')")});
    EXPECT_EQ(choose(surgery, nullptr, nullptr), 0) << "a holder of the right is not asked";
    EXPECT_TRUE(surgeryShown());
}

TEST_P(MainWindowTest, PageAndPanelMessages) {
    open();
    // 4003: the last record tab closed.
    window->nb_main->setCurrentIndex(1);
    send(WM_EMR_SHOWPATIENTLIST);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);

    // 4010 rolls the record list in and unlocks it; 4011 rolls it out and locks it.
    send(WM_EMR_RECORDLISTROLLIN);
    EXPECT_FALSE(window->AdvToolPanelTab2->IsLocked());
    EXPECT_EQ(window->AdvToolPanelTab2->OpenPanel(), -1);
    EXPECT_FALSE(window->AdvToolPanel2->isVisible());
    send(WM_EMR_RECORDLISTROLLOUT);
    EXPECT_TRUE(window->AdvToolPanelTab2->IsLocked());
    EXPECT_TRUE(window->AdvToolPanelTab2->IsRolledOut(0));
    EXPECT_TRUE(window->AdvToolPanel2->isVisible());

    // 4009: the active record's business item filters the sub-templates.
    const QString item = QStringLiteral("11");
    send(WM_EMR_SHOWSUBTEMPLATES, WindowMessageParam(item));
    EXPECT_EQ(window->SubTemplateFilter, QStringLiteral("11"));
    // The loaders only note their calls here, since runsLoaders is off. The filter therefore has
    // to be set before the loader is called, as the noted text contains it.
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("AdvEdit1Change 11")});

    // 4013: the typical-case panel starts again on the personal cases.
    window->calls.clear();
    // Search text, kind and memo are all given a value first, so that each can be seen to go back.
    window->AdvEdit2->setText(QStringLiteral("肺炎"));
    window->rglx->button(2)->setChecked(true);
    window->datagroupmemo->setPlainText(QStringLiteral("咳嗽三天"));
    send(WM_EMR_REFRESHTYPICALCASES);
    EXPECT_TRUE(window->AdvEdit2->text().isEmpty());
    EXPECT_EQ(window->rglx->checkedId(), 0);
    EXPECT_TRUE(window->datagroupmemo->toPlainText().isEmpty());
    // One call only, with the user's own department and kind 0: resetting the search text and the
    // kind must not start loads of their own.
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("LoadTypicalCases 内科 0")});

    // 4014: the memo is cleared; an id loads that group, none the document's groups.
    window->calls.clear();
    window->Memo->setPlainText(QStringLiteral("旧内容"));
    const QString group = QStringLiteral("DG01");
    send(WM_EMR_REFRESHDATAGROUPS, WindowMessageParam(group));
    EXPECT_TRUE(window->Memo->toPlainText().isEmpty());
    // Filled again, because the first message has already emptied it and the second must be seen
    // to do so too.
    window->Memo->setPlainText(QStringLiteral("旧内容"));
    send(WM_EMR_REFRESHDATAGROUPS);
    EXPECT_TRUE(window->Memo->toPlainText().isEmpty());
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("LoadDataGroup DG01"), QStringLiteral("LoadDocDataGroups")}));

    // 4005 is not the main window's.
    window->calls.clear();
    const QString chosen = QStringLiteral("入院记录");
    // The code is sent with a proper value, so that silence means the window ignores the message
    // and not that the value was empty.
    send(WM_EMR_TEMPLATECHOSEN, WindowMessageParam(chosen));
    EXPECT_TRUE(window->calls.isEmpty());
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
}

TEST_P(MainWindowTest, MenuItemsThatNeedAPatientSayWhenNoneIsChosen) {
    open();
    window->N9->trigger();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("错误："));
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("请先选择病人！"));
    // A user without stays in hospital gets the plain message.
    boxes->clear();
    // Hands the user's stays to another doctor, so a list of this user's patients comes out empty.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set ZhuZhiYiShengUid = '1002' where ZhuZhiYiShengUid = '1001'")});
    window->mniN5->trigger();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("对不起你暂时没有病人在院"));
}

TEST_P(MainWindowTest, ARecordOpenedFromTheTreeShowsTheEditorAndAChangeMakesClosingAsk) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院记录"));
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    send(WM_EMR_PATIENTCHANGED);
    QTreeWidget* tree = window->RecordTree->TreeView1;
    // Searches recursively, because the record lies below the patient's node and a plain search
    // looks only at the top level.
    const auto found = tree->findItems(QStringLiteral("入院记录"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
    EXPECT_TRUE(dmod->RecordPageOpen);
    EXPECT_EQ(window->Editor()->Tabs().size(), 1);
    // The record window tells the main window its active record's business item.
    EXPECT_EQ(window->SubTemplateFilter, QStringLiteral("1"));

    // Unchanged, nothing is asked; changed, closing asks.
    boxes->clear();
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    // Asked directly, without closing: true means that the window may go on, and with no change
    // that comes without a box.
    EXPECT_TRUE(window->Editor()->ConfirmUnsavedOnExit());
    EXPECT_TRUE(boxes->shown().isEmpty());
    QTest::keyClicks(window->Editor()->ActivePage()->SRichViewEdit1, QStringLiteral("abc"));
    // No to the unsaved question lets the closing continue without storing; No to the
    // opened-record question that follows is what keeps the window.
    window->btn_Close->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("病例是否已保存?"))) << qPrintable(boxTexts().join('|'));
}

TEST_P(MainWindowTest, AChartWeekNodeOpensTheChartOnThatWeekForViewing) {
    // Eight consecutive days, one more than a week. The day is padded to two digits, so 1 becomes
    // 01 and the text is a valid date.
    for (int d = 1; d <= 8; ++d)
        run({QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, ruyuancount, date) values (?, '2024000101', 1, ?)")},
            {QStringLiteral("W%1").arg(d), QStringLiteral("2024-03-%1").arg(d, 2, 10, QLatin1Char('0'))});
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    send(WM_EMR_PATIENTCHANGED);
    QTreeWidget* tree = window->RecordTree->TreeView1;
    const auto found = tree->findItems(QStringLiteral("第1周"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // An item under a closed parent has no rectangle on screen, so the click below would miss it.
    found.first()->parent()->setExpanded(true);
    // The starting values are the opposite of what is expected, so the checks fail if the chart
    // never opened and nothing was copied.
    struct Seen {
        QString week, why;
        bool entry = true, save = true, box = true;
        int page = 0;
    } seen;
    {
        // The values are copied out while the chart is up, because the form is not available to
        // the checks after the click returns.
        doctortest::ModalAnswer look("Tfm_twd", [&](QWidget* w) {
            auto* chart = static_cast<Tfm_twd*>(w);
            seen.week = chart->cb_Zhoushu->currentText();
            seen.entry = chart->suiButton1->isEnabled();
            seen.why = chart->suiButton1->toolTip();
            seen.save = chart->suiButton4->isEnabled();
            seen.box = chart->CheckBox1->isEnabled();
            // The timer's handler is called directly instead of waiting for it; the page is read
            // only after that.
            chart->tmr1Timer();
            seen.page = chart->Renderer()->Page();
            // Closes the chart, which ends the modal loop; otherwise the click that opened it
            // would not return.
            chart->suiButton3Click();
        });
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        EXPECT_EQ(look.handled(), 1);
    }
    EXPECT_EQ(seen.week, QStringLiteral("1"));
    EXPECT_FALSE(seen.entry);
    EXPECT_EQ(seen.why, QStringLiteral("体温单在护士工作站录入，医生工作站只查看和打印"));
    EXPECT_FALSE(seen.save);
    EXPECT_FALSE(seen.box);
    EXPECT_EQ(seen.page, 1);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);   // the page stays
}

TEST_P(MainWindowTest, MessageServiceShowsItsMessageOnTheLocalFileOnly) {
    // With kind 1 the service is not even called. With kind 2 its text is shown, or, if it throws,
    // nothing is.
    struct Case {
        int conKind;
        bool fails;
        bool shown;
    } cases[] = {{1, false, false}, {2, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conKind << " " << c.fails);
        dmod->ConKind = c.conKind;
        open();
        int calls = 0;
        // The service is replaced by a function that counts its calls and can fail, so no
        // connection is needed. It refers to calls and c, which live for this pass only; the
        // window that holds it is reset before they end.
        window->SetMessageService([&]() -> QString {
            ++calls;
            if (c.fails) throw std::runtime_error("no connection");
            return QStringLiteral("系统将于今晚升级");
        });
        window->Button1Click();
        EXPECT_EQ(calls, c.conKind == 2 ? 1 : 0);
        EXPECT_EQ(window->suiMSNPopForm->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(window->suiMSNPopForm->Title(), QStringLiteral("Pavrel消息"));
            EXPECT_EQ(window->suiMSNPopForm->Text(), QStringLiteral("系统将于今晚升级"));
        }
        // A failing service must stay quiet: the exception leads neither to a message box nor out
        // of Button1Click().
        EXPECT_TRUE(boxes->shown().isEmpty());
        window.reset();
    }
}

TEST_P(MainWindowTest, HospitalNameAndPasswordItemsOpenTheirForms) {
    dmod->ConKind = 2;
    // The hospital name can be changed only with the system-management flag, so the user gets it
    // before the command runs.
    run({QStringLiteral("update EMR_YHB set SysManager = 1 where GZKH = '1001'")});
    open();
    {
        doctortest::ModalAnswer input("Tfm_Input", [](QWidget* w) {
            auto* form = static_cast<Tfm_Input*>(w);
            form->Edit1->setText(QStringLiteral("示范市第一人民医院"));
            QTest::mouseClick(form->suiButton1, Qt::LeftButton);
        });
        window->N7->trigger();
        EXPECT_EQ(input.handled(), 1);
    }
    // Read back through dmod rather than from the form, which shows that the name was stored.
    EXPECT_EQ(dmod->GetHospitalName(), QStringLiteral("示范市第一人民医院"));
    QString card;
    {
        // Only the card number is read; the form is then rejected, so the password stays as it
        // was.
        doctortest::ModalAnswer password("TF_AQGZKL", [&](QWidget* w) {
            card = static_cast<TF_AQGZKL*>(w)->suiEdit1->text();
            static_cast<QDialog*>(w)->reject();
        });
        window->N15->trigger();
        EXPECT_EQ(password.handled(), 1);
    }
    EXPECT_EQ(card, QStringLiteral("1001"));
}

// The system menu's commands that change what every workstation shares take what admindesk
// takes for them, the system-management flag; a doctor without it is refused at each and
// nothing opens or changes. Viewing the references and the doctor's own commands stay open.
TEST_P(MainWindowTest, SystemMenuCommandsTakeTheSystemManagementFlag) {
    dmod->ConKind = 2;
    // The name before any attempt, so that the check after the three refused commands can show
    // that it is unchanged.
    const QString hospital = dmod->GetHospitalName();
    for (const char* card : {"1002", "1001"}) {
        SCOPED_TRACE(card);
        ASSERT_TRUE(dmod->person.Load(QString::fromLatin1(card)));
        // 1001 had the flag once; taken away since the login, it counts no more.
        run({QStringLiteral("update EMR_YHB set SysManager = 0 where GZKH = ?")}, {QString::fromLatin1(card)});
        open();
        for (QAction* action : {window->N7, window->N12, window->N5}) {
            SCOPED_TRACE(qPrintable(action->objectName()));
            boxes->clear();
            // Waits for a dialog of any class, so an unexpected form would be counted, and closed
            // as well instead of blocking the test.
            doctortest::ModalAnswer any("QDialog", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
            action->trigger();
            EXPECT_EQ(any.handled(), 0);
            EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("你没有该权限！")});
        }
        EXPECT_EQ(dmod->GetHospitalName(), hospital);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/emr.mdb.bak")));
        // The knowledge menu opens the references to read, for every doctor: what admindesk
        // guards under 知识库维护权限 is their editing, which these windows do not offer.
        for (const auto& [action, form] : {std::pair{window->N1, "Tfm_YaoPinList"}, std::pair{window->N331, "Tfm_ICD10"},
                                           std::pair{window->N2, "Tfm_zlgf"}}) {
            boxes->clear();
            // Collects the captions of visible editing buttons; the list has to stay empty. Spaces
            // are removed first, because captions may be spaced out, so "新 增" is matched as "新增".
            // Hidden buttons do not count.
            QStringList editing;
            doctortest::ModalAnswer answer(form, [&](QWidget* w) {
                for (auto* b : w->findChildren<QAbstractButton*>()) {
                    const QString text = b->text().remove(QLatin1Char(' '));
                    if (b->isVisible() && QStringList{QStringLiteral("新增"), QStringLiteral("增加"), QStringLiteral("修改"),
                                                      QStringLiteral("删除"), QStringLiteral("保存")}
                                              .contains(text))
                        editing << text;
                }
                static_cast<QDialog*>(w)->reject();
            });
            action->trigger();
            EXPECT_EQ(answer.handled(), 1) << form;
            EXPECT_EQ(editing, QStringList{}) << form;
            EXPECT_TRUE(boxes->shown().isEmpty()) << form << qPrintable(boxTexts().join('|'));
        }
        window.reset();
    }
    // With the flag each opens its form.
    run({QStringLiteral("update EMR_YHB set SysManager = 1 where GZKH = '1001'")});
    open();
    for (const auto& [action, form] : {std::pair{window->N7, "Tfm_Input"}, std::pair{window->N12, "Tfm_Backup"}}) {
        boxes->clear();
        doctortest::ModalAnswer answer(form, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        action->trigger();
        EXPECT_EQ(answer.handled(), 1) << form;
        EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    }
}

TEST_P(MainWindowTest, KnowledgeMenuAndTypicalCaseButtonOpenTheirWindowsModally) {
    open();
    // Pairs each action with the class name of the form it must open. The answer is made anew for
    // each pass, so handled() counts one form only.
    const std::pair<QAction*, const char*> cases[] = {{window->N1, "Tfm_YaoPinList"},
                                                      {window->N331, "Tfm_ICD10"},
                                                      {window->N2, "Tfm_zlgf"},
                                                      {window->btn_datagroup, "Tfm_datagroupdaocr"}};
    for (const auto& [action, form] : cases) {
        doctortest::ModalAnswer answer(form, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        action->trigger();
        EXPECT_EQ(answer.handled(), 1) << form;
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(MainWindowTest, ReportButtonOpensTheViewerForTheCurrentStay) {
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    QStringList numbers;
    doctortest::ModalAnswer answer("TBG_Fmain", [&](QWidget* w) {
        auto* form = static_cast<TBG_Fmain*>(w);
        // Both number fields must already hold the current stay's number when the viewer appears,
        // so the doctor need not type it.
        numbers << form->ed_jyblh->text() << form->ed_jcblh->text();
        form->reject();
    });
    window->btn_ckbg->trigger();
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_EQ(numbers, QStringList({QStringLiteral("2024000101"), QStringLiteral("2024000101")}));
}

TEST_P(MainWindowTest, OrdersButtonOpensTheSheetOfTheCurrentStay) {
    open();
    // First without a stay: the command says so and opens no sheet.
    window->btn_yz->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择病人！")});
    boxes->clear();
    // Without a HIS the sheet reports its queries and opens empty.
    struct Case {
        const char* count;
        int expected;
    } cases[] = {{"1", 1}, {"3", 3}, {"", 1}, {"第二次", 1}};
    for (const Case& c : cases) {
        choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
        // Set after choose(), so that making the stay current cannot replace the value under test.
        dmod->RuYuanCount = QString::fromUtf8(c.count);
        QString number;
        // -1 matches none of the expected counts, so a sheet that never opened is noticed.
        int count = -1;
        doctortest::ModalAnswer answer("Tfm_YiZhu", [&](QWidget* w) {
            auto* form = static_cast<Tfm_YiZhu*>(w);
            number = form->InpatientNo;
            count = form->AdmissionCount;
            form->reject();
        });
        window->btn_yz->trigger();
        EXPECT_EQ(answer.handled(), 1) << c.count;
        EXPECT_EQ(number, QStringLiteral("2024000101"));
        EXPECT_EQ(count, c.expected) << c.count;
    }
    // The sheet was reached through the action itself; the button is not on the toolbar, as the
    // toolbar test also expects.
    EXPECT_FALSE(window->btn_yz->isVisible());
}

TEST_P(MainWindowTest, RecordPagePanelsRollOutOnTheirTabAndBackWhenTheMouseLeaves) {
    open();
    // The tabs belong to the record page and can be clicked only while that page is in front.
    window->nb_main->setCurrentIndex(1);
    ui::ToolPanelTab* panels = window->AdvToolPanelTab1;
    QTest::mouseClick(panels->TabButton(1), Qt::LeftButton);
    EXPECT_TRUE(panels->IsRolledOut(1));
    EXPECT_TRUE(window->AdvToolPanel1->isVisible());
    // Sent by hand, because the test's clicks do not move a real pointer out of the panel.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panels, &leave);
    EXPECT_EQ(panels->OpenPanel(), -1);
    // Locked, it stays out.
    QTest::mouseClick(panels->TabButton(2), Qt::LeftButton);
    // Locked after rolling out, so the same leave event that closed the panel above now has to
    // leave it open.
    panels->SetLocked(true);
    QCoreApplication::sendEvent(panels, &leave);
    EXPECT_TRUE(panels->IsRolledOut(2));
    EXPECT_TRUE(window->Memo->isVisible());
}

// Not a check: saves a picture of the window with a patient chosen (run by hand with
// --gtest_also_run_disabled_tests; EMR_SCREENSHOT names the file).
TEST_P(MainWindowTest, DISABLED_Screenshot) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院记录"));
    addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录 2024-06-01"));
    addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录 2024-06-02"));
    addRecord(QStringLiteral("10"), QStringLiteral("首次病程记录"));
    open();
    window->resize(1280, 800);
    // Gives the window time to lay out and paint at its new size before it is clicked and
    // pictured.
    QTest::qWait(100);
    QListView* cards = window->BrList()->CardView();
    // The records above belong to stay 2024000101, so the first card has to be that stay for the
    // tree search below to find one.
    const QModelIndex first = cards->model()->index(0, 0);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(first).center());
    QTest::qWait(100);
    const QString file = qEnvironmentVariable("EMR_SCREENSHOT", QStringLiteral("/tmp/mainwindow.png"));
    EXPECT_TRUE(window->grab().save(file));
    // And the record page with a record open and the sub-template panel out.
    QTreeWidget* tree = window->RecordTree->TreeView1;
    const auto found = tree->findItems(QStringLiteral("入院记录"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    window->AdvToolPanelTab1->RollOut(1);
    QTest::qWait(100);
    // The second name is made from the first, so mainwindow.png gives mainwindow-record.png. A
    // name given in EMR_SCREENSHOT should contain .png, or both pictures would go to the same
    // file.
    EXPECT_TRUE(window->grab().save(QString(file).replace(QStringLiteral(".png"), QStringLiteral("-record.png"))));
}

// Runs each test above once for each engine listed; a further engine added here would run the
// whole suite again under its own name.
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowTest, ::testing::Values(db::Engine::Sqlite), doctortest::engineName);

}  // namespace
