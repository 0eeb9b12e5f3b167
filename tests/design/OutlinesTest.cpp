// Outlines in the administration workstation's template designer, on both engines:
// marking, changing and unmarking a heading on the page, the list saved from the marks
// and shown, and the picker.
#include "design/TDaGang.h"
#include "design/TFm_MbXj.h"
#include "design/Tfm_DaDanglist.h"
#include "design/Tfm_DaGang.h"
#include "platform/ui/SingleCheckList.h"

#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "tests/document/DocTestBase.h"

#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

namespace {

using namespace doctest;

class Outlines : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        mod->person.GZKH = QStringLiteral("9001");
        db::Query q;
        for (const char* sql : {"delete from Emr_DaGangNormal",
                                "insert into Emr_DaGangNormal (id, normaldagangname) values (1, '主诉')",
                                "insert into Emr_DaGangNormal (id, normaldagangname) values (2, '现病史')",
                                "insert into Emr_DaGangNormal (id, normaldagangname) values (3, '既往史')"})
            ASSERT_GT(mod->db->Query(q, QString::fromUtf8(sql), false) + 1, 0);
        // The picker takes the name `pick`, remembering which one it showed ticked.
        richtext::CommandDialogs::setDialogRunner([this](QDialog& d) {
            if (auto* picker = qobject_cast<Tfm_DaDanglist*>(&d)) {
                const QListWidgetItem* ticked = picker->chklst1->FirstTicked();
                preselected << (ticked ? ticked->text() : QString());
                if (pick.isEmpty()) return int(QDialog::Rejected);
                picker->chklst1->TickOnly(picker->chklst1->FindByText(pick));
                picker->suiButton1Click();
                return picker->result();
            }
            if (auto* display = qobject_cast<Tfm_DaGang*>(&d)) shown << display->lbl1->text() + "|" + display->RichViewEdit1->toPlainText();
            return int(QDialog::Rejected);
        });
        boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Ok); });
        no = putRow("Emr_BlGSNew", {{"GsMc", QStringLiteral("入院记录")}, {"Sort", 0}, {"YWHDNO", QStringLiteral("0101")}});
        form = std::make_unique<TFm_MbXj>(nullptr, no, TFm_MbXj::Template, TFm_MbXj::Options::Administration());
        form->resize(1000, 700);
        form->show();
        richtext::Document& d = *view().document();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, QStringLiteral("现病史：发热三天。"), 0);
    }
    void TearDown() override {
        form.reset();
        richtext::CommandDialogs::setDialogRunner(nullptr);
        EngineDocTest::TearDown();
    }
    richtext::PageView& view() { return *form->SRichViewEdit1; }
    void caretAt(int position, int anchor = -1) {
        QTextCursor c(view().document()->part(richtext::Part::Body));
        c.setPosition(anchor < 0 ? position : anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        view().setTextCursor(c);
    }
    // The body as "text[tag]P" runs, P for a protected style.
    QStringList runs() {
        QStringList all;
        const richtext::Document& d = *view().document();
        d.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
            const richtext::TextStyle& s = d.styles().textStyle(it.styleNo);
            all << d.itemText(it) + "[" + it.tag + "]" + (s.protectModify && s.protectDelete ? "P" : "");
        });
        return all;
    }
    QStringList savedRows() {
        QStringList rows;
        db::Query q;
        if (mod->db->Query(q, QStringLiteral("select dagangno, dagangname from Emr_DaGang where mbno = ? order by dagangno"),
                           true, {no}) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                rows << q.field(0).toString() + "|" + q.field(1).toString();
        return rows;
    }

    std::unique_ptr<TFm_MbXj> form;
    QString no, pick;
    QStringList preselected, shown;
};

TEST_P(Outlines, AMarkedHeadingIsProtectedChangedTwiceSavedShownAndUnmarked) {
    ASSERT_TRUE(form->Outlines());
    // Nothing defined yet.
    form->ShowOutlines();
    EXPECT_EQ(shown, QStringList{"入院记录|没有定义"});

    // The selected words become the heading; what is typed after it is plain.
    caretAt(3, 0);
    pick = "现病史";
    form->CreateOutline();
    EXPECT_EQ(preselected, QStringList{""});
    EXPECT_EQ(runs(), (QStringList{"现病史[dagang|2]P", "：发热三天。[]"}));
    QTest::keyClicks(form->SRichViewEdit1, "ab");
    EXPECT_EQ(runs(), (QStringList{"现病史[dagang|2]P", "ab：发热三天。[]"}));

    // Changed twice: the second change still finds the mark.
    caretAt(2);
    pick = "既往史";
    form->ChangeOutline();
    caretAt(2);
    pick = "主诉";
    form->ChangeOutline();
    EXPECT_EQ(preselected, (QStringList{"", "现病史", "既往史"}));
    EXPECT_EQ(runs().value(0), "现病史[dagang|1]P");

    // Saved from the marks (nothing was stored before), then shown.
    ASSERT_TRUE(form->SaveDesign());
    EXPECT_EQ(savedRows(), QStringList{"1|主诉"});
    form->ShowOutlines();
    EXPECT_EQ(shown.value(1), "入院记录|主诉");

    // Text that carries no mark.
    caretAt(8);
    boxes->clear();
    form->ChangeOutline();
    form->DeleteOutline();
    EXPECT_EQ(shownTexts(), (QStringList{"当前元素不是大纲", "当前元素不是大纲"}));
    EXPECT_EQ(runs().value(0), "现病史[dagang|1]P");

    // Deleting keeps the words as ordinary text.
    caretAt(2);
    boxes->clear();
    form->DeleteOutline();
    EXPECT_EQ(shownTexts(), QStringList{"确定删除大纲"});
    EXPECT_EQ(runs(), (QStringList{"现病史ab：发热三天。[]"}));
    EXPECT_FALSE(form->OutlineFlag);
    ASSERT_TRUE(form->SaveDesign());
    EXPECT_TRUE(savedRows().isEmpty());
}

TEST_P(Outlines, CancelledOrEmptyChoicesChangeNothing) {
    caretAt(3, 0);
    pick.clear();
    form->CreateOutline();
    EXPECT_EQ(runs(), QStringList{"现病史：发热三天。[]"});
    // Nothing selected: no heading.
    caretAt(2);
    pick = "主诉";
    form->CreateOutline();
    EXPECT_EQ(runs(), QStringList{"现病史：发热三天。[]"});
    // The picker refuses to end without a name ticked.
    Tfm_DaDanglist picker(nullptr, QStringLiteral("既往史"));
    EXPECT_EQ(picker.chklst1->count(), 3);
    EXPECT_EQ(picker.chklst1->FirstTicked()->text(), "既往史");
    picker.chklst1->TickOnly(nullptr);
    boxes->clear();
    picker.suiButton1Click();
    EXPECT_EQ(shownTexts(), QStringList{"请选择大纲"});
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    // A designer of another workstation has no outlines.
    TFm_MbXj doctor(nullptr, no, TFm_MbXj::Template);
    EXPECT_FALSE(doctor.Outlines());
}

EMR_DOC_BOTH_ENGINES(Outlines);

}  // namespace
