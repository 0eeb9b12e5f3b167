// The demo database made by "emr-dbtool create --demo" holds real templates: each loads
// with its elements, fills from a demo stay, and the record-adding dialog lists them.
#include "core/ConfigManage.h"
#include "core/EmrMessages.h"
#include "core/TAccessDateBase.h"
#include "core/TDMod.h"
#include "core/TSqlDateBase.h"
#include "document/TDoc.h"
#include "editor/Tfm_AddBl.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBoxHook.h"
#include "platform/ui/WindowMessage.h"
#include "dbtool/DemoTemplates.h"
#include "tests/editor/TemplateChosenProbe.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/ToolDemoDb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Saves the first page into $EMR_TEST_PICTURES, when set, to be looked at by eye.
void keep(const richtext::Document& doc, const QString& name) {
    // The variable doubles as the switch: unset or empty gives an empty string and the function
    // returns before an image is made, so an ordinary run writes no pictures.
    const QString dir = qEnvironmentVariable("EMR_TEST_PICTURES");
    if (dir.isEmpty()) return;
    QImage page(doc.pageSize().toSize(), QImage::Format_RGB32);
    QPainter painter(&page);
    doc.drawPage(&painter, 0);
    // Painting is ended before the save, because the image stays the painter's device until then.
    painter.end();
    page.save(dir + QStringLiteral("/demo-template-") + name + QStringLiteral(".png"));
}

// Each TEST_P below runs once per engine. The fixture gives every test its own TDMod on the demo
// database, a scratch program folder, a hook that answers message boxes, and one patient's stay
// already chosen.
class DemoTemplatesTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        // The server variable is named only to keep the compiler from warning that it is unused;
        // the connection is opened with params further down.
        if (GetParam() == db::Engine::Postgres) {
            EMR_NEED_PG(server);
            (void)server;
        }
        // The optional is asserted here because it is dereferenced when the connection opens. A
        // fatal failure in SetUp also keeps the test body from running on a half-built fixture.
        const auto params = fixtures::toolDemoDb(GetParam());
        ASSERT_TRUE(params.has_value());
        folder = fixtures::scratchDir();
        // The folder is redirected before the configuration is reset and before TDMod is made, so
        // that neither starts from the folder of an earlier test.
        os::setProgramFolderForTesting(folder);
        ConfigManage::ResetForTesting();
        QDir(folder).mkpath(QStringLiteral("data"));
        // QFile::copy neither creates directories nor overwrites a file, so data must be made
        // first and the scratch folder must not hold a doc.xml yet.
        ASSERT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/doc.xml"),
                                folder + QStringLiteral("/data/doc.xml")));
        mod = std::make_unique<TDMod>();
        // The database class and ConKind are chosen together and must stay in step: 1 goes with
        // TSqlDateBase, 2 with TAccessDateBase.
        if (GetParam() == db::Engine::Postgres) {
            mod->db = std::make_unique<TSqlDateBase>();
            mod->ConKind = 1;
        } else {
            mod->db = std::make_unique<TAccessDateBase>();
            mod->ConKind = 2;
        }
        ASSERT_TRUE(mod->db->MainConnection.open(*params)) << qPrintable(mod->db->MainConnection.lastError());
        // The lambda captures this and reads answer when a box comes up, so a test can change the
        // reply after SetUp. Boxes of other kinds than YesNo get Ok.
        boxes = std::make_unique<ui::MessageBoxHook>(
            [this](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? answer : int(ui::Ok); });
        // 张明 of 内科 and his patient 陈建国 (男).
        ASSERT_TRUE(mod->person.Load(QStringLiteral("1001")));
        // A stay is identified by two strings, the number and the count of the admission; the
        // filling test hands both to SetPatient.
        mod->ZhuYuanNo = QStringLiteral("2024000101");
        mod->RuYuanCount = QStringLiteral("1");
    }

    void TearDown() override {
        // The hook goes first because its lambda points into this fixture.
        boxes.reset();
        mod.reset();
        os::setProgramFolderForTesting(QString());
    }

    // Template names by number, in number order.
    QList<std::pair<QString, QString>> templates() {
        db::Query q;
        mod->db->Query(q, QStringLiteral("select gsbh, gsmc from Emr_BlGSNew order by gsbh"), true);
        QList<std::pair<QString, QString>> out;
        // With no rows first() is false, the loop body is skipped and the caller gets an empty
        // list, which the tests guard against themselves.
        for (bool more = q.first(); more; more = q.next())
            out.append({q.field(QStringLiteral("gsbh")).toString(), q.field(QStringLiteral("gsmc")).toString()});
        return out;
    }

    static QStringList names(const Tfm_AddBl& form) {
        QStringList out;
        for (const Tfm_AddBl::Row& r : form.Rows()) out << r.gsmc;
        return out;
    }

    // Without the recursive flag findItems looks at top-level items only. The click lands on the
    // middle of the item's rectangle, so the form must be shown first. A failed assertion leaves
    // this helper but not the calling test.
    static void clickRoot(QTreeWidget* tree, const QString& caption) {
        const auto found = tree->findItems(caption, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    }

    QString folder;
    std::unique_ptr<TDMod> mod;
    std::unique_ptr<ui::MessageBoxHook> boxes;
    int answer = ui::Yes;
};

