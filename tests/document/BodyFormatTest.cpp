// Each stored body form in each loader, the codec library and the size limit of templates.
#include "tests/document/DocTestBase.h"

#include "platform/db/DbQuery.h"
#include "platform/richtext/Compression.h"
#include "tests/fixtures/SchemaFixture.h"

#include <QTextCursor>

namespace {

using namespace doctest;

// caseName uses these values as array indexes, so a new loader needs its name at the same place
// there and an entry in allCases.
enum class Loader { Template, WebTemplate, SubTemplate, Record, Nursing, FirstTemplate };
// Also an index into the names in caseName. Encoded is the codec's text around a zlib body, so it
// needs two steps to read.
enum class Form { Raw, Zlib, Encoded, ThreeBytes, Empty };

// loads is the expected result. When it is false, the test also requires that editor and keys stay
// unchanged.
struct BodyCase {
    Loader loader;
    Form form;
    bool loads;
};

// Joins the two names, so Record with Zlib becomes "RecordZlib". GoogleTest needs each name to be
// unique and free of spaces and punctuation.
std::string caseName(const ::testing::TestParamInfo<BodyCase>& info) {
    static const char* loaders[] = {"Template", "WebTemplate", "SubTemplate", "Record", "Nursing", "FirstTemplate"};
    static const char* forms[] = {"Raw", "Zlib", "Encoded", "ThreeBytes", "Empty"};
    return std::string(loaders[int(info.param.loader)]) + forms[int(info.param.form)];
}

// makeSource builds a document and its side-car, body() turns the document into one of the stored
// forms, and storeAndLoad writes it to a table and reads it back through the matching loader.
// Tests then compare describe() of the editor with that of the source.
class BodyFormat : public DocTestBase, public ::testing::Test {
protected:
    // withCodec is read here, so a derived fixture has to change it before calling this.
    void SetUp() override { ASSERT_TRUE(setUpFor(db::Engine::Sqlite, withCodec)); }
    void TearDown() override { tearDownAll(); }

    // The source document and its side-car.
    void makeSource() {
        fillRecord(source);
        // A separate TDoc makes the side-car, so the document under test can get its GUID and keys
        // only by loading them.
        TDoc builder;
        builder.GUID = QStringLiteral("DOC-1");
        builder.AddKey(fullKey(QStringLiteral("K-TEXT")));
        ASSERT_TRUE(builder.BuildXml());
        sidecar = builder.SidecarBytes();
    }

    // The forms other than ThreeBytes and Empty hold the same source, so each successful load can
    // be compared with one expected result.
    QByteArray body(Form form) {
        switch (form) {
        case Form::Raw: return rawBody(source);
        case Form::Zlib: return zlibBody(source);
        case Form::Encoded: return encodedBody(zlibBody(source));
        case Form::ThreeBytes: return QByteArray("-8 ");
        case Form::Empty: return {};
        }
        return {};
    }

