// "典型病例导入导出" driven like a user: the list of a scope, checking rows, exporting to
// files, importing them back (with the replace question and both file forms), deleting,
// and the refresh message to the owner.
#include "platform/os/ScratchFile.h"
#include "tests/document/DocTestBase.h"
#include "tests/document/DataGroupTestSupport.h"

#include "core/EmrMessages.h"
#include "platform/ui/RadioGroup.h"
#include "shell/TEmrRz.h"
#include "document/DataGroupXml.h"
#include "document/Tfm_datagroupdaocr.h"
#include "document/TypicalCaseFile.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/WindowMessage.h"
#include "tests/fixtures/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

using namespace doctest;

namespace {

// The main window as far as the dialog sees it: it counts the refresh messages.
class Owner : public QWidget {
public:
    // The tests compare the exact number, so a message sent twice shows up as well as a missing
    // one.
    int refreshes = 0;

protected:
    bool event(QEvent* e) override {
        // The type is compared first because the cast is valid for a WindowMessage alone.
        if (e->type() == ui::WindowMessage::eventType() &&
            static_cast<ui::WindowMessage*>(e)->message() == WM_EMR_REFRESHTYPICALCASES) {
            ++refreshes;
            // Marks the message as handled; other events take the normal way through QWidget.
            return true;
        }
        return QWidget::event(e);
    }
};

// A file that cannot be opened gives an empty array, so a caller's check of the content fails
// without a separate test for existence.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT needs a function returning void, and a failure ends this helper but not its caller. The
// file is closed on return, so the bytes are on disk before the dialog reads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Fixture that runs the exchange dialog against a fresh SQLite database. A test stores rows with
// storeCase, calls open, which shows the dialog with scope 0 listed, and then works through mouse
// clicks and key strokes. File choosers are answered by a hook and questions by nextAnswer, so
// nothing waits for a user. Results are read back from the table, the log, the export folder and
// the owner's counter.
class TypicalCaseExchangeTest : public DocTestBase, public ::testing::Test {
protected:
    // The codec library put beside the program: the real one by default, none when empty.
    virtual QString codecLibrary() const { return fixtures::binDir() + QStringLiteral("/libPlexcodec.so"); }

    // The bool result lets set-up stop at the first failing step. GoogleTest then skips the test
    // body but still calls TearDown, so tearDownExchange must also work on a half-built fixture.
    void SetUp() override { ASSERT_TRUE(setUpExchange()); }
    void TearDown() override { tearDownExchange(); }

    bool setUpExchange() {
        if (!setUpFor(db::Engine::Sqlite, false)) return false;
        // The copy takes the real library's name whatever the source is called, which is how a
        // subclass swaps the codec. An empty path leaves the folder without one. QFile::copy does
        // not overwrite, so a file already there makes set-up fail.
        if (!codecLibrary().isEmpty() && !QFile::copy(codecLibrary(), folder + QStringLiteral("/libPlexcodec.so")))
            return false;
        // The expectations rest on this user: scope 0 lists the rows of 张明, scope 1 those of 内科,
        // and logRows looks for 张明 with 1001.
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        mod->person.ksmc = QStringLiteral("内科");
        mod->person.KBBH = QStringLiteral("01");
        rz = std::make_unique<TEmrRz>();
        rz->SetWorkstation(QStringLiteral("医生工作站"));
        // The global merely borrows the object; rz keeps ownership.
        EmrRz = rz.get();
        exportDir = folder + QStringLiteral("/导出");
        QDir().mkpath(exportDir);
        // The hook reads the members at the time of the call, so a test can change files between
        // two clicks. A folder request is answered with exportDir and its caption and start folder
        // are recorded; other requests get files.
        ui::FileChooser::setHook([this](const ui::FileChooser::Request& r) {
            if (r.kind != ui::FileChooser::Request::Folder) return files;
            chooserCaption = r.caption;
            chooserStart = r.start;
            return QStringList{exportDir};
        });
        return true;
    }
    // The order matters: the dialog goes before the things it uses, the hook is removed because it
    // captures this fixture, and the global is cleared before the object behind it is freed. The
    // shared base is taken down last.
    void tearDownExchange() {
        dialog.reset();
        ui::FileChooser::setHook(nullptr);
        EmrRz = nullptr;
        rz.reset();
        tearDownAll();
    }