TEST_P(DemoTemplatesTest, TheDemoDatabaseHoldsTheTemplates) {
    QStringList stored;
    // The lists are compared in order, so Names() has to follow the order of gsbh.
    for (const auto& [gsbh, name] : templates()) stored << name;
    EXPECT_EQ(stored, DemoTemplates::Names());
    // Two empty lists would be equal too; the minimum rules that out.
    ASSERT_GE(stored.size(), 4);
    db::Query q;
    mod->db->Query(q, QStringLiteral("select gsmc, IsSingle, SexFiter, kind, SpecialistName from Emr_BlGSNew"), true);
    // Each row becomes one string to compare whole. The surgical record gives "手术记录 1 0 1 外科";
    // with an empty SpecialistName the string ends in a blank, which the expected texts keep.
    QStringList flags;
    for (bool more = q.first(); more; more = q.next())
        flags << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(q.field(QStringLiteral("gsmc")).toString())
                     .arg(q.field(QStringLiteral("IsSingle")).toInt())
                     .arg(q.field(QStringLiteral("SexFiter")).toInt())
                     .arg(q.field(QStringLiteral("kind")).toInt())
                     .arg(q.field(QStringLiteral("SpecialistName")).toString());
    EXPECT_TRUE(flags.contains(QStringLiteral("日常病程记录 1 0 0 ")));
    EXPECT_TRUE(flags.contains(QStringLiteral("入院记录 0 0 0 ")));
    EXPECT_TRUE(flags.contains(QStringLiteral("妇科入院记录 0 2 0 ")));
    EXPECT_TRUE(flags.contains(QStringLiteral("手术记录 1 0 1 外科")));
    // The nurses' record: several a stay, of item 一般护理记录, numbered with the page count.
    mod->db->Query(q, QStringLiteral("select YWHDNO, IsSingle, Sort from Emr_BlGSNew where gsmc = ?"), true,
                   {QStringLiteral("一般护理记录")});
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.field(QStringLiteral("YWHDNO")).toString(), QStringLiteral("50"));
    EXPECT_EQ(q.field(QStringLiteral("IsSingle")).toInt(), 1);
    EXPECT_EQ(q.field(QStringLiteral("Sort")).toInt(), 2);
}

