// The dictionary editors of the administration workstation: the ICD-10 tree and codes,
// the drug library and the treatment plans, on either engine.
#include "admin/Tfm_ICD10.h"
#include "admin/Tfm_ICD10Edt.h"
#include "admin/Tfm_YaoPinList.h"
#include "admin/Tfm_YaoPinListEdt.h"
#include "admin/Tfm_zlgf.h"
#include "admin/Tfm_zlgfedt.h"
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"
#include "references/Tfm_ICD10.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/ModalAnswer.h"
#include "tests/fixtures/Typing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <memory>

// Works the dictionary windows through their actions, fields and buttons, then compares trees,
// grids, message boxes and stored rows with what is expected. A test first replaces the rows of
// the tables it uses with a small known set and opens its window afterwards, so that keys and
// lists can be predicted. Modal dialogs are filled by ModalAnswer callbacks, which have to stand
// before the command that opens the dialog. Many steps build on the rows and the current node left
// by the step before, so their order matters. The printer here makes failed QString comparisons
// readable and stands outside the unnamed namespace, in QString's own, where GoogleTest looks it
// up.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Reads trees and grids back as plain lists, so that one comparison covers content, order and
// nesting, and answers message boxes without a user. AdminDrugsTest takes these helpers over.
class AdminDictionariesTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a failed or skipped setup must
        // be asked for before dmod is used.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }
    // The first column from top to bottom, so a comparison checks the order of the rows as well as
    // which are there.
    static QStringList column(const ReferenceGrid* grid) {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r) texts << grid->item(r, 0)->text();
        return texts;
    }
    // Walks the tree depth first and takes the first exact match, so 传染病 does not find 肠道传染病.
    // Gives null when there is no such node, which the delete checks rely on.
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    // Puts one dash per level before the text: a big kind has none, a sub-kind such as 霍乱类 becomes
    // "--霍乱类". A node under the wrong parent level therefore shows up in the comparison.
    static QStringList texts(QTreeWidget* tree) {
        QStringList all;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            all << QString(admin::Tfm_ICD10::LevelOf(*it), QLatin1Char('-')) + (*it)->text(0);
        return all;
    }
    // Finds the action by its object name. The ASSERT leaves this helper alone and not the test
    // that called it, so the test goes on after a missing action, already marked as failed.
    static void trigger(QWidget* window, const char* name) {
        auto* a = window->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    // Input boxes get `name`; OK/Cancel boxes `ok`; questions Yes.
    void answerBoxes(const QString& name, bool ok = true) {
        // Captures by value, because the answerer is called long after answerBoxes has returned
        // and its arguments are gone.
        boxes->setAnswerer([name, ok](ui::BoxRequest& r) {
            if (r.kind == ui::BoxKind::Input) r.value1 = name;
            if (r.kind == ui::BoxKind::OkCancel) return ok ? int(ui::Ok) : int(ui::Cancel);
            if (r.kind == ui::BoxKind::YesNo) return int(ui::Yes);
            return int(ui::Ok);
        });
    }

    // The keys carry the later checks. Kinds 1 and 10 begin with the same digit, so matching a key
    // by its beginning would mix them. The largest kind is 10 and the largest code 40, which makes
    // the next keys 11 and 41; compared as text, 5 would beat 10 and the next kind would be 6.
    void icdFixture() {
        run({"delete from EMR_ICD10BIGKIND", "delete from EMR_ICD10kind", "delete from EMR_ICD10",
             "insert into EMR_ICD10BIGKIND (bigkindcode, bigkindNAME) values ('A', '传染病')",
             "insert into EMR_ICD10BIGKIND (bigkindcode, bigkindNAME) values ('B', '肿瘤')",
             "insert into EMR_ICD10kind (id, parentid, KindName, kindheadpy, ICDRANGE, Bigkindcode, thelevel)"
             " values (1, '-1', '肠道传染病', 'CDCRB', 'A00-A09', 'A', 1)",
             "insert into EMR_ICD10kind (id, parentid, KindName, kindheadpy, ICDRANGE, Bigkindcode, thelevel)"
             " values (2, '1', '霍乱类', 'HLL', 'A00', 'A', 2)",
             // No such big kind; a parent that is no kind: neither is shown.
             "insert into EMR_ICD10kind (id, parentid, KindName, Bigkindcode) values (3, '-1', '无大类', 'Z')",
             "insert into EMR_ICD10kind (id, parentid, KindName, Bigkindcode) values (4, '99', '断链', 'A')",
             "insert into EMR_ICD10kind (id, parentid, KindName, kindheadpy, ICDRANGE, Bigkindcode, thelevel)"
             " values (10, '-1', '结核病', 'JHB', 'A15-A19', 'A', 1)",
             "insert into EMR_ICD10kind (id, parentid, KindName, Bigkindcode) values (5, '-1', '恶性肿瘤', 'B')",
             "insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode) values (1, 'A00', '霍乱', 'HL', 1, 'A')",
             "insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode) values (2, 'A15', '肺结核', 'FJH', 10, 'A')",
             "insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode) values (3, 'A01', '伤寒', 'SH', 2, 'A')",
             "insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode)"
             " values (40, 'C00', '唇恶性肿瘤', 'CEXZL', 5, 'B')"});
    }
};

