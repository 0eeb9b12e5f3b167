// The demo database as emr-dbtool makes it, seen from the doctor's main window: every panel
// of the record page has something to show (sub-templates, typical cases, the stay's data
// groups), the element groups open with their elements, the login policy locks after five
// failures, and on the local file "PACS/LIS报告" finds the sample lab and exam reports.

#include "core/EmrMessages.h"
#include "platform/ui/RadioGroup.h"
#include "document/TDoc.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/ToolPanelTab.h"
#include "platform/ui/WindowMessage.h"
#include "references/TBG_Fmain.h"
#include "shell/TEmrYHRZ.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using ui::WindowMessage;

// Each test opens its own window or objects over the emr-dbtool demo and compares what the trees
// and grids show with fixed names, so a change to the demo content has to be made here too. The
// tree helpers turn items into string lists, which lets a failed check print everything that was
// found.
class DemoPanelsTest : public doctortest::MainWindowFixture {
protected:
    bool toolDemo() const override { return true; }
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        realLoaders = true;
    }

    // Walks the whole tree depth first, children of collapsed items included, where roots takes
    // the top level alone.
    static QStringList texts(QTreeWidget* tree) {
        QStringList out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) out << (*it)->text(0);
        return out;
    }
    static QStringList roots(const QTreeWidget* tree) {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
        return out;
    }
    // The kind is the index of the button in rglx. Page and panel are opened first and pending
    // events processed, so that the button is laid out when the mouse click reaches it.
    void chooseKind(int kind) {
        window->nb_main->setCurrentIndex(1);
        window->AdvToolPanelTab1->RollOut(0);
        QApplication::processEvents();
        QTest::mouseClick(window->rglx->button(kind), Qt::LeftButton);
    }
};

TEST_P(DemoPanelsTest, EveryPanelOfTheRecordPageHasSomethingToShow) {
    open();
    Tfm_EditSub* page = openRecordOfFirstStay(QStringLiteral("11"), QStringLiteral("日常病程记录"));
    ASSERT_NE(page, nullptr);

    // "插入子模板": one under each root; the list holds the item's sub-templates of 内科 and
    // those of no item.
    WindowMessage::send(window.get(), WM_EMR_SHOWSUBTEMPLATES, 0, WindowMessageParam(QStringLiteral("11")));
    const QStringList tree = texts(window->TreeView2);
    for (const char* shown : {"一般查体（正常）", "病情稳定", "查体", "肺部查体", "主任查房"})
        EXPECT_TRUE(tree.contains(QString::fromUtf8(shown))) << shown << ": " << qPrintable(tree.join('|'));
    QStringList listed;
    for (int r = 0; r < window->DBGridEh1->rowCount(); ++r) listed << window->DBGridEh1->item(r, 0)->text();
    // Sorting makes the check independent of row order. QString compares by code unit, so the
    // expected order is 一 (4E00), 主 (4E3B), 病 (75C5), 肺 (80BA).
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("一般查体（正常）"), QStringLiteral("主任查房"), QStringLiteral("病情稳定"),
                                   QStringLiteral("肺部查体")}));

    // "选择典型病例": the department's cases and 张明's own, each with its groups.
    chooseKind(1);
    // Compared unsorted, so the order of the roots is part of what is expected.
    EXPECT_EQ(roots(window->tvlocal), (QStringList{QStringLiteral("社区获得性肺炎(通用)"), QStringLiteral("2型糖尿病(通用)")}));
    chooseKind(0);
    EXPECT_EQ(roots(window->tvlocal), QStringList{QStringLiteral("高血压病2级(通用)")});
    ASSERT_EQ(window->tvlocal->topLevelItemCount(), 1);
    QTreeWidgetItem* own = window->tvlocal->topLevelItem(0);
    // Item views take mouse events on their viewport, and visualItemRect gives its rectangle in
    // the same coordinates. The children are counted only after this click.
    QTest::mouseClick(window->tvlocal->viewport(), Qt::LeftButton, {}, window->tvlocal->visualItemRect(own).center());
    EXPECT_GE(own->childCount(), 6);

    // "调用数据组": the stay's groups.
    page->Doc()->SetPatient(QStringLiteral("2024000101"), QStringLiteral("1"));
    WindowMessage::send(window.get(), WM_EMR_REFRESHDATAGROUPS, 0, 0);
    const QStringList groups = roots(window->tv_datagroup);
    for (const char* group : {"主诉", "现病史", "既往史", "体格检查", "诊断", "诊疗计划"})
        EXPECT_TRUE(groups.contains(QString::fromUtf8(group))) << group << ": " << qPrintable(groups.join('|'));
}

