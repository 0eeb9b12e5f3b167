// Two savers of one record: two record windows have it open (one doctor at two desks, or
// two doctors); the later save is refused with who saved it and when, the page keeps
// its edits, and the doctor saves it as a new record or reopens the stored one.
#include "tests/editor/WindowTest.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/PageView.h"

#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace windowtest;

class SaveConflict : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!ready()) return;
        record = storeRecord(QStringLiteral("病程记录"), QStringLiteral("原文"));
        window->OpenRecord(record, false);
        other = std::make_unique<Tfm_Edit>(nullptr, &spy);
        other->resize(1000, 700);
        other->show();
        other->OpenRecord(record, false);
    }
    void TearDown() override {
        other.reset();
        WindowTest::TearDown();
    }
    // Types at the end of the page's body, Chinese through the input method.
    void typeAtEnd(Tfm_EditSub& page, const QString& text) {
        typeInto(page, QString());
        type(page.SRichViewEdit1, text);
    }
    // The other desk saves as 李华 (1002); this one stays 张明 (1001).
    void otherSaves(const QString& text) {
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
        typeAtEnd(*other->ActivePage(), text);
        boxes->clear();
        QTest::mouseClick(other->btn_Save, Qt::LeftButton);
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
        ASSERT_FALSE(other->ActivePage()->IsModified()) << qPrintable(shownBoxes().join('|'));
    }
    void save() {
        boxes->clear();
        QTest::mouseClick(window->btn_Save, Qt::LeftButton);
    }
    Tfm_EditSub& page() { return *window->ActivePage(); }
    QString tabCaption() { return window->AdvOfficePager1->tabText(window->AdvOfficePager1->currentIndex()); }
    // The refusal's question: caption and text, and its three buttons.
    QString refusal() {
        for (const ui::BoxRequest& r : boxes->shown())
            if (r.buttons.size() == 3 && r.buttons[0].text == QStringLiteral("另存为新病历") &&
                r.buttons[1].text == QStringLiteral("重新打开") && r.buttons[2].text == QStringLiteral("取消"))
                return r.caption + QStringLiteral("|") + r.text;
        return {};
    }

    QString record;
    std::unique_ptr<Tfm_Edit> other;
};

TEST_P(SaveConflict, TheLaterSaveIsRefusedAndNothingIsLost) {
    if (!ready()) return;
    const int before = count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = ?"), {dmod->ZhuYuanNo});
    otherSaves(QStringLiteral("甲"));
    ASSERT_EQ(storedText(record), QStringLiteral("原文甲"));
    const QString savedAt =
        dateTime(QStringLiteral("select ZHXGRQ from EMR_BGBLB where BH = ?"), {record.toInt()})
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    typeAtEnd(page(), QStringLiteral("乙"));
    answers = {ui::Cancel};
    save();
    const QString question = refusal();
    EXPECT_TRUE(question.startsWith(QStringLiteral("提示：|该病历在本页打开后已由李华于") + savedAt + QStringLiteral("保存")))
        << qPrintable(shownBoxes().join('|'));
    EXPECT_FALSE(shownBoxes().join('|').contains(QStringLiteral("保存成功")));
    EXPECT_EQ(storedText(record), QStringLiteral("原文甲"));
    EXPECT_TRUE(page().IsModified());
    EXPECT_EQ(bodyText(page()), QStringLiteral("原文乙"));

    // "重新打开": the stored record, unmodified; a save from there goes through.
    answers = {ui::No};
    save();
    EXPECT_FALSE(refusal().isEmpty());
    EXPECT_EQ(bodyText(page()), QStringLiteral("原文甲"));
    EXPECT_FALSE(page().IsModified());
    EXPECT_EQ(window->Tabs().size(), 1);
    typeAtEnd(page(), QStringLiteral("丙"));
    save();
    EXPECT_TRUE(refusal().isEmpty());
    EXPECT_EQ(storedText(record), QStringLiteral("原文甲丙"));
    EXPECT_FALSE(page().IsModified());
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = ?"), {dmod->ZhuYuanNo}), before);
}

TEST_P(SaveConflict, TheRefusedPageIsSavedAsANewRecordOfTheStay) {
    if (!ready()) return;
    const int before = count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = ?"), {dmod->ZhuYuanNo});
    otherSaves(QStringLiteral("甲"));
    typeAtEnd(page(), QStringLiteral("乙"));
    answers = {ui::Yes};
    names = {QStringLiteral("病程记录（张明）")};
    spy.clear();
    save();
    EXPECT_FALSE(refusal().isEmpty());
    EXPECT_EQ(nameCaptions, QStringList{QStringLiteral("病历名称")});
    EXPECT_EQ(storedText(record), QStringLiteral("原文甲"));   // the other's save stays
    const QString copy = value(QStringLiteral("select BH from EMR_BGBLB where BLMC = ? and ZYH = ? and RuYuanCount = ?"),
                               {QStringLiteral("病程记录（张明）"), dmod->ZhuYuanNo, 1});
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(storedText(copy), QStringLiteral("原文乙"));
    EXPECT_EQ(value(QStringLiteral("select YwyNo from EMR_BGBLB where BH = ?"), {copy.toInt()}), QStringLiteral("101"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = ?"), {dmod->ZhuYuanNo}), before + 1);
    EXPECT_EQ(spy.count(4004), 1);   // the tree shows the new record
    // The tab is the new record now, and its next save goes there without a question.
    EXPECT_EQ(tabCaption(), QStringLiteral("病程记录（张明）"));
    EXPECT_EQ(window->ActiveTab()->number, copy);
    EXPECT_FALSE(page().IsModified());
    typeAtEnd(page(), QStringLiteral("丁"));
    save();
    EXPECT_TRUE(refusal().isEmpty());
    EXPECT_EQ(storedText(copy), QStringLiteral("原文乙丁"));
    EXPECT_EQ(storedText(record), QStringLiteral("原文甲"));
}

TEST_P(SaveConflict, CancellingTheNameKeepsThePageAsItWas) {
    if (!ready()) return;
    otherSaves(QStringLiteral("甲"));
    typeAtEnd(page(), QStringLiteral("乙"));
    answers = {ui::Yes};
    names = {std::nullopt};
    save();
    EXPECT_EQ(storedText(record), QStringLiteral("原文甲"));
    EXPECT_TRUE(page().IsModified());
    EXPECT_EQ(window->ActiveTab()->number, record);
    EXPECT_EQ(bodyText(page()), QStringLiteral("原文乙"));
}

EMR_DOCTOR_ENGINES(SaveConflict);

}  // namespace
