// Template management from the main window's button: the personal-only refusals, the
// personal search, template sets, default marks, the template-set mode, deletion and the
// tree's state images; on both engines.
#include "core/ConfigManage.h"
#include "core/Ico16.h"
#include "doctor/Tfm_Waiting.h"
#include "editor/CEmr.h"
#include "design/TFm_MbXj.h"
#include "design/TFm_SubMbXj.h"
#include "design/Tfm_BaseMbEdt.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/ui/StateImageDelegate.h"
#include "shell/TEmrRz.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTreeWidget>

namespace doctortest {
namespace {

// Chinese reaches an edit as an input method commits it.
void typeText(QWidget* edit, const QString& text) {
    // The event carries only a commit string, with no preedit text, so the edit inserts it at
    // once. sendEvent delivers it before returning, which lets a test check the list on its very
    // next line.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

// Each test seeds the template table with putTemplate, then either builds the dialog itself with
// make() or reaches it through the main window with open(). It drives the dialog with clicks and
// checks both the dialog's rows and the database tables. After open() alone, form is still null,
// so node, select, listed and pick work only after make().
class TemplateManagement : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        rz = std::make_unique<TEmrRz>();
        // The global has to point at a live log object before a dialog writes an entry. rz owns
        // the object, and the global only borrows it.
        EmrRz = rz.get();
        // Later checks count rows in the whole of both tables, so rows left from before would
        // falsify them.
        run({QStringLiteral("delete from Emr_KbMbSet"), QStringLiteral("delete from EMR_RZ")});
    }
    void TearDown() override {
        // The order matters: the dialog goes first, while the log object and the base fixture
        // still exist, and the global is cleared before the object it points at is destroyed.
        // After a skipped SetUp these pointers are null and the resets do nothing.
        form.reset();
        EmrRz = nullptr;
        rz.reset();
        MainWindowFixture::TearDown();
    }

    // Inserts one template and returns its number as text. In these tests kind 0 is listed under
    // the standard root and kind 2 under the personal one. Item 11 is the daily course record, and
    // the default owner is the name the log check expects as the operator.
    QString putTemplate(const QString& name, int kind, const QString& owner = QStringLiteral("张明"),
                        const QString& item = QStringLiteral("11"), int sex = 0, const QString& bz = {}) {
        run({QStringLiteral("insert into Emr_BlGSNew (GsMc, kind, Zhxgr, YWHDNO, SexFiter, BZ, SpecialistName)"
                            " values (?, ?, ?, ?, ?, ?, '')")},
            {name, kind, owner, item, sex, bz});
        // The highest number is the new row's only while numbers rise with each insert and nothing
        // else inserts in between.
        return value(QStringLiteral("select max(GSBH) from Emr_BlGSNew"));
    }
    void make() {
        // The dialog has no parent, so form is its sole owner. It is shown rather than run
        // modally, so the test keeps control. On a second call the new dialog is built before the
        // assignment destroys the old one; a test that wants a clean reopening resets form first.
        form = std::make_unique<Tfm_BaseMbEdt>(nullptr);
        form->show();
    }
    // Walks down the tree by exact text in column 0, taking the first match at each level, and
    // gives null as soon as a step is missing. The path must hold at least one name.
    QTreeWidgetItem* node(const QStringList& path) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < form->TreeView1->topLevelItemCount() && !found; ++i)
            if (form->TreeView1->topLevelItem(i)->text(0) == path.first()) found = form->TreeView1->topLevelItem(i);
        // found becomes the parent and is searched for again one level down. A path of two names
        // makes one pass: the root was found above, and depth 1 looks among its children.
        for (int depth = 1; found && depth < path.size(); ++depth) {
            QTreeWidgetItem* parent = found;
            found = nullptr;
            for (int i = 0; i < parent->childCount() && !found; ++i)
                if (parent->child(i)->text(0) == path[depth]) found = parent->child(i);
        }
        return found;
    }
    // Clicks the node, as a user opens the list of a group, category or item.
    void select(const QStringList& path) {
        QTreeWidgetItem* n = node(path);
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_NE(n, nullptr) << qPrintable(path.join('/'));
        // An item inside a collapsed parent has no visual rectangle, so a click aimed at it would
        // miss.
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
        form->TreeView1->scrollToItem(n);
        // visualItemRect is in viewport coordinates, hence the click goes to the viewport and not
        // to the tree widget.
        QTest::mouseClick(form->TreeView1->viewport(), Qt::LeftButton, {}, form->TreeView1->visualItemRect(n).center());
    }
    QStringList listed() const {
        QStringList names;
        for (const Tfm_BaseMbEdt::Row& r : form->Rows()) names << r.gsmc;
        return names;
    }
    // Relies on grid row r showing Rows()[r]. With duplicate names the last one would end up
    // current. The assertion then checks that the dialog itself follows the grid's current cell.
    void pick(const QString& name) {
        for (int r = 0; r < form->Rows().size(); ++r)
            if (form->Rows()[r].gsmc == name) form->DBGridEh1->setCurrentCell(r, 0);
        ASSERT_TRUE(form->CurrentRow() && form->CurrentRow()->gsmc == name) << qPrintable(name);
    }
    // Gives the recorded boxes in order as "caption|text". They add up until boxes->clear(), so
    // tests clear before a step whose messages they compare in full.
    QStringList shown() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + QLatin1Char('|') + r.text;
        return out;
    }
    // Clicks near the left edge, where the indicator sits. A check box or radio button reacts only
    // over its indicator and label, so the centre of a wide one could miss.
    void clickBox(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    std::unique_ptr<TEmrRz> rz;
    std::unique_ptr<Tfm_BaseMbEdt> form;
};