TEST_P(AdminDictionariesTest, IcdTreeShowsReachableKindsAndEachNodeItsOwnCodes) {
    icdFixture();
    admin::Tfm_ICD10 f(nullptr);
    EXPECT_EQ(texts(f.TreeView1), (QStringList{"传染病", "-肠道传染病", "--霍乱类", "-结核病", "肿瘤", "-恶性肿瘤"}));
    // No node has been chosen yet, so no codes are listed.
    EXPECT_TRUE(f.DBGridEh1->rowCount() == 0);
    // Kind 1 lists its own code, not that of kind 10 nor of its sub-kind.
    f.TreeView1->setCurrentItem(node(f.TreeView1, "肠道传染病"));
    EXPECT_EQ(column(f.DBGridEh1), QStringList{"A00"});
    f.TreeView1->setCurrentItem(node(f.TreeView1, "传染病"));
    // The big kind gathers the codes of its kinds at every depth: A01 hangs under sub-kind 2. They
    // come sorted by code, as A15 has ID 2 and A01 has ID 3.
    EXPECT_EQ(column(f.DBGridEh1), (QStringList{"A00", "A01", "A15"}));

    // The two fields narrow together: "A" alone would find three codes, with 结核 just A15. 传染病 is
    // still the current node, yet 肿瘤 finds C00 of the other big kind, so a search is not bound to
    // the node.
    struct Case {
        QString code, name;
        QStringList found;
    } cases[] = {
        {"a0", "", {"A00", "A01"}},     // code, letter case aside
        {"", "hl", {"A00"}},            // initials
        {"", "肿瘤", {"C00"}},          // name
        {"A", "结核", {"A15"}},
        {"", "", {"A00", "A01", "A15", "C00"}},
        {"x", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.code + "|" + c.name));
        f.AdvEdit1->setText(c.code);
        f.AdvEdit2->setText(c.name);
        // Return is pressed in the field that holds the text, so both fields are shown to start
        // the search.
        QTest::keyClick(c.name.isEmpty() ? f.AdvEdit1 : f.AdvEdit2, Qt::Key_Return);
        EXPECT_EQ(column(f.DBGridEh1), c.found);
    }
    // In the editor a double click chooses nothing.
    EXPECT_TRUE(f.suiButton1->isHidden());
}

// One rule at every dictionary editor of every desk: the pinyin initials follow the name as
// it is typed and as it is renamed, in capitals, and are stored so.
TEST_P(AdminDictionariesTest, EveryDictionaryEditorsInitialsFollowTheNameInCapitals) {
    icdFixture();
    // The stored initials of 布洛芬 are in small letters here, so a rename that kept them, or
    // followed their case, would show.
    run({"delete from EMR_YAOPINLIST", "delete from EMR_YAOPINDIRLIST",
         "insert into EMR_YAOPINDIRLIST (id, paraid, Dirname, theLevel) values (2, '-1', '解热镇痛药', 0)",
         "insert into EMR_YAOPINLIST (allpara, name_cn, name_cnpy, content) values ('2;', '布洛芬', 'blf', '解热镇痛')"});
    // Empties the field by keyboard and then types, as a user renaming an entry would, so that
    // nothing of the old name is left in front of the new one.
    const auto retype = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        fixtures::typeText(e, text);
    };
    // One row per editor lets the loop below put the same questions to windows that have different
    // fields. The initials come back as they stood before the save, so what was shown and what was
    // stored are checked apart.
    struct Editor {
        const char* name;
        // Opens the editor on a new entry (empty key) or a stored one, types the name, and
        // answers the initials shown; `save` stores what stands there.
        std::function<QString(const QString& key, const QString& name, bool save)> run;
        QString storedKey;             // the stored entry renamed
        std::function<QString(const QString& name)> stored;   // the stored initials of the entry of that name
    };
    const auto drug = [&](const QString& key, const QString& name, bool save) {
        admin::Tfm_YaoPinListEdt d(nullptr, key, QStringLiteral("2"));
        retype(d.DBAdvEdit1, name);
        const QString shown = d.DBAdvEdit2->text();
        if (save) d.Button1Click();
        return shown;
    };
    // Opens a level 1 kind directly below big kind A; the parent "-1" is how the fixture rows mark
    // a kind without a parent kind.
    const auto kind = [&](const QString& key, const QString& name, bool save) {
        admin::Tfm_ICD10Edt d(nullptr, QStringLiteral("A"), key, 1, QStringLiteral("-1"));
        retype(d.DBAdvEdit4, name);
        // A new kind has no range, and a save without one is refused. A stored kind has its range
        // already and keeps it.
        if (d.DBAdvEdit3->text().isEmpty()) fixtures::typeText(d.DBAdvEdit3, QStringLiteral("A20-A28"));
        const QString shown = d.DBAdvEdit5->text();
        if (save) d.Button1Click();
        return shown;
    };
    // Tfm_ICD10 without admin:: is another class, the window from references, with its own fields
    // and buttons. It adds and changes codes in place instead of opening a dialog.
    const auto recordsOffice = [&](const QString& key, const QString& name, bool save) {
        Tfm_ICD10 f(nullptr, Tfm_ICD10::RecordsOffice);
        if (key.isEmpty()) {
            // Not the kind the row above renames.
            f.TreeView1->setCurrentItem(node(f.TreeView1, "结核病"));
            QTest::mouseClick(f.btn_Add, Qt::LeftButton);
            // The first run does not save, so A99 is still free when the second run uses it again.
            fixtures::typeText(f.edt_code, QStringLiteral("A99"));
        } else {
            fixtures::typeText(f.suiEdit1, key);
            QTest::mouseClick(f.btn_edt, Qt::LeftButton);
        }
        retype(f.edt_name, name);
        const QString shown = f.edt_py->text();
        if (save) QTest::mouseClick(f.btn_Save, Qt::LeftButton);
        return shown;
    };
    // The drug's key is read from the table because the insert above gives no id. It is read while
    // the array is built, before the loop renames 布洛芬 and the query would no longer find it.
    const Editor editors[] = {
        {"drugs (administration)", drug, value("select id from EMR_YAOPINLIST where name_cn = '布洛芬'"),
         [&](const QString& n) { return value("select name_cnpy from EMR_YAOPINLIST where name_cn = ?", {n}); }},
        {"ICD-10 kinds (administration)", kind, QStringLiteral("1"),
         [&](const QString& n) { return value("select kindheadpy from EMR_ICD10kind where KindName = ?", {n}); }},
        {"ICD-10 codes (records office)", recordsOffice, QStringLiteral("A00"),
         [&](const QString& n) { return value("select ICD10HeadPY from EMR_ICD10 where ICD10Name = ?", {n}); }},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        // Drops the boxes of the editor before, so that the 保存成功 looked for at the end was shown
        // by this one.
        boxes->clear();
        // A new entry: the initials as the name is typed, and again as it is changed.
        EXPECT_EQ(e.run({}, QStringLiteral("高血压"), false), QStringLiteral("GXY"));
        EXPECT_EQ(e.run({}, QStringLiteral("肺结核"), true), QStringLiteral("FJH"));
        EXPECT_EQ(e.stored(QStringLiteral("肺结核")), QStringLiteral("FJH"));
        // A stored entry renamed: its old initials go.
        EXPECT_EQ(e.run(e.storedKey, QStringLiteral("高血压"), true), QStringLiteral("GXY"));
        EXPECT_EQ(e.stored(QStringLiteral("高血压")), QStringLiteral("GXY"));
        EXPECT_TRUE(boxTexts().contains(QStringLiteral("保存成功"))) << qPrintable(boxTexts().join('|'));
    }
}

