// Saving a page as a new template, and the page header and footer marks, on both engines.
#include "elements/Tfm_MdSx.h"
#include "editor/CEmr.h"
#include "platform/richtext/StoredForm.h"
#include "tests/document/DocTestBase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <optional>

namespace {

using namespace doctest;

// Drives CEmr against a test database and compares what it stored and loaded with the filled page.
// SetUp leaves the editor filled and flagged as modified, and the record with one key and its XML
// built. Tests that reach the properties dialog must queue their answers before they call
// SaveAsTemplate, since that call blocks while the dialog is open.
class TemplatesAndMarks : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        // Returning here does not stop the test body, so each test checks ready() again.
        if (!ready()) return;
        mod->person.XM = QStringLiteral("张医生");
        fillRecord(*editor->document());
        // A successful save clears this flag and a refused one leaves it, so it must start out
        // set.
        editor->setModified(true);
        record.GUID = QStringLiteral("REC-1");
        // The key has to be in the record before BuildXml, because the first test expects to find
        // it again after loading the template.
        record.AddKey(fullKey("K-TEXT"));
        ASSERT_TRUE(record.BuildXml());
    }

    // The properties dialog gets these names and business items in turn, each saved until
    // one is accepted; nullopt cancels it.
    void answerProperties(QList<std::optional<std::pair<QString, QString>>> answers) {
        // The zero timer fires only once an event loop runs, here the dialog's own. The answers
        // are captured by value because this function has returned by then.
        QTimer::singleShot(0, [answers] {
            auto* form = qobject_cast<Tfm_MdSx*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "the properties dialog was not shown";
                return;
            }
            for (const auto& a : answers) {
                if (!a) break;
                form->Edit1->setText(a->first);
                // The item is picked by its data, not by its visible text.
                form->ComboBox1->setCurrentIndex(form->ComboBox1->findData(a->second));
                // click() runs the handler before it returns. A refused name leaves the form
                // visible and the loop moves on to the next answer; an accepted one hides it.
                form->suiButton1->click();
                if (!form->isVisible()) return;
            }
            // Reached on nullopt or when the answers run out; without it the modal loop would
            // never end and the test would hang.
            form->reject();
        });
    }

    QStringList messages() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown())
            if (r.kind != ui::BoxKind::Input) out << r.caption + r.text;
        return out;
    }

    TDoc record;  // the open document whose side-car goes with the template
    CEmr emr;
};

TEST_P(TemplatesAndMarks, SavedTemplateIsThePlainPageAndOpensAsATemplate) {
    if (!ready()) return;
    answerProperties({std::pair{QStringLiteral("  我的入院记录 "), QStringLiteral("1")}});
    QString no;
    ASSERT_TRUE(emr.SaveAsTemplate(*editor, QStringLiteral("101"), *record.DateXML, no));
    EXPECT_FALSE(no.isEmpty());
    EXPECT_FALSE(editor->isModified());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("提示：保存成功！")});

    db::Query q(&mod->db->MainConnection);
    q.setSql(QStringLiteral("select * from Emr_BlGSNew where GSBH = ?"));
    q.setValues({no.toInt()});
    ASSERT_TRUE(q.open());
    ASSERT_EQ(q.recordCount(), 1);
    // The name keeps its outer spaces, although a name of spaces alone is refused in the next
    // test.
    EXPECT_EQ(q.field("GsMc").toString(), QStringLiteral("  我的入院记录 "));
    // The dialog's choice of 1 wins over the 101 passed to SaveAsTemplate.
    EXPECT_EQ(q.field("YWHDNO").toString(), QStringLiteral("1"));
    EXPECT_EQ(q.field("kind").toInt(), 2);
    EXPECT_EQ(q.field("Zhxgr").toString(), QStringLiteral("张医生"));
    EXPECT_FALSE(q.field("zhxgrq").isNull());
    EXPECT_TRUE(q.field("iszip").isNull());
    EXPECT_EQ(q.field("GsRL").toBytes(), rawBody(*editor->document()));
    QDomDocument stored;
    ASSERT_TRUE(stored.setContent(q.field("XML").toBytes()));
    // Both sides are compared as text written from parsed XML, so the stored byte encoding does
    // not matter.
    EXPECT_EQ(stored.toString(), record.DateXML->XMLDocument1.toString());

    // A fresh view and a fresh TDoc ensure that whatever is compared came from the database.
    richtext::PageView other;
    TDoc loader;
    ASSERT_TRUE(loader.LoadTemplate(other, no));
    EXPECT_EQ(describe(*other.document()), describe(*editor->document()));
    ASSERT_NE(loader.FindKey("K-TEXT"), nullptr);
    EXPECT_EQ(*loader.FindKey("K-TEXT"), fullKey("K-TEXT"));
}

