// The template export and import dialog: its four modes, the list and its search, and
// templates and sub-templates carried through exchange files into a second database.
#include "core/Ico16.h"
#include "design/Tfm_MbDaoCR.h"
#include "editor/CEmr.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/StateImageDelegate.h"
#include "shell/TEmrRz.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QCheckBox>
#include <functional>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTreeWidget>

using namespace doctest;

namespace {

// Chinese reaches an edit as an input method commits it.
void typeText(QWidget* edit, const QString& text) {
    // The commit string arrives as one event, so the edit changes once for the whole text. Key
    // clicks from QTest carry Latin characters and could not spell these names.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

// A body as the designer stores it, a page encoded by the codec: whole, so an import takes
// it, and binary, so nothing on the way may treat it as text.
QByteArray bodyOf(const QString& name) { return encodedBody(textBody(name)); }

// The dialog's surroundings, kept apart from the gtest classes so that both the plain and the
// parameterised fixture can inherit them. A fixture calls prepare() in SetUp and finish() in
// TearDown. In between, a test steers the file chooser and the message boxes through the fields at
// the end of this class.
class MbDaoCRBase : public DocTestBase {
protected:
    // Returns false as soon as a step fails, and the fixtures turn that into a fatal failure. The
    // hook and the answerer are installed last, once everything they refer to exists.
    bool prepare(db::Engine engine) {
        if (!setUpFor(engine)) return false;
        // QFile::copy does not overwrite, so this also fails if the folder already holds a library
        // of that name.
        if (!QFile::copy(fixtures::binDir() + QStringLiteral("/libVaultmint.so"), folder + QStringLiteral("/libVaultmint.so")))
            return false;
        // The signed-in user. The department 内科 is the same as putSubTemplate's default, which is
        // why a sub-template search finds those rows and passes over one stored under 外科.
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        mod->person.KBBH = QStringLiteral("01");
        mod->person.ksmc = QStringLiteral("内科");
        rz = std::make_unique<TEmrRz>();
        // The global only borrows the object; rz owns it. finish() therefore clears the global
        // before it resets rz.
        EmrRz = rz.get();
        target = folder + QStringLiteral("/导出");
        QDir().mkpath(target);
        // The hook reads target, saveAs and open at the moment the dialog asks, so a test sets
        // them just before the click that needs them. An empty saveAs gives an empty list, meaning
        // no file was chosen. A request that is neither for a folder nor for saving gets the open
        // list.
        ui::FileChooser::setHook([this](const ui::FileChooser::Request& r) {
            if (r.kind == ui::FileChooser::Request::Folder) return QStringList{target};
            if (r.kind == ui::FileChooser::Request::SaveFile) return saveAs.isEmpty() ? QStringList{} : QStringList{saveAs};
            return open;
        });
        // Only a question of the YesNoAll kind follows replaceAnswer. A plain YesNo is answered
        // with yes and anything else with ok, so no box waits for a user.
        boxes->setAnswerer([this](ui::BoxRequest& r) {
            return r.kind == ui::BoxKind::YesNoAll ? replaceAnswer : r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok);
        });
        return true;
    }
    // Undoes prepare() and also runs when prepare() stopped halfway, hence the test on mod. The
    // chooser hook captures this fixture and must be gone before the fixture is.
    void finish() {
        ui::FileChooser::setHook(nullptr);
        EmrRz = nullptr;
        rz.reset();
        if (mod) mod->ADO_Acs.close();
        tearDownAll();
    }

    // Stores a template and returns its key as text. The sex is a QVariant so that a test can
    // store null as well as a number. Body and XML both derive from the name, so a test can work
    // out what must come back after an import from the name alone.
    QString putTemplate(const QString& name, const QString& item, const QVariant& sex) {
        return putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", name}, {"YWHDNO", item}, {"SexFiter", sex}, {"kind", 0},
                                                     {"GsRL", bodyOf(name)}, {"XML", (QStringLiteral("<emrdoc>") + name + "</emrdoc>").toUtf8()},
                                                     {"BZ", QStringLiteral("备")}});
    }
    // The caller chooses the number here, unlike a template's key, so a test can tell whether an
    // import kept it or gave a new one.
    QString putSubTemplate(const QString& no, const QString& name, const QString& department = QStringLiteral("内科")) {
        return putRow(QStringLiteral("EMR_SUBMB"), {{"SUBMBBH", no}, {"SUBMBMC", name}, {"ksName", department}, {"ywyNo", "11"},
                                                   {"sexfiter", 0}, {"SUBMB", bodyOf(name)}, {"XML", name.toUtf8()}});
    }

    // caption|text of the boxes shown since the last clear.
    QStringList shown() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + QLatin1Char('|') + r.text;
        return out;
    }
    // The first column in display order, so comparing with a list checks the order of the rows as
    // well as their names.
    static QStringList names(const Tfm_MbDaoCR& form) {
        QStringList out;
        for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i) out << form.ListView1->topLevelItem(i)->text(0);
        return out;
    }
    // Sets every row, not just the named ones: a row missing from the list is unticked, whatever
    // its state was.
    static void tick(Tfm_MbDaoCR& form, const QStringList& which) {
        for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form.ListView1->topLevelItem(i);
            item->setCheckState(0, which.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Clears the recorded boxes before the click, so shown() afterwards holds only what this
    // confirmation brought up.
    void confirm(Tfm_MbDaoCR& form) {
        boxes->clear();
        QTest::mouseClick(form.suiButton3, Qt::LeftButton);
    }
    // Reads the log from whichever database is current and joins action, EJFL and text with bars.
    // Sorting makes the result independent of the order in which the engine returns rows.
    QStringList logRows() {
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("select CZLX, EJFL, RZRL from EMR_RZ"));
        QStringList out;
        if (q.open())
            for (bool more = q.first(); more; more = q.next())
                out << q.field("CZLX").toString() + QLatin1Char('|') + q.field("EJFL").toString() + QLatin1Char('|') +
                           q.field("RZRL").toString();
        out.sort();
        return out;
    }
    // A failed assertion here leaves only this helper. It marks the test as failed, but the test
    // itself goes on.
    void run(const QString& sql) {
        db::Query q(&mod->db->MainConnection);
        q.setSql(sql);
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }
    // A statement on the exported file (saveAs).
    void runOnFile(const QString& sql, const QVariantList& values = {}) {
        // A connection of its own, separate from the one under test. It closes when the helper
        // returns, before the dialog opens the same file for import. The query is declared after
        // it and so is destroyed first.
        db::Connection file;
        db::ConnectionParams p;
        p.file = saveAs;
        ASSERT_TRUE(file.open(p));
        db::Query q(&file);
        q.setSql(sql);
        q.setValues(values);
        ASSERT_TRUE(q.exec()) << qPrintable(sql);
    }
    // A fresh database of the engine in place of the first.
    bool switchDatabase(db::Engine engine) {
        // The dialogs reach the database through mod, so reopening the same connection object is
        // enough to move them. Templates, keys and log rows of the first database are out of reach
        // afterwards; the exported files in target stay.
        mod->db->MainConnection.close();
        db::ConnectionParams params;
        if (engine == db::Engine::Postgres) {
            auto p = fixtures::schemaPgDb();
            if (!p) return false;
            params = *p;
        } else {
            params = fixtures::schemaSqliteDb();
        }
        return mod->db->MainConnection.open(params);
    }

    std::unique_ptr<TEmrRz> rz;
    // The chooser's answers: the folder for one file per template, the path for a single file, and
    // below them the files to open for an import.
    QString target, saveAs;
    QStringList open;
    // What a replace question gets. Yes by default, so a test that needs a refusal sets it before
    // confirming.
    int replaceAnswer = ui::Yes;
};