TEST_P(AdminDictionariesTest, IcdTreeCommandsOpenTheirPagesRefuseAndNumberAfterExplicitKeys) {
    icdFixture();
    admin::Tfm_ICD10 f(nullptr);
    // Assigned as a whole at each opening, so the refusals of an earlier dialog do not add up and
    // a field the current page does not set falls back to empty.
    struct Seen {
        int page = -1, level = -1;
        QString key, parent, bigKind, pinyin;
        QStringList refusals;
    } seen;
    // Records what the dialog was opened with, tries a save with one field empty, then fills it.
    QString name, range, code;
    // Serves every opening in this test. The texts are captured by reference, so each step sets
    // name, range or code before its command, and a value not set again is used once more. It is
    // declared after them and therefore goes first.
    fixtures::ModalAnswer dialog("admin::Tfm_ICD10Edt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_ICD10Edt*>(w);
        seen = Seen{d->Notebook1->currentIndex(), d->Level, d->Key, d->ParentID, d->BigKindCode, {}, {}};
        if (d->Level == 0) {
            // A new big kind needs a code. A renamed one arrives with its key, and its code is
            // left alone.
            if (d->Key.isEmpty()) d->DBAdvEdit1->setText(code);
            d->DBAdvEdit2->clear();
            d->Button1Click();
            // value() with an index out of range gives an empty box instead of failing, so a
            // refusal that did not come shows up as an empty text in the comparison.
            seen.refusals << boxes->shown().value(boxes->shown().size() - 1).text;
            d->DBAdvEdit2->setText(name);
        } else {
            d->DBAdvEdit4->setText(name);
            // Read right after the name is set and before any save, which shows that the initials
            // are made in the dialog.
            seen.pinyin = d->DBAdvEdit5->text();
            d->DBAdvEdit3->clear();
            d->Button1Click();
            seen.refusals << boxes->shown().value(boxes->shown().size() - 1).text;
            d->DBAdvEdit3->setText(range);
        }
        // The refused save left the dialog open; this second one has its fields filled and closes
        // it.
        d->Button1Click();
    });
    // 添加项目 on a big kind makes a big kind.
    f.TreeView1->setCurrentItem(node(f.TreeView1, "传染病"));
    code = "C";
    name = "循环系统疾病";
    trigger(&f, "bsAddNode");
    EXPECT_EQ(seen.page, 0);
    EXPECT_EQ(seen.refusals, QStringList{"类型编码或类型名称不能为空"});
    EXPECT_EQ(value("select bigkindNAME from EMR_ICD10BIGKIND where bigkindcode = 'C'"), "循环系统疾病");
    EXPECT_EQ(f.TreeView1->topLevelItemCount(), 3);
    // The tree moves to the node just made, so that a following command would apply to it.
    EXPECT_EQ(f.TreeView1->currentItem()->text(0), "循环系统疾病");

    // 添加子项目 on a big kind: a top kind, numbered after the largest explicit key (10).
    f.TreeView1->setCurrentItem(node(f.TreeView1, "传染病"));
    name = "病毒性肝炎";
    range = "B15-B19";
    trigger(&f, "bbAddChild");
    EXPECT_EQ(seen.page, 1);
    EXPECT_EQ(seen.level, 1);
    EXPECT_EQ(seen.parent, "-1");
    EXPECT_EQ(seen.bigKind, "A");
    EXPECT_EQ(seen.refusals, QStringList{"类型名称或ICD范围不能为空"});
    // Initials in capitals, as the stored ones are.
    EXPECT_EQ(seen.pinyin, "BDXGY");
    // The largest key in the fixture is 10, so the new kind gets 11.
    EXPECT_EQ(value("select KindName from EMR_ICD10kind where id = 11"), "病毒性肝炎");
    EXPECT_EQ(value("select parentid from EMR_ICD10kind where id = 11"), "-1");
    EXPECT_EQ(value("select thelevel from EMR_ICD10kind where id = 11"), "1");
    EXPECT_EQ(value("select kindheadpy from EMR_ICD10kind where id = 11"), "BDXGY");

    // 添加子项目 on a kind: one level deeper under it; 添加项目 beside a sub-kind.
    f.TreeView1->setCurrentItem(node(f.TreeView1, "肠道传染病"));
    // The range is still B15-B19 from the step before, and that is what this kind is stored with.
    name = "细菌性痢疾";
    trigger(&f, "bbAddChild");
    EXPECT_EQ(seen.level, 2);
    EXPECT_EQ(seen.parent, "1");
    // Numbering goes on from the kind just added: 11 is followed by 12.
    EXPECT_EQ(value("select parentid from EMR_ICD10kind where id = 12"), "1");
    EXPECT_EQ(value("select thelevel from EMR_ICD10kind where id = 12"), "2");
    f.TreeView1->setCurrentItem(node(f.TreeView1, "霍乱类"));
    name = "伤寒";
    trigger(&f, "bsAddNode");
    EXPECT_EQ(seen.level, 2);
    // A kind added beside 霍乱类 takes over its parent and level; the current node does not become
    // the parent.
    EXPECT_EQ(seen.parent, "1");
    // The three are kind 2 of the fixture, 12 from the command on 肠道传染病 and the one just added
    // beside 霍乱类.
    EXPECT_EQ(value("select count(*) from EMR_ICD10kind where parentid = '1'"), "3");

    // 重命名项目: the big kind keeps its code; a kind keeps its stored initials until renamed.
    f.TreeView1->setCurrentItem(node(f.TreeView1, "肿瘤"));
    name = "肿瘤（新）";
    trigger(&f, "bbRenameNode");
    EXPECT_EQ(seen.page, 0);
    EXPECT_EQ(seen.key, "B");
    EXPECT_EQ(value("select bigkindNAME from EMR_ICD10BIGKIND where bigkindcode = 'B'"), "肿瘤（新）");
    // Kind 5 refers to the big kind by its code, so it would lose its place in the tree if the
    // rename changed the code.
    EXPECT_EQ(count("select count(*) from EMR_ICD10kind where Bigkindcode = 'B'"), 1);
    f.TreeView1->setCurrentItem(node(f.TreeView1, "结核病"));
    name = "结核病";
    trigger(&f, "bbRenameNode");
    EXPECT_EQ(seen.key, "10");
    EXPECT_EQ(seen.level, 1);
    // The callback cleared A15-A19 and wrote the range last set, so the new value shows that a
    // rename stores the range along with the name.
    EXPECT_EQ(value("select ICDRANGE from EMR_ICD10kind where id = 10"), "B15-B19");
    // Two commands on big kinds or their children, two on kinds and two renames: each opened the
    // dialog once.
    EXPECT_EQ(dialog.handled(), 6);

    // Deleting: a node with children is refused; a leaf goes after the question, its codes stay.
    answerBoxes({});
    f.TreeView1->setCurrentItem(node(f.TreeView1, "肠道传染病"));
    boxes->clear();
    trigger(&f, "bbDeleteNode");
    // The refusal is the sole box, so the question is not asked for a node that cannot go.
    EXPECT_EQ(boxTexts(), QStringList{"项目存在子结点，不允许删除!"});
    f.TreeView1->setCurrentItem(node(f.TreeView1, "结核病"));
    boxes->clear();
    trigger(&f, "bbDeleteNode");
    EXPECT_EQ(boxTexts(), QStringList{"您是否真的要删除!"});
    EXPECT_EQ(count("select count(*) from EMR_ICD10kind where id = 10"), 0);
    // A15 keeps KindID 10 though that kind is gone.
    EXPECT_EQ(count("select count(*) from EMR_ICD10 where KindID = 10"), 1);
    EXPECT_FALSE(node(f.TreeView1, "结核病"));
    // A delete the database refuses leaves the node.
    run({"drop table EMR_ICD10kind"});
    // The window read its tree before the table was dropped, so the node is still there to be
    // chosen.
    f.TreeView1->setCurrentItem(node(f.TreeView1, "病毒性肝炎"));
    boxes->clear();
    trigger(&f, "bbDeleteNode");
    // The question is answered Yes first; the error box follows it, so the last box is the one to
    // look at.
    EXPECT_EQ(boxes->shown().last().caption, "数据库错误");
    EXPECT_TRUE(node(f.TreeView1, "病毒性肝炎"));
}

