// Template and sub-template exchange files of the editor support object: exports into a
// folder and into one file, the listing of files, and imports with the replace question.
#include "tests/document/DocTestBase.h"
#include "tests/document/DataGroupTestSupport.h"

#include "document/TemplateKeyTags.h"
#include "editor/CEmr.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/Compression.h"
#include "platform/ui/FileChooser.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTextCursor>
#include <QTreeWidget>
#include <algorithm>

using namespace doctest;

namespace {

// Plants a file holding just "old", so that a test can tell afterwards whether an export left it
// alone. The ASSERT ends only this helper: a file that cannot be opened marks the test failed, but
// the caller goes on.
void writeRaw(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
}

// A file that cannot be opened reads as empty, so compare the result with content that is not
// empty.
QByteArray readRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the exports and imports of CEmr on an SQLite database, with dialogs and message boxes
// answered from the members below. A test steers them by assigning a member before the call, since
// the hooks read the members only when a dialog or box comes up.
class TemplateExchangeTest : public SqliteDocTest {
protected:
    void SetUp() override {
        SqliteDocTest::SetUp();
        // Exports need this library in the program's folder; without it they stop with a message,
        // which one test checks by removing it again. QFile::copy does not overwrite, so the
        // folder must not hold it yet.
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libVaultmint.so"),
                                folder + QStringLiteral("/libVaultmint.so")));
        // An import writes this name into Zhxgr of the rows it replaces. Tests set another name
        // there first and see from the change which rows were written.
        mod->person.XM = QStringLiteral("张明");
        target = folder + QStringLiteral("/导出");
        QDir().mkpath(target);
        // Every request is kept before it is answered, so a test can check the caption, the
        // proposed name and the filter. An empty list stands for a cancelled dialog, which is what
        // an empty saveAs gives.
        ui::FileChooser::setHook([this](const ui::FileChooser::Request& r) {
            requests.append(r);
            if (r.kind == ui::FileChooser::Request::Folder) return QStringList{target};
            if (r.kind == ui::FileChooser::Request::SaveFile) return saveAs.isEmpty() ? QStringList{} : QStringList{saveAs};
            return files;
        });
        // The replace question of an import is a YesNoAll box and takes replaceAnswer; the
        // overwrite question of an export is a YesNo box and takes nextAnswer. Other boxes are
        // closed with Ok.
        boxes->setAnswerer([this](ui::BoxRequest& r) {
            return r.kind == ui::BoxKind::YesNoAll ? replaceAnswer : r.kind == ui::BoxKind::YesNo ? nextAnswer : int(ui::Ok);
        });
    }
    // The hook holds a pointer to this fixture and must be gone before the fixture is. The
    // exchange file is closed while the data module still exists, so before the base class takes
    // its set-up down.
    void TearDown() override {
        ui::FileChooser::setHook(nullptr);
        mod->ADO_Acs.close();
        SqliteDocTest::TearDown();
    }

    // Returns the key of the new row, its GSBH, which the tests pass to the exports and look for
    // after imports. The remark is built from the name: 入院记录 gets 入院记录备注.
    QString putTemplate(const QString& name, const QString& item, int sex, const QByteArray& body) {
        return putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", name},
                                                     {"YWHDNO", item},
                                                     {"SexFiter", sex},
                                                     {"IsSingle", 1},
                                                     {"MustFiter", 0},
                                                     {"GsRL", body},
                                                     {"XML", QByteArray("<emrdoc/>")},
                                                     {"BZ", name + QStringLiteral("备注")}});
    }

    // "key name body" of every row of a file's table, in key order.
    QStringList fileRows(const QString& path, const QString& table, const QString& key, const QString& name,
                         const QString& body) {
        // A connection of its own, so that looking into a file leaves the data module's file
        // connection as it is. It closes when the function returns.
        db::Connection file;
        db::ConnectionParams params;
        params.file = path;
        // A failure comes back as text in place of the rows, so a comparison with the expected
        // rows shows the reason in its output.
        if (!file.open(params)) return {QStringLiteral("<cannot open>")};
        db::Query q(&file);
        q.setSql(QStringLiteral("select * from %1 order by %2").arg(table, key));
        QStringList rows;
        if (!q.open()) return {QStringLiteral("<no table>")};
        for (bool more = q.first(); more; more = q.next())
            rows << q.field(key).toString() + QLatin1Char(' ') + q.field(name).toString() + QLatin1Char(' ') +
                        QString::fromLatin1(q.field(body).toBytes());
        return rows;
    }

    QStringList templateRows(const QString& path) {
        return fileRows(path, QStringLiteral("Emr_BlGSNew"), QStringLiteral("gsbh"), QStringLiteral("GsMc"),
                        QStringLiteral("GsRl"));
    }

    // Opens a file's rows on the data module's file connection, as the exchange dialog does.
    void openFileRows(db::Query& rows, const QString& path, const QString& table) {
        // An earlier call may have left the connection on another file, so it is closed before it
        // is opened on this one.
        mod->ADO_Acs.close();
        db::ConnectionParams params;
        params.file = path;
        ASSERT_TRUE(mod->ADO_Acs.open(params));
        ASSERT_GT(mod->QueryLocal(rows, QStringLiteral("select * from %1").arg(table), true), 0);
    }

    // Every row of the table into one file at `path`.
    void exportAll(int kind, const QString& path) {
        // The order by fixes the order of the rows in the file, and with it the order in which a
        // later import meets them. An empty table counts as a mistake of the test's set-up.
        db::Query source;
        ASSERT_GT(mod->db->Query(source, kind == 1 ? QStringLiteral("select * from EMR_SUBMB order by SUBMBBH")
                                                   : QStringLiteral("select * from Emr_BlGSNew order by GSBH"),
                                 true),
                  0);
        // saveAs keeps the path after the call, and the import tests open the file through it. The
        // path should already end in the extension, because the export appends a missing one and
        // saveAs would then name no file.
        saveAs = path;
        ASSERT_EQ(emr.ExportTemplatesToFile(source, &progress, QString(), kind), 0);
    }

    // The column name becomes part of the SQL text, since only values can be bound; the template's
    // name is bound.
    QString dbValue(const QString& column, const QString& name) {
        return value(QStringLiteral("select %1 from Emr_BlGSNew where GsMc = ?").arg(column), {name}).toString();
    }

    CEmr emr;
    QProgressBar progress;
    // The answers to the folder dialog and the save dialog.
    QString target, saveAs;
    // The answer to the dialog that chooses files to list; empty means that nothing was chosen.
    QStringList files;
    QList<ui::FileChooser::Request> requests;
    int replaceAnswer = ui::Yes;
};