TEST_P(TemplateManagement, TheMainWindowsButtonOpensItWithItsTreeAndImages) {
    open();
    QStringList roots;
    bool images = false;
    // The answer is set up before the trigger, because the dialog runs inside trigger(). What is
    // needed afterwards is copied into locals, and the lambda ends by pressing the button that
    // closes the dialog.
    ModalAnswer answer("Tfm_BaseMbEdt", [&](QWidget* w) {
        auto* dialog = static_cast<Tfm_BaseMbEdt*>(w);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("基本模板管理"));
        EXPECT_EQ(dialog->parent(), nullptr);
        for (int i = 0; i < dialog->TreeView1->topLevelItemCount(); ++i) roots << dialog->TreeView1->topLevelItem(i)->text(0);
        auto* delegate = qobject_cast<ui::StateImageDelegate*>(dialog->TreeView1->itemDelegate());
        const QModelIndex root = dialog->TreeView1->model()->index(0, 0);
        const QModelIndex category = dialog->TreeView1->model()->index(0, 0, root);
        const QModelIndex item = dialog->TreeView1->model()->index(0, 0, category);
        // Equal cache keys mean the same shared image, not just a similar one. Testing delegate
        // first keeps a failed cast from being dereferenced.
        images = delegate && delegate->imageOf(root).isNull() &&
                 delegate->imageOf(category).cacheKey() == Ico16::Images().value(CEmr::CategoryImage).cacheKey() &&
                 delegate->imageOf(item).cacheKey() == Ico16::Images().value(CEmr::ItemImage).cacheKey();
        dialog->suiButton8->click();
    });
    window->btn_mbgl->trigger();
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_EQ(roots, (QStringList{QStringLiteral("标准模板"), QStringLiteral("专科模板"), QStringLiteral("个人模板"),
                                  QStringLiteral("本科模板套餐")}));
    EXPECT_TRUE(images);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(TemplateManagement, TheSubTemplateButtonOpensTheLibrary) {
    open();
    QString title;
    ModalAnswer answer("TFm_SubMbXj", [&](QWidget* w) {
        auto* library = static_cast<TFm_SubMbXj*>(w);
        title = library->windowTitle();
        // Ends the dialog so that trigger() can return.
        library->reject();
    });
    window->btn_zmb->trigger();
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_EQ(title, QStringLiteral("子模板设计"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(TemplateManagement, OnlyPersonalTemplatesAreChangedHere) {
    putTemplate(QStringLiteral("标准病程"), 0);
    const QString other = putTemplate(QStringLiteral("李华的病程"), 2, QStringLiteral("李华"));
    const QString mine = putTemplate(QStringLiteral("我的病程"), 2);
    make();
    // Nothing listed yet.
    for (QPushButton* b : {form->suiButton2, form->suiButton3, form->suiButton4}) b->click();
    // Three identical entries, one for each button pressed.
    EXPECT_EQ(shown(), QStringList(3, QStringLiteral("提示：|请先选择模板！")));

    select({QStringLiteral("标准模板")});
    ASSERT_EQ(listed(), QStringList{QStringLiteral("标准病程")});
    boxes->clear();
    for (QPushButton* b : {form->suiButton2, form->suiButton3, form->suiButton4}) b->click();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("提示：|对不起，您只有修改个人模板的权限！"),
                                    QStringLiteral("提示：|对不起，您只有删除个人模板的权限！"),
                                    QStringLiteral("提示：|对不起，您只有编辑个人模板的权限！")}));
    // The refused delete took nothing away: all three seeded templates are still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_BlGSNew")), 3);

    // The user's own personal templates open in the designer, after a line in the log.
    select({QStringLiteral("个人模板")});
    // 李华's template is personal too, but its owner keeps it out of this list.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("我的病程")});
    boxes->clear();
    QString designed;
    // The runner stands in for running the dialog: it notes the title and key of the designer and
    // returns Rejected, so no window waits for input.
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        if (auto* designer = qobject_cast<TFm_MbXj*>(&d))
            designed = designer->windowTitle() + QLatin1Char('|') + designer->DesignKey;
        return int(QDialog::Rejected);
    });
    form->suiButton4->click();
    // The lambda refers to the local variable designed, so it must not stay installed once this
    // test ends.
    richtext::CommandDialogs::setDialogRunner(nullptr);
    EXPECT_EQ(designed, QStringLiteral("模板设计|") + mine);
    EXPECT_EQ(value(QStringLiteral("select CZLX || '|' || RZRL from EMR_RZ")), QStringLiteral("修改|修改我的病程"));
    // Empties the log so that the query after the deletion can only find the deletion's own row.
    run({QStringLiteral("delete from EMR_RZ")});

    // Another user's personal template in the department's set can be deleted from there.
    run({QStringLiteral("insert into Emr_KbMbSet (kbno, mbno) values (?, ?)")}, {dmod->person.KBBH.trimmed(), other});
    select({QStringLiteral("本科模板套餐"), QStringLiteral("病程记录")});
    ASSERT_EQ(listed(), QStringList{QStringLiteral("李华的病程")});
    boxes->clear();
    // The confirmation gets Yes, and a box of another kind gets Ok.
    boxes->setAnswerer([](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok); });
    form->suiButton3->click();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|确定删除模板李华的病程?")});
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_BlGSNew where GSBH = ?"), {other.toInt()}), 0);
    // Its set row stays, as under every root.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_KbMbSet")), 1);
    EXPECT_EQ(value(QStringLiteral("select CZLX || '|' || EJFL || '|' || RZRL || '|' || CZR || '|' || CZRNO from EMR_RZ")),
              QStringLiteral("删除|模板管理|删除李华的病程|张明|1001"));
}