TEST_P(TemplatesAndMarks, CancelledBlankOrTakenNamesWriteNothing) {
    if (!ready()) return;
    // This row makes the name taken and is the one row that every case must still count
    // afterwards.
    putRow("Emr_BlGSNew", {{"GsMc", QStringLiteral("已有模板")}, {"YWHDNO", "101"}});
    using Answer = std::optional<std::pair<QString, QString>>;
    struct Case {
        const char* name;
        QList<Answer> answers;
        QStringList messages;
    };
    const Case cases[] = {
        {"cancelled", {std::nullopt}, {}},
        {"blank, then cancelled", {std::pair{QStringLiteral("   "), QStringLiteral("1")}, std::nullopt},
         {QStringLiteral("错误：模板名称不能为空！")}},
        // Taken in any business item.
        {"taken, then cancelled", {std::pair{QStringLiteral("已有模板"), QStringLiteral("2")}, std::nullopt},
         {QStringLiteral("错误：模板名称已存在!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up across cases, so each case starts from an empty list.
        boxes->clear();
        answerProperties(c.answers);
        // A marker value shows that a refused save leaves the output number untouched.
        QString no = QStringLiteral("unchanged");
        EXPECT_FALSE(emr.SaveAsTemplate(*editor, QStringLiteral("101"), *record.DateXML, no));
        EXPECT_EQ(no, QStringLiteral("unchanged"));
        EXPECT_EQ(count("Emr_BlGSNew"), 1);
        EXPECT_TRUE(editor->isModified());
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_P(TemplatesAndMarks, PropertiesDialogStepDecidesTheRow) {
    if (!ready()) return;
    const QString row = putRow("Emr_BlGSNew", {{"GsMc", QStringLiteral("对话框写的")}});
    // The callback stands in for the dialog, so no answers are queued. It names an existing row,
    // and the save must write the page into that row.
    emr.SetTemplateProperties([&](const QString&, QString& gsbh) {
        gsbh = row;
        return true;
    });
    QString no;
    ASSERT_TRUE(emr.SaveAsTemplate(*editor, QString(), *record.DateXML, no));
    EXPECT_EQ(no, row);
    EXPECT_EQ(value("select GsRL from Emr_BlGSNew where GSBH = ?", {row.toInt()}).toByteArray(),
              rawBody(*editor->document()));

    emr.SetTemplateProperties([](const QString&, QString&) { return false; });
    // Drops anything the first save showed, so the check below covers the cancelled save alone.
    boxes->clear();
    EXPECT_FALSE(emr.SaveAsTemplate(*editor, QString(), *record.DateXML, no));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(TemplatesAndMarks, MarkSavedAndLoadedIntoAPage) {
    if (!ready()) return;
    ASSERT_TRUE(emr.SaveHeaderFooterMark(*editor, QStringLiteral("YM01")));
    EXPECT_EQ(count("EMR_PAGEHEADERFOOTERMARK"), 1);
    EXPECT_EQ(value("select DocContent from EMR_PAGEHEADERFOOTERMARK where DocCode = ?", {"YM01"}).toByteArray(),
              rawBody(*editor->document()));

    // Saving again writes the same row.
    QTextCursor c(editor->document()->part(richtext::Part::Body));
    // Changing the page between saves lets the later comparison prove that the second save
    // replaced the content, not just that the row count stayed at 1.
    editor->document()->insertText(c, QStringLiteral("改动"), 0);
    ASSERT_TRUE(emr.SaveHeaderFooterMark(*editor, QStringLiteral("YM01")));
    EXPECT_EQ(count("EMR_PAGEHEADERFOOTERMARK"), 1);

    richtext::PageView page;
    emr.LoadHeaderFooterMark(page, QStringLiteral("YM01"));
    EXPECT_EQ(describe(*page.document()), describe(*editor->document()));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(TemplatesAndMarks, UnusableMarksLeaveThePageAsItIs) {
    if (!ready()) return;
    putRow("EMR_PAGEHEADERFOOTERMARK", {{"DocCode", "EMPTY"}});
    putRow("EMR_PAGEHEADERFOOTERMARK", {{"DocCode", "ZERO"}, {"DocContent", QByteArray()}});
    // The \x02 escape ends at the g, which is not a hex digit; text starting with a to f would be
    // absorbed into it.
    putRow("EMR_PAGEHEADERFOOTERMARK", {{"DocCode", "BAD"}, {"DocContent", QByteArray("-8 \x01\x02garbage")}});
    // Taken once before the loop, so a change made by any code would also show in the cases after
    // it.
    const QStringList before = describe(*editor->document());
    // The first three codes find rows without usable content; the last two name no row.
    for (const char* code : {"EMPTY", "ZERO", "BAD", "MISSING", "x' or '1'='1"}) {
        SCOPED_TRACE(code);
        emr.LoadHeaderFooterMark(*editor, QString::fromUtf8(code));
        EXPECT_EQ(describe(*editor->document()), before);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
    // A code made only of spaces counts as blank and is refused.
    EXPECT_FALSE(emr.SaveHeaderFooterMark(*editor, QStringLiteral("  ")));
}

// Supplies the engine parameter; without it the TEST_P bodies would run for no engine.
EMR_DOC_BOTH_ENGINES(TemplatesAndMarks);

}  // namespace
