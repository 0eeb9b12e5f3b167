// The record window's operations on whole records: "病历刷新", delete, rename, merge, and
// the read-only preview of a template exchange file.
#include "tests/editor/WindowTest.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "document/Tfm_datagroupsx.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/SchemaFixture.h"

#include <QDate>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace windowtest;

class RecordOps : public WindowTest {
protected:
    QTabWidget& pager() { return *window->AdvOfficePager1; }
    // Looks through the items of the whole document, not just the body. The last item with the tag
    // wins, and a missing tag gives an empty string, so a comparison with real text also proves
    // that the item is there.
    QString text(const richtext::Document& doc, const QString& tag) {
        QString out;
        doc.walkAllItems([&](const richtext::Item& it) {
            if (it.tag == tag) out = doc.itemText(it);
        });
        return out;
    }
};

TEST_P(RecordOps, RefreshRefillsThePatientButKeepsTheTimes) {
    if (!ready()) return;
    richtext::Document body;
    QTextCursor c(body.part(richtext::Part::Body));
    body.insertText(c, QStringLiteral("姓名："), 0);
    body.insertText(c, QStringLiteral("旧名字"), 1, QStringLiteral("NAME"));
    body.insertText(c, QStringLiteral(" 时间："), 0);
    body.insertText(c, QStringLiteral("2020年01月02日"), 1, QStringLiteral("NOW"));
    // A key is tied to its text by the GUID, which equals the tag given to the item in the body
    // above: NAME for the patient's name, NOW for the time. The keys travel apart from the body,
    // as the sidecar bytes handed to storeRecordBody.
    TDoc keys;
    TDocKey name;
    name.GUID = QStringLiteral("NAME");
    name.kind = QStringLiteral("数据字段");
    name.DateFiled = QStringLiteral("姓名");
    keys.AddKey(name);
    TDocKey now;
    now.GUID = QStringLiteral("NOW");
    now.kind = QStringLiteral("时间数据");
    now.TimeFormate = QStringLiteral("yyyy年mm月dd日");
    keys.AddKey(now);
    ASSERT_TRUE(keys.BuildXml());
    window->OpenRecord(storeRecordBody(QStringLiteral("病程"), richtext::StoredForm::save(body), keys.SidecarBytes()),
                       false);
    // This refers to the page's own live document, so the checks after the click read what the
    // refresh did in place.
    const richtext::Document& shown = *window->ActivePage()->SRichViewEdit1->document();
    ASSERT_EQ(text(shown, QStringLiteral("NAME")), QStringLiteral("旧名字"));   // opening fills nothing

    QTest::mouseClick(window->AdvGlowButton4, Qt::LeftButton);
    // The flag is still true once the refresh is over. The name goes from "旧名字" to the patient's
    // "陈建国", while the time keeps its 2020 value although its key is of the time kind.
    EXPECT_TRUE(dmod->RecordRefresh);
    EXPECT_EQ(text(shown, QStringLiteral("NAME")), QStringLiteral("陈建国"));
    EXPECT_EQ(text(shown, QStringLiteral("NOW")), QStringLiteral("2020年01月02日"));

    // A new page starts filling times again.
    window->NewRecordFromTemplate(storeTemplate(QStringLiteral("出院"), QStringLiteral("出院"), false));
    // RecordRefresh sits in the shared dmod, not in the page, and the click left it true. Without
    // a reset here the new page would inherit the state of the earlier refresh.
    EXPECT_FALSE(dmod->RecordRefresh);

    // The basic-information record is refreshed as it opens, and opens unmodified.
    window->OpenRecord(storeRecordBody(QStringLiteral("基本信息"), richtext::StoredForm::save(body), keys.SidecarBytes(),
                                       QStringLiteral("62")),
                       false);
    // The document is taken again because the active page is now another one; the earlier
    // reference still points to the first record's page.
    const richtext::Document& basic = *window->ActivePage()->SRichViewEdit1->document();
    EXPECT_TRUE(dmod->RecordRefresh);
    EXPECT_EQ(text(basic, QStringLiteral("NAME")), QStringLiteral("陈建国"));
    EXPECT_EQ(text(basic, QStringLiteral("NOW")), QStringLiteral("2020年01月02日"));
    EXPECT_FALSE(window->ActivePage()->IsModified());
}