    // A typical case with a text for 主诉 stored as the data module's user would store it.
    void storeCase(const QString& name, int scope, const QString& owner, const QString& text,
                   const QString& py = QString(), const QString& department = QStringLiteral("内科")) {
        // The values are written twice, into the header inside the XML and into the columns of the
        // row. The list tests depend on the columns, while an exported file can pass on just what
        // is in the XML.
        TDoc doc;
        ASSERT_TRUE(doc.BuildDataGroupXml());
        doc.SetDataGroupText(QStringLiteral("S.01"), text);
        doc.DataGroupInfo = {department, scope, QStringLiteral("男"), name, py, owner, QStringLiteral("某医院")};
        // The header has to be in the XML before DataGroupXmlBytes is taken for the row below.
        WriteHeader(doc);
        // Duplicates are made by inserting directly.
        putRow(QStringLiteral("EMR_DataGroupMB"), {{"datagroupmbname", name},
                                                  {"datagroupmbkind", scope},
                                                  {"datagroupmbnamepy", py},
                                                  {"datagroupmbpeoplename", owner},
                                                  {"datagroupmbhospitalname", QStringLiteral("某医院")},
                                                  {"datagroupmbsex", QStringLiteral("男")},
                                                  {"datagroupmbkeshiname", department},
                                                  {"datagroupmbxml", QString::fromUtf8(doc.DataGroupXmlBytes())}});
    }
    static void WriteHeader(TDoc& doc) { doc.WriteDataGroupInfo(doc); }

    // Rows meant for the first list must be stored before this call. It waits until the window is
    // exposed, since the click helpers work with the real positions of the rows.
    void open() {
        dialog = std::make_unique<Tfm_datagroupdaocr>(&owner);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Gives one text per row, name and sex joined by a slash, with "/checked" added for a checked
    // row, for example "头痛/男/checked".
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < dialog->lv->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog->lv->topLevelItem(i);
            names << row->text(0) + QLatin1Char('/') + row->text(1) +
                         (row->checkState(0) == Qt::Checked ? QStringLiteral("/checked") : QString());
        }
        return names;
    }

    void clickRow(int index) {
        QTreeWidgetItem* row = dialog->lv->topLevelItem(index);
        const QRect r = dialog->lv->visualItemRect(row);
        // Aims 5 pixels inside the right edge, away from the check box, so that the click hits the
        // row and not the box.
        QTest::mouseClick(dialog->lv->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    }

    // A click on the row's check box.
    void clickCheckBox(int index) {
        QTreeWidgetItem* row = dialog->lv->topLevelItem(index);
        // The style is asked where it draws the box, so no pixel position is fixed here. The check
        // indicator feature has to be set, or the style would lay the row out without a box.
        QStyleOptionViewItem option;
        option.initFrom(dialog->lv);
        option.rect = dialog->lv->visualItemRect(row);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = dialog->lv->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, dialog->lv);
        QTest::mouseClick(dialog->lv->viewport(), Qt::LeftButton, {}, box.center());
    }

    // The button's index is the scope itself: 0, 1 or 2.
    void chooseScope(int index) { QTest::mouseClick(dialog->rglx->Button(index), Qt::LeftButton); }

    // Counts just the entries written under the fixture's original user; after a test changes
    // mod->person.XM, new entries are not found here.
    int logRows(const QString& kind) {
        return value(QStringLiteral("select count(*) from EMR_RZ where CZLX = ? and EJFL = ? and CZR = ? and CZRNO = ?"),
                     {kind, QStringLiteral("典型病历"), QStringLiteral("张明"), QStringLiteral("1001")})
            .toInt();
    }

    // The column is put into the SQL text because a name cannot be bound as a parameter. That also
    // allows an expression such as count(*). Name and owner together pick the row, so cases of the
    // same name from other users do not interfere.
    QString stored(const QString& column, const QString& name, const QString& owner = QStringLiteral("张明")) {
        return value(QStringLiteral("select %1 from EMR_DataGroupMB where datagroupmbname = ? and datagroupmbpeoplename = ?")
                         .arg(column),
                     {name, owner})
            .toString();
    }

    // The 主诉 text of a stored typical case.
    QString storedText(const QString& name) {
        QDomDocument xml;
        // The marker keeps XML that does not parse apart from a case whose text is merely empty.
        if (!DataGroupXml::Parse(stored(QStringLiteral("datagroupmbxml"), name), xml, nullptr)) return QStringLiteral("<bad>");
        return DataGroupXml::Text(xml, QStringLiteral("S.01"));
    }