// Three templates take three ways: a plain name, a name whose file is already there, and a name
// that would lead out of the folder.
TEST_F(TemplateExchangeTest, ExportToAFolderWritesAFileATemplateAndSkipsADeclinedOne) {
    const QString first = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, "BODY1");
    const QString second = putTemplate(QStringLiteral("出院.记录"), QStringLiteral("2"), 0, "BODY2");
    const QString third = putTemplate(QStringLiteral("../越界"), QStringLiteral("3"), 0, "BODY3");
    // Only the second template meets an existing file, so exactly one question is expected. The
    // dot inside its name must not be taken for the start of an extension.
    writeRaw(target + QStringLiteral("/出院.记录.emr"));
    nextAnswer = ui::No;
    // Declining one file is no failure: the result is still 0 and the template after it is
    // exported.
    EXPECT_EQ(emr.ExportTemplatesToFolder(&progress, {first, second, third}, 0), 0);
    EXPECT_EQ(requests.first().caption, QStringLiteral("导出子模板到:"));
    EXPECT_TRUE(QDir(os::programFile(QStringLiteral("模板"))).exists());
    EXPECT_EQ(shownTexts(), QStringList{target + QStringLiteral("/出院.记录.emr文件已存在，是否替换?")});
    EXPECT_EQ(templateRows(target + QStringLiteral("/入院记录.emr")), QStringList{QStringLiteral("1 入院记录 BODY1")});
    // Only the file name is cleaned; the row keeps the name ../越界. The template was the third one
    // stored, yet its number is 1, because each file numbers its rows from 1.
    EXPECT_EQ(templateRows(target + QStringLiteral("/越界.emr")), QStringList{QStringLiteral("1 ../越界 BODY3")});
    EXPECT_FALSE(fixtures::openToOthers(target + QStringLiteral("/入院记录.emr")));
    EXPECT_EQ(readRaw(target + QStringLiteral("/出院.记录.emr")), QByteArray("old"));
    // The last copy done, the bar stands full.
    EXPECT_EQ(progress.value(), progress.maximum());

    // A confirmed replacement gives a new file with only the new rows.
    nextAnswer = ui::Yes;
    // 入院记录.emr is there from the first call, so this export runs into its own earlier file. Had it
    // added to that file, the template would be listed twice.
    EXPECT_EQ(emr.ExportTemplatesToFolder(&progress, {first}, 0), 0);
    EXPECT_EQ(templateRows(target + QStringLiteral("/入院记录.emr")), QStringList{QStringLiteral("1 入院记录 BODY1")});
}

// The third argument only chooses the proposed file name. The rows come from the query, so both
// templates go into the file although the number of one is given.
TEST_F(TemplateExchangeTest, ExportToOneFileProposesTheNameOfASingleTemplate) {
    const QString a = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, "A");
    const QString b = putTemplate(QStringLiteral("病程记录"), QStringLiteral("2"), 0, "B");
    db::Query source;
    ASSERT_EQ(mod->db->Query(source, QStringLiteral("select * from Emr_BlGSNew order by GSBH"), true), 2);
    // Typed without an extension; the file is then found under the name with .emr added.
    saveAs = target + QStringLiteral("/合集");
    EXPECT_EQ(emr.ExportTemplatesToFile(source, &progress, b, 0), 0);
    EXPECT_EQ(requests.last().proposed, QStringLiteral("病程记录"));
    EXPECT_EQ(requests.last().filter, QStringLiteral("*.emr (*.emr)"));
    EXPECT_EQ(templateRows(saveAs + QStringLiteral(".emr")),
              (QStringList{QStringLiteral("1 入院记录 A"), QStringLiteral("2 病程记录 B")}));

    source.first();
    // Without a template number the save dialog opens with no proposed name.
    EXPECT_EQ(emr.ExportTemplatesToFile(source, &progress, QString(), 0), 0);
    EXPECT_EQ(requests.last().proposed, QString());

    // With saveAs empty the hook answers as a cancelled dialog does, and the export returns 1.
    saveAs.clear();
    EXPECT_EQ(emr.ExportTemplatesToFile(source, &progress, a, 0), 1);
}

TEST_F(TemplateExchangeTest, WithoutTheMakerOfEmptyFilesNothingIsExported) {
    // Takes back the copy made by SetUp, which is the only difference from an export that works.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/libVaultmint.so")));
    const QString a = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, "A");
    // The template is given twice, yet one message is expected: the export gives up as a whole
    // instead of complaining for each template.
    EXPECT_EQ(emr.ExportTemplatesToFolder(&progress, {a, a}, 0), 1);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("未能找到Vaultmint.dll文件")});
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
}

TEST_F(TemplateExchangeTest, TheListingShowsEveryChosenFile) {
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 1, "A");
    // Sex code 3 has no text in a template's listing and must leave that column empty, while the
    // row itself is still listed.
    putTemplate(QStringLiteral("怪性别"), QStringLiteral("2"), 3, "B");
    exportAll(0, target + QStringLiteral("/合集.emr"));
    // The same code 3 is shown as 女 for a sub-template, so the two kinds do not share one reading
    // of the sex code.
    putRow(QStringLiteral("EMR_SUBMB"), {{"SUBMBBH", "000001"}, {"SUBMBMC", QStringLiteral("查体")},
                                          {"sexfiter", 3}, {"BZ", QStringLiteral("子")}, {"ywyNo", "0100101"}});
    exportAll(1, target + QStringLiteral("/子.subemr"));

    QTreeWidget list;
    // The second file does not exist. The listing then returns 1, but the two rows of the first
    // file are shown all the same.
    files = {target + QStringLiteral("/合集.emr"), target + QStringLiteral("/没有.emr")};
    EXPECT_EQ(emr.ListExchangeFiles(&list, 0), 1);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // Joins the seven columns of a row into one text; the last column is the path of the file the
    // row came from.
    const auto row = [&](int i) {
        QStringList t;
        for (int c = 0; c < 7; ++c) t << list.topLevelItem(i)->text(c);
        return t.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(0), QStringLiteral("入院记录|是|男|否|入院记录备注|1|") + files[0]);
    EXPECT_EQ(row(1), QStringLiteral("怪性别|是||否|怪性别备注|2|") + files[0]);

    files = {target + QStringLiteral("/子.subemr")};
    // A new listing replaces the old one: two rows were shown before and one is left. The
    // sub-template stored as 000001 is listed with the number 1.
    EXPECT_EQ(emr.ListExchangeFiles(&list, 1), 0);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(row(0), QStringLiteral("查体|是|女|否|子|1|") + files[0]);

    files.clear();
    // Choosing nothing returns 2 and leaves the list as it was, unlike a file that cannot be read,
    // which returns 1.
    EXPECT_EQ(emr.ListExchangeFiles(&list, 1), 2);
    EXPECT_EQ(list.topLevelItemCount(), 1);
}