// For behaviour of the dialog that is checked on SQLite alone.
class MbDaoCRTest : public MbDaoCRBase, public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prepare(db::Engine::Sqlite)); }
    void TearDown() override { finish(); }
};

// For tests whose outcome depends on the engine: generated keys, binary columns, transactions and
// triggers. Each such test runs once per engine parameter.
class MbDaoCREngines : public MbDaoCRBase, public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::Postgres) {
            EMR_NEED_PG(pg);
            (void)pg;
        }
        ASSERT_TRUE(prepare(GetParam()));
    }
    void TearDown() override { finish(); }
};

// Builds the dialog through each of its constructors and compares what is visible with a table.
// The last argument of each constructor selects import when true and export when false.
TEST_F(MbDaoCRTest, EachModeShowsItsPartsAndStartsWithItsRows) {
    const QString a = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0);
    putSubTemplate(QStringLiteral("000001"), QStringLiteral("查体"));
    putSubTemplate(QStringLiteral("000002"), QStringLiteral("病史"));
    // make is a function so that each dialog is created inside the loop and destroyed at the end
    // of its own turn, before the next one exists.
    struct Case {
        const char* mode;
        std::function<Tfm_MbDaoCR*()> make;
        const char* caption;
        bool tree, search, several, openFiles;
        QStringList rows;
    };
    // Sub-template export is the mixed case: it has the search and the several-in-one box of an
    // export, but also the button for opening files, and no tree.
    const Case cases[] = {
        {"template export", [&] { return new Tfm_MbDaoCR(nullptr, a, false); }, "模板导出导入", true, true, true, false,
         {QStringLiteral("入院记录")}},
        {"template export, nothing given", [&] { return new Tfm_MbDaoCR(nullptr, QString(), false); }, "模板导出导入", true, true,
         true, false, {}},
        {"template import", [&] { return new Tfm_MbDaoCR(nullptr, QString(), true); }, "模板导出导入", false, false, false, true, {}},
        {"sub-template import", [&] { return new Tfm_MbDaoCR(nullptr, 1, QString(), true); }, "子模板导入", false, false, false,
         true, {}},
        {"sub-template export",
         [&] { return new Tfm_MbDaoCR(nullptr, QStringList{"000001", "000002"}, 1, QStringLiteral("000001"), false); },
         "子模板导出", false, true, true, true, {QStringLiteral("查体"), QStringLiteral("病史")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<Tfm_MbDaoCR> form(c.make());
        // A child widget counts as invisible until its window is shown, so without this each
        // visibility check would see false.
        form->show();
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->TreeView1->isVisible(), c.tree);
        EXPECT_EQ(form->Panel7->isVisible(), c.search);
        EXPECT_EQ(form->check->isVisible(), c.several);
        EXPECT_EQ(form->suiButton5->isVisible(), c.openFiles);
        EXPECT_EQ(names(*form), c.rows);
        for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i)
            EXPECT_EQ(form->ListView1->topLevelItem(i)->checkState(0), Qt::Checked);
        EXPECT_TRUE(form->CheckBox1->isChecked() && form->CheckBox2->isChecked() && form->CheckBox3->isChecked());
    }
    // The last dialog built was for sub-templates, yet the template caption is still there: the
    // sub-template modes leave EJFL as they found it.
    EXPECT_EQ(rz->EJFL, QStringLiteral("模板导出导入"));
}