TEST_P(TemplateManagement, ADeleteAnsweredNoKeepsTheTemplate) {
    const QString mine = putTemplate(QStringLiteral("我的病程"), 2);
    make();
    select({QStringLiteral("个人模板")});
    boxes->setAnswerer([](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? int(ui::No) : int(ui::Ok); });
    form->suiButton3->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("我的病程")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_BlGSNew")), 1);
    // The log stays empty too, so an entry is not written before the question is answered.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_RZ")), 0);
}

TEST_P(TemplateManagement, ThePersonalSearchGoesByOwnerAndSex) {
    putTemplate(QStringLiteral("我的男科"), 2, QStringLiteral("张明"), QStringLiteral("11"), 1);
    putTemplate(QStringLiteral("我的妇科"), 2, QStringLiteral("张明"), QStringLiteral("11"), 2);
    putTemplate(QStringLiteral("我的通用"), 2, QStringLiteral("张明"), QStringLiteral("11"), 0);
    putTemplate(QStringLiteral("别人的妇科"), 2, QStringLiteral("李华"), QStringLiteral("11"), 2);
    putTemplate(QStringLiteral("标准的妇科"), 0, QStringLiteral("张明"), QStringLiteral("11"), 2);
    make();
    // Four of the five names contain the typed character. The one owned by 李华 and the standard one
    // are left out, which leaves two, listed in the order they were inserted.
    typeText(form->Edit1, QStringLiteral("科"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("我的男科"), QStringLiteral("我的妇科")}));
    clickBox(form->CheckBox2);
    // The box keeps sex 2 and drops the template of sex 1.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("我的妇科")});
    form->Edit1->clear();
    // With no text, the user's own templates are limited by sex alone. Sex 0 passes the filter
    // together with sex 2, so the general template appears.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("我的妇科"), QStringLiteral("我的通用")}));
    boxes->clear();
    form->suiButton7->click();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示|模板名称不能为空！")});
    // Pressing the search button without a name gives the message but leaves the two rows listed.
    EXPECT_EQ(listed().size(), 2);
}