TEST_F(TemplateExchangeTest, ImportAppendsNewTemplatesAndReplacesNamesakesAfterAll) {
    // One body is plain and the other encoded. Both are compared byte for byte later, so the
    // import has to store each form as the file holds it.
    const QByteArray fileA = textBody(QStringLiteral("文件甲")), fileB = encodedBody(textBody(QStringLiteral("文件乙")));
    const QString a = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, fileA);
    const QString b = putTemplate(QStringLiteral("病程记录"), QStringLiteral("2"), 0, fileB);
    exportAll(0, target + QStringLiteral("/合集.emr"));
    // After this the file's first template has a namesake in the database and its second has none,
    // so a single import covers both replacing and adding.
    runSql(QStringLiteral("delete from Emr_BlGSNew where GSBH = ?"), {b});
    // No condition is needed, as one row is left. The old body and the other name in Zhxgr make a
    // replacement visible.
    runSql(QStringLiteral("update Emr_BlGSNew set GsRL = ?, Zhxgr = ?"), {QByteArray("OLD"), QStringLiteral("李华")});

    // "否" stops before anything is written.
    replaceAnswer = ui::No;
    db::Query rows;
    openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 1);
    // The count stays at 1, so the second template, which clashes with nothing, was not added
    // either: the answer 否 ends the whole import and not just the one row.
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 1);

    replaceAnswer = ui::All;
    boxes->clear();
    // The rows are opened afresh for each import, so that it starts at the first row whatever the
    // earlier one did with the query.
    openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 0);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("已存在模板入院记录,是否替换?")});
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 2);
    // A replaced template keeps its number, so whatever refers to it by that number still finds
    // it.
    EXPECT_EQ(dbValue(QStringLiteral("GSBH"), QStringLiteral("入院记录")), a);
    EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GSBH = ?"), {a}).toByteArray(), fileA);
    EXPECT_EQ(dbValue(QStringLiteral("Zhxgr"), QStringLiteral("入院记录")), QStringLiteral("张明"));
    // The new template does not get back the number it had before it was deleted, so it must be
    // looked up by name.
    EXPECT_NE(dbValue(QStringLiteral("GSBH"), QStringLiteral("病程记录")), b);
    EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("病程记录")}).toByteArray(),
              fileB);

    // After "全部" every later clash of this object is replaced without a question.
    boxes->clear();
    // Both templates exist by now, so this import meets two clashes. The object has kept the
    // answer from the import before, and no box may appear.
    openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 0);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 2);
}

// New rows are written several to a statement; a later row of the same file that is the
// namesake of one not yet written still finds it, asks, and replaces it.
TEST_F(TemplateExchangeTest, ATemplateTwiceInOneFileComesInOnce) {
    // The bodies differ, so the stored one tells which of the two namesakes won.
    const QByteArray first = textBody(QStringLiteral("第一份")), second = textBody(QStringLiteral("第二份"));
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, first);
    // These rows stand between the two namesakes in the file, so the first one can still be
    // waiting to be written when the second is read.
    for (int i = 0; i < 3; ++i)
        putTemplate(QStringLiteral("其他%1").arg(i), QStringLiteral("1"), 0, textBody(QStringLiteral("其他")));
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, second);
    exportAll(0, target + QStringLiteral("/两份.emr"));
    runSql(QStringLiteral("delete from Emr_BlGSNew"));
    // Yes and not All: the answer holds for one clash, and the file has just one.
    replaceAnswer = ui::Yes;
    boxes->clear();
    db::Query rows;
    openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 0);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("已存在模板入院记录,是否替换?")});
    // The file has five rows, two of them called 入院记录. The second replaces the first, which leaves
    // 4, with the body of the later row.
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 4);
    EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("入院记录")}).toByteArray(),
              second);
}

// A replaced template keeps its number, but a replaced sub-template is stored under a new one. The
// numbers are drawn from those in the importing database and not taken from the file.
TEST_F(TemplateExchangeTest, ImportedSubTemplatesGetNumbersThatNeverClash) {
    for (const auto& [no, name] : {std::pair{"000001", "查体"}, std::pair{"000002", "病史"}, std::pair{"000003", "新的"}})
        putRow(QStringLiteral("EMR_SUBMB"),
               {{"SUBMBBH", no}, {"SUBMBMC", QString::fromUtf8(name)}, {"ywyNo", "10"},
                {"SUBMB", textBody(QString::fromUtf8(name))}});
    exportAll(1, target + QStringLiteral("/子.subemr"));
    // The highest stored number is now 000002, so the next one drawn is 000003, a number the file
    // also uses. The import meets 查体, 病史 and 新的 in this order, which gives 000003, 000004 and
    // 000005.
    runSql(QStringLiteral("delete from EMR_SUBMB where SUBMBBH = ?"), {QStringLiteral("000003")});

    replaceAnswer = ui::All;
    db::Query rows;
    openFileRows(rows, saveAs, QStringLiteral("EMR_SUBMB"));
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 1), 0);
    // The first replaced takes the number drawn at the start, the others their own.
    const auto numberOf = [&](const char* name) {
        return value(QStringLiteral("select SUBMBBH from EMR_SUBMB where SUBMBMC = ?"), {QString::fromUtf8(name)}).toString();
    };
    EXPECT_EQ(numberOf("查体"), QStringLiteral("000003"));
    EXPECT_EQ(numberOf("病史"), QStringLiteral("000004"));
    EXPECT_EQ(numberOf("新的"), QStringLiteral("000005"));
    EXPECT_EQ(count(QStringLiteral("EMR_SUBMB")), 3);
}