TEST_P(RecordOps, DeletingARecordClosesItsTabUnasked) {
    if (!ready()) return;
    const QString a = storeRecord(QStringLiteral("甲"), QStringLiteral("甲"));
    const QString b = storeRecord(QStringLiteral("乙"), QStringLiteral("乙"));
    window->OpenRecord(a, false);
    // The typed "x" leaves the first record with unsaved edits, and opening the second puts it in
    // the background. Deleting it then has to find a tab that isn't active and close it without
    // asking about the edits, which the empty box list proves.
    typeInto(*window->ActivePage(), QStringLiteral("x"));
    window->OpenRecord(b, false);

    EXPECT_TRUE(window->DeleteRecord(a));
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BH = ?"), {a.toInt()}), 0);
    ASSERT_EQ(pager().count(), 1);
    EXPECT_EQ(pager().tabText(0), QStringLiteral("乙"));
    EXPECT_EQ(window->ActiveTab()->number, b);
    // The message 4003 is tied to the pager becoming empty: it is absent while the second tab
    // remains and is counted once after that tab is gone too.
    EXPECT_EQ(spy.count(4003), 0);

    EXPECT_TRUE(window->DeleteRecord(b));
    EXPECT_EQ(pager().count(), 0);
    EXPECT_EQ(spy.count(4003), 1);
}

TEST_P(RecordOps, DeletingANursingRecordLeavesTheMedicalRecordOfItsNumber) {
    if (!ready()) return;
    const QString medical = storeRecord(QStringLiteral("病程"), QStringLiteral("医疗"));
    const QString nursing = storeRecord(QStringLiteral("护理"), QStringLiteral("护理"), QStringLiteral("101"), true);
    // The two kinds of record are numbered separately, so the first of each can share a number.
    // The test depends on that clash, hence the assertion: with different numbers, a delete that
    // ignored the kind could still pass.
    ASSERT_EQ(medical, nursing);
    window->OpenRecord(medical, false);
    // The second argument selects the nursing record. Given the equal numbers, it is the one thing
    // that tells the two apart, both for the row to delete and for the tab to close.
    EXPECT_TRUE(window->DeleteRecord(nursing, true));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_NURSEHULI")), 0);
    EXPECT_EQ(storedText(medical), QStringLiteral("医疗"));
    EXPECT_EQ(pager().count(), 1);   // the medical record's tab is another record
}

TEST_P(RecordOps, ANewTabIsNoRecordToDelete) {
    if (!ready()) return;
    const QString g = storeTemplate(QStringLiteral("出院"), QStringLiteral("出院"), false);
    window->NewRecordFromTemplate(g);
    // The call returns true even though it closes nothing, so a caller can't take true as proof
    // that a tab went away.
    EXPECT_TRUE(window->DeleteRecord(g));
    EXPECT_EQ(pager().count(), 1);
}

TEST_P(RecordOps, RenamingWritesTheNameAndRenamesTheOpenTab) {
    if (!ready()) return;
    const QString a = storeRecord(QStringLiteral("甲"), QStringLiteral("甲"));
    const QString b = storeRecord(QStringLiteral("乙"), QStringLiteral("乙"));
    window->OpenRecord(a, false);
    window->OpenRecord(b, false);
    // The apostrophe would end a quoted SQL literal early if the name were pasted into the
    // statement as it is, so the value read back shows that it arrives whole. The renamed record
    // is in the background tab, which must be found by its number and not by being active.
    EXPECT_TRUE(window->RenameRecord(a, QStringLiteral("王's 记录")));
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {a.toInt()}), QStringLiteral("王's 记录"));
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {b.toInt()}), QStringLiteral("乙"));
    EXPECT_EQ(pager().tabText(0), QStringLiteral("王's 记录"));
    // The name is kept twice, as the pager's tab text and as the caption in the tab's own entry,
    // and a rename has to change both.
    EXPECT_EQ(window->Tabs().front()->caption, QStringLiteral("王's 记录"));
    EXPECT_EQ(pager().tabText(1), QStringLiteral("乙"));
}