TEST_P(AdminDictionariesTest, IcdCodesAreAddedChangedAndDeleted) {
    icdFixture();
    admin::Tfm_ICD10 f(nullptr);
    boxes->clear();
    // Nothing has been searched, so the grid has no current row, and both commands refuse before
    // opening a dialog or asking.
    trigger(&f, "dxBarButton6");
    trigger(&f, "dxBarButton3");
    EXPECT_EQ(boxTexts(), (QStringList{"请先选择要修改的ICD类信息", "请先选择要删除的ICD类信息"}));

    // A new code: the refusal, the initials, a name longer than ten characters, the next key.
    const QString longName = "霍乱弧菌引起的古典生物型霍乱伴重度脱水";
    QStringList refusals;
    int page = -1;
    // Held by pointer so that it can be taken away before the second callback for the same dialog
    // class is set up further down.
    auto add = std::make_unique<fixtures::ModalAnswer>("admin::Tfm_ICD10Edt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_ICD10Edt*>(w);
        page = d->Notebook1->currentIndex();
        // A save with the form untouched names the code as the first thing missing.
        d->Button1Click();
        refusals << lastBox();
        d->DBAdvEdit6->setText("A00.0");
        d->DBAdvEdit7->setText(longName);
        // The big kind has to be chosen before the kind, because its choice fills the second list;
        // in an empty list findData would give -1 and nothing would be chosen.
        d->AdvDBLookupComboBox1->setCurrentIndex(d->AdvDBLookupComboBox1->findData("A"));
        d->AdvDBLookupComboBox2->setCurrentIndex(d->AdvDBLookupComboBox2->findData("2"));
        d->Button1Click();
    });
    trigger(&f, "dxBarButton2");
    add.reset();
    // The dialog has a page for each sort of entry: 0 for big kinds, 1 for kinds, 2 for codes.
    EXPECT_EQ(page, 2);
    EXPECT_EQ(refusals, QStringList{"信息填写不完整：请填写ICD10编码"});
    // The largest ID in the fixture is 40, so the new code gets 41.
    EXPECT_EQ(value("select ICD10Name from EMR_ICD10 where ID = 41"), longName);
    EXPECT_EQ(value("select KindID from EMR_ICD10 where ID = 41"), "2");
    EXPECT_EQ(value("select BigKindCode from EMR_ICD10 where ID = 41"), "A");
    const QString initials = value("select ICD10HeadPY from EMR_ICD10 where ID = 41");
    EXPECT_FALSE(initials.isEmpty());
    EXPECT_EQ(initials, initials.toUpper()) << "one case, as the stored ones";
    // The grid is not searched again until asked.
    EXPECT_EQ(f.DBGridEh1->rowCount(), 0);

    // A change keeps the row's key and shows what is stored.
    f.AdvEdit1->setText("A00");
    f.Button3->click();
    // Stops the test when the list is wrong, because the following change and delete work on the
    // current row, which is A00 at the top.
    ASSERT_EQ(column(f.DBGridEh1), (QStringList{"A00", "A00.0"}));
    QString shownPy;
    fixtures::ModalAnswer change("admin::Tfm_ICD10Edt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_ICD10Edt*>(w);
        // Taken before the name is changed, so it is the stored value, HL for 霍乱.
        shownPy = d->DBAdvEdit8->text();
        d->DBAdvEdit7->setText("古典霍乱");
        d->Button1Click();
    });
    boxes->clear();
    trigger(&f, "dxBarButton6");
    EXPECT_EQ(shownPy, "HL");
    EXPECT_EQ(value("select ICD10Name from EMR_ICD10 where ID = 1"), "古典霍乱");
    // Four codes from the fixture and one added. A change that inserted a row instead of updating
    // it would make six.
    EXPECT_EQ(count("select count(*) from EMR_ICD10"), 5);
    // The save says so, and the list shows the row as saved, still the current one.
    EXPECT_EQ(boxTexts(), QStringList{"保存成功"});
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::Information);
    EXPECT_EQ(f.DBGridEh1->current("ICD10Name"), "古典霍乱");
    EXPECT_EQ(f.DBGridEh1->current("ID"), "1");

    // Deleting asks OK/Cancel naming the code; Cancel keeps the row.
    answerBoxes({}, false);
    boxes->clear();
    trigger(&f, "dxBarButton3");
    // Guards the [0] below, which would read past an empty list if no question had come.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::OkCancel);
    EXPECT_EQ(boxes->shown()[0].text, "确定删除ICD10编码“A00 古典霍乱”吗?");
    EXPECT_EQ(count("select count(*) from EMR_ICD10 where ID = 1"), 1);
    answerBoxes({}, true);
    trigger(&f, "dxBarButton3");
    EXPECT_EQ(count("select count(*) from EMR_ICD10 where ID = 1"), 0);
    // The deleted row leaves the list without a new search.
    EXPECT_EQ(column(f.DBGridEh1), QStringList{"A00.0"});
}