    // Stores the body where the loader reads it (iszip always 0: the bytes decide) and loads it.
    bool storeAndLoad(TDoc& doc, Loader loader, const QByteArray& bytes, const QByteArray& side) {
        // A null byte array could be bound as SQL NULL. The empty, non-null one makes sure that an
        // empty value is stored.
        const QVariant body = bytes.isNull() ? QVariant(QByteArray("")) : QVariant(bytes);
        switch (loader) {
        case Loader::Template:
            return doc.LoadTemplate(*editor, putRow("Emr_BlGSNew", {{"GsRL", body}, {"XML", side}, {"iszip", 0}}));
        case Loader::WebTemplate:
            return doc.LoadWebTemplate(*editor,
                                       putRow("Emr_WebBlGSNew", {{"GsRL", body}, {"XML", side}, {"iszip", 0}}));
        case Loader::SubTemplate:
            // The sub-template is found by the fixed key S1, whereas the other rows are found by
            // the number putRow returns.
            putRow("EMR_SUBMB", {{"SUBMBBH", "S1"}, {"SUBMB", body}, {"XML", side}, {"iszip", 0}});
            return doc.LoadSubTemplate(*editor, "S1");
        case Loader::Record:
            return doc.LoadRecord(*editor, putRow("EMR_BGBLB", {{"BLNR", body}, {"ZSK", side}, {"iszip", 0}}), false);
        case Loader::Nursing:
            // A medical record of the same number must not be the one read.
            putRow("EMR_BGBLB", {{"BLNR", zlibBody(richtext::Document())}});
            // The last argument selects the nursing table. The decoy holds an empty document, so
            // reading the wrong table would show as a difference from the source.
            return doc.LoadRecord(*editor, putRow("EMR_NURSEHULI", {{"BLNR", body}, {"ZSK", side}, {"iszip", 0}}),
                                  true);
        case Loader::FirstTemplate: {
            // The first template is read through the ADO_Acs connection, so its row has to be
            // written there and not with putRow.
            EXPECT_TRUE(mod->ADO_Acs.open(fixtures::schemaSqliteDb()));
            db::Query q(&mod->ADO_Acs);
            // The condition is never true: the query opens with its columns but no rows, and the
            // record appended next is the only one in it.
            q.setSql("select * from Emr_BlGSNew where 1 = 2");
            EXPECT_TRUE(q.open() && q.append());
            q.setValue("GsRL", body);
            q.setValue("XML", side);
            EXPECT_TRUE(q.post()) << qPrintable(q.lastError());
            return doc.LoadFirstTemplate(*editor);
        }
        }
        return false;
    }

    // Leaves a trace in both places a load can change, the editor's text and the document's keys,
    // so a half-finished load shows up.
    void fillEditorWithOldContent(TDoc& doc) {
        QTextCursor c(editor->document()->part(richtext::Part::Body));
        editor->document()->insertText(c, QStringLiteral("原有内容"), 0, QStringLiteral("OLD"));
        TDocKey old;
        old.GUID = QStringLiteral("OLD");
        doc.AddKey(old);
    }

    bool withCodec = true;
    richtext::Document source;
    QByteArray sidecar;
};

// Six loaders times five forms make 30 cases.
class BodyInLoader : public BodyFormat, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyInLoader, LoadsOrLeavesTheEditorAsItWas) {
    const BodyCase c = GetParam();
    makeSource();
    TDoc doc;
    fillEditorWithOldContent(doc);
    const QStringList before = describe(*editor->document());
    // An empty body goes with an empty side-car, since that case expects no groups afterwards.
    const QByteArray side = c.form == Form::Empty ? QByteArray("") : sidecar;

    const bool loaded = storeAndLoad(doc, c.loader, body(c.form), side);

    EXPECT_EQ(loaded, c.loads);
    if (!c.loads) {
        EXPECT_EQ(describe(*editor->document()), before);
        // The old key must survive as well, so a loader may not clear its keys before it knows
        // that the body can be read.
        EXPECT_NE(doc.FindKey("OLD"), nullptr);
        // A record's body is named a record's.
        const bool record = c.loader == Loader::Record || c.loader == Loader::Nursing;
        EXPECT_EQ(shownTexts(), QStringList{record ? QStringLiteral("病历解压缩失败！") : QStringLiteral("模板解压缩失败！")});
    } else if (c.form == Form::Empty) {
        // An empty body counts as a successful load: the old text gives way to a blank document
        // without a message.
        EXPECT_EQ(describe(*editor->document()), describe(richtext::Document()));
        EXPECT_TRUE(doc.Groups.isEmpty());
        EXPECT_TRUE(shownTexts().isEmpty());
    } else {
        EXPECT_EQ(describe(*editor->document()), describe(source));
        EXPECT_EQ(doc.GUID, "DOC-1");
        ASSERT_NE(doc.FindKey("K-TEXT"), nullptr);
        EXPECT_EQ(*doc.FindKey("K-TEXT"), fullKey("K-TEXT"));
        // Loading replaces the keys and does not add to those already held.
        EXPECT_EQ(doc.FindKey("OLD"), nullptr);
        EXPECT_TRUE(shownTexts().isEmpty()) << qPrintable(shownTexts().join("|"));
    }
}