// Five templates cover the sex values 0 to 3 and null, spread over two categories, so each filter
// below gives a list that can be told from the others.
TEST_F(MbDaoCRTest, TheListFollowsTypingTheSexBoxesAndTheTree) {
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0);
    putTemplate(QStringLiteral("男科入院记录"), QStringLiteral("1"), 1);
    putTemplate(QStringLiteral("病程记录"), QStringLiteral("11"), 2);
    putTemplate(QStringLiteral("怪记录"), QStringLiteral("11"), 3);
    putTemplate(QStringLiteral("无性别"), QStringLiteral("11"), QVariant());
    Tfm_MbDaoCR form(nullptr, QString(), false);
    form.show();
    EXPECT_TRUE(names(form).isEmpty());
    // No stored name contains x, so the list stays empty because of the search and not because
    // nothing was typed.
    typeText(form.Edit1, QStringLiteral("x"));
    EXPECT_TRUE(names(form).isEmpty());
    // Emptying the text searches too: every name.
    QTest::keyClick(form.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(names(form).size(), 5);
    // Row 4 is the template stored with a null sex. It is shown as 通用, so null is presented as a
    // value of its own kind nowhere in the list.
    const QStringList row = {form.ListView1->topLevelItem(4)->text(0), form.ListView1->topLevelItem(4)->text(1),
                             form.ListView1->topLevelItem(4)->text(2), form.ListView1->topLevelItem(4)->text(3)};
    EXPECT_EQ(row, (QStringList{QStringLiteral("无性别"), QStringLiteral("否"), QStringLiteral("通用"), QStringLiteral("否")}));

    boxes->clear();
    // The button refuses an empty text that typing accepts, and the refusal leaves the rows
    // already listed in place.
    QTest::mouseClick(form.suiButton7, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示|模板名称不能为空！")});
    EXPECT_EQ(names(form).size(), 5);

    // All three boxes unticked: only a sex that is none of the three.
    for (QCheckBox* b : {form.CheckBox1, form.CheckBox2, form.CheckBox3}) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    EXPECT_EQ(names(form), QStringList{QStringLiteral("怪记录")});
    // The click is aimed 6 pixels from the left because a check box reacts only over its indicator
    // and label; the centre of a wide box may be outside them.
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton, {}, QPoint(6, form.CheckBox2->height() / 2));
    // CheckBox2 brings back sex 1. The template with sex 3 is listed either way, since no box
    // governs that value.
    EXPECT_EQ(names(form), (QStringList{QStringLiteral("男科入院记录"), QStringLiteral("怪记录")}));

    // A click on an item of the tree lists its templates; the tree shows its state images.
    QTreeWidgetItem* root = form.TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("全部"));
    QTreeWidgetItem* category = root->child(1);
    ASSERT_EQ(category->text(0), QStringLiteral("病程记录"));
    QTreeWidgetItem* item = category->child(1);
    ASSERT_EQ(item->text(0), QStringLiteral("日常病程记录"));
    auto* images = qobject_cast<ui::StateImageDelegate*>(form.TreeView1->itemDelegate());
    ASSERT_NE(images, nullptr);
    // Works for top-level items only: any other item has the index -1 there, which gives an
    // invalid model index. The deeper indexes below are therefore built from their parent's index.
    const auto indexOf = [&](QTreeWidgetItem* node) { return form.TreeView1->model()->index(form.TreeView1->indexOfTopLevelItem(node), 0); };
    EXPECT_TRUE(images->imageOf(indexOf(root)).isNull());
    form.TreeView1->expandAll();
    const QModelIndex categoryIndex = form.TreeView1->model()->index(1, 0, indexOf(root));
    const QModelIndex itemIndex = form.TreeView1->model()->index(1, 0, categoryIndex);
    // Equal cache keys mean the same image, with no comparison of pixels. Two null images would
    // have equal keys too, so a later line checks that the category image is not null.
    EXPECT_EQ(images->imageOf(categoryIndex).cacheKey(), Ico16::Images().value(Ico16::CategoryImage).cacheKey());
    EXPECT_EQ(images->imageOf(itemIndex).cacheKey(), Ico16::Images().value(Ico16::ItemImage).cacheKey());
    EXPECT_FALSE(Ico16::Images().value(Ico16::CategoryImage).isNull());
    // The click goes to a position in the viewport, so the item must be expanded and scrolled into
    // view before its rectangle is any use.
    form.TreeView1->scrollToItem(item);
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, form.TreeView1->visualItemRect(item).center());
    // Only CheckBox2 is ticked at this point, yet templates with sex 2, 3 and null are listed: a
    // click in the tree selects by category 11 and not by the boxes.
    EXPECT_EQ(names(form), (QStringList{QStringLiteral("病程记录"), QStringLiteral("怪记录"), QStringLiteral("无性别")}));
}