// A second constructor argument puts the window into pick mode, in which it offers a choose button
// and hands back the chosen row instead of serving as an editor.
TEST_P(AdminDictionariesTest, IcdPickModeReturnsNameAndCode) {
    icdFixture();
    admin::Tfm_ICD10 f(nullptr, "子模板设计");
    EXPECT_TRUE(f.picking());
    EXPECT_FALSE(f.suiButton1->isHidden());
    f.AdvEdit2->setText("shang");
    f.Button3->click();
    // The search compares initials, not whole syllables: 伤寒 is stored as SH, so "shang" finds
    // nothing and "sh" below finds it.
    EXPECT_EQ(f.DBGridEh1->rowCount(), 0);
    // Nothing to choose: the window stays.
    f.suiButton1->click();
    // The window has not been accepted, and the empty name confirms that no row was taken over.
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(f.ChosenName.isEmpty());
    f.AdvEdit2->setText("sh");
    f.Button3->click();
    // Shown so that the grid has a layout, since the click position is worked out from the cell's
    // place on the screen.
    f.show();
    const QRect cell = f.DBGridEh1->visualItemRect(f.DBGridEh1->item(0, 0));
    // Qt's item views report a double click only for the item pressed before it, so the press on
    // the same cell has to come first.
    QTest::mousePress(f.DBGridEh1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(f.DBGridEh1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.ChosenName, "伤寒");
    EXPECT_EQ(f.ChosenCode, "A01");
}

// Adds the drug rows to the helpers, for the drug library and the treatment plans.
class AdminDrugsTest : public AdminDictionariesTest {
protected:
    // An entry lists its directory keys in allpara, each closed by a semicolon, the last being the
    // directory it lies in. '12;' ends in '2;', so a plain match on the end of the text would file
    // the entries of directory 12 under directory 2 too. The largest directory key is 12, so the
    // next is 13.
    void drugFixture() {
        run({"delete from EMR_YAOPINDIRLIST", "delete from EMR_YAOPINLIST",
             "insert into EMR_YAOPINDIRLIST (id, paraid, Dirname, theLevel) values (1, '-1', '抗感染药物', 0)",
             "insert into EMR_YAOPINDIRLIST (id, paraid, Dirname, theLevel) values (2, '-1', '解热镇痛药', 0)",
             "insert into EMR_YAOPINDIRLIST (id, paraid, Dirname, theLevel) values (12, '1', '头孢类', 1)",
             "insert into EMR_YAOPINLIST (allpara, name_cn, name_cnpy, content) values ('2;', '布洛芬', 'BLF', '解热镇痛')",
             "insert into EMR_YAOPINLIST (allpara, name_cn, name_cnpy, content) values ('12;', '头孢呋辛', 'TBFX', '二代头孢')",
             "insert into EMR_YAOPINLIST (allpara, name_cn, name_cnpy, name_cnpyall, content)"
             " values ('1;12;', '阿莫西林', 'AMXL', 'amoxilin', '青霉素类抗生素')"});
    }
};

TEST_P(AdminDrugsTest, DirectoriesListTheirOwnEntriesAndTheSearchFindsAll) {
    drugFixture();
    admin::Tfm_YaoPinList f(nullptr);
    // Stops here if the tree is not built, because the next line follows pointers into it.
    ASSERT_EQ(f.dxDBTreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(f.dxDBTreeView1->topLevelItem(0)->child(0)->text(0), "头孢类");
    // Directory 2 does not list the entry of directory 12.
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "解热镇痛药"));
    EXPECT_EQ(column(f.DBGridEh1), QStringList{"布洛芬"});
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "头孢类"));
    // 阿莫西林 is filed as '1;12;' and is listed under 12, its last key.
    EXPECT_EQ(column(f.DBGridEh1), (QStringList{"头孢呋辛", "阿莫西林"}));
    // The first case relies on the rows of 头孢类 shown just before, so it has to stay first. Both
    // fields must match: "tbfx" alone would find 头孢呋辛, but its content has no 青霉素. "AMOX" is found
    // through the full spelling amoxilin, as the initials are AMXL.
    struct Case {
        QString name, content;
        QStringList found;
    } cases[] = {
        {"  ", "", {"头孢呋辛", "阿莫西林"}},  // both blank: the grid keeps its rows
        {"amxl", "", {"阿莫西林"}},
        {"AMOX", "", {"阿莫西林"}},
        {"", "头孢", {"头孢呋辛"}},
        {"布洛", "", {"布洛芬"}},
        {"tbfx", "青霉素", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.name + "|" + c.content));
        f.AdvEdit1->setText(c.name);
        f.AdvEdit2->setText(c.content);
        QTest::keyClick(f.AdvEdit2, Qt::Key_Return);
        EXPECT_EQ(column(f.DBGridEh1), c.found);
    }

    // Copying the selected text of the entry confirms.
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "解热镇痛药"));
    // The memo shows the content of the current entry, which is 布洛芬, the sole one in this
    // directory.
    f.DBMemo1->selectAll();
    boxes->clear();
    f.Button1->click();
    EXPECT_EQ(boxTexts(), QStringList{"复制成功"});
    EXPECT_EQ(QApplication::clipboard()->text(), "解热镇痛");
    // Moving the cursor drops the selection; with nothing selected there is no copy and no
    // confirmation.
    f.DBMemo1->moveCursor(QTextCursor::End);
    boxes->clear();
    f.Button1->click();
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(AdminDrugsTest, DirectoryCommandsNumberNestAndKeepTheEntriesOfADeletedOne) {
    drugFixture();
    admin::Tfm_YaoPinList f(nullptr);
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "解热镇痛药"));
    answerBoxes("  抗过敏药 ");
    trigger(&f, "bsAddNode");
    // The spaces around the typed name are cut off before it is stored.
    EXPECT_EQ(value("select Dirname from EMR_YAOPINDIRLIST where id = 13"), "抗过敏药");
    // A directory added beside a top one is a top one as well: parent -1 and level 0.
    EXPECT_EQ(value("select paraid from EMR_YAOPINDIRLIST where id = 13"), "-1");
    EXPECT_EQ(value("select theLevel from EMR_YAOPINDIRLIST where id = 13"), "0");
    EXPECT_EQ(f.dxDBTreeView1->currentItem()->text(0), "抗过敏药");
    answerBoxes("抗组胺药");
    trigger(&f, "bbAddChild");
    // The directory just added is the current node, so the child goes under 13 and takes key 14,
    // one level deeper.
    EXPECT_EQ(value("select paraid from EMR_YAOPINDIRLIST where id = 14"), "13");
    EXPECT_EQ(value("select theLevel from EMR_YAOPINDIRLIST where id = 14"), "1");
    EXPECT_EQ(f.dxDBTreeView1->currentItem()->parent()->text(0), "抗过敏药");
    // Blank or cancelled: nothing.
    answerBoxes("   ");
    trigger(&f, "bsAddNode");
    // Three directories from the fixture and the two added above; the blank name made none.
    EXPECT_EQ(count("select count(*) from EMR_YAOPINDIRLIST"), 5);
    answerBoxes("H1受体拮抗药");
    trigger(&f, "bbRenameNode");
    // The refused add left the current node where it was, so the rename reaches directory 14.
    EXPECT_EQ(value("select Dirname from EMR_YAOPINDIRLIST where id = 14"), "H1受体拮抗药");

    // A directory with children is refused; one with entries goes and leaves them.
    answerBoxes({});
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "抗感染药物"));
    boxes->clear();
    trigger(&f, "bbDeleteNode");
    EXPECT_EQ(boxTexts(), QStringList{"项目存在子结点，不允许删除!"});
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "头孢类"));
    boxes->clear();
    trigger(&f, "bbDeleteNode");
    // Entries in a directory do not hold up its delete: the question is the sole box, without a
    // refusal.
    EXPECT_EQ(boxTexts(), QStringList{"确定删除结点头孢类"});
    EXPECT_EQ(count("select count(*) from EMR_YAOPINDIRLIST where id = 12"), 0);
    // Both '12;' and '1;12;' end this way, so the two entries still carry the key of the deleted
    // directory.
    EXPECT_EQ(count("select count(*) from EMR_YAOPINLIST where allpara like '%12;'"), 2);
    EXPECT_FALSE(node(f.dxDBTreeView1, "头孢类"));

    // The first directory of an empty table stands at the top, so the viewers show it too.
    run({"delete from EMR_YAOPINDIRLIST"});
    // A second window, because the first one read its tree before the table was emptied. It has no
    // current node, so there is no neighbour from which the parent and level could be taken.
    admin::Tfm_YaoPinList empty(nullptr);
    answerBoxes("中成药");
    trigger(&empty, "bsAddNode");
    EXPECT_EQ(value("select paraid from EMR_YAOPINDIRLIST where id = 1"), "-1");
    EXPECT_EQ(value("select theLevel from EMR_YAOPINDIRLIST where id = 1"), "0");
    EXPECT_EQ(empty.dxDBTreeView1->topLevelItemCount(), 1);
}