// A template's name makes a file name inside the chosen folder: never beside it, never
// without the extension.
TEST_F(TemplateExchangeTest, ExportedFileNamesStayInsideTheFolderWithTheirExtension) {
    // Slashes and backslashes are dropped, then dots and blanks at the ends. What is left empty
    // becomes 模板 with the template's key. So "../.." turns into "....", then into nothing, and
    // takes the key, while "a/b\c" becomes "abc". An extension already there counts in either case
    // of letters, so 病历.EMR gets no second one.
    struct Case {
        const char* name;
        const char* file;   // "#" stands for the template's key
    } cases[] = {
        {"..", "模板#.emr"},       {"/", "模板#.emr"},        {"", "模板#.emr"},          {".", "模板#.emr"},
        {"  ", "模板#.emr"},       {"../..", "模板#.emr"},    {"出院.记录", "出院.记录.emr"}, {"病历.EMR", "病历.EMR"},
        {".隐藏.", "隐藏.emr"},    {"a/b\\c", "abc.emr"},
    };
    // The chosen folder lies inside this one, so a name that climbs out with ".." would leave its
    // file here. The list is compared again after all cases.
    const QStringList beside = QDir(folder).entryList(QDir::Files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = putTemplate(QString::fromUtf8(c.name), QStringLiteral("1"), 0, "BODY");
        const QString file = QString::fromUtf8(c.file).replace(QLatin1Char('#'), key);
        EXPECT_EQ(emr.ExportTemplatesToFolder(&progress, {key}, 0), 0);
        EXPECT_EQ(templateRows(target + QLatin1Char('/') + file).size(), 1) << qPrintable(file);
        // Each round starts with an empty table, so a file can hold only the template of its own
        // case.
        runSql(QStringLiteral("delete from Emr_BlGSNew"));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), beside) << "nothing beside the chosen folder";
    // Ten cases must give ten files. Six of them fall back to 模板 with the key, so this also needs
    // each round to get a new key, although the table was emptied in between.
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 10);
    // A name typed into the save dialog gets the extension too, unless it has it.
    const QString key = putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, "BODY");
    db::Query source;
    ASSERT_EQ(mod->db->Query(source, QStringLiteral("select * from Emr_BlGSNew"), true), 1);
    // The part after the dot is not the extension, so .emr is added behind it instead of replacing
    // it.
    saveAs = target + QStringLiteral("/合集.第二版");
    EXPECT_EQ(emr.ExportTemplatesToFile(source, &progress, key, 0), 0);
    EXPECT_EQ(templateRows(saveAs + QStringLiteral(".emr")).size(), 1);
}

// Each file of the chosen ones that cannot be read is named with its fault; the others
// are listed.
TEST_F(TemplateExchangeTest, TheListingNamesEachFileItCannotRead) {
    putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 1, textBody(QStringLiteral("甲")));
    const QString good = target + QStringLiteral("/好.emr");
    exportAll(0, good);
    // The bytes of a sound file, from which the broken copy below is cut.
    const QByteArray bytes = readRaw(good);
    // Writes a file into the chosen folder and returns its path; the file is closed when the QFile
    // goes out of scope.
    const auto put = [&](const QString& name, const QByteArray& content) {
        QFile f(target + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString garbage = put(QStringLiteral("乱.emr"), QByteArray("not a database at all, only text"));
    // The beginning of the file stays intact and only its last 4096 bytes are gone. It is
    // therefore recognised as a database and reported as incomplete, not as a foreign file.
    const QString cut = put(QStringLiteral("断.emr"), bytes.left(bytes.size() - 4096));
    putRow(QStringLiteral("EMR_SUBMB"), {{"SUBMBBH", "000001"}, {"SUBMBMC", QStringLiteral("查体")}});
    // A sound file of the other kind. It opens, but it has no table Emr_BlGSNew, which a listing
    // of kind 0 needs.
    const QString sub = target + QStringLiteral("/子.subemr");
    exportAll(1, sub);
    boxes->clear();
    QTreeWidget list;
    // The good file stands between bad ones, so the listing has to go on after a fault to show it.
    files = {garbage, good, cut, sub};
    // Three files fail and the result is still 1: it says that something could not be read, not
    // how many files.
    EXPECT_EQ(emr.ListExchangeFiles(&list, 0), 1);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(6), good);
    // One box is expected, not three. Its text has a line for each bad file, in the order in which
    // they were chosen.
    EXPECT_EQ(shownTexts(),
              QStringList{(QStringList{QStringLiteral("文件“%1”不是模板文件，不能读取。").arg(garbage),
                                       QStringLiteral("文件“%1”不完整（复制或下载时可能中断了），不能读取。").arg(cut),
                                       QStringLiteral("文件“%1”不是模板文件（其中没有数据表Emr_BlGSNew），不能读取。").arg(sub)})
                              .join(QLatin1Char('\n'))});
    // Trying to read a broken file must not change it.
    EXPECT_EQ(readRaw(cut), bytes.left(bytes.size() - 4096));
}