TEST_P(TemplateManagement, SetsGetOneRowATemplateAndDepartment) {
    const QString no = putTemplate(QStringLiteral("标准病程"), 0);
    make();
    // Nothing listed: nothing written.
    form->N2->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_KbMbSet")), 0);
    select({QStringLiteral("标准模板")});
    // Each action runs twice on the same template, and the second run must find the existing row
    // and add nothing.
    form->N2->trigger();
    form->N2->trigger();
    form->N1->trigger();
    form->N1->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_KbMbSet where kbno = ? and mbno = ?"),
                    {dmod->person.KBBH.trimmed(), no}),
              1);
    // One of the two actions writes the department's own number and the other writes '0', so the
    // same template may stand once under each.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_KbMbSet where kbno = '0' and mbno = ?"), {no}), 1);
    // The total rules out stray rows that the two narrower counts would not see.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_KbMbSet")), 2);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(TemplateManagement, DefaultMarksLeaveOtherRemarksAlone) {
    const QString a = putTemplate(QStringLiteral("甲"), 0, QStringLiteral("张明"), QStringLiteral("11"), 0, QStringLiteral("默认"));
    const QString b = putTemplate(QStringLiteral("乙"), 0, QStringLiteral("张明"), QStringLiteral("11"), 0, QString());
    const QString c = putTemplate(QStringLiteral("丙"), 0, QStringLiteral("张明"), QStringLiteral("11"), 0, QStringLiteral("常用"));
    // The only one of the four under item 10. It carries the default mark to show that a change
    // within item 11 does not reach it.
    const QString d = putTemplate(QStringLiteral("丁"), 0, QStringLiteral("张明"), QStringLiteral("10"), 0, QStringLiteral("默认"));
    // Reads the remarks from the table in the fixed order a, b, c, d, so each expected list below
    // can be compared place by place.
    const auto remarks = [&] {
        QStringList out;
        for (const QString& no : {a, b, c, d}) out << value(QStringLiteral("select BZ from Emr_BlGSNew where GSBH = ?"), {no.toInt()});
        return out;
    };
    make();
    select({QStringLiteral("标准模板"), QStringLiteral("病程记录"), QStringLiteral("日常病程记录")});
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    pick(QStringLiteral("乙"));
    form->N4->trigger();
    // 乙 gains the mark and 甲 of the same item loses it. 丙 keeps its different remark, and 丁 keeps
    // its mark because it belongs to another item.
    EXPECT_EQ(remarks(), (QStringList{QString(), QStringLiteral("默认"), QStringLiteral("常用"), QStringLiteral("默认")}));
    // The list is read again and keeps its place.
    EXPECT_EQ(form->CurrentRow()->bz, QStringLiteral("默认"));
    pick(QStringLiteral("丙"));
    form->N5->trigger();
    // Clearing works on the whole item: 丙 is picked, yet it is 乙 that loses the mark, and the
    // remark of 丙 itself is untouched.
    EXPECT_EQ(remarks(), (QStringList{QString(), QString(), QStringLiteral("常用"), QStringLiteral("默认")}));
}