TEST_P(RecordOps, MergingJoinsTheBodiesIntoANewRecord) {
    if (!ready()) return;
    const QString one = storeRecord(QStringLiteral("一"), QStringLiteral("第一段"), QStringLiteral("101"), false, true);
    const QString two = storeRecord(QStringLiteral("二"), QStringLiteral("第二段"));
    const QString three = storeRecord(QStringLiteral("三"), QStringLiteral("第三段"));
    // The order given differs from the order in which the records were stored, so the joined text
    // "第一段\n第三段\n第二段" shows that the argument's order decides, with one line break between bodies.
    window->MergeRecords({one, three, two}, QStringLiteral("105"));

    ASSERT_EQ(pager().count(), 1);
    // The pointer is taken before the save and used again after it, so the save has to update this
    // same entry in place: kind goes from 1 to 0 and number changes its meaning.
    const Tfm_Edit::TTabInfo* tab = window->ActiveTab();
    EXPECT_EQ(pager().tabText(0), QStringLiteral("合并"));
    EXPECT_EQ(tab->kind, 1);
    EXPECT_TRUE(tab->merged);
    EXPECT_TRUE(tab->editable);
    EXPECT_EQ(tab->ywhdno, QStringLiteral("105"));
    // Until it is saved, the merged tab goes by a provisional number: today's date in eight digits
    // followed by 01, ten digits in all.
    const QString mergeNo = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01");
    EXPECT_EQ(tab->number, mergeNo);
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("第一段\n第三段\n第二段"));
    // Merging by itself writes no row; the table still holds just the three sources.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB")), 3);

    // Queues the answer to the name prompt that the first save of a merged tab brings up;
    // nameCaptions records the caption it was asked with.
    names = {QStringLiteral("合并后的病程")};
    QTest::mouseClick(window->btn_Save, Qt::LeftButton);
    EXPECT_EQ(nameCaptions.value(0), QStringLiteral("合并后病历名称"));
    ASSERT_EQ(tab->kind, 0);
    EXPECT_EQ(pager().tabText(0), QStringLiteral("合并后的病程"));
    EXPECT_EQ(value(QStringLiteral("select YwyNo from EMR_BGBLB where BH = ?"), {tab->number.toInt()}),
              QStringLiteral("105"));
    // After the save, tab->number is the BH of the stored row, and the provisional merge number
    // lives on in GSBH.
    EXPECT_EQ(value(QStringLiteral("select GSBH from EMR_BGBLB where BH = ?"), {tab->number.toInt()}), mergeNo);
    EXPECT_EQ(value(QStringLiteral("select ZYH from EMR_BGBLB where BH = ?"), {tab->number.toInt()}),
              QStringLiteral("2024000101"));
    EXPECT_EQ(storedText(tab->number), QStringLiteral("第一段\n第三段\n第二段"));
    // A source record keeps its own text after the merge.
    EXPECT_EQ(storedText(two), QStringLiteral("第二段"));
}

TEST_P(RecordOps, AMergeOfAnUnreadableBodyLeavesNoTab) {
    if (!ready()) return;
    const QString one = storeRecord(QStringLiteral("一"), QStringLiteral("第一段"));
    const QString bad = storeRecord(QStringLiteral("坏"), QStringLiteral("x"));
    // The bytes are written straight into the table, so the record exists and is found but its
    // body can't be inflated. It comes second in the merge, after a readable one.
    run({QStringLiteral("update EMR_BGBLB set BLNR = ? where BH = ?")}, {QByteArray("not a body"), bad.toInt()});
    window->MergeRecords({one, bad}, QStringLiteral("101"));
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("错误：|病历解压缩失败！")});
    // The pager, the tab list and the active page are checked separately, since a tab left half
    // built could linger in one of them and be missing from the others.
    EXPECT_EQ(pager().count(), 0);
    EXPECT_TRUE(window->Tabs().isEmpty());
    EXPECT_EQ(window->ActivePage(), nullptr);
}

