// Templates and sub-templates: save and load, insertion at the caret, key merging.
#include "tests/document/DocTestBase.h"

#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QTextCursor>

namespace {

using namespace doctest;

// Checks that templates and sub-templates survive storage in their database rows and that a
// sub-template can be brought into an open record. A test puts a row in, saves or loads through a
// TDoc and a page view, then compares the stored bytes, the editor's text and the messages shown.
// Bringing a sub-template in has two halves: MergeSubTemplateKeys adds its elements to the
// record's TDoc, and InsertSubTemplate puts its text into the editor. Text and elements are linked
// by the tag, which equals the element's guid.
class Templates : public EngineDocTest {
protected:

    // A sub-template "S1": "既往史：" and the element "K-SUB", saved by its designer.
    void saveSubTemplate(bool raw = false) {
        // A view of its own keeps the sub-template's text out of the record in the fixture's
        // editor.
        richtext::PageView designer;
        richtext::Document& d = *designer.document();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, QStringLiteral("既往史："), 0);
        d.insertText(c, QStringLiteral("无特殊"), 1, QStringLiteral("K-SUB"));
        // The row goes in without a body; SaveSubTemplate finds it by its number and fills the
        // body in.
        putRow("EMR_SUBMB", {{"SUBMBBH", "S1"}, {"SUBMBMC", "既往史"}});
        TDoc sub;
        sub.GUID = QStringLiteral("SUB-1");
        TDocKey k = fullKey("K-SUB");
        sub.AddKey(k);
        // Set by hand so that the check after the save proves that saving clears the flag.
        designer.setModified(true);
        ASSERT_TRUE(sub.SaveSubTemplate(designer, "S1"));
        EXPECT_FALSE(designer.isModified());
        // Overwrites just the body with its uncompressed form. The iszip column stays as the save
        // left it, so a reader must cope with a raw body in a row that is marked as compressed.
        if (raw) {
            db::Query q(&mod->db->MainConnection);
            q.setSql("update EMR_SUBMB set SUBMB = ? where SUBMBBH = 'S1'");
            q.setValues({richtext::StoredForm::save(d)});
            ASSERT_TRUE(q.exec());
        }
    }

    // The record: "主诉：发热。" with the element "K-TEXT", caret after "主诉：".
    void openRecord(TDoc& rec) {
        richtext::Document& d = *editor->document();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, QStringLiteral("主诉："), 0);
        d.insertText(c, QStringLiteral("发热"), 1, QStringLiteral("K-TEXT"));
        d.insertText(c, QStringLiteral("。"), 0);
        QTextCursor caret(d.part(richtext::Part::Body));
        // "主诉：" takes positions 0 to 2, so 3 is the gap right before the element "发热".
        caret.setPosition(3);
        editor->setTextCursor(caret);
        rec.GUID = QStringLiteral("REC-1");
        rec.AddKey(fullKey("K-TEXT"));
    }

    QString bodyText() const { return editor->document()->part(richtext::Part::Body)->toPlainText(); }
};

TEST_P(Templates, TemplateIsEncodedAndLoadsBackOnlyAsATemplate) {
    const QString no = putRow("Emr_BlGSNew", {{"GsMc", "入院记录"}});
    fillRecord(*editor->document());
    TDoc designer;
    designer.GUID = QStringLiteral("T-1");
    designer.AddKey(fullKey("K-TEXT"));
    editor->setModified(true);
    ASSERT_TRUE(designer.SaveTemplate(*editor, no));
    EXPECT_FALSE(editor->isModified());
    const QByteArray stored = value("select GsRL from Emr_BlGSNew where GSBH = ?", {no.toInt()}).toByteArray();
    // The ordinary template is stored in the codec's text form, starting with eJz; the nurse's
    // form in the next test starts with the bytes 78 9C instead.
    EXPECT_TRUE(stored.startsWith("eJz"));
    EXPECT_EQ(value("select iszip from Emr_BlGSNew where GSBH = ?", {no.toInt()}).toInt(), 1);

    richtext::PageView other;
    TDoc loaded;
    ASSERT_TRUE(loaded.LoadTemplate(other, no));
    EXPECT_EQ(describe(*other.document()), describe(*editor->document()));
    EXPECT_EQ(*loaded.FindKey("K-TEXT"), fullKey("K-TEXT"));

    // The same bytes that LoadTemplate has just accepted go into the web table, so the refusal
    // comes from the loader and not from the data.
    const QString web = putRow("Emr_WebBlGSNew", {{"GsRL", stored}});
    richtext::PageView third;
    EXPECT_FALSE(loaded.LoadWebTemplate(third, web));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板解压缩失败！")});
}

TEST_P(Templates, TemplateSaveWithoutTheCodecTellsAndKeepsTheEdit) {
    const QString no = putRow("Emr_BlGSNew", {{"GsMc", "入院记录"}});
    // The library has to be gone before the TDoc is created; its CodecLibrary pointer is then
    // null.
    ASSERT_TRUE(QFile::remove(folder + "/libPlexcodec.so"));
    TDoc designer;
    ASSERT_EQ(designer.CodecLibrary, nullptr);
    fillRecord(*editor->document());
    editor->setModified(true);
    EXPECT_FALSE(designer.SaveTemplate(*editor, no));
    // The flag stays set after a failed save, so the edit still counts as unsaved.
    EXPECT_TRUE(editor->isModified());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("不能找到Plexcodec.dll文件")});
    EXPECT_TRUE(value("select GsRL from Emr_BlGSNew where GSBH = ?", {no.toInt()}).isNull());

    // The nurse workstation stores templates without the codec.
    TDoc nurse(TDoc::Options::Nurse());
    // The same row and the same text, still without the library: the options alone make this save
    // succeed.
    ASSERT_TRUE(nurse.SaveTemplate(*editor, no));
    EXPECT_TRUE(value("select GsRL from Emr_BlGSNew where GSBH = ?", {no.toInt()}).toByteArray().startsWith("\x78\x9C"));
}