std::vector<BodyCase> allCases() {
    std::vector<BodyCase> cases;
    for (Loader l : {Loader::Template, Loader::WebTemplate, Loader::SubTemplate, Loader::Record, Loader::Nursing,
                     Loader::FirstTemplate}) {
        // Only these three loaders accept the codec's text. The web, sub- and first template
        // loaders must refuse it, though they read the zlib body inside it when it is stored
        // directly.
        const bool decodes = l == Loader::Template || l == Loader::Record || l == Loader::Nursing;
        cases.push_back({l, Form::Raw, true});
        cases.push_back({l, Form::Zlib, true});
        cases.push_back({l, Form::Encoded, decodes});
        cases.push_back({l, Form::ThreeBytes, false});
        cases.push_back({l, Form::Empty, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Forms, BodyInLoader, ::testing::ValuesIn(allCases()), caseName);

class WithoutCodec : public BodyFormat {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which passes the flag on.
        withCodec = false;
        BodyFormat::SetUp();
    }
};

TEST_F(WithoutCodec, EncodedBodiesAreRefusedOthersLoad) {
    makeSource();
    for (Loader l : {Loader::Template, Loader::Record}) {
        TDoc doc;
        EXPECT_EQ(doc.CodecLibrary, nullptr);
        fillEditorWithOldContent(doc);
        const QStringList before = describe(*editor->document());
        // Cleared in each round, so that exactly one box can be expected for each loader.
        boxes->clear();
        EXPECT_FALSE(storeAndLoad(doc, l, encodedBody(zlibBody(source)), sidecar));
        EXPECT_EQ(describe(*editor->document()), before);
        ASSERT_EQ(boxes->shown().size(), 1);
        // A missing library has its own kind of box and text, distinct from the message about a
        // failed decompression.
        EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::Platform);
        EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("不能找到Plexcodec.dll文件"));
    }
    for (Form f : {Form::Raw, Form::Zlib}) {
        TDoc doc;
        EXPECT_TRUE(storeAndLoad(doc, Loader::Template, body(f), sidecar));
        EXPECT_EQ(describe(*editor->document()), describe(source));
    }
}

// "eJz" followed by a decodable text of exactly `size` bytes (the codec takes unpadded text;
// the zeros it adds follow the end of the zlib stream and are never read).
QByteArray encodedOfSize(const QByteArray& zlib, qsizetype size) {
    // Zeros are added until the length less one divides by 3. With 101 bytes the remainder is 1,
    // with 102 it is 2 and with 103 it is 0, so two zeros are added.
    QByteArray padded = zlib;
    while ((padded.size() - 1) % 3 != 0) padded.append('\0');
    QByteArray text = encodedBody(padded);
    // Fills up to the wanted length with 'A'. size must not be smaller than the encoded text, or
    // the result would be longer than asked for.
    text.append(QByteArray(size - text.size(), 'A'));
    return text;
}

TEST_F(BodyFormat, TemplateSizeLimitIsOnTheStoredBytes) {
    makeSource();
    const QByteArray atLimit = encodedOfSize(zlibBody(source), TDoc::MaxEncodedTemplate);
    const QByteArray over = encodedOfSize(zlibBody(source), TDoc::MaxEncodedTemplate + 1);
    // Fixes the limit as a number, 1500 * 1024 bytes, so a change to the constant is noticed here.
    // A body of exactly this size still loads; one more byte is refused.
    ASSERT_EQ(atLimit.size(), 1536000);
    // Makes sure the longer body is still recognised as encoded, so that its size is the reason
    // for the refusal.
    ASSERT_TRUE(over.startsWith("eJz"));

    TDoc doc;
    EXPECT_TRUE(storeAndLoad(doc, Loader::Template, atLimit, sidecar));
    EXPECT_EQ(describe(*editor->document()), describe(source));

    // Without this the editor would still hold the source from the first load, and the check for
    // an empty document below would fail.
    editor->document()->clear();
    EXPECT_FALSE(storeAndLoad(doc, Loader::Template, over, sidecar));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板太大，请更换模板！")});
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
    EXPECT_EQ(describe(*editor->document()), describe(richtext::Document()));

    // Records have no limit.
    EXPECT_TRUE(storeAndLoad(doc, Loader::Record, over, sidecar));
    EXPECT_EQ(describe(*editor->document()), describe(source));
}