    // Exports the listed rows of scope 0 into the export folder.
    void exportAll() {
        QTest::mouseClick(dialog->btn_allsel, Qt::LeftButton);
        // The chooser hook answers during the click, so the export has ended when this returns.
        QTest::mouseClick(dialog->btn_dc, Qt::LeftButton);
    }

    // Declared before dialog so that it is destroyed after it. The dialog has this widget as its
    // parent; in the other order the parent would delete the dialog first and the unique_ptr would
    // delete it again.
    Owner owner;
    std::unique_ptr<TEmrRz> rz;
    std::unique_ptr<Tfm_datagroupdaocr> dialog;
    // The caption and start folder are those of the latest folder request.
    QString exportDir, chooserCaption, chooserStart;
    // What the chooser returns for an import; an empty list acts as a cancelled choice.
    QStringList files;
};

TEST_F(TypicalCaseExchangeTest, ListsTheScopeOfTheUsersDepartment) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"), QStringLiteral("gm"));
    storeCase(QStringLiteral("肺炎"), 0, QStringLiteral("李华"), QStringLiteral("发热,"));
    storeCase(QStringLiteral("胃 炎"), 1, QStringLiteral("李华"), QStringLiteral("腹痛,"));
    // The same scope as the row before but another department, so it must stay out of the list.
    storeCase(QStringLiteral("骨折"), 1, QStringLiteral("王强"), QStringLiteral("疼痛,"), {}, QStringLiteral("外科"));
    storeCase(QStringLiteral("网上病例"), 2, QStringLiteral("王强"), QStringLiteral("无,"));
    open();
    // Scope 0 is personal: 肺炎 has the same department and scope but belongs to 李华.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("感冒/男")});
    chooseScope(1);
    // In scope 1 the department decides and not the owner, so the case of 李华 appears for 张明.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("胃 炎/男")});
    chooseScope(2);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("网上病例/男")});
    chooseScope(0);
    // The filter finds names and short codes; a blank is text like any other.
    QTest::keyClicks(dialog->edt_name, QStringLiteral("g"));
    // The name holds no "g"; the match comes from its short code "gm".
    EXPECT_EQ(listed(), QStringList{QStringLiteral("感冒/男")});
    dialog->edt_name->clear();
    chooseScope(1);
    QTest::keyClicks(dialog->edt_name, QStringLiteral(" "));
    // The blank is not trimmed away: it matches the one inside "胃 炎".
    EXPECT_EQ(listed(), QStringList{QStringLiteral("胃 炎/男")});
    chooseScope(0);
    // The filter stays in force when the scope changes, and no name in scope 0 holds a blank.
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(TypicalCaseExchangeTest, ClicksCheckRowsAndTheButtonsCheckOrClearAll) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"));
    storeCase(QStringLiteral("头痛"), 0, QStringLiteral("张明"), QStringLiteral("头痛,"));
    open();
    clickRow(1);
    // A click beside the box is enough to check the row.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("感冒/男"), QStringLiteral("头痛/男/checked")}));
    // A click on the check box of the selected, checked row unchecks it, and the click
    // checks it again.
    QSignalSpy changes(dialog->lv, &QTreeWidget::itemChanged);
    clickCheckBox(1);
    // The end state equals the start state, so the two changes are what proves that the click was
    // taken, once by the box and once by the row.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(listed()[1], QStringLiteral("头痛/男/checked"));
    QTest::mouseClick(dialog->btn_allsel, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("感冒/男/checked"), QStringLiteral("头痛/男/checked")}));
    QTest::mouseClick(dialog->btn_allnosel, Qt::LeftButton);
    // The second click on a cleared list must leave it cleared, which rules out a button that
    // toggles.
    QTest::mouseClick(dialog->btn_allnosel, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("感冒/男"), QStringLiteral("头痛/男")}));

    // With nothing checked, each button shows the one warning and stops: no folder is asked for
    // and no deletion is confirmed.
    for (QPushButton* b : {dialog->btn_dc, dialog->btn_del}) {
        boxes->clear();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("未选择任何典型病例！")});
    }
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 2);
}

