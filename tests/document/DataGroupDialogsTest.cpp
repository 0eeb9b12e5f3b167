// The data-group picker "存为数据组" and the typical-case properties "典型病例属性", driven
// with the keyboard and the mouse on both engines.
#include "tests/document/DocTestBase.h"
#include "tests/document/DataGroupTestSupport.h"

#include "platform/ui/RadioGroup.h"
#include "document/Tfm_datagroupset.h"
#include "document/Tfm_datagroupsx.h"
#include "platform/db/DbQuery.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace doctest;

namespace {

// Chinese comes through the input method: the whole text is committed at once.
void typeIn(QLineEdit* edit, const QString& text) {
    // The event is sent, not posted, so the field and whatever listens to its text have handled
    // the new text before the function returns, and callers may check results at once.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

// Clears the field before committing the new text, so listeners see an empty field in between.
// With an empty text the field simply stays cleared, which the refused-name test relies on.
void retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeIn(edit, text);
}

// The picker is opened over four known groups, and the tests compare its grid as strings of code,
// blank and name.
class DataGroupPickerTest : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        // A skip or fatal failure inside the base SetUp would only return from that function, so
        // readiness is asked here before the database is touched.
        if (!ready()) return;
        runSql(QStringLiteral("delete from Emr_DataGroup"));
        // The rows go in out of code order, so a sorted list proves the sorting. S.02 is disabled,
        // and S.09 gets a null name because the first character of its empty string is the
        // terminator.
        for (const auto& [id, name, use, uid] :
             {std::tuple{"S.03", "现病史", 1, "000003"}, std::tuple{"S.01", "主诉", 1, "000001"},
              std::tuple{"S.02", "体格检查", 0, "000002"}, std::tuple{"S.09", "", 1, "000009"}})
            putRow(QStringLiteral("Emr_DataGroup"),
                   {{"EMR_DataGroupID", id},
                    {"EMR_DataGroup", *name ? QVariant(QString::fromUtf8(name)) : QVariant()},
                    {"IsUse", use},
                    {"IsCustom", 0},
                    {"UID", uid}});
        // Created after the rows are in, since the first test reads the list before doing anything
        // that could refresh it.
        picker = std::make_unique<Tfm_datagroupset>();
        picker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    }
    void TearDown() override {
        // The dialog goes before the base fixture is torn down; left to the unique_ptr it would
        // live until the fixture object itself dies.
        picker.reset();
        EngineDocTest::TearDown();
    }

    // Both cells of a row must exist, as item() gives null for a cell never set. A group without a
    // name still keeps the separating blank, hence "S.09 " in the expected lists.
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < picker->DBGridEh->rowCount(); ++r)
            out << picker->DBGridEh->item(r, 0)->text() + QLatin1Char(' ') + picker->DBGridEh->item(r, 1)->text();
        return out;
    }

    std::unique_ptr<Tfm_datagroupset> picker;
};

TEST_P(DataGroupPickerTest, ListsEnabledGroupsByCodeAndSearchesByName) {
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("存为数据组"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("S.01 主诉"), QStringLiteral("S.03 现病史"), QStringLiteral("S.09 ")}));
    // One character from the middle of a name is enough: 病 occurs in 现病史 but not in 主诉, so a
    // single row is left. S.02 stays hidden whatever is typed here.
    typeIn(picker->AdvEdit1, QStringLiteral("病"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("S.03 现病史")});
    // Blanks only: every enabled group that has a name.
    retype(picker->AdvEdit1, QStringLiteral("  "));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("S.01 主诉"), QStringLiteral("S.03 现病史")}));
}

TEST_P(DataGroupPickerTest, OkTakesTheRowClicked) {
    // Row 1 is the second by code, S.03, although that row was stored first. The rectangle is in
    // viewport coordinates, so the click has to go to the viewport and not to the table widget.
    const QRect cell = picker->DBGridEh->visualItemRect(picker->DBGridEh->item(1, 1));
    QTest::mouseClick(picker->DBGridEh->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(picker->btn_ok, Qt::LeftButton);
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->SelectedDataGroupID, QStringLiteral("S.03"));
    EXPECT_EQ(picker->SelectedUID, QStringLiteral("000003"));
    EXPECT_TRUE(shownTexts().isEmpty());
}