TEST_P(Templates, SaveOfAMissingTemplateWritesNothingAndSaysSo) {
    fillRecord(*editor->document());
    editor->setModified(true);
    TDoc designer;
    // No row has this number. The save must report that and not insert a row, as the count of 0
    // shows.
    EXPECT_FALSE(designer.SaveTemplate(*editor, "999"));
    EXPECT_TRUE(editor->isModified());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板不存在，未能保存！")});
    EXPECT_EQ(count("Emr_BlGSNew"), 0);
}

TEST_P(Templates, SubTemplateSavesAndLoads) {
    saveSubTemplate();
    const QByteArray stored = value("select SUBMB from EMR_SUBMB where SUBMBBH = 'S1'").toByteArray();
    EXPECT_TRUE(stored.startsWith("\x78\x9C"));
    EXPECT_NE(value("select iszip from EMR_SUBMB where SUBMBBH = 'S1'").toInt(), 0);
    TDoc designer;
    ASSERT_TRUE(designer.LoadSubTemplate(*editor, "S1"));
    EXPECT_EQ(bodyText(), QStringLiteral("既往史：无特殊"));
    // Loading for editing takes over the sub-template's identity, in contrast to inserting it into
    // a record.
    EXPECT_EQ(designer.GUID, "SUB-1");
    EXPECT_NE(designer.FindKey("K-SUB"), nullptr);
}

TEST_P(Templates, InsertedSubTemplateBringsItsElementsAndKeepsTheRecordGuid) {
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw body" : "compressed body");
        // A failed ASSERT leaves just the helper it stands in; this wrapper ends the test as well.
        ASSERT_NO_FATAL_FAILURE(saveSubTemplate(raw));
        TDoc rec;
        openRecord(rec);
        richtext::PageView scratch;
        ASSERT_TRUE(rec.MergeSubTemplateKeys("S1"));
        ASSERT_TRUE(rec.InsertSubTemplate(*editor, "S1", scratch));
        // The sub-template carries the guid "SUB-1", which must not replace that of the record.
        EXPECT_EQ(rec.GUID, "REC-1");
        ASSERT_NE(rec.FindKey("K-SUB"), nullptr);
        EXPECT_TRUE(rec.FindKey("K-SUB")->resulttext.isEmpty());
        EXPECT_NE(rec.FindKey("K-TEXT"), nullptr);
        // The text lands at caret position 3, between "主诉：" and "发热".
        EXPECT_EQ(bodyText(), QStringLiteral("主诉：既往史：无特殊发热。"));
        QStringList tags;
        // The tag has to travel with the text; without it the merged element K-SUB would have no
        // place in the body.
        editor->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) { tags << it.tag; });
        EXPECT_TRUE(tags.contains("K-SUB"));

        // The record's next save keeps both elements under the record's own identity.
        const TDoc::SavedRecord saved =
            rec.SaveNewRecord(*editor, "ZY001", "1", "0101", raw ? "病程二" : "病程一", "0");
        ASSERT_TRUE(saved.written);
        TDoc back;
        richtext::PageView other;
        ASSERT_TRUE(back.LoadRecord(other, saved.number, false));
        EXPECT_EQ(back.GUID, "REC-1");
        EXPECT_NE(back.FindKey("K-SUB"), nullptr);
        EXPECT_NE(back.FindKey("K-TEXT"), nullptr);

        // A single undo has to take back the whole insertion, text and element together.
        editor->undo();
        EXPECT_EQ(bodyText(), QStringLiteral("主诉：发热。"));
        // Clears the way for the second pass: otherwise openRecord would add to the old text and a
        // second row "S1" would be stored.
        editor->document()->clear();
        db::Query q(&mod->db->MainConnection);
        q.setSql("delete from EMR_SUBMB");
        ASSERT_TRUE(q.exec());
    }
}

TEST_P(Templates, SubTemplateGoesIntoTheFooterBeingEdited) {
    saveSubTemplate();
    TDoc rec;
    openRecord(rec);
    // The active part decides where the text goes, even though openRecord has just placed a caret
    // in the body.
    editor->setActivePart(richtext::Part::Footer);
    richtext::PageView scratch;
    ASSERT_TRUE(rec.InsertSubTemplate(*editor, "S1", scratch));
    EXPECT_EQ(editor->document()->part(richtext::Part::Footer)->toPlainText(), QStringLiteral("既往史：无特殊"));
    EXPECT_EQ(bodyText(), QStringLiteral("主诉：发热。"));
}

TEST_P(Templates, DamagedSubTemplateInsertsNothing) {
    // These bytes are neither the compressed nor the raw form of a body.
    putRow("EMR_SUBMB", {{"SUBMBBH", "S2"}, {"SUBMB", QByteArray("not a body")}});
    TDoc rec;
    openRecord(rec);
    richtext::PageView scratch;
    EXPECT_FALSE(rec.InsertSubTemplate(*editor, "S2", scratch));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病历解压缩失败！")});
    EXPECT_EQ(bodyText(), QStringLiteral("主诉：发热。"));
}

// A TEST_P suite runs nothing until it is instantiated, so the tests above depend on this line.
EMR_DOC_BOTH_ENGINES(Templates);

}  // namespace