TEST_F(MbDaoCRTest, ConfirmingWithNothingTickedIsRefusedInEveryMode) {
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0);
    // Both modes start with an empty list here, and both give the same message, even the export.
    for (bool import : {false, true}) {
        Tfm_MbDaoCR form(nullptr, QString(), import);
        confirm(form);
        EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|请选择导入的模板！")});
    }
    Tfm_MbDaoCR form(nullptr, QString(), false);
    typeText(form.Edit1, QStringLiteral("入院"));
    // suiButton2 leaves the found row unticked. The list is not empty now, so the refusal depends
    // on the ticks and not on the number of rows.
    QTest::mouseClick(form.suiButton2, Qt::LeftButton);
    confirm(form);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|请选择导入的模板！")});
    EXPECT_TRUE(logRows().isEmpty());
}

// The dialog is opened for 000001 and 000002, but the search replaces that list with 000001 and
// 000003. The export must follow the ticks in the new list and not the keys it was given.
TEST_F(MbDaoCRTest, ASubTemplateExportAfterASearchExportsTheTickedRows) {
    putSubTemplate(QStringLiteral("000001"), QStringLiteral("查体"));
    putSubTemplate(QStringLiteral("000002"), QStringLiteral("病史"));
    putSubTemplate(QStringLiteral("000003"), QStringLiteral("查体补充"));
    putSubTemplate(QStringLiteral("000004"), QStringLiteral("查体外科"), QStringLiteral("外科"));
    Tfm_MbDaoCR form(nullptr, QStringList{"000001", "000002"}, 1, QStringLiteral("000001"), false);
    typeText(form.Edit1, QStringLiteral("查体"));
    // The department's sub-templates only.
    EXPECT_EQ(names(form), (QStringList{QStringLiteral("查体"), QStringLiteral("查体补充")}));
    QTest::mouseClick(form.suiButton1, Qt::LeftButton);
    // Given without an extension; the file is looked for below with .subemr, which the dialog
    // adds.
    saveAs = target + QStringLiteral("/子");
    confirm(form);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    // The bar agrees with the message.
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    // Equality with the maximum would also hold if both were 0, so the bar must have moved as
    // well.
    EXPECT_GT(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.ChosenKeys, (QStringList{QStringLiteral("000001"), QStringLiteral("000003")}));
    db::Connection file;
    db::ConnectionParams params;
    params.file = saveAs + QStringLiteral(".subemr");
    ASSERT_TRUE(file.open(params));
    db::Query q(&file);
    q.setSql(QStringLiteral("select SUBMBMC from EMR_SUBMB order by SUBMBBH"));
    ASSERT_TRUE(q.open());
    QStringList inFile;
    for (bool more = q.first(); more; more = q.next()) inFile << q.field("SUBMBMC").toString();
    EXPECT_EQ(inFile, (QStringList{QStringLiteral("查体"), QStringLiteral("查体补充")}));
    // A sub-template export logs no names.
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("导出||")});
}