TEST_F(TypicalCaseExchangeTest, ExportWritesEveryFileInsideTheChosenFolder) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"));
    // Used as it stands, this name would lead out of the export folder. The dots and slashes are
    // dropped, so the file becomes 逃逸.xml.
    storeCase(QStringLiteral("../../逃/逸"), 0, QStringLiteral("张明"), QStringLiteral("越界,"));
    open();
    exportAll();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("导出成功！")});
    EXPECT_EQ(chooserCaption, QStringLiteral("导出典型病例到:"));
    // The suggested start folder is not made by the fixture, so the dialog has to create it before
    // asking.
    EXPECT_TRUE(QDir(os::programFile(QStringLiteral("典型病例"))).exists());
    EXPECT_EQ(QDir(chooserStart), QDir(os::programFile(QStringLiteral("典型病例"))));
    QStringList written = QDir(exportDir).entryList(QDir::Files);
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("感冒.xml"), QStringLiteral("逃逸.xml")}));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/逃/逸.xml")));
    EXPECT_TRUE(readFile(exportDir + QStringLiteral("/感冒.xml")).startsWith("eJ"));
    // One log entry is written per exported case, not one per export.
    EXPECT_EQ(logRows(QStringLiteral("导出")), 2);
    // The working file holds the last exported case.
    EXPECT_TRUE(QString::fromUtf8(readFile(os::scratchFile(QStringLiteral("datagroup.xml")))).contains(QStringLiteral("越界,")));
}

TEST_F(TypicalCaseExchangeTest, AFileThatCannotBeWrittenEndsTheExportWithoutSuccess) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"));
    storeCase(QStringLiteral("头痛"), 0, QStringLiteral("张明"), QStringLiteral("头痛,"));
    // A folder of the file's name stands in the way.
    ASSERT_TRUE(QDir(exportDir).mkdir(QStringLiteral("感冒.xml")));
    open();
    exportAll();
    // A single box means that the error is not followed by a message of success.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("不能写入文件")));
    EXPECT_EQ(logRows(QStringLiteral("导出")), 0);
    // 感冒 comes first in the list and fails, and 头痛 behind it is no longer tried.
    EXPECT_FALSE(QFile::exists(exportDir + QStringLiteral("/头痛.xml")));
}

TEST_F(TypicalCaseExchangeTest, ExportAndImportRoundTripWithTheReplaceQuestion) {
    // The line break inside the text shows that carriage returns survive the XML, the codec and
    // the file.
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,\r\n发热,"), QStringLiteral("gm"));
    open();
    exportAll();
    const QString file = exportDir + QStringLiteral("/感冒.xml");
    ASSERT_TRUE(QFile::exists(file));
    // Emptying the table makes the first import meet no case of that name, so no question comes
    // up.
    runSql(QStringLiteral("delete from EMR_DataGroupMB"));

    // Into an empty table: stored under the dialog's scope, the header's name and sex.
    boxes->clear();
    // The file was exported from scope 0. Choosing 1 here shows that the dialog's scope is stored
    // and not the one in the header.
    chooseScope(1);
    files = {file};
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 1);
    EXPECT_EQ(stored(QStringLiteral("datagroupmbkind"), QStringLiteral("感冒")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("datagroupmbsex"), QStringLiteral("感冒")), QStringLiteral("男"));
    EXPECT_EQ(stored(QStringLiteral("datagroupmbkeshiname"), QStringLiteral("感冒")), QStringLiteral("内科"));
    // The case had the short code "gm" and the hospital 某医院, but an import leaves both columns
    // empty.
    EXPECT_EQ(stored(QStringLiteral("datagroupmbnamepy"), QStringLiteral("感冒")), QString());
    EXPECT_EQ(stored(QStringLiteral("datagroupmbhospitalname"), QStringLiteral("感冒")), QString());
    EXPECT_EQ(storedText(QStringLiteral("感冒")), QStringLiteral("咳嗽,\r\n发热,"));
    // The new row is listed without opening the dialog again.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("感冒/男")});
    EXPECT_EQ(logRows(QStringLiteral("导入")), 1);

    // The user's own case of that name: "No" skips the file.
    boxes->clear();
    // Scope 2 is chosen along with this answer, so a replacement in spite of "No" would show as a
    // changed datagroupmbkind.
    nextAnswer = ui::No;
    chooseScope(2);
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("已存在名称为: 感冒 的模板，是否替换?")});
    // The owner is told even though the one file was skipped and nothing was stored.
    EXPECT_EQ(owner.refreshes, 2);
    EXPECT_EQ(stored(QStringLiteral("datagroupmbkind"), QStringLiteral("感冒")), QStringLiteral("1"));
    EXPECT_EQ(logRows(QStringLiteral("导入")), 1);

    // "Yes" changes it in place; "网上模板" stores scope 0.
    boxes->clear();
    nextAnswer = ui::Yes;
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    // The question is shown first, so the success text is the last one and not the sole one.
    EXPECT_EQ(shownTexts().last(), QStringLiteral("导入成功！"));
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 1);
    // Scope 2 is still chosen from the step before, yet the row changes from 1 to 0.
    EXPECT_EQ(stored(QStringLiteral("datagroupmbkind"), QStringLiteral("感冒")), QStringLiteral("0"));

    // Imported by another user, the same file adds a row of its own.
    mod->person.XM = QStringLiteral("李华");
    boxes->clear();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    // No question this time: a name counts as taken only when the same user owns the case.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 2);
}