// A search without a hit leaves nothing to take. OK must then show its message and leave the
// dialog open with no UID set, and closing it afterwards must not count as acceptance.
TEST_P(DataGroupPickerTest, OkWithAnEmptyListAsksForARow) {
    typeIn(picker->AdvEdit1, QStringLiteral("无此组"));
    ASSERT_TRUE(rows().isEmpty());
    QTest::mouseClick(picker->btn_ok, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请选择记录")});
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->SelectedUID.isEmpty());
    QTest::mouseClick(picker->btn_close, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_NE(picker->result(), QDialog::Accepted);
}

EMR_DOC_BOTH_ENGINES(DataGroupPickerTest);

// The properties form is driven over a seeded stay, two departments, letters for four characters
// and one stored case. Its results are read from the header of the document it was given.
class TypicalCasePropertiesTest : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        runSql(QStringLiteral("delete from EMR_KB"));
        putRow(QStringLiteral("EMR_KB"), {{"BH", "01"}, {"KSMC", QStringLiteral("内科")}});
        putRow(QStringLiteral("EMR_KB"), {{"BH", "02"}, {"KSMC", QStringLiteral("外科")}});
        putRow(QStringLiteral("EMR_HOSPITALSET"), {{"hospital", QStringLiteral("某医院")}});
        // Just the four characters used here are replaced, so that each has exactly one letter;
        // the rest of that table stays as it was.
        runSql(QStringLiteral("delete from MP_SRFDZB where HZNM in (?, ?, ?, ?)"),
            {QStringLiteral("肺"), QStringLiteral("炎"), QStringLiteral("感"), QStringLiteral("冒")});
        for (const auto& [c, py] : {std::pair{"肺", "f"}, std::pair{"炎", "y"}, std::pair{"感", "g"}, std::pair{"冒", "m"}})
            putRow(QStringLiteral("MP_SRFDZB"), {{"HZNM", QString::fromUtf8(c)}, {"Pyjm", py}});
        // The diagnosis belongs to stay Z1, count 1, the same pair set on the data module below.
        // That match is what lets the form propose 肺炎 as a name.
        putRow(QStringLiteral("EMR_DOC_EMR_INFO"),
               {{"ZhuYuanNo", "Z1"}, {"RuYuanCount", 1}, {"RuYuanZhenDuan", QStringLiteral("肺炎")}});
        // The stored case is 感冒 with kind 0 in 内科. A new case clashes with it when name, kind and
        // department all agree.
        putRow(QStringLiteral("EMR_DataGroupMB"), {{"datagroupmbname", QStringLiteral("感冒")},
                                                  {"datagroupmbkind", 0},
                                                  {"datagroupmbkeshiname", QStringLiteral("内科")}});
        mod->person.XM = QStringLiteral("张明");
        mod->person.KBBH = QStringLiteral("01");
        mod->person.ksmc = QStringLiteral("内科");
        mod->ZhuYuanNo = QStringLiteral("Z1");
        mod->RuYuanCount = QStringLiteral("1");
        // The old values serve as markers: after a refusal or an exit they must still be there,
        // and after OK they must be replaced.
        doc.DataGroupInfo.mbname = QStringLiteral("旧名");
        doc.DataGroupInfo.sex = QStringLiteral("旧");
    }
    void TearDown() override {
        form.reset();
        EngineDocTest::TearDown();
    }

    // Opening is left to the tests, because the proposals depend on the data module and one test
    // changes the stay number first.
    void open() {
        form = std::make_unique<Tfm_datagroupsx>(nullptr, &doc);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void ok() { QTest::mouseClick(form->btn_ok, Qt::LeftButton); }

    TDoc doc;
    // The form holds on to the address of doc, so it is declared after it: members are destroyed
    // in reverse order and the form goes first.
    std::unique_ptr<Tfm_datagroupsx> form;
};

TEST_P(TypicalCasePropertiesTest, ProposesTheAdmissionDiagnosisAndTheUser) {
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("典型病例属性"));
    EXPECT_EQ(form->adv_mbname->text(), QStringLiteral("肺炎"));
    // One letter is looked up for each character: 肺 gives f and 炎 gives y.
    EXPECT_EQ(form->adv_py->text(), QStringLiteral("fy"));
    EXPECT_EQ(form->adv_peoplename->text(), QStringLiteral("张明"));
    EXPECT_EQ(form->adv_hospitalname->text(), QStringLiteral("某医院"));
    EXPECT_EQ(form->dblkcbb->currentText(), QStringLiteral("内科"));
    EXPECT_EQ(form->rg->ItemIndex(), 0);
    EXPECT_EQ(form->rglx->ItemIndex(), 0);
    EXPECT_FALSE(form->EditExisting);
}

TEST_P(TypicalCasePropertiesTest, WithoutAStayTheNameStartsEmpty) {
    // Must come before open(): no admission row has this number, so there is no diagnosis to
    // propose and no name to derive a short code from.
    mod->ZhuYuanNo = QStringLiteral("无此人");
    open();
    EXPECT_EQ(form->adv_mbname->text(), QString());
    EXPECT_EQ(form->adv_py->text(), QString());
}