TEST_P(DemoPanelsTest, ElementGroupsOpenWithTheirElements) {
    db::Query q(&dmod->db->MainConnection);
    q.setSql(QStringLiteral("select guid, GroupName, DataGroupID from Emr_Groups order by GroupName"));
    ASSERT_TRUE(q.open());
    QStringList seen;
    // On an empty table first() gives false and the loop is skipped; the comparison of seen after
    // the loop then fails, so the test cannot pass without groups.
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString name = q.field(QStringLiteral("GroupName")).toString();
        seen << q.field(QStringLiteral("DataGroupID")).toString();
        // A new editor and document for each row, so that text or groups left from the previous
        // one cannot satisfy the checks.
        richtext::PageView editor;
        TDoc doc;
        ASSERT_TRUE(doc.LoadGroupBody(editor, q.field(QStringLiteral("guid")).toString())) << qPrintable(name);
        EXPECT_FALSE(editor.document()->part(richtext::Part::Body)->toPlainText().trimmed().isEmpty()) << qPrintable(name);
        EXPECT_FALSE(doc.Groups.isEmpty()) << qPrintable(name);
    }
    // The rows arrive by GroupName, so the ids are sorted before comparing. The equality also
    // rules out a missing, extra or repeated id.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"S.02", "S.05", "S.10", "S.11"}));
}

TEST_P(DemoPanelsTest, TheLoginPolicyLocksAnAccountAfterFiveFailures) {
    TEmrYHRZ policy;
    EXPECT_TRUE(policy.IsPolicyOn());
    EXPECT_EQ(policy.failLimit, 5);
    for (int failed = 1; failed <= 5; ++failed) {
        ASSERT_TRUE(policy.LoginFailed(QStringLiteral("1002")));
        // Expects false after failures 1 to 4 and true after the fifth, so locking too early fails
        // as well as locking too late.
        EXPECT_EQ(policy.IsLocked(QStringLiteral("1002")), failed == 5) << failed;
    }
    // The demo users have changed their first passwords: nobody is made to change it.
    EXPECT_TRUE(policy.IsPasswordChanged(QStringLiteral("1001")));
}

TEST_P(DemoPanelsTest, ReportsOfTheSampleLabAndPacsAreFoundOnTheLocalFile) {
    // On Postgres the test ends after checking that the interface table is empty; the viewer is
    // exercised on Sqlite only.
    if (pg()) {
        // The interface map also switches on the HIS import of a networked database.
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_InterfaceConfig")), 0);
        return;
    }
    TBG_Fmain viewer(nullptr, QStringLiteral("2024000101"));
    // Checked before any query, so a box raised while the viewer is built is told apart from one
    // raised by a search.
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    viewer.JYDCXExecute();
    const QStringList labs = roots(viewer.tv_jyls);
    EXPECT_EQ(labs.size(), 3) << qPrintable(boxTexts().join('|'));
    // The root text is the name followed by something in brackets, which the pattern leaves open.
    // indexOf gives -1 when nothing matches, hence the check before the index is used.
    const int blood = labs.indexOf(QRegularExpression(QStringLiteral("^血液分析仪\\(.+\\)$")));
    ASSERT_GE(blood, 0) << qPrintable(labs.join('|'));
    // The click handler is called directly, without a mouse event that would select the row, so
    // the current item is set first.
    viewer.tv_jyls->setCurrentItem(viewer.tv_jyls->topLevelItem(blood));
    viewer.tv_jylsClick();
    // Fatal on a mismatch, because item(0, 0) of an empty table is null and the next lines
    // dereference it.
    ASSERT_EQ(viewer.DBGridEh1->rowCount(), 4);
    EXPECT_EQ(viewer.DBGridEh1->item(0, 0)->text(), QStringLiteral("白细胞计数(WBC)"));
    EXPECT_EQ(viewer.DBGridEh1->item(0, 4)->text(), QStringLiteral("↑"));
    viewer.JCDCXExecute();
    const QStringList exams = roots(viewer.tv_jcls);
    ASSERT_EQ(exams.size(), 2);
    const int echo = exams.indexOf(QRegularExpression(QStringLiteral("^心脏彩超\\(.+\\)$")));
    ASSERT_GE(echo, 0) << qPrintable(exams.join('|'));
    viewer.tv_jcls->setCurrentItem(viewer.tv_jcls->topLevelItem(echo));
    viewer.tv_jclsClick();
    EXPECT_TRUE(viewer.RichViewEdit1->document()->part(richtext::Part::Body)->toPlainText().contains(
        QStringLiteral("左室舒张功能减低")));
    // The hook's texts add up over the test, so this covers both the lab and the exam search.
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

// Runs every test above once per engine, with Sqlite or Postgres as the name's suffix.
EMR_DOCTOR_ENGINES(DemoPanelsTest);

}  // namespace