TEST_F(TypicalCaseExchangeTest, ImportTakesBothFileFormsAndStopsAtAStrangeFile) {
    // This document just gives access to the codec library; it stays in scope while encode is in
    // use.
    TDoc codec;
    ASSERT_TRUE(codec.CodecLibrary);
    auto encode = codec.CodecEntry(PLEXCODEC_ENCODE);
    ASSERT_TRUE(encode);
    // A plain XML text through Encode only gives the "PD" form.
    TDoc source;
    ASSERT_TRUE(source.BuildDataGroupXml());
    source.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("胸痛,"));
    // Of the header, name and sex alone are filled in, the two fields whose columns are checked
    // after the import.
    source.DataGroupInfo.mbname = QStringLiteral("心绞痛");
    source.DataGroupInfo.sex = QStringLiteral("女");
    source.WriteDataGroupInfo(source);
    const QByteArray xml = source.DataGroupXmlBytes();
    QByteArray pd;
    ASSERT_TRUE(encode(&xml, &pd));
    ASSERT_TRUE(pd.startsWith("PD"));
    const QString pdFile = exportDir + QStringLiteral("/心绞痛.xml");
    writeFile(pdFile, pd);
    const QString strange = exportDir + QStringLiteral("/坏.xml");
    writeFile(strange, "<emrdoc/>");
    const QString tiny = exportDir + QStringLiteral("/短.xml");
    // It has the beginning of a valid file but nothing after it, so the start alone must not be
    // enough to accept a file.
    writeFile(tiny, "eJz");

    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("李华"), QStringLiteral("咳嗽,"));
    // The case belongs to 李华, so the dialog lists it for export under that user alone. Switching
    // back before the import makes 张明 the owner of what is stored.
    mod->person.XM = QStringLiteral("李华");
    open();
    exportAll();
    mod->person.XM = QStringLiteral("张明");
    const QString eJFile = exportDir + QStringLiteral("/感冒.xml");

    // The strange file stands between two good ones, which shows both halves of the rule: what was
    // imported before it stays, and what follows it is not reached.
    files = {pdFile, strange, eJFile};
    boxes->clear();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("不是典型病例文件，请重新选择")});
    // An import that stops on an error sends no refresh, even though its first file was stored.
    EXPECT_EQ(owner.refreshes, 0);
    EXPECT_EQ(storedText(QStringLiteral("心绞痛")), QStringLiteral("胸痛,"));
    EXPECT_EQ(stored(QStringLiteral("datagroupmbsex"), QStringLiteral("心绞痛")), QStringLiteral("女"));
    // The row of 李华 is not counted, because stored asks for the owner 张明 by default.
    EXPECT_EQ(stored(QStringLiteral("count(*)"), QStringLiteral("感冒")), QStringLiteral("0"));

    files = {tiny};
    boxes->clear();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("不是典型病例文件，请重新选择")});

    // The file passed over above goes in on its own, so it was the stop that kept it out and not
    // its content.
    files = {eJFile};
    boxes->clear();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(storedText(QStringLiteral("感冒")), QStringLiteral("咳嗽,"));
}

TEST_F(TypicalCaseExchangeTest, AFileWithoutANameInItsHeaderIsStoredUnderTheEmptyName) {
    TDoc source;
    ASSERT_TRUE(source.BuildDataGroupXml());
    source.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("无名,"));
    QByteArray bytes;
    // Encoded directly, without calling WriteDataGroupInfo first, so the header has neither a name
    // nor a sex.
    ASSERT_EQ(TypicalCaseFile::Encode(source, source.DataGroupXmlBytes(), bytes), TypicalCaseFile::Result::Ok);
    ASSERT_TRUE(bytes.startsWith("eJ"));
    files = {exportDir + QStringLiteral("/无名.xml")};
    writeFile(files.first(), bytes);
    open();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(storedText(QStringLiteral("")), QStringLiteral("无名,"));
    // listed joins name and sex with a slash, so a lone slash is a row in which both are empty.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("/")});
}