// A template whose body would not open replaces nothing and comes in as nothing; the
// good rows of the same file still come in.
TEST_F(TemplateExchangeTest, ADamagedTemplateInTheFileReplacesNothing) {
    const QByteArray good = encodedBody(textBody(QStringLiteral("好的模板")));
    // Cutting the encoded form in half damages the outer coding, whereas the cases built from the
    // zlib stream damage the compressed data or what is inside it.
    QByteArray encodedJunk = good;
    encodedJunk.truncate(encodedJunk.size() / 2);
    const QByteArray zlib = textBody(QStringLiteral("断了的模板"));
    // The last case is the hardest to notice. The content is inflated, loses its final 5 bytes and
    // is compressed again, so the stream itself is whole and the damage shows only once the
    // content is read.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"a zlib stream cut in half", zlib.left(zlib.size() / 2)},
        {"an encoded body cut in half", encodedJunk},
        {"bytes that are no body", QByteArray("FILE-A")},
        {"a stored form cut short", richtext::Compression::compress(
                                        richtext::Compression::inflate(zlib).chopped(5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runSql(QStringLiteral("delete from Emr_BlGSNew"));
        // The damaged body goes into the file under the name that the importing database also
        // holds; the sound template next to it will be new there.
        putTemplate(QStringLiteral("入院记录"), QStringLiteral("1"), 0, c.body);
        putTemplate(QStringLiteral("新模板"), QStringLiteral("2"), 0, good);
        exportAll(0, target + QStringLiteral("/坏.emr"));
        runSql(QStringLiteral("delete from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("新模板")});
        // The importing database now has one template with a sound body and another name in Zhxgr.
        // If the damaged row replaced it, both values would change.
        runSql(QStringLiteral("update Emr_BlGSNew set GsRL = ?, Zhxgr = ?"), {good, QStringLiteral("李华")});
        replaceAnswer = ui::All;
        // Drops an answer kept from an earlier round. Otherwise a question wrongly asked in one
        // case could be silenced in the next, and the check for no question would prove nothing
        // there.
        emr.ReplaceState = -1;
        boxes->clear();
        db::Query rows;
        openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
        // A damaged row does not make the import fail. The result is 0, and the template left out
        // is named in DamagedTemplates.
        EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 0);
        EXPECT_EQ(emr.DamagedTemplates, QStringList{QStringLiteral("入院记录")});
        EXPECT_TRUE(shownTexts().isEmpty()) << "no replace question for it";
        EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("入院记录")}).toByteArray(),
                  good);
        // The row was not touched at all: besides the body, the name in Zhxgr is still the one set
        // above.
        EXPECT_EQ(dbValue(QStringLiteral("Zhxgr"), QStringLiteral("入院记录")), QStringLiteral("李华"));
        EXPECT_EQ(value(QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = ?"), {QStringLiteral("新模板")}).toByteArray(),
                  good);
    }
}

// Thousands of rows in one transaction: a write that fails at the end leaves none of the
// file imported, as a kill would; without it every row is in.
TEST_F(TemplateExchangeTest, ThousandsOfTemplatesComeInInOneTransaction) {
    const int n = 3000;
    const QByteArray body = encodedBody(textBody(QStringLiteral("模板正文")));
    {
        // The rows are stored in one transaction, because SQLite would otherwise commit each of
        // the 3000 inserts by itself, which is slow.
        db::Connection& c = mod->db->MainConnection;
        ASSERT_TRUE(c.begin());
        for (int i = 0; i < n; ++i)
            putTemplate(QStringLiteral("模板%1").arg(i), doctest::knownItem(i), i % 3, body);
        ASSERT_TRUE(c.commit());
    }
    exportAll(0, target + QStringLiteral("/多.emr"));
    // Half come in new, half replace; the last row is a new one, refused for now.
    runSql(QStringLiteral("delete from Emr_BlGSNew where GSBH % 2 = 0 or GsMc = '模板2999'"));
    // These rows are the ones an import will replace; the others it will add.
    const int stored = count(QStringLiteral("Emr_BlGSNew"));
    // The refused template was exported last, so by the time the trigger fires the import has
    // other rows behind it. In SQLite raise(abort) undoes only the failing statement and leaves
    // the transaction open, so the import has to roll back the rest itself.
    runSql(QStringLiteral("create trigger refuse_late before insert on Emr_BlGSNew when new.GsMc = '模板2999'"
                          " begin select raise(abort, 'refused'); end"));
    replaceAnswer = ui::All;
    db::Query rows;
    openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
    boxes->clear();
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 1);
    ASSERT_EQ(shownTexts().size(), 2);   // the question, then the refusal
    EXPECT_TRUE(shownTexts()[1].contains(QStringLiteral("refused")));
    // The added rows are gone, and the next check shows that the replaced ones have their old
    // state back.
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), stored);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Emr_BlGSNew where Zhxgr = ?"), {QStringLiteral("张明")}).toInt(), 0);
    // A transaction left open here would swallow later writes, and the second import could not
    // begin its own.
    EXPECT_FALSE(mod->db->MainConnection.inTransaction());

    runSql(QStringLiteral("drop trigger refuse_late"));
    openFileRows(rows, saveAs, QStringLiteral("Emr_BlGSNew"));
    boxes->clear();
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 0);
    // The answer given in the failed import still holds. The rollback concerns the database, not
    // the object's memory of the answer.
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), n);
    // Only replaced rows get the name into Zhxgr, so the number is that of the rows stored before
    // and not all 3000.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Emr_BlGSNew where Zhxgr = ?"), {QStringLiteral("张明")}).toInt(),
              stored);
}

}  // namespace