TEST_P(AdminDrugsTest, EntriesAreAddedOneAfterAnotherChangedAndDeleted) {
    drugFixture();
    admin::Tfm_YaoPinList f(nullptr);
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "解热镇痛药"));
    QStringList refusals, pinyin;
    bool stayedOpen = false;
    auto add = std::make_unique<fixtures::ModalAnswer>("admin::Tfm_YaoPinListEdt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_YaoPinListEdt*>(w);
        // Saving with an empty name is refused and leaves the dialog open for the steps below.
        d->Button1Click();
        refusals << lastBox();
        d->DBAdvEdit1->setText("对乙酰氨基酚");
        pinyin << d->DBAdvEdit2->text();
        d->DBMemo1->setPlainText("退热");
        d->Button3Click();  // stored, and the next one begins
        // An empty EntryID is what makes the next save add another entry instead of changing the
        // one just stored.
        stayedOpen = d->isVisible() && d->DBAdvEdit1->text().isEmpty() && d->EntryID.isEmpty();
        d->DBAdvEdit1->setText("萘普生");
        d->Button1Click();
    });
    trigger(&f, "dxBarButton2");
    // Removed before the callback for changing an entry is set up, as both answer the same dialog
    // class.
    add.reset();
    EXPECT_EQ(refusals, QStringList{"名称不能为空"});
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(pinyin.value(0).isEmpty());
    // 布洛芬 from the fixture and the two entries added in one opening of the dialog.
    EXPECT_EQ(count("select count(*) from EMR_YAOPINLIST where allpara = '2;'"), 3);
    EXPECT_EQ(value("select content from EMR_YAOPINLIST where name_cn = '对乙酰氨基酚'"), "退热");
    EXPECT_EQ(column(f.DBGridEh1), (QStringList{"布洛芬", "对乙酰氨基酚", "萘普生"}));

    // A change keeps where the entry is filed, and is said to be saved.
    fixtures::ModalAnswer change("admin::Tfm_YaoPinListEdt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_YaoPinListEdt*>(w);
        d->DBMemo1->setPlainText("缓释剂型");
        d->Button1Click();
    });
    boxes->clear();
    // The first row is still the current one, so the change goes to 布洛芬.
    trigger(&f, "dxBarButton6");
    EXPECT_EQ(boxTexts(), QStringList{"保存成功"});
    EXPECT_EQ(boxes->shown().value(0).kind, ui::BoxKind::Information);
    EXPECT_EQ(value("select content from EMR_YAOPINLIST where name_cn = '布洛芬'"), "缓释剂型");
    EXPECT_EQ(value("select allpara from EMR_YAOPINLIST where name_cn = '布洛芬'"), "2;");
    // The memo in the list window is brought up to date too, not the table alone.
    EXPECT_EQ(f.DBMemo1->toPlainText(), "缓释剂型");

    answerBoxes({});
    boxes->clear();
    trigger(&f, "dxBarButton3");
    EXPECT_EQ(boxTexts(), QStringList{"确定删除布洛芬"});
    EXPECT_EQ(count("select count(*) from EMR_YAOPINLIST where name_cn = '布洛芬'"), 0);
    // Choosing the node that is already current changes nothing in Qt, so the test goes to another
    // one and back to have the list read again.
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "抗感染药物"));
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "解热镇痛药"));
    EXPECT_EQ(column(f.DBGridEh1), (QStringList{"对乙酰氨基酚", "萘普生"}));
    // Empties the directory behind the window's back; after the reload there is no row to delete,
    // and the command says so without asking.
    run({"delete from EMR_YAOPINLIST where allpara = '2;'"});
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "抗感染药物"));
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "解热镇痛药"));
    boxes->clear();
    trigger(&f, "dxBarButton3");
    EXPECT_EQ(boxTexts(), QStringList{"请先选择要删除的记录"});
}