TEST_F(MbDaoCRTest, NoToAReplaceQuestionStopsTheWholeImport) {
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0);
    putTemplate(QStringLiteral("病程记录"), QStringLiteral("11"), 0);
    Tfm_MbDaoCR out(nullptr, QString(), false);
    typeText(out.Edit1, QStringLiteral("记录"));
    QTest::mouseClick(out.suiButton1, Qt::LeftButton);
    // Unticking check switches from one shared file to one file per template, named after the
    // template and put in target. That is why saveAs can stay empty in this test.
    QTest::mouseClick(out.check, Qt::LeftButton, {}, QPoint(6, out.check->height() / 2));
    confirm(out);
    ASSERT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    // putTemplate leaves Zhxgr null, so the count stays at 2 as long as no stored row is given a
    // value there. Checking it before the import proves the starting point.
    const auto stamp = [&] { return value(QStringLiteral("select count(*) from Emr_BlGSNew where Zhxgr is null")).toInt(); };
    ASSERT_EQ(stamp(), 2);

    Tfm_MbDaoCR in(nullptr, QString(), true);
    open = {target + QStringLiteral("/入院记录.emr"), target + QStringLiteral("/病程记录.emr")};
    QTest::mouseClick(in.suiButton5, Qt::LeftButton);
    replaceAnswer = ui::No;
    confirm(in);
    // Two boxes for two conflicting files: after the first no, the second template is not even
    // asked about.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("提示|已存在模板入院记录,是否替换?"), QStringLiteral("提示：|导入失败！")}));
    // Neither template was replaced, and nothing was logged.
    EXPECT_EQ(stamp(), 2);
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 2);
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("导出|模板导出导入|[入院记录][病程记录]")});
}