TEST_P(DemoTemplatesTest, EachTemplateLoadsWithItsElementsAndFills) {
    const auto all = templates();
    ASSERT_FALSE(all.isEmpty());
    for (const auto& [gsbh, name] : all) {
        SCOPED_TRACE(name.toStdString());
        // A new document and editor for every template, so elements of one cannot make the checks
        // pass for the next.
        TDoc doc;
        richtext::PageView editor;
        ASSERT_TRUE(doc.LoadTemplate(editor, gsbh));
        // The hook keeps its record for the whole test, so a box raised while an earlier template
        // was being filled fails here as well.
        EXPECT_TRUE(boxes->shown().isEmpty());
        QStringList kinds, fields;
        bool choiceWithOptions = false;
        // Untagged items are plain content and are skipped; every tag must resolve to a key. The
        // assertion leaves only the lambda, so the walk goes on to the next item.
        editor.document()->walkAllItems([&](const richtext::Item& it) {
            if (it.tag.isEmpty()) return;
            TDocKey key;
            ASSERT_TRUE(doc.GetKey(it.tag, key)) << qPrintable(it.tag);
            kinds << key.kind;
            if (key.kind == QStringLiteral("数据字段")) fields << key.DateFiled;
            // One choice element is enough, but it must offer more than one value and currently
            // show one of them.
            if ((key.kind == QStringLiteral("固定选项") || key.kind == QStringLiteral("有备选项")) &&
                key.datevalue.size() > 1 && key.datevalue.contains(editor.document()->itemText(it)))
                choiceWithOptions = true;
        });
        for (const char* kind : {"数据字段", "时间数据", "医院名称"}) EXPECT_TRUE(kinds.contains(QString::fromUtf8(kind)));
        for (const char* field : {"姓名", "性别", "年龄"}) EXPECT_TRUE(fields.contains(QString::fromUtf8(field)));
        EXPECT_TRUE(choiceWithOptions);

        // FillElements takes no patient of its own, so the stay has to be set before it.
        doc.SetPatient(mod->ZhuYuanNo, mod->RuYuanCount);
        doc.FillElements(editor);
        const QString body = editor.document()->part(richtext::Part::Body)->toPlainText();
        EXPECT_TRUE(body.contains(QStringLiteral("陈建国"))) << qPrintable(body);
        EXPECT_TRUE(body.contains(QStringLiteral("67岁")));
        EXPECT_TRUE(editor.document()->part(richtext::Part::Header)->toPlainText().contains(
            QStringLiteral("示范市人民医院")));
        keep(*editor.document(), gsbh);
    }
}

TEST_P(DemoTemplatesTest, TheAddRecordDialogListsThem) {
    TemplateChosenProbe probe;
    Tfm_AddBl form(nullptr, &probe);
    form.show();
    clickRoot(form.TreeView1, QStringLiteral("常用模板"));
    // Both lists are sorted, as only membership matters here; the doctors' list below is compared
    // in its order.
    QStringList standard = names(form);
    standard.sort();
    // Every standard template, the nurses' one too, but not the surgical department's own.
    QStringList expected{"入院记录", "首次病程记录", "日常病程记录", "出院记录", "妇科入院记录", "一般护理记录"};
    expected.sort();
    EXPECT_EQ(standard, expected);
    clickRoot(form.TreeView1, QStringLiteral("医生方案模板"));
    EXPECT_EQ(names(form), (QStringList{"入院记录", "首次病程记录", "日常病程记录", "出院记录"}));

    // The gynaecology admission for a man is asked about, then taken.
    clickRoot(form.TreeView1, QStringLiteral("常用模板"));
    // The index in Rows() is used as the grid row, so the two must run in the same order.
    const int row = names(form).indexOf(QStringLiteral("妇科入院记录"));
    ASSERT_GE(row, 0);
    form.DBGridEh1->setCurrentCell(row, 0);
    QTest::mouseClick(form.suiButton1, Qt::LeftButton);
    // This counts every box since SetUp, so building and browsing the dialog must have raised
    // none.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("模板性别冲突，是否继续使用此模板?"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(probe.chosen, QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoTemplatesTest, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres),
                         [](const auto& info) {
                             // The name ends the test's full name, as in
                             // Engines/DemoTemplatesTest.TheAddRecordDialogListsThem/Sqlite, and
                             // may hold only letters, digits and underscores.
                             return std::string(info.param == db::Engine::Postgres ? "Postgres" : "Sqlite");
                         });

}  // namespace