TEST_P(TypicalCasePropertiesTest, TheShortCodeFollowsTheName) {
    open();
    retype(form->adv_mbname, QStringLiteral("感冒"));
    EXPECT_EQ(form->adv_py->text(), QStringLiteral("gm"));
    retype(form->adv_py, QStringLiteral("gmx"));
    EXPECT_EQ(form->adv_py->text(), QStringLiteral("gmx"));
    // A short code typed by hand lasts until the name changes again. The appended A makes the code
    // anew from the whole name, 感 to g, 冒 to m and A as itself, so the typed x is lost.
    QTest::keyClicks(form->adv_mbname, QStringLiteral("A"));
    EXPECT_EQ(form->adv_py->text(), QStringLiteral("gmA"));
}

TEST_P(TypicalCasePropertiesTest, EmptyAndBlankNamesAreRefused) {
    open();
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        // Cleared on each pass, so the comparison below sees the message of this name alone.
        boxes->clear();
        retype(form->adv_mbname, name);
        ok();
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板名称不能为空")});
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(doc.DataGroupInfo.mbname, QStringLiteral("旧名"));
}

TEST_P(TypicalCasePropertiesTest, AnExistingNameIsRefusedForItsScopeOnly) {
    open();
    // The proposed department 内科 and kind 0 are left untouched, so the new case falls on the
    // stored one.
    retype(form->adv_mbname, QStringLiteral("感冒"));
    ok();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板名称已存在")});
    EXPECT_TRUE(form->isVisible());

    boxes->clear();
    // Kind 1 takes the case out of the stored one's scope, and the same name is then accepted by
    // the same form without retyping.
    QTest::mouseClick(form->rglx->Button(1), Qt::LeftButton);
    QTest::mouseClick(form->rg->Button(2), Qt::LeftButton);
    ok();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The word struct is needed because TDoc has a member of the same name as this type, and the
    // member hides the type.
    const struct TDoc::DataGroupInfo& h = doc.DataGroupInfo;
    EXPECT_EQ(h.keshiname, QStringLiteral("内科"));
    EXPECT_EQ(h.mbkind, 1);
    EXPECT_EQ(h.sex, QStringLiteral("女"));
    EXPECT_EQ(h.mbname, QStringLiteral("感冒"));
    EXPECT_EQ(h.mbnamepy, QStringLiteral("gm"));
    EXPECT_EQ(h.peoplename, QStringLiteral("张明"));
    EXPECT_EQ(h.hospitalname, QStringLiteral("某医院"));
}

TEST_P(TypicalCasePropertiesTest, EditingAStoredCaseAcceptsItsName) {
    open();
    // With this flag the same name, kind and department that are refused for a new case are
    // accepted.
    form->EditExisting = true;
    retype(form->adv_mbname, QStringLiteral("感冒"));
    ok();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(doc.DataGroupInfo.mbname, QStringLiteral("感冒"));
    // The sex group was not touched, so its first choice, 通用, replaces the old marker.
    EXPECT_EQ(doc.DataGroupInfo.sex, QStringLiteral("通用"));
}

TEST_P(TypicalCasePropertiesTest, AnotherDepartmentFixesTheScope) {
    open();
    form->dblkcbb->setFocus();
    // On the closed box the Down key moves one department on, from the user's own 内科 to 外科, which
    // forces kind 1 and locks the choice.
    QTest::keyClick(form->dblkcbb, Qt::Key_Down);
    EXPECT_EQ(form->dblkcbb->currentText(), QStringLiteral("外科"));
    EXPECT_EQ(form->rglx->ItemIndex(), 1);
    EXPECT_FALSE(form->rglx->isEnabled());
    QTest::keyClick(form->dblkcbb, Qt::Key_Up);
    EXPECT_TRUE(form->rglx->isEnabled());
    // Kind is put back to 0 first, so the 1 expected at the end can only come from leaving the own
    // department a second time, not from a value left over.
    QTest::mouseClick(form->rglx->Button(0), Qt::LeftButton);
    QTest::keyClick(form->dblkcbb, Qt::Key_Down);
    ok();
    EXPECT_EQ(doc.DataGroupInfo.keshiname, QStringLiteral("外科"));
    EXPECT_EQ(doc.DataGroupInfo.mbkind, 1);
}

TEST_P(TypicalCasePropertiesTest, ExitLeavesTheHeader) {
    open();
    // The new name stands in the form when it is closed, so the old values below show that the
    // header is not written while typing.
    retype(form->adv_mbname, QStringLiteral("新名"));
    QTest::mouseClick(form->btn_exit, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(doc.DataGroupInfo.mbname, QStringLiteral("旧名"));
    EXPECT_EQ(doc.DataGroupInfo.sex, QStringLiteral("旧"));
}

EMR_DOC_BOTH_ENGINES(TypicalCasePropertiesTest);

}  // namespace