TEST_P(MbDaoCREngines, TemplatesAndSubTemplatesReachASecondDatabaseAsTheyWere) {
    // Keys that the second database will not give again.
    for (int i = 0; i < 3; ++i) putTemplate(QStringLiteral("占位%1").arg(i), QStringLiteral("2"), 0);
    // With keys counting up from 1, the three placeholders take 1 to 3 and these two get 4 and 5.
    // The second database fills 1 to 5 itself, so imported templates must land above 5 and cannot
    // match a or b by chance.
    const QString a = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0);
    const QString b = putTemplate(QStringLiteral("病程记录"), QStringLiteral("11"), 1);
    putSubTemplate(QStringLiteral("000007"), QStringLiteral("查体"));

    // One file per template, then both into one file.
    Tfm_MbDaoCR out(nullptr, QString(), false);
    typeText(out.Edit1, QStringLiteral("记录"));
    ASSERT_EQ(names(out), (QStringList{QStringLiteral("入院记录"), QStringLiteral("病程记录")}));
    QTest::mouseClick(out.suiButton1, Qt::LeftButton);
    QTest::mouseClick(out.check, Qt::LeftButton, {}, QPoint(6, out.check->height() / 2));
    confirm(out);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/入院记录.emr")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/病程记录.emr")));
    // Ticks check again, so the next confirmation writes both templates into the single file named
    // by saveAs.
    QTest::mouseClick(out.check, Qt::LeftButton, {}, QPoint(6, out.check->height() / 2));
    saveAs = target + QStringLiteral("/两个.emr");
    confirm(out);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    Tfm_MbDaoCR subOut(nullptr, QStringList{"000007"}, 1, QStringLiteral("000007"), false);
    saveAs = target + QStringLiteral("/子.subemr");
    confirm(subOut);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    // The sub-template export logs no names and so sorts first. Its EJFL is the template caption
    // because an earlier template dialog set it in the shared object; in a test without such a
    // dialog the field is empty.
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("导出|模板导出导入|"), QStringLiteral("导出|模板导出导入|[入院记录][病程记录]"),
                                      QStringLiteral("导出|模板导出导入|[入院记录][病程记录]")}));
    run(QStringLiteral("delete from EMR_RZ"));

    ASSERT_TRUE(switchDatabase(GetParam()));
    // The second database's own templates, so that keys given there are not the first's.
    for (int i = 0; i < 5; ++i) putTemplate(QStringLiteral("本院%1").arg(i), QStringLiteral("2"), 0);

    Tfm_MbDaoCR in(nullptr, QString(), true);
    open = {target + QStringLiteral("/入院记录.emr"), target + QStringLiteral("/病程记录.emr")};
    QTest::mouseClick(in.suiButton5, Qt::LeftButton);
    ASSERT_EQ(names(in), (QStringList{QStringLiteral("入院记录"), QStringLiteral("病程记录")}));
    // The key column of a row read from a file holds a value of the import's own, not the key the
    // template had in the first database.
    EXPECT_EQ(in.ListView1->topLevelItem(1)->text(Tfm_MbDaoCR::KeyColumn), QStringLiteral("1"));
    EXPECT_EQ(in.ListView1->topLevelItem(1)->text(2), QStringLiteral("男"));
    confirm(in);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导入成功！")});
    EXPECT_EQ(in.result(), QDialog::Accepted);
    for (const QString& name : {QStringLiteral("入院记录"), QStringLiteral("病程记录")}) {
        SCOPED_TRACE(name.toStdString());
        // Compared as bytes: a body that had passed through a text conversion on the way would
        // differ here.
        EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = ?"), {name}).toByteArray(), bodyOf(name));
        EXPECT_EQ(value(QStringLiteral("select XML from Emr_BlGSNew where GsMc = ?"), {name}).toByteArray(),
                  (QStringLiteral("<emrdoc>") + name + "</emrdoc>").toUtf8());
        const int key = value(QStringLiteral("select GSBH from Emr_BlGSNew where GsMc = ?"), {name}).toInt();
        EXPECT_GT(key, 5);
        EXPECT_NE(QString::number(key), a);
        EXPECT_NE(QString::number(key), b);
    }
    EXPECT_EQ(value(QStringLiteral("select SexFiter from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("病程记录")}).toInt(), 1);

    Tfm_MbDaoCR subIn(nullptr, 1, QString(), true);
    open = {target + QStringLiteral("/子.subemr")};
    QTest::mouseClick(subIn.suiButton5, Qt::LeftButton);
    confirm(subIn);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导入成功！")});
    EXPECT_EQ(value(QStringLiteral("select SUBMB from EMR_SUBMB where SUBMBMC = ?"), {QStringLiteral("查体")}).toByteArray(),
              bodyOf(QStringLiteral("查体")));
    // Exported as 000007 but stored as 000001: the import numbers a sub-template afresh, and this
    // database had none before.
    EXPECT_EQ(value(QStringLiteral("select SUBMBBH from EMR_SUBMB where SUBMBMC = ?"), {QStringLiteral("查体")}).toString(),
              QStringLiteral("000001"));
    // An import logs the paths of the files it read, where an export logs template names. open
    // still holds the sub-template file here, so it must not be changed before this comparison.
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("导入|模板导出导入|[") + target + QStringLiteral("/入院记录.emr][") + target +
                                          QStringLiteral("/病程记录.emr]"),
                                      QStringLiteral("导入|模板导出导入|[") + open.first() + QLatin1Char(']')}));
}