TEST_P(RecordOps, ThePreviewShowsTheFilesFirstTemplateReadOnly) {
    if (!ready()) return;
    // An exchange file is a database of its own with the template rows.
    const db::ConnectionParams file = fixtures::schemaSqliteDb();
    {
        // The inner block ends the query and the connection before the preview opens the same
        // file, so the row is written and the file released by then.
        db::Connection c;
        ASSERT_TRUE(c.open(file));
        db::Query q(&c);
        q.setSql(QStringLiteral("insert into Emr_BlGSNew (GsMc, YWHDNO, IsSingle, GsRL) values (?, ?, 0, ?)"));
        q.setValues({QStringLiteral("网上入院记录"), QStringLiteral("101"), storedBody(QStringLiteral("预览正文"))});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }
    Tfm_Edit preview(nullptr, nullptr);
    preview.AdvToolBar4->hide();
    preview.show();
    preview.PreviewTemplateFile(file.file);
    ASSERT_EQ(preview.AdvOfficePager1->count(), 1);
    EXPECT_EQ(preview.AdvOfficePager1->tabText(0), QStringLiteral("网上入院记录"));
    EXPECT_FALSE(preview.AdvOfficePager1->tabsClosable());
    EXPECT_EQ(bodyText(*preview.ActivePage()), QStringLiteral("预览正文"));
    // Read-only is held in two places, the view and the tab's entry, and both have to agree.
    EXPECT_TRUE(preview.ActivePage()->SRichViewEdit1->isReadOnly());
    EXPECT_FALSE(preview.ActiveTab()->editable);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(RecordOps, APreviewFileThatWontOpenIsReportedAndThePreviewGoesOn) {
    if (!ready()) return;
    Tfm_Edit preview(nullptr, nullptr);
    preview.PreviewTemplateFile(folder + QStringLiteral("/WebTemp/无此文件.emr"));
    // An assertion, not an expectation, because front() on an empty list is invalid.
    ASSERT_FALSE(boxes->shown().isEmpty());
    EXPECT_EQ(boxes->shown().front().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes->shown().front().icon, ui::BoxIcon::Critical);
    // Even after the failure there is one tab, with an empty caption and a read-only page, so code
    // that follows still has an active page to work with.
    ASSERT_EQ(preview.AdvOfficePager1->count(), 1);
    EXPECT_EQ(preview.AdvOfficePager1->tabText(0), QString());
    EXPECT_TRUE(preview.ActivePage()->SRichViewEdit1->isReadOnly());
}

TEST_P(RecordOps, ATypicalCaseIsSavedFromABasicInformationRecord) {
    if (!ready()) return;
    window->OpenRecord(storeRecord(QStringLiteral("基本信息"), QStringLiteral("信息"), QStringLiteral("62")), false);
    // A disabled button ignores clicks, so this stops the test here, where the cause is plain, and
    // not at the checks after the click.
    ASSERT_TRUE(window->AdvGlowButton1->isEnabled());
    QStringList named;
    // One handler serves both clicks. On the first, named is empty and the dialog gets a real
    // name; that name is then appended, so on the second click the dialog gets an empty one. A
    // dialog of another type is rejected.
    onDialog = [&](QDialog& dialog) {
        auto* properties = qobject_cast<Tfm_datagroupsx*>(&dialog);
        if (!properties) return int(QDialog::Rejected);
        properties->adv_mbname->setText(named.isEmpty() ? QStringLiteral("肺炎典型病例") : QString());
        // The OK handler is called directly, and result() then tells the window whether the dialog
        // accepted.
        properties->btn_okClick();
        named << properties->adv_mbname->text();
        return dialog.result();
    };
    // Opening the record may already have sent messages. Clearing them lets the list be compared
    // as a whole, so exactly one 4013 belongs to this click.
    spy.clear();
    QTest::mouseClick(window->AdvGlowButton1, Qt::LeftButton);
    EXPECT_EQ(window->ActivePage()->Doc()->DataGroupInfo.mbname, QStringLiteral("肺炎典型病例"));
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("提示：|存为典型病例成功！")});
    EXPECT_EQ(spy.numbers(), QList<int>{4013});
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupMB where datagroupmbname = ?"),
                    {QStringLiteral("肺炎典型病例")}),
              1);

    // Refused by the dialog: no success, but the panel is still reloaded.
    boxes->clear();
    spy.clear();
    QTest::mouseClick(window->AdvGlowButton1, Qt::LeftButton);
    // The whole list is compared, so the refusal is the only box and a success message beside it
    // would fail the test.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("模板名称不能为空")});
    EXPECT_EQ(spy.numbers(), QList<int>{4013});
}

EMR_DOCTOR_ENGINES(RecordOps);

}  // namespace