TEST_F(TypicalCaseExchangeTest, ACancelledImportStillRefreshesTheOwner) {
    open();
    // Stands for a chooser closed without a choice.
    files.clear();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_TRUE(shownTexts().isEmpty());
    // A cancelled import ends like a finished one, with a refresh but no message; an import that
    // fails sends none.
    EXPECT_EQ(owner.refreshes, 1);
}

TEST_F(TypicalCaseExchangeTest, DeleteRemovesEveryRowOfTheNameScopeAndDepartment) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"));
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("又一个,"));
    storeCase(QStringLiteral("感冒"), 1, QStringLiteral("张明"), QStringLiteral("专科的,"));
    storeCase(QStringLiteral("头痛"), 0, QStringLiteral("张明"), QStringLiteral("头痛,"));
    open();
    // The case of scope 1 is not among them: the dialog opens on scope 0.
    ASSERT_EQ(listed().size(), 3);
    clickRow(0);

    nextAnswer = ui::No;
    QTest::mouseClick(dialog->btn_del, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("您是否真的要删除!")});
    // "No" leaves all four rows in place.
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 4);

    boxes->clear();
    nextAnswer = ui::Yes;
    QTest::mouseClick(dialog->btn_del, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("您是否真的要删除!"), QStringLiteral("删除成功！")}));
    // One row was checked but two are gone, since the deletion goes by name, scope and department
    // and so takes both cases called 感冒 in scope 0.
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 2);
    // The case of that name still in the table is the one of scope 1.
    EXPECT_EQ(value(QStringLiteral("select datagroupmbkind from EMR_DataGroupMB where datagroupmbname = ?"),
                    {QStringLiteral("感冒")})
                  .toInt(),
              1);
    // The list of three loses just the clicked row, while the table lost two.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("感冒/男"), QStringLiteral("头痛/男")}));
    // The single refresh belongs to the confirmed deletion; the refused one sent none.
    EXPECT_EQ(owner.refreshes, 1);
    // The log has one entry for the confirmed deletion, although it removed two rows.
    EXPECT_EQ(logRows(QStringLiteral("删除")), 1);
}

// Without the codec library nothing is exported or imported, and no success is claimed.
class ExchangeWithoutCodecTest : public TypicalCaseExchangeTest {
protected:
    // The empty path makes setUpExchange skip the copy. This has to be an override because SetUp
    // runs before the test body could remove anything.
    QString codecLibrary() const override { return {}; }
};

TEST_F(ExchangeWithoutCodecTest, ExportAndImportStopWithTheMissingLibrary) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"));
    open();
    exportAll();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("不能找到Plexcodec.dll文件")});
    EXPECT_TRUE(QDir(exportDir).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(logRows(QStringLiteral("导出")), 0);

    const QString file = exportDir + QStringLiteral("/x.xml");
    // The content starts like an encoded file, so the import gets as far as needing the codec and
    // reports the missing library instead of a strange file.
    writeFile(file, "eJxxxxxxxx");
    files = {file};
    boxes->clear();
    QTest::mouseClick(dialog->btn_dr, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("不能找到Plexcodec.dll文件")});
    // As with a strange file, an import that stops on an error sends no refresh.
    EXPECT_EQ(owner.refreshes, 0);
}

// A codec whose Encode fails: nothing is written for the case and no success is claimed.
class ExchangeWithFailingCodecTest : public TypicalCaseExchangeTest {
protected:
    // Taken from the test program's own folder; setUpExchange copies it under the real library's
    // name, so the dialog loads it like the real one.
    QString codecLibrary() const override {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/libtest_failing_codec.so");
    }
};

TEST_F(ExchangeWithFailingCodecTest, AFailedEncodeEndsTheExport) {
    storeCase(QStringLiteral("感冒"), 0, QStringLiteral("张明"), QStringLiteral("咳嗽,"));
    open();
    exportAll();
    // The message names the case, which sets this failure apart from a missing library.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("典型病例“感冒”编码失败，未能导出！")});
    // Not even an empty file is left behind, so the encoding has to succeed before the target is
    // created.
    EXPECT_TRUE(QDir(exportDir).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(logRows(QStringLiteral("导出")), 0);
}

}  // namespace