TEST_P(MbDaoCREngines, AFailureWhileCopyingLeavesNoFileAndNoLogRow) {
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0);
    putTemplate(QStringLiteral("病程记录"), QStringLiteral("11"), 0);
    Tfm_MbDaoCR out(nullptr, QString(), false);
    typeText(out.Edit1, QStringLiteral("记录"));
    QTest::mouseClick(out.suiButton1, Qt::LeftButton);
    // Once the first row is in the file, every further row is refused there.
    QObject::connect(out.ProgressBar1, &QProgressBar::valueChanged, [this](int value) {
        // The handler runs inside the export, between two rows, because a direct signal connection
        // calls it at once. Acting on the value 1 alone creates the trigger a single time: the
        // first row is already in, and the second insert is aborted.
        if (value != 1) return;
        db::Query q;
        mod->QueryLocal(q, QStringLiteral("create trigger refuse before insert on Emr_BlGSNew"
                                          " begin select raise(abort, 'injected'); end"),
                        false);
    });
    saveAs = target + QStringLiteral("/两个.emr");
    confirm(out);
    // Only the last box is checked, since a message about the database error may come before it.
    EXPECT_EQ(shown().last(), QStringLiteral("提示：|导出失败！"));
    EXPECT_FALSE(QFile::exists(saveAs));
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(out.ProgressBar1->value(), 0);

    // One file at a time, one of which cannot be made (a folder stands in its place, and
    // the user lets it be replaced): the other is written, but the export has failed.
    QObject::disconnect(out.ProgressBar1, nullptr, nullptr, nullptr);
    // The folder has another folder inside it, so it is not empty and a plain removal cannot clear
    // the way for the file. The rows are still ticked from before.
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/病程记录.emr/里面")));
    QTest::mouseClick(out.check, Qt::LeftButton, {}, QPoint(6, out.check->height() / 2));
    confirm(out);
    EXPECT_EQ(shown().last(), QStringLiteral("提示：|导出失败！"));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/入院记录.emr")));
    EXPECT_TRUE(logRows().isEmpty());
}

// An import of more rows than one call takes is still one transaction: a write that
// fails near its end leaves none of the file imported; a damaged template is named.
TEST_P(MbDaoCREngines, AnImportOfManyRowsIsOneTransactionAndNamesDamagedTemplates) {
    const int n = 700;   // two calls of the import: 500 rows, then the rest
    // Grouping the inserts saves a commit for each of the 700 rows.
    ASSERT_TRUE(mod->db->MainConnection.begin());
    for (int i = 0; i < n; ++i) putTemplate(QStringLiteral("模板%1").arg(i), QStringLiteral("1"), 0);
    ASSERT_TRUE(mod->db->MainConnection.commit());
    // The body is missing before the export, so the export has to carry a null through and still
    // report success. The other faulty template is made later, in the file itself.
    run(QStringLiteral("update Emr_BlGSNew set GsRL = null where GsMc = '模板7'"));
    saveAs = target + QStringLiteral("/多.emr");
    {
        Tfm_MbDaoCR out(nullptr, QString(), false);
        typeText(out.Edit1, QStringLiteral("模板"));
        QTest::mouseClick(out.suiButton1, Qt::LeftButton);
        confirm(out);
        ASSERT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    }
    // In the file one template's body is damaged.
    runOnFile(QStringLiteral("update Emr_BlGSNew set GsRl = ? where GsMc = '模板3'"), {bodyOf(QStringLiteral("模板3")).left(40)});
    ASSERT_TRUE(switchDatabase(GetParam()));
    // PostgreSQL needs a function for its trigger, while SQLite takes the body inline. Both refuse
    // 模板650, which belongs to the second call of the import, so about 500 rows have already gone
    // in when the write fails.
    if (GetParam() == db::Engine::Postgres)
        for (const char* sql : {"create function refuse_late() returns trigger as $$ begin if new.gsmc = '模板650' then"
                                " raise exception 'refused'; end if; return new; end $$ language plpgsql",
                                "create trigger refuse_late before insert on Emr_BlGSNew for each row execute function refuse_late()"})
            run(QString::fromUtf8(sql));
    else
        run(QStringLiteral("create trigger refuse_late before insert on Emr_BlGSNew when new.GsMc = '模板650'"
                           " begin select raise(abort, 'refused'); end"));
    // Each call uses a fresh dialog on the same file. All 700 rows are listed, including the two
    // that cannot be imported, so faulty bodies are found on confirming and not on opening.
    const auto import = [&] {
        Tfm_MbDaoCR in(nullptr, QString(), true);
        open = {saveAs};
        QTest::mouseClick(in.suiButton5, Qt::LeftButton);
        EXPECT_EQ(in.ListView1->topLevelItemCount(), n);
        confirm(in);
    };
    import();
    ASSERT_EQ(shown().size(), 2) << qPrintable(shown().join(QLatin1Char('|')));
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("数据库错误|"))) << qPrintable(shown()[0]);
    EXPECT_TRUE(shown()[0].contains(QStringLiteral("refused")));
    // A template without a body is named as one, not taken as an empty page.
    const QString problems = QStringLiteral("\n以下模板的内容已损坏，不能打开，未导入：模板3"
                                            "\n以下模板不完整，未导入：“模板7”（没有内容）");
    // The list of faulty templates is added to the failure message as well as to the success
    // message, damaged ones first and incomplete ones after.
    EXPECT_EQ(shown()[1], QStringLiteral("提示：|导入失败！") + problems);
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 0);
    EXPECT_TRUE(logRows().isEmpty());

    // The trigger was the only obstacle, so the same file must now come in. PostgreSQL wants the
    // table named when a trigger is dropped; SQLite does not.
    run(GetParam() == db::Engine::Postgres ? QStringLiteral("drop trigger refuse_late on Emr_BlGSNew")
                                           : QStringLiteral("drop trigger refuse_late"));
    import();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("提示：|导入成功！") + problems});
    // 700 rows less 模板3, whose body was cut to 40 bytes, and 模板7, which has none: 698.
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), n - 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Emr_BlGSNew where GsRL is null")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = '模板650'")).toByteArray(),
              bodyOf(QStringLiteral("模板650")));
}