// Uses rows of its own instead of drugFixture. unittype 0 is listed under 西医 and 1 under 中医, in
// the order of the kind box.
TEST_P(AdminDrugsTest, TreatmentPlansByKindAndCategory) {
    run({"delete from EMR_ZHENLIAOFANGANUNIT", "delete from Emr_ZhenLiaoFangAn",
         "insert into EMR_ZHENLIAOFANGANUNIT (unitid, unitname, unittype) values (1, '内科', 0)",
         "insert into EMR_ZHENLIAOFANGANUNIT (unitid, unitname, unittype) values (7, '中医内科', 1)",
         "insert into Emr_ZhenLiaoFangAn (UnitID, JiBingMingCheng, Content) values (1, '高血压', '降压治疗')",
         "insert into Emr_ZhenLiaoFangAn (UnitID, JiBingMingCheng, Content) values (7, '感冒（风寒）', '辛温解表')"});
    admin::Tfm_zlgf f(nullptr);
    ASSERT_EQ(f.dxDBTreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(f.dxDBTreeView1->currentItem()->text(0), "内科");
    EXPECT_EQ(column(f.DBGridEh1), QStringList{"高血压"});
    EXPECT_EQ(f.DBMemo1->toPlainText(), "降压治疗");

    // A category made under 中医 is of kind 1, numbered after the largest, and not listed under 西医.
    f.cb_kind->setCurrentIndex(1);
    // Changing the kind loads its categories and makes the first one current, so the add below
    // happens within 中医.
    EXPECT_EQ(f.dxDBTreeView1->currentItem()->text(0), "中医内科");
    answerBoxes("中医外科");
    trigger(&f, "bsAddNode");
    // The largest category key is 7, so the new one gets 8, whatever its kind.
    EXPECT_EQ(value("select unittype from EMR_ZHENLIAOFANGANUNIT where unitid = 8"), "1");
    EXPECT_EQ(f.dxDBTreeView1->currentItem()->text(0), "中医外科");
    answerBoxes("中医骨伤科");
    trigger(&f, "bbRenameNode");
    EXPECT_EQ(value("select unitname from EMR_ZHENLIAOFANGANUNIT where unitid = 8"), "中医骨伤科");
    f.cb_kind->setCurrentIndex(0);
    // Back under 西医 there is still 内科 alone; the category made under 中医 has not slipped in.
    EXPECT_EQ(f.dxDBTreeView1->topLevelItemCount(), 1);

    // The search ignores the kind; a deleted category's plans are still found.
    f.cb_kind->setCurrentIndex(1);
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "中医内科"));
    answerBoxes({});
    trigger(&f, "bbDeleteNode");
    EXPECT_EQ(count("select count(*) from EMR_ZHENLIAOFANGANUNIT where unitid = 7"), 0);
    f.cb_kind->setCurrentIndex(0);
    f.AdvEdit1->setText("感冒");
    QTest::keyClick(f.AdvEdit1, Qt::Key_Return);
    // The plan belongs to category 7, which is deleted and was of the other kind, yet its name is
    // enough to find it.
    EXPECT_EQ(column(f.DBGridEh1), QStringList{"感冒（风寒）"});
    f.AdvEdit1->clear();
    f.Button3->click();
    // An empty search lists the plans of both kinds, one each at this point.
    EXPECT_EQ(f.DBGridEh1->rowCount(), 2);

    // A new plan: the category of either kind is chosen in the dialog.
    int offered = 0;
    QStringList refusals;
    fixtures::ModalAnswer add("admin::Tfm_zlgfedt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_zlgfedt*>(w);
        offered = d->AdvDBLookupComboBox1->count();
        d->DBAdvEdit1->setText("骨折");
        // The name is filled but no category is chosen, so the first save is refused.
        d->Button1Click();
        refusals << lastBox();
        d->AdvDBLookupComboBox1->setCurrentIndex(d->AdvDBLookupComboBox1->findData("8"));
        d->DBMemo1->setPlainText("复位固定");
        d->Button1Click();
    });
    trigger(&f, "dxBarButton2");
    // Categories 1 and 8 are left after 7 was deleted; they are of different kinds, and both are
    // offered.
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(refusals, QStringList{"类型或名称不能为空"});
    EXPECT_EQ(value("select UnitID from Emr_ZhenLiaoFangAn where JiBingMingCheng = '骨折'"), "8");
    answerBoxes({});
    // Choosing the category lists its plans, which makes 高血压 the current row for the delete.
    f.dxDBTreeView1->setCurrentItem(node(f.dxDBTreeView1, "内科"));
    boxes->clear();
    trigger(&f, "dxBarButton3");
    EXPECT_EQ(boxTexts(), QStringList{"确定删除结点高血压"});
    EXPECT_EQ(count("select count(*) from Emr_ZhenLiaoFangAn where JiBingMingCheng = '高血压'"), 0);

    // A plan added to the category shown appears in its list at once.
    fixtures::ModalAnswer another("admin::Tfm_zlgfedt", [&](QWidget* w) {
        auto* d = static_cast<admin::Tfm_zlgfedt*>(w);
        d->AdvDBLookupComboBox1->setCurrentIndex(d->AdvDBLookupComboBox1->findData("1"));
        d->DBAdvEdit1->setText("冠心病");
        d->Button1Click();
    });
    trigger(&f, "dxBarButton2");
    // 高血压 was deleted above, so the new plan stands alone, and it is there without a search or a
    // change of node.
    EXPECT_EQ(column(f.DBGridEh1), QStringList{"冠心病"});
}