// Element keys travel with their templates: exported beside them, imported in the same
// transaction; a number the importing database holds with other content is renumbered in
// the imported template's items, one held with the same content is used as it is.
class TemplateKeyExchangeTest : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        // When the engine is not ready the rest is skipped, so doc stays null and TearDown has to
        // allow for a missing data module.
        if (!ready()) return;
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libVaultmint.so"),
                                folder + QStringLiteral("/libVaultmint.so")));
        // After the set-up, which puts the codec library beside the program.
        doc = std::make_unique<TDoc>();
        doc->GUID = QStringLiteral("T-1");
        path = folder + QStringLiteral("/键.emr");
        // Each dialog is answered with path as it is at that moment, so a test that needs another
        // extension assigns path before it exports.
        ui::FileChooser::setHook([this](const ui::FileChooser::Request&) { return QStringList{path}; });
    }
    void TearDown() override {
        ui::FileChooser::setHook(nullptr);
        if (mod) mod->ADO_Acs.close();
        EngineDocTest::TearDown();
    }

    // Writes a key and one row for each of its values, in list order. An empty list gives a key
    // without values, and a repeated value is stored twice.
    void putKey(const QString& no, const QString& name, int kind, const QStringList& values) {
        putRow(QStringLiteral("EMR_KEY"), {{"KeyNo", no}, {"KNAME", name}, {"KeyKind", QString::number(kind)},
                                           {"definestr", name}, {"sperotstr", ","}, {"bemuset", 0}});
        for (const QString& v : values) putRow(QStringLiteral("Emr_Keyvalues"), {{"KeyNo", no}, {"KeyValues", v}});
    }
    // The tag that ties an item of the document to its key. The fields are separated by "|" and
    // the key's number is the second one, which is the part an import rewrites when it renumbers.
    QString keyTag(const QString& no, int kind) {
        return QStringList{QStringLiteral("pavrelelement"), no, QString(), QStringLiteral(","), QString::number(kind), QString()}
            .join(QLatin1Char('|'));
    }
    // "number name values…" of every key, in number order.
    QStringList keys() {
        db::Query q;
        mod->db->Query(q, QStringLiteral("select KeyNo, KNAME from EMR_KEY order by KeyNo"), true);
        QStringList out;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            QStringList row{q.value("KeyNo").toString(), q.value("KNAME").toString()};
            db::Query v;
            // Ordered by row_id, the values come in the order in which they were stored, so a
            // changed order or a lost duplicate shows up in the text.
            mod->db->Query(v, QStringLiteral("select KeyValues from Emr_Keyvalues where KeyNo = ? order by row_id"), true,
                           {row[0]});
            for (bool m = v.first(); m && !v.eof(); m = v.next()) row << v.value("KeyValues").toString();
            out << row.join(QLatin1Char(' '));
        }
        // Sorted once more by QString's own order. The expected lists are sorted the same way, so
        // the comparison does not depend on how the database orders text.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The key numbers of the tagged items of the stored template of that name (a
    // sub-template's with its table and columns).
    QStringList templateKeys(const QString& name, const QString& sql = QStringLiteral("select GsRL from Emr_BlGSNew where GsMc = ?")) {
        // A document of its own reads the body, so the fixture's doc keeps its state.
        TDoc doc;
        QStringList numbers;
        EXPECT_TRUE(TemplateKeyTags::Numbers(doc, value(sql, {name}).toByteArray(), numbers));
        return numbers;
    }
    // In the importing database key `no` is another key: named 血型, with the value A型.
    void takeNumber(const QString& no) {
        // The key row itself stays and gets another name and value. The number is then in use with
        // other content, which is what makes an import renumber.
        runSql(QStringLiteral("delete from Emr_Keyvalues where KeyNo = ?"), {no});
        runSql(QStringLiteral("update EMR_KEY set KNAME = ? where KeyNo = ?"), {QStringLiteral("血型"), no});
        putRow(QStringLiteral("Emr_Keyvalues"), {{"KeyNo", no}, {"KeyValues", QStringLiteral("A型")}});
    }
    // The file's one row of the kind's table imported as the exchange dialog does; the result.
    int importFile(int kind) {
        const QString table = kind == 1 ? QStringLiteral("EMR_SUBMB") : QStringLiteral("Emr_BlGSNew");
        db::Query rows;
        mod->ADO_Acs.close();
        db::ConnectionParams params;
        params.file = path;
        EXPECT_TRUE(mod->ADO_Acs.open(params));
        // EXPECT is used here because ASSERT needs a function that returns void. A failure is
        // recorded and the import still runs.
        EXPECT_EQ(mod->QueryLocal(rows, QStringLiteral("select * from %1").arg(table), true), 1);
        return emr.ImportTemplates(rows, &progress, kind);
    }

    std::unique_ptr<TDoc> doc;
    CEmr emr;
    QProgressBar progress;
    QString path;
};

TEST_P(TemplateKeyExchangeTest, KeysGoWithTheTemplateAndClashingNumbersAreRenumbered) {
    const QString a = QStringLiteral("AAAA0000000000000000000000000001");
    const QString b = QStringLiteral("BBBB0000000000000000000000000002");
    const QString c = QStringLiteral("CCCC0000000000000000000000000003");
    putKey(a, QStringLiteral("咳嗽"), 1, {QStringLiteral("有"), QStringLiteral("无")});
    // The value 低热 is there twice on purpose: the exchange must keep both rows and their order.
    putKey(b, QStringLiteral("发热"), 2, {QStringLiteral("低热"), QStringLiteral("高热"), QStringLiteral("低热")});
    // A key without values has to travel as well.
    putKey(c, QStringLiteral("时间"), 4, {});
    {
        richtext::Document& d = *editor->document();
        QTextCursor cur(d.part(richtext::Part::Body));
        d.insertText(cur, QStringLiteral("咳嗽："), 0);
        d.insertText(cur, QStringLiteral("有"), 1, keyTag(a, 1));
        d.insertText(cur, QStringLiteral(" 发热："), 0);
        d.insertText(cur, QStringLiteral("高热"), 1, keyTag(b, 2));
        d.insertText(cur, QStringLiteral(" "), 0);
        d.insertText(cur, QStringLiteral("时间"), 1, keyTag(c, 4));
    }
    // The row is made first without a body; SaveTemplate then stores the editor's document under
    // its number.
    const QString no = putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", QStringLiteral("查房记录")}, {"YWHDNO", "1"}});
    ASSERT_TRUE(doc->SaveTemplate(*editor, no)) << shownTexts().join('\n').toStdString();
    // Taken while all three keys are as the template was made with them. Sorted by number, element
    // 0 is key a, 1 is key b and 2 is key c.
    const QStringList before = keys();

    db::Query source;
    ASSERT_GT(mod->db->Query(source, QStringLiteral("select * from Emr_BlGSNew"), true), 0);
    ASSERT_EQ(emr.ExportTemplatesToFile(source, &progress, QString(), 0), 0);

    // The importing database: no such template, key b missing, key a taken by another
    // key of the same number, key c the same.
    runSql(QStringLiteral("delete from Emr_BlGSNew"));
    runSql(QStringLiteral("delete from Emr_Keyvalues where KeyNo = ?"), {b});
    runSql(QStringLiteral("delete from EMR_KEY where KeyNo = ?"), {b});
    takeNumber(a);
    ASSERT_EQ(importFile(0), 0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();

    const QStringList imported = templateKeys(QStringLiteral("查房记录"));
    ASSERT_EQ(imported.size(), 3);
    // The numbers come in the order of the items in the text, so the first one is what became of
    // key a.
    const QString renumbered = imported[0];
    EXPECT_NE(renumbered, a);
    EXPECT_EQ(renumbered.size(), 32);
    EXPECT_EQ(imported.mid(1), (QStringList{b, c}));
    // Key a keeps the content of the importing database, key b is brought back from the file, key
    // c is not stored a second time, and the file's key a appears under its new number with its
    // own values.
    QStringList expected{a + QStringLiteral(" 血型 A型"), before[1], before[2],
                         renumbered + QStringLiteral(" 咳嗽 有 无")};
    // The new number is not known beforehand, so its place in the order is not either.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys(), expected);

    // The record made from it shows the texts and keeps the new tag.
    richtext::PageView view;
    TDoc made;
    ASSERT_TRUE(made.LoadTemplate(view, value(QStringLiteral("select GSBH from Emr_BlGSNew")).toString()));
    QStringList shown;
    // Text and number are checked together: renumbering may change the tag but not the text the
    // item shows.
    view.document()->walkAllItems([&](const richtext::Item& it) {
        if (it.tag.startsWith(QStringLiteral("pavrelelement"))) shown << view.document()->itemText(it) + it.tag.section('|', 1, 1);
    });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("有") + renumbered, QStringLiteral("高热") + b, QStringLiteral("时间") + c}));
}