// Rows of a file that lack a name, a category or a body, or name a category this database
// does not have, are named in the message and stay out; the others come in.
TEST_P(MbDaoCREngines, IncompleteRowsOfAFileAreRefusedByName) {
    // All five start out complete and in the same category, so the only differences at import are
    // those made in the file below.
    for (const char* name : {"入院记录", "无名记录", "无类记录", "怪类记录", "空白记录"}) putTemplate(QString::fromUtf8(name), QStringLiteral("1"), 0);
    saveAs = target + QStringLiteral("/残缺.emr");
    {
        Tfm_MbDaoCR out(nullptr, QString(), false);
        typeText(out.Edit1, QStringLiteral("记录"));
        QTest::mouseClick(out.suiButton1, Qt::LeftButton);
        ASSERT_EQ(names(out).size(), 5);
        confirm(out);
        ASSERT_EQ(shown(), QStringList{QStringLiteral("提示：|导出成功！")});
    }
    // One fault per row, which ties each reason in the message to one template. 入院记录 is left whole
    // and must be the one that comes in.
    for (const char* sql : {"update Emr_BlGSNew set GsMc = '' where GsMc = '无名记录'",
                            "update Emr_BlGSNew set YWHDNO = null where GsMc = '无类记录'",
                            "update Emr_BlGSNew set YWHDNO = 'xyz' where GsMc = '怪类记录'",
                            "update Emr_BlGSNew set GsRl = null where GsMc = '空白记录'"})
        runOnFile(QString::fromUtf8(sql));
    ASSERT_TRUE(switchDatabase(GetParam()));
    Tfm_MbDaoCR in(nullptr, QString(), true);
    open = {saveAs};
    QTest::mouseClick(in.suiButton5, Qt::LeftButton);
    ASSERT_EQ(in.ListView1->topLevelItemCount(), 5);
    tick(in, names(in));
    confirm(in);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("提示：|导入成功！\n以下模板不完整，未导入："))) << qPrintable(shown()[0]);
    // A row without a name can be reported only by its reason; the others are quoted by name, and
    // an unknown category is quoted too.
    for (const QString& part : {QStringLiteral("（没有名称）"), QStringLiteral("“无类记录”（没有类别）"),
                                QStringLiteral("“怪类记录”（类别“xyz”不存在）"), QStringLiteral("“空白记录”（没有内容）")})
        EXPECT_TRUE(shown()[0].contains(part)) << qPrintable(part);
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::Error);   // rows were left out: a warning
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 1);
    EXPECT_EQ(value(QStringLiteral("select GsMc from Emr_BlGSNew")).toString(), QStringLiteral("入院记录"));
}

// A parameterised test runs only for the values supplied to its suite, here the database engines.
EMR_DOC_BOTH_ENGINES(MbDaoCREngines);

}  // namespace