TEST_P(TemplateManagement, TheTemplateSetModeIsSavedBothWays) {
    // Reads the stored setting anew at each call, so the checks see what was saved and not what
    // the dialog shows.
    const auto mode = [&] { return value(QStringLiteral("select CSZ from Emr_XTCSB where MC = 'MBTCSZ'")); };
    run({QStringLiteral("update Emr_XTCSB set CSZ = '0' where MC = 'MBTCSZ'")});
    make();
    // A stored 0 checks RadioButton2; RadioButton4 stands for 1, as the saves below show.
    EXPECT_TRUE(form->RadioButton2->isChecked());
    clickBox(form->RadioButton4);
    form->suiButton9->click();
    EXPECT_EQ(mode(), QStringLiteral("1"));
    clickBox(form->RadioButton2);
    form->suiButton9->click();
    EXPECT_EQ(mode(), QStringLiteral("0"));
    // The old dialog is destroyed before the row is deleted, so the next one has to read the
    // setting for itself.
    form.reset();
    // Without the row the dialog shows the free mode and writes nothing.
    run({QStringLiteral("delete from Emr_XTCSB where MC = 'MBTCSZ'")});
    make();
    EXPECT_TRUE(form->RadioButton4->isChecked());
    clickBox(form->RadioButton2);
    form->suiButton9->click();
    // Saving changes an existing row only and does not insert a missing one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_XTCSB where MC = 'MBTCSZ'")), 0);
}

TEST_P(TemplateManagement, ANewPersonalTemplateShowsInTheListOfItsNode) {
    make();
    select({QStringLiteral("个人模板")});
    EXPECT_TRUE(listed().isEmpty());
    // The properties dialog opens inside the click on suiButton1 below, so its answer has to be
    // ready beforehand.
    ModalAnswer answer("Tfm_MdSx", [](QWidget* w) {
        auto* properties = static_cast<Tfm_MdSx*>(w);
        // Personal, and the kind cannot be changed here.
        EXPECT_TRUE(properties->RadioButton3->isChecked());
        // The negated "or" holds only if all three buttons are disabled.
        EXPECT_FALSE(properties->RadioButton1->isEnabled() || properties->RadioButton2->isEnabled() ||
                     properties->RadioButton3->isEnabled());
        properties->Edit1->setText(QStringLiteral("新的个人模板"));
        // Chosen by the item number stored as data, so the test does not depend on the text or
        // position of the entry.
        properties->ComboBox1->setCurrentIndex(properties->ComboBox1->findData(QStringLiteral("11")));
        properties->suiButton1->click();
    });
    form->suiButton1->click();
    EXPECT_EQ(answer.handled(), 1);
    // The new row appears without another click on the node, so the list is read again once the
    // properties are accepted.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("新的个人模板")});
}

TEST_P(TemplateManagement, OnlineTemplatesOpenTheBrowserUnderTheWaitingNotice) {
    open();
    Tfm_Waiting waiting;
    // The global borrows a local object, so it is set back to null below before waiting goes out
    // of scope.
    fm_Waiting = &waiting;
    ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("TemplateServer"), QString());
    QString browserTitle, notice;
    bool noticeShown = false;
    // The two answers nest: the main window's button opens the management dialog, whose own button
    // opens the browser. The notice is read in here because it is hidden again by the time control
    // returns to the test.
    ModalAnswer browser("Tfm_WebMbManger", [&](QWidget* w) {
        browserTitle = w->windowTitle();
        noticeShown = waiting.isVisible();
        notice = waiting.Label1->text();
        static_cast<QDialog*>(w)->reject();
    });
    ModalAnswer management("Tfm_BaseMbEdt", [&](QWidget* w) {
        auto* dialog = static_cast<Tfm_BaseMbEdt*>(w);
        // If the button were hidden, no browser would open and the check on browser.handled()
        // would fail.
        if (dialog->btn_webmb->isVisible()) QTest::mouseClick(dialog->btn_webmb, Qt::LeftButton);
        dialog->suiButton8->click();
    });
    window->btn_mbgl->trigger();
    fm_Waiting = nullptr;
    EXPECT_EQ(browser.handled(), 1);
    EXPECT_EQ(browserTitle, QStringLiteral("网上模板下载"));
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(notice, QStringLiteral("正在获取网上模板列表，请稍候.."));
    EXPECT_FALSE(waiting.isVisible());
    // No server set: the client says so, and the browser opens empty.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("提示"));
    EXPECT_TRUE(boxes->shown().first().text.contains(QStringLiteral("TemplateServer")));
}

// Supplies the engines as parameters; a TEST_P without an instantiation has nothing to run with.
EMR_DOCTOR_ENGINES(TemplateManagement);

}  // namespace
}  // namespace doctortest