// A sub-template brings its keys as a template does: exported into the ".subemr" file and
// imported into a database that holds one of their numbers with another key.
TEST_P(TemplateKeyExchangeTest, ASubTemplatesKeysGoWithItAndAClashingNumberIsRenumbered) {
    const QString a = QStringLiteral("AAAA0000000000000000000000000001");
    const QString c = QStringLiteral("CCCC0000000000000000000000000003");
    putKey(a, QStringLiteral("咳嗽"), 1, {QStringLiteral("有"), QStringLiteral("无")});
    putKey(c, QStringLiteral("时间"), 4, {});
    {
        richtext::Document& d = *editor->document();
        QTextCursor cur(d.part(richtext::Part::Body));
        d.insertText(cur, QStringLiteral("咳嗽："), 0);
        d.insertText(cur, QStringLiteral("有"), 1, keyTag(a, 1));
        d.insertText(cur, QStringLiteral(" "), 0);
        d.insertText(cur, QStringLiteral("时间"), 1, keyTag(c, 4));
    }
    putRow(QStringLiteral("EMR_SUBMB"), {{"SUBMBBH", "000001"}, {"SUBMBMC", QStringLiteral("病情稳定")}, {"ywyNo", ""}});
    ASSERT_TRUE(doc->SaveSubTemplate(*editor, QStringLiteral("000001"))) << shownTexts().join('\n').toStdString();
    const QStringList before = keys();

    // The export takes the path from the hook, so it has to change before the call.
    path = folder + QStringLiteral("/键.subemr");
    db::Query source;
    ASSERT_GT(mod->db->Query(source, QStringLiteral("select * from EMR_SUBMB"), true), 0);
    ASSERT_EQ(emr.ExportTemplatesToFile(source, &progress, QString(), 1), 0);
    {
        // The file holds the keys beside the sub-template.
        db::Connection file;
        // This connection ends with the block, before the import opens the same file.
        db::ConnectionParams params;
        params.file = path;
        ASSERT_TRUE(file.open(params));
        db::Query q(&file);
        q.setSql(QStringLiteral("select KeyNo from EMR_KEY order by KeyNo"));
        ASSERT_TRUE(q.open());
        QStringList inFile;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) inFile << q.value("KeyNo").toString();
        EXPECT_EQ(inFile, (QStringList{a, c}));
    }

    // The importing database: no sub-template, and key a another key of the same number.
    runSql(QStringLiteral("delete from EMR_SUBMB"));
    // Only key a is changed. Key c stays as it was and must be reused under its own number.
    takeNumber(a);
    ASSERT_EQ(importFile(1), 0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();

    const QStringList imported =
        templateKeys(QStringLiteral("病情稳定"), QStringLiteral("select SUBMB from EMR_SUBMB where SUBMBMC = ?"));
    ASSERT_EQ(imported.size(), 2);
    const QString renumbered = imported[0];
    EXPECT_NE(renumbered, a);
    EXPECT_EQ(renumbered.size(), 32);
    EXPECT_EQ(imported[1], c);
    // Three keys and not four: the database's own key a, the shared key c and the file's key a
    // under its new number.
    QStringList expected{a + QStringLiteral(" 血型 A型"), before[1], renumbered + QStringLiteral(" 咳嗽 有 无")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys(), expected);
}

TEST_P(TemplateKeyExchangeTest, AFailedKeyWriteLeavesNeitherTemplateNorKeys) {
    const QString a = QStringLiteral("AAAA0000000000000000000000000001");
    putKey(a, QStringLiteral("咳嗽"), 1, {QStringLiteral("有")});
    {
        richtext::Document& d = *editor->document();
        QTextCursor cur(d.part(richtext::Part::Body));
        d.insertText(cur, QStringLiteral("有"), 1, keyTag(a, 1));
    }
    const QString no = putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", QStringLiteral("查房记录")}, {"YWHDNO", "1"}});
    ASSERT_TRUE(doc->SaveTemplate(*editor, no));
    db::Query source;
    ASSERT_GT(mod->db->Query(source, QStringLiteral("select * from Emr_BlGSNew"), true), 0);
    ASSERT_EQ(emr.ExportTemplatesToFile(source, &progress, QString(), 0), 0);
    runSql(QStringLiteral("delete from Emr_BlGSNew"));
    // No key is left in the importing database, so the one the template uses has to come from the
    // file.
    runSql(QStringLiteral("delete from Emr_Keyvalues"));
    runSql(QStringLiteral("delete from EMR_KEY"));

    // A file whose key values cannot be read.
    mod->ADO_Acs.close();
    db::ConnectionParams params;
    params.file = path;
    ASSERT_TRUE(mod->ADO_Acs.open(params));
    db::Query q;
    // The rename is made in the exchange file itself. The key's own row can still be read there,
    // but a query for KeyValues fails, so the import breaks while it is fetching the keys.
    ASSERT_EQ(mod->QueryLocal(q, QStringLiteral("alter table Emr_Keyvalues rename column KeyValues to Broken"), false), 0);
    db::Query rows;
    ASSERT_EQ(mod->QueryLocal(rows, QStringLiteral("select * from Emr_BlGSNew"), true), 1);
    EXPECT_EQ(emr.ImportTemplates(rows, &progress, 0), 1);
    // Neither table may keep a row, whichever of the two was written before the failure.
    EXPECT_EQ(count(QStringLiteral("Emr_BlGSNew")), 0);
    EXPECT_EQ(count(QStringLiteral("EMR_KEY")), 0);
}