// The 二级类型 list of a code offers the kinds of the 一级类型 chosen, and follows a change.
TEST_P(AdminDictionariesTest, TheKindsOfACodeFollowItsBigKind) {
    icdFixture();
    // The texts of the second box in order, so a comparison covers which kinds are offered and how
    // they are sorted.
    const auto offered = [](const admin::Tfm_ICD10Edt& d) {
        QStringList kinds;
        for (int i = 0; i < d.AdvDBLookupComboBox2->count(); ++i) kinds << d.AdvDBLookupComboBox2->itemText(i);
        return kinds;
    };
    admin::Tfm_ICD10Edt stored(nullptr, QStringLiteral("40"));
    // A stored code opens with both boxes already set: code 40 has big kind B and kind 5.
    EXPECT_EQ(stored.AdvDBLookupComboBox1->currentText(), "肿瘤");
    EXPECT_EQ(offered(stored), QStringList{"恶性肿瘤"});
    EXPECT_EQ(stored.AdvDBLookupComboBox2->currentText(), "恶性肿瘤");
    admin::Tfm_ICD10Edt d(nullptr, QString());
    // Without a big kind there is nothing to offer.
    EXPECT_TRUE(offered(d).isEmpty());
    d.AdvDBLookupComboBox1->setCurrentIndex(d.AdvDBLookupComboBox1->findData("A"));
    // 断链 is offered here though the tree leaves it out, because the list goes by the big kind's
    // code and does not follow the parents. The order is by number, 1, 2, 4, 10; as text, 10 would
    // come second.
    EXPECT_EQ(offered(d), (QStringList{"肠道传染病", "霍乱类", "断链", "结核病"}));
    d.AdvDBLookupComboBox2->setCurrentIndex(d.AdvDBLookupComboBox2->findText("结核病"));
    // Another big kind: its own kinds, the choice of the first one gone.
    d.AdvDBLookupComboBox1->setCurrentIndex(d.AdvDBLookupComboBox1->findData("B"));
    EXPECT_EQ(offered(d), QStringList{"恶性肿瘤"});
    // Were the old choice carried over, the code could be stored under big kind B with a kind of
    // A.
    EXPECT_EQ(d.AdvDBLookupComboBox2->currentIndex(), -1);
    d.DBAdvEdit6->setText("C01");
    d.DBAdvEdit7->setText("舌根恶性肿瘤");
    boxes->clear();
    d.Button1Click();
    // Code, name and big kind are given, so the refusal comes from the dropped kind alone.
    EXPECT_EQ(boxTexts(), QStringList{"信息填写不完整：请填写二级类型"});
}

// The code dialog's kind boxes show their longest names whole, as do its fields.
TEST_P(AdminDictionariesTest, TheKindBoxesOfACodeShowTheirNamesWhole) {
    icdFixture();
    run({"insert into EMR_ICD10BIGKIND (bigkindcode, bigkindNAME) values ('S', '损伤、中毒和外因的某些其他后果')",
         "insert into EMR_ICD10kind (id, parentid, KindName, kindheadpy, ICDRANGE, Bigkindcode, thelevel)"
         " values (20, '-1', '肠道细菌性及病毒性传染病', 'CD', 'A00-A09', 'A', 1)"});
    // A stored code, and a new one whose kinds come with the big kind chosen after the dialog shows.
    admin::Tfm_ICD10Edt stored(nullptr, QStringLiteral("1")), fresh(nullptr, QString());
    stored.show();
    fresh.show();
    // Lets pending layout work run, so that the boxes have their real widths before they are
    // measured.
    QCoreApplication::processEvents();
    // The kinds arrive in a dialog already on screen, so the box has to find room for them after
    // its first layout.
    fresh.AdvDBLookupComboBox1->setCurrentIndex(fresh.AdvDBLookupComboBox1->findData("A"));
    QCoreApplication::processEvents();
    for (QComboBox* box : {stored.AdvDBLookupComboBox1, stored.AdvDBLookupComboBox2, fresh.AdvDBLookupComboBox2}) {
        // An empty box would leave the widest name at 0, and the width check below would pass
        // without testing anything.
        ASSERT_GT(box->count(), 0);
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        // The text area is the box less its frame and arrow.
        QStyleOptionComboBox opt;
        // Takes size, font and state from the real box, since the style works out the text area
        // from them.
        opt.initFrom(box);
        opt.frame = box->hasFrame();
        // Asks the style in use for the area, because the room taken by frame and arrow differs
        // between styles.
        const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        EXPECT_GE(text.width(), widest) << box->objectName().toStdString();
    }
}

EMR_DOCTOR_ENGINES(AdminDictionariesTest);
// The derived fixture needs a line of its own, as GoogleTest runs parameterised tests only for a
// suite that is instantiated by name.
EMR_DOCTOR_ENGINES(AdminDrugsTest);

}  // namespace