TEST_F(BodyFormat, DamagedEncodingIsReportedNotLoadedEmpty) {
    makeSource();
    TDoc doc;
    fillEditorWithOldContent(doc);
    const QStringList before = describe(*editor->document());
    // Begins like an encoded body but goes on with characters the codec cannot decode. The failure
    // must not pass for an empty body, because that would load successfully and wipe the editor.
    EXPECT_FALSE(storeAndLoad(doc, Loader::Record, QByteArray("eJz!!! not the codec's text"), sidecar));
    EXPECT_EQ(describe(*editor->document()), before);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病历解压缩失败！")});
}

TEST_F(BodyFormat, FailedReadLeavesTheEditorAsItWas) {
    TDoc doc;
    fillEditorWithOldContent(doc);
    const QStringList before = describe(*editor->document());
    db::Query drop(&mod->db->MainConnection);
    // With the table gone the query itself fails, which is a different case from a row whose body
    // cannot be read.
    drop.setSql("drop table EMR_SUBMB");
    ASSERT_TRUE(drop.exec());
    EXPECT_FALSE(doc.LoadSubTemplate(*editor, "S1"));
    EXPECT_EQ(describe(*editor->document()), before);
    EXPECT_NE(doc.FindKey("OLD"), nullptr);
    EXPECT_EQ(boxes->shown().size(), 1);  // the database object's own report
}

TEST_F(BodyFormat, ZlibStreamCutShortLoadsWhatItHolds) {
    makeSource();
    TDoc doc;
    QByteArray cut = zlibBody(source);
    cut.chop(4);  // the Adler-32 trailer
    // Only the checksum is missing and the compressed data is whole, so the result equals the
    // source and no message appears.
    EXPECT_TRUE(storeAndLoad(doc, Loader::Record, cut, sidecar));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(describe(*editor->document()), describe(source));
}

TEST_F(BodyFormat, RecordsOfficeReadsMedicalRecordsWithoutTheCodec) {
    makeSource();
    TDoc doc(TDoc::Options::RecordsOffice());
    EXPECT_EQ(doc.CodecLibrary, nullptr);
    const QString medical = putRow("EMR_BGBLB", {{"BLNR", zlibBody(source)}, {"ZSK", sidecar}});
    EXPECT_TRUE(doc.LoadRecord(*editor, medical, false));
    EXPECT_EQ(describe(*editor->document()), describe(source));
    // Its tree lists the nursing records too, and they open from their own table.
    const QString nursing = putRow("EMR_NURSEHULI", {{"BLNR", zlibBody(source)}, {"ZSK", sidecar}});
    // Emptied so that the second comparison cannot pass on what the medical record left behind.
    editor->document()->clear();
    EXPECT_TRUE(doc.LoadRecord(*editor, nursing, true));
    EXPECT_EQ(describe(*editor->document()), describe(source));
    EXPECT_FALSE(storeAndLoad(doc, Loader::Record, encodedBody(zlibBody(source)), sidecar));
    // With these options an encoded record gives the ordinary decompression message, not the one
    // about a missing library.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病历解压缩失败！")});
}

TEST_F(BodyFormat, TwoDocumentsEachHoldTheCodec) {
    makeSource();
    // Held by pointer so that it can be destroyed while the second document is still in use.
    auto first = std::make_unique<TDoc>();
    TDoc second;
    ASSERT_NE(first->CodecLibrary, nullptr);
    ASSERT_NE(second.CodecLibrary, nullptr);
    // Both documents share one handle and nothing else holds it, so the library lives as long as
    // the last document that uses it.
    EXPECT_EQ(second.CodecLibrary.use_count(), 2);
    first.reset();
    // Decoding has to work after the first document has let go of its share.
    EXPECT_TRUE(storeAndLoad(second, Loader::Template, encodedBody(zlibBody(source)), sidecar))
        << qPrintable(shownTexts().join("|"));
    EXPECT_EQ(describe(*editor->document()), describe(source));
}

}  // namespace