// The cases of a sub-template file whose key clashes, is missing or has no table at all.
// Two sub-templates share key a, which the importing database holds as another key; "NEW"
// stands for the one number the file's key a takes there.
TEST_P(TemplateKeyExchangeTest, ASubTemplateFilesKeysComeInOnceAndAMissingKeyRefusesItsSubTemplate) {
    const QString a = QStringLiteral("AAAA0000000000000000000000000001");
    const QString c = QStringLiteral("CCCC0000000000000000000000000003");
    // One case: how the exported file is altered, how often it is imported, and what must be
    // refused and stored.
    struct Case {
        const char* what;
        QStringList alterFile;  // statements on the exported file
        int imports;
        QStringList refused;
        QStringList rows;  // "name numbers…" of each stored sub-template, in number order
        QStringList keys;
    };
    // What the importing database holds before the import: number a with other content, and key c
    // just as the file has it.
    const QString clash = a + QStringLiteral(" 血型 A型"), time = c + QStringLiteral(" 时间");
    const QString cough = QStringLiteral("NEW 咳嗽 有 无");
    const QString stable = QStringLiteral("病情稳定 NEW ") + c, better = QStringLiteral("病情好转 NEW");
    // In the first case the second import reuses the key made by the first, so there are four
    // sub-templates but still three keys. In the second, 病情稳定 is refused although the importing
    // database does hold key c, because the file itself has to bring it. In the third the file
    // tells nothing about its keys, so the numbers stay as they are and no key is added.
    const QList<Case> cases{
        // The second import adds the two once more; they share the key the first one made.
        {"a clashing key shared by two sub-templates, imported twice", {}, 2, {}, {stable, better, stable, better},
         {clash, time, cough}},
        {"a file lacking a used key",
         {QStringLiteral("delete from Emr_Keyvalues where KeyNo = '%1'").arg(c),
          QStringLiteral("delete from EMR_KEY where KeyNo = '%1'").arg(c)},
         1,
         {QStringLiteral("“病情稳定”（关键字“时间”不在文件中）")},
         {better},
         {clash, time, cough}},
        {"the older file without key tables",
         {QStringLiteral("drop table Emr_Keyvalues"), QStringLiteral("drop table EMR_KEY")},
         1,
         {},
         {QStringLiteral("病情稳定 ") + a + QLatin1Char(' ') + c, QStringLiteral("病情好转 ") + a},
         {clash, time}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from empty tables, so keys made by the case before cannot be counted in
        // this one.
        runSql(QStringLiteral("delete from EMR_SUBMB"));
        runSql(QStringLiteral("delete from Emr_Keyvalues"));
        runSql(QStringLiteral("delete from EMR_KEY"));
        putKey(a, QStringLiteral("咳嗽"), 1, {QStringLiteral("有"), QStringLiteral("无")});
        putKey(c, QStringLiteral("时间"), 4, {});
        const auto put = [&](const QString& no, const QString& name, bool withTime) {
            richtext::Document& d = *editor->document();
            // All sub-templates are built in the same editor, so without this the second would
            // also contain the items of the first.
            d.clear();
            QTextCursor cur(d.part(richtext::Part::Body));
            d.insertText(cur, QStringLiteral("有"), 1, keyTag(a, 1));
            if (withTime) d.insertText(cur, QStringLiteral("时间"), 1, keyTag(c, 4));
            putRow(QStringLiteral("EMR_SUBMB"), {{"SUBMBBH", no}, {"SUBMBMC", name}, {"ywyNo", ""}});
            ASSERT_TRUE(doc->SaveSubTemplate(*editor, no)) << shownTexts().join('\n').toStdString();
        };
        put(QStringLiteral("000001"), QStringLiteral("病情稳定"), true);
        put(QStringLiteral("000002"), QStringLiteral("病情好转"), false);
        path = folder + QStringLiteral("/键.subemr");
        // The file left by the case before has been altered, and its path is used again.
        QFile::remove(path);
        db::Query source;
        ASSERT_GT(mod->db->Query(source, QStringLiteral("select * from EMR_SUBMB order by SUBMBBH"), true), 0);
        ASSERT_EQ(emr.ExportTemplatesToFile(source, &progress, QString(), 1), 0);
        {
            db::Connection file;
            db::ConnectionParams params;
            params.file = path;
            ASSERT_TRUE(file.open(params));
            db::Query q(&file);
            // The statements run in order on the file alone; the block then closes the connection,
            // so the import opens the altered file.
            for (const QString& sql : k.alterFile) {
                q.setSql(sql);
                ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
            }
        }

        runSql(QStringLiteral("delete from EMR_SUBMB"));
        takeNumber(a);
        for (int i = 0; i < k.imports; ++i) {
            mod->ADO_Acs.close();
            db::ConnectionParams params;
            params.file = path;
            ASSERT_TRUE(mod->ADO_Acs.open(params));
            db::Query rows;
            ASSERT_EQ(mod->QueryLocal(rows, QStringLiteral("select * from EMR_SUBMB"), true), 2);
            // A refused sub-template does not make the import fail: the result is 0 and the others
            // come in.
            EXPECT_EQ(emr.ImportTemplates(rows, &progress, 1), 0);
            EXPECT_EQ(emr.RefusedTemplates, k.refused);
        }

        const QStringList stored = keys();
        QString made;
        // The number that is neither a nor c is the one the import made. If there is none, made
        // stays empty, which does no harm in the case without key tables, as its expected texts
        // contain no NEW.
        for (const QString& row : stored)
            if (!row.startsWith(a) && !row.startsWith(c)) made = row.section(QLatin1Char(' '), 0, 0);
        const auto expand = [&](QStringList list) {
            for (QString& s : list) s.replace(QStringLiteral("NEW"), made);
            return list;
        };
        // Sorted only after the real number has replaced NEW, since the number decides the place
        // in the order.
        QStringList keysExpected = expand(k.keys);
        std::sort(keysExpected.begin(), keysExpected.end());
        EXPECT_EQ(stored, keysExpected);
        QStringList rows;
        db::Query q;
        mod->db->Query(q, QStringLiteral("select SUBMBMC, SUBMB from EMR_SUBMB order by SUBMBBH"), true);
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            // A new document for each row, so no body is read into one that already holds another.
            TDoc reader;
            QStringList numbers;
            EXPECT_TRUE(TemplateKeyTags::Numbers(reader, q.value("SUBMB").toByteArray(), numbers));
            rows << (QStringList{q.value("SUBMBMC").toString()} + numbers).join(QLatin1Char(' '));
        }
        EXPECT_EQ(rows, expand(k.rows));
    }
}

// Tests written with TEST_P run only through an instantiation, so the tests of this class depend
// on this line.
EMR_DOC_BOTH_ENGINES(TemplateKeyExchangeTest);
