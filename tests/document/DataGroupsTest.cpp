// Data groups of a stay and of a typical case: building from the catalogue, reading and
// setting groups with sub-groups, loading into the list, storing, and two stays (or a stay
// and a typical case) never mixing their groups, on both engines.
#include "platform/os/ScratchFile.h"
#include "tests/document/DocTestBase.h"
#include "tests/document/DataGroupTestSupport.h"

#include "document/DataGroupXml.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QTextCursor>
#include <QTextTable>

using namespace doctest;

namespace {

// Gives empty bytes both for a missing file and for an empty one. All documents of a test share
// this one file, so it shows the last write, whichever document made it.
QByteArray workingFile() {
    QFile f(os::scratchFile(QStringLiteral("datagroup.xml")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the list as code=text joined by bars, in the list's own order. The filter drops entries
// but does not sort them, so expected strings must follow the list and not the order of the
// filter.
QString entries(const TDoc& doc, const QStringList& only = {}) {
    QStringList out;
    for (const TDoc::TDataGroupInfo& g : doc.DataGroups)
        if (only.isEmpty() || only.contains(g.DataGroupID)) out << g.DataGroupID + QLatin1Char('=') + g.DataGroupText;
    return out.join(QLatin1Char('|'));
}

// Each test starts from a seven-row catalogue in which some rows have no place in the tree, and
// checks texts by what is stored as well as by what a document holds in memory.
class DataGroupsTest : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        runSql(QStringLiteral("delete from Emr_DataGroup"));
        // G has sub-groups A and B; C is a sub-group of a sub-group and D names no group:
        // neither has a node. "1bad" cannot name an element.
        for (const auto& [id, name, parent, uid] :
             {std::tuple{"S.01", "主诉", "", "000001"}, std::tuple{"G", "体格检查", "", "000002"},
              std::tuple{"A", "一般情况", "G", "000003"}, std::tuple{"B", "专科情况", "G", "000004"},
              std::tuple{"C", "更细", "A", "000005"}, std::tuple{"D", "无主", "X", "000006"},
              std::tuple{"1bad", "坏代码", "", "000007"}})
            putRow(QStringLiteral("Emr_DataGroup"), {{"EMR_DataGroupID", id},
                                                     {"EMR_DataGroup", QString::fromUtf8(name)},
                                                     {"BelongDataGroupid", QString::fromUtf8(parent)},
                                                     {"UID", uid},
                                                     {"IsCustom", 0},
                                                     {"IsUse", 1}});
        // This is the current patient, which GetPatientDataGroupText reads. A document's own stay
        // is set separately and may differ, as the test with two stays shows.
        mod->ZhuYuanNo = QStringLiteral("Z1");
        mod->RuYuanCount = QStringLiteral("1");
    }

    // Reads the raw column without a TDoc in between, so a test can judge the stored XML itself.
    QString storedStay(const QString& zyh, int count) {
        return value(QStringLiteral("select DataGroupXML from EMR_DataGroupInfo where ZhuYuanNo = ? and RuYuanCount = ?"),
                     {zyh, count})
            .toString();
    }

    // A stay's stored group text, read back through a document of its own.
    QString stayText(const QString& zyh, const QString& count, const QString& code) {
        // A new document has nothing in memory, so what it returns has come from the database and
        // not from the document that stored it. The result of the load is not checked here; tests
        // about a failing load call it themselves.
        TDoc reader;
        reader.ZhuYuanNo = zyh;
        reader.RuYuanCount = count;
        reader.LoadPatientDataGroups();
        return reader.GetDataGroupText(code);
    }
};

TEST_P(DataGroupsTest, AnEmptyCatalogueBuildsRootAndHeaderOnly) {
    // Removes the rows SetUp has just put in. An empty catalogue is no error: the build still
    // succeeds and still writes the file.
    runSql(QStringLiteral("delete from Emr_DataGroup"));
    TDoc doc;
    doc.GUID = QStringLiteral("DOC-1");
    ASSERT_TRUE(doc.BuildDataGroupXml());
    EXPECT_TRUE(doc.DataGroups.isEmpty());
    EXPECT_FALSE(fixtures::openToOthers(os::scratchFile(QStringLiteral("datagroup.xml"))));
    QDomDocument file;
    ASSERT_TRUE(file.setContent(workingFile()));
    const QDomElement root = file.documentElement();
    // The root element carries the GUID of the document that built the file.
    EXPECT_EQ(root.attribute(QStringLiteral("Root")), QStringLiteral("DOC-1"));
    ASSERT_EQ(root.childNodes().count(), 1);
    const QDomElement info = root.firstChildElement();
    EXPECT_EQ(info.tagName(), QStringLiteral("datagroupinfo"));
    QStringList header;
    for (QDomElement c = info.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) header << c.tagName();
    // Joining the tag names checks the set of fields and their order in one comparison. The order
    // in the XML is not that of the struct, where mbkind comes second, ahead of sex and mbname.
    EXPECT_EQ(header.join(QLatin1Char(',')), QStringLiteral("keshiname,sex,mbname,mbkind,mbnamepy,peoplename,hospitalname"));
    EXPECT_EQ(doc.GetDataGroupText(QStringLiteral("S.01")), QString());
}

TEST_P(DataGroupsTest, BuildNestsTwoLevelsAndLeavesOutRowsWithoutAPlace) {
    TDoc doc;
    ASSERT_TRUE(doc.BuildDataGroupXml());
    QDomDocument file;
    ASSERT_TRUE(file.setContent(workingFile()));
    QStringList nodes;
    // Turns the tree into one line: top-level tags are parted by blanks and sub-groups follow
    // their group after slashes. The header's fields are left out, as they would drown the groups.
    for (QDomElement e = file.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString node = e.tagName();
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (e.tagName() != QLatin1String("datagroupinfo")) node += QLatin1Char('/') + c.tagName();
        nodes << node;
    }
    // S.01 has no child elements, while G holds its two sub-groups and then parenttext, the place
    // for its own text. C, D and 1bad appear nowhere.
    EXPECT_EQ(nodes.join(QLatin1Char(' ')), QStringLiteral("datagroupinfo S.01 G/A/B/parenttext"));
    const QDomElement g = file.documentElement().firstChildElement(QStringLiteral("G"));
    EXPECT_EQ(g.attribute(QStringLiteral("datagroup")), QStringLiteral("体格检查"));
    EXPECT_EQ(g.attribute(QStringLiteral("UID")), QStringLiteral("000002"));
    // The list holds the catalogue whose codes can name a node, every text empty.
    EXPECT_EQ(entries(doc), QStringLiteral("S.01=|G=|A=|B=|C=|D="));
    // An entry in the list does not mean that a text can be held: C and D are listed but have no
    // node. Setting a text on any of the three leaves nothing to read back.
    for (const char* code : {"C", "D", "1bad"}) {
        doc.SetDataGroupText(QString::fromUtf8(code), QStringLiteral("x,"));
        EXPECT_EQ(doc.GetDataGroupText(QString::fromUtf8(code)), QString()) << code;
    }
}

TEST_P(DataGroupsTest, AGroupWithSubGroupsReadsItsParentTextOrTheirs) {
    TDoc doc;
    doc.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    ASSERT_TRUE(doc.BuildDataGroupXml());
    doc.SetDataGroupText(QStringLiteral("A"), QStringLiteral("a,"));
    doc.SetDataGroupText(QStringLiteral("B"), QStringLiteral("b,"));
    // G has no text of its own yet, so its sub-groups' texts are joined in node order. No
    // separator is added: the commas belong to the texts, and "a," with "b," gives "a,b,".
    EXPECT_EQ(doc.GetDataGroupText(QStringLiteral("G")), QStringLiteral("a,b,"));
    EXPECT_EQ(doc.GetDataGroupText(QStringLiteral("A")), QStringLiteral("a,"));
    ASSERT_TRUE(doc.StorePatientDataGroups());
    ASSERT_TRUE(doc.LoadPatientDataGroups());
    // The loaded list puts G after its sub-groups, unlike the built one, where G comes before A
    // and B. Its entry holds the joined text.
    EXPECT_EQ(entries(doc, {"A", "B", "G"}), QStringLiteral("A=a,|B=b,|G=a,b,"));

    // A text of its own hides those of the sub-groups but does not remove them: A still reads
    // "a,", and the same holds after storing and loading.
    doc.SetDataGroupText(QStringLiteral("G"), QStringLiteral("x,"));
    EXPECT_EQ(doc.GetDataGroupText(QStringLiteral("G")), QStringLiteral("x,"));
    EXPECT_EQ(doc.GetDataGroupText(QStringLiteral("A")), QStringLiteral("a,"));
    ASSERT_TRUE(doc.StorePatientDataGroups());
    ASSERT_TRUE(doc.LoadPatientDataGroups());
    EXPECT_EQ(entries(doc, {"G"}), QStringLiteral("G=x,"));

    // Emptying the group's own text brings the joined one back, which works only because A and B
    // kept theirs.
    doc.SetDataGroupText(QStringLiteral("G"), QString());
    EXPECT_EQ(doc.GetDataGroupText(QStringLiteral("G")), QStringLiteral("a,b,"));
    // A group without sub-groups and without text loads as an empty entry.
    EXPECT_EQ(entries(doc, {"S.01"}), QStringLiteral("S.01="));
}

TEST_P(DataGroupsTest, TheHeaderIsNoGroup) {
    TDoc doc;
    // Gives the header field a real content, so an empty answer for keshiname below means the
    // header was passed over and not merely that it was blank.
    doc.DataGroupInfo.keshiname = QStringLiteral("内科");
    ASSERT_TRUE(doc.BuildDataGroupXml());
    // The bytes are compared with the file after all attempts, so a write into the header or into
    // G's parenttext would show.
    const QByteArray before = workingFile();
    for (const char* code : {"datagroupinfo", "keshiname", "parenttext"}) {
        EXPECT_EQ(doc.GetDataGroupText(QString::fromUtf8(code)), QString()) << code;
        doc.SetDataGroupText(QString::fromUtf8(code), QStringLiteral("x,"));
    }
    EXPECT_EQ(workingFile(), before);
}

TEST_P(DataGroupsTest, TextsWithCommasAndLineBreaksComeBackUnchanged) {
    // The delicate part is the CR LF next to a plain LF: here both must survive, whereas a text of
    // blanks only, in the next test, comes back with LF alone. Quotes, angle brackets and the
    // ampersand must not be read as markup.
    const QString text = QStringLiteral("第一行,\r\n第二行 \"引号\" <尖括号> & 符号,\n末行,");
    TDoc doc;
    doc.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    // No build comes before this. On a document that has just been given its stay, setting a text
    // has to provide the catalogue's nodes by itself.
    doc.SetDataGroupText(QStringLiteral("S.01"), text);
    ASSERT_TRUE(doc.StorePatientDataGroups());
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("S.01")), text);
}

// Record text may hold characters XML cannot: they are stored as blanks, and the stored
// document always parses. Texts of blanks only are kept.
TEST_P(DataGroupsTest, TextsXmlCannotHoldAreStoredAsBlanksAndBlankTextsAreKept) {
    // Replacement is one for one, so a text keeps its length: a lone surrogate, x and U+FFFE come
    // back as blank, x, blank. Tab, line feed and U+3000 are allowed in XML and stay. The CDATA
    // marks must come back literally, so they may not end or open a section in the stored text.
    const struct {
        const char* code;
        QString text, back;
    } cases[] = {
        {"S.01", QStringLiteral("甲\v乙"), QStringLiteral("甲 乙")},
        {"A", QStringLiteral("\x01"), QStringLiteral(" ")},
        {"B", QStringLiteral("换页\f,"), QStringLiteral("换页 ,")},
        {"G", QStringLiteral("a]]>b<![CDATA[c"), QStringLiteral("a]]>b<![CDATA[c")},
        {"S.01", QStringLiteral("   "), QStringLiteral("   ")},
        {"A", QStringLiteral("\t\n\u3000"), QStringLiteral("\t\n\u3000")},
        {"B", QStringLiteral(" \r\n "), QStringLiteral(" \n ")},  // the parser reads a blank CR as LF
        {"G", QString(QChar(0xD800)) + QStringLiteral("x\uFFFE"), QStringLiteral(" x ")},
    };
    for (const auto& c : cases) {
        // Shown as hex, since most of these characters cannot be seen in a failure message.
        SCOPED_TRACE(QString(c.text).toUtf8().toHex().toStdString());
        // Every pass uses the same stay, and each of the four codes comes twice. Without the
        // delete an earlier text could stand in the row when a later one was lost.
        runSql(QStringLiteral("delete from EMR_DataGroupInfo"));
        TDoc doc;
        doc.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
        doc.SetDataGroupText(QString::fromUtf8(c.code), c.text);
        ASSERT_TRUE(doc.StorePatientDataGroups());
        QDomDocument stored;
        // Parsed on its own first, so a broken document is told apart from a text that was merely
        // changed.
        EXPECT_TRUE(DataGroupXml::Parse(storedStay(QStringLiteral("Z1"), 1), stored, nullptr));
        EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QString::fromUtf8(c.code)), c.back);
    }

    // A typical case whose header name holds one.
    TDoc source;
    ASSERT_TRUE(source.BuildDataGroupXml());
    source.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("主诉\x02,"));
    // The header is filled after the build, so WriteDataGroupInfo has to carry it into the XML
    // that already exists. The empty braces leave the short code and the hospital blank.
    source.DataGroupInfo = {QStringLiteral("内科"), 0, QStringLiteral("男"), QStringLiteral("肺\v炎"), {},
                            QStringLiteral("张明"), {}};
    source.WriteDataGroupInfo(source);
    // The row is filed under the name passed here, which has no control character, while the
    // header inside the XML holds the other one. The load below finds the case by the passed name.
    ASSERT_TRUE(source.StoreTypicalCase(QStringLiteral("肺炎"), 0, QStringLiteral("内科")));
    TDoc shown;
    ASSERT_TRUE(shown.LoadTypicalCaseDataGroups(QStringLiteral("肺炎"), 0, QStringLiteral("内科")));
    EXPECT_EQ(DataGroupXml::HeaderValue(shown.DateXML->XMLDocumentDataGroup, QStringLiteral("mbname")),
              QStringLiteral("肺 炎"));
    EXPECT_EQ(shown.GetDataGroupText(QStringLiteral("S.01")), QStringLiteral("主诉 ,"));
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_P(DataGroupsTest, AStayWithoutRowReadsEmptyAndLoadsNothing) {
    TDoc doc;
    // The temporary closes at the end of the statement and leaves an empty file behind, so any
    // write by the load would show in the check below.
    ASSERT_TRUE(QFile(os::scratchFile(QStringLiteral("datagroup.xml"))).open(QIODevice::WriteOnly));
    doc.ZhuYuanNo = QStringLiteral("Z1");
    // A stay without a row is a normal state and counts as success, unlike a row that cannot be
    // parsed.
    ASSERT_TRUE(doc.LoadPatientDataGroups());
    EXPECT_TRUE(doc.DataGroups.isEmpty());
    EXPECT_TRUE(workingFile().isEmpty());
    EXPECT_EQ(doc.GetPatientDataGroupText(QStringLiteral("S.01")), QString());
    // The read before this had an effect: with no row to read, the document took on the catalogue
    // with empty texts and wrote the working file, which the load alone had not done.
    EXPECT_EQ(entries(doc), QStringLiteral("S.01=|G=|A=|B=|C=|D="));
    EXPECT_TRUE(workingFile().contains("<S.01"));
}

TEST_P(DataGroupsTest, StoringInsertsTheRowOnceAndThenChangesIt) {
    TDoc doc;
    doc.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    doc.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("咳嗽,"));
    ASSERT_TRUE(doc.StorePatientDataGroups());
    doc.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("发热,"));
    // The second store meets the row made by the first and must change it. One row with the later
    // text rules out both a duplicate and a lost update.
    ASSERT_TRUE(doc.StorePatientDataGroups());
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupInfo")), 1);
    EXPECT_EQ(doc.GetPatientDataGroupText(QStringLiteral("S.01")), QStringLiteral("发热,"));
}

TEST_P(DataGroupsTest, TwoStaysNeverMixTheirGroups) {
    TDoc first, second;
    first.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    second.SetPatient(QStringLiteral("Z2"), QStringLiteral("1"));
    first.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("甲,"));
    // Both documents use the same code in different stays, so a mix-up would replace one text by
    // the other instead of merely adding one.
    second.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("乙,"));
    second.SetDataGroupText(QStringLiteral("A"), QStringLiteral("乙体检,"));
    // The second document wrote the shared working file last.
    ASSERT_TRUE(first.StorePatientDataGroups());
    ASSERT_TRUE(second.StorePatientDataGroups());
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("S.01")), QStringLiteral("甲,"));
    // Only the second document set A. A text here would mean that the first had stored the shared
    // file's content instead of its own.
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("A")), QString());
    EXPECT_EQ(stayText(QStringLiteral("Z2"), QStringLiteral("1"), QStringLiteral("S.01")), QStringLiteral("乙,"));

    // Reading the current patient's groups leaves what the document holds for its own stay.
    mod->ZhuYuanNo = QStringLiteral("Z2");
    // The first document belongs to Z1, but this call follows the data module, now at Z2, and so
    // reads the other stay's text.
    EXPECT_EQ(first.GetPatientDataGroupText(QStringLiteral("A")), QStringLiteral("乙体检,"));
    first.SetDataGroupText(QStringLiteral("B"), QStringLiteral("新,"));
    // Stores after that read, when the document must still hold and write Z1. B joins the stored
    // texts, S.01 stays, and the text of Z2 just read must not turn up under A.
    ASSERT_TRUE(first.StorePatientDataGroups());
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("B")), QStringLiteral("新,"));
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("S.01")), QStringLiteral("甲,"));
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("A")), QString());
    EXPECT_EQ(stayText(QStringLiteral("Z2"), QStringLiteral("1"), QStringLiteral("A")), QStringLiteral("乙体检,"));
}

TEST_P(DataGroupsTest, ATypicalCaseShownOnAPageNeverReachesTheStay) {
    TDoc page;
    page.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    page.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("本人,"));
    ASSERT_TRUE(page.StorePatientDataGroups());

    // A typical case stored from another document.
    TDoc source;
    ASSERT_TRUE(source.BuildDataGroupXml());
    source.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("典型主诉,"));
    source.SetDataGroupText(QStringLiteral("A"), QStringLiteral("典型体检,"));
    // The values go in the order of the struct: keshiname, mbkind, sex, mbname, mbnamepy,
    // peoplename, hospitalname.
    source.DataGroupInfo = {QStringLiteral("内科"), 1, QStringLiteral("男"), QStringLiteral("肺炎"), QStringLiteral("fy"),
                            QStringLiteral("张明"), QStringLiteral("某医院")};
    // Name, kind and department together find a case, so the load below has to pass the same
    // three.
    ASSERT_TRUE(source.StoreTypicalCase(QStringLiteral("肺炎"), 1, QStringLiteral("内科")));

    ASSERT_TRUE(page.LoadTypicalCaseDataGroups(QStringLiteral("肺炎"), 1, QStringLiteral("内科")));
    // From here the list shows the case and no longer the stay, which is where the two could be
    // mixed.
    EXPECT_EQ(entries(page, {"S.01", "A"}), QStringLiteral("S.01=典型主诉,|A=典型体检,"));
    // Set while the case is on show, this text must still go to the stay. Its row then holds the
    // old S.01 and the new B, and nothing of the case's S.01 or A.
    page.SetDataGroupText(QStringLiteral("B"), QStringLiteral("选中文字,"));
    ASSERT_TRUE(page.StorePatientDataGroups());
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("S.01")), QStringLiteral("本人,"));
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("A")), QString());
    EXPECT_EQ(stayText(QStringLiteral("Z1"), QStringLiteral("1"), QStringLiteral("B")), QStringLiteral("选中文字,"));
}

TEST_P(DataGroupsTest, AStaySavedAsATypicalCaseKeepsTheNewHeaderAndTheTableTexts) {
    TDoc stay;
    stay.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    stay.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("咳嗽,"));
    ASSERT_TRUE(stay.StorePatientDataGroups());

    // The tables of the page are collected into a fresh document, then the stay's texts
    // are copied over it.
    TDoc page;
    page.SetPatient(QStringLiteral("Z1"), QStringLiteral("1"));
    // The header is filled before the build this time, so the build itself writes it into the XML
    // and no separate WriteDataGroupInfo is called.
    page.DataGroupInfo = {QStringLiteral("内科"), 0, QStringLiteral("通用"), QStringLiteral("咳嗽待查"), {},
                          QStringLiteral("张明"), {}};
    ASSERT_TRUE(page.BuildDataGroupXml());
    page.SetDataGroupText(QStringLiteral("A"), QStringLiteral("表格,"));
    // The read happens while the fresh document is half filled and concerns the same stay. If it
    // put the stored groups in place of the fresh ones, the table text in A and the new header
    // would be gone, which the checks on the loaded case would show.
    page.SetDataGroupText(QStringLiteral("S.01"), page.GetPatientDataGroupText(QStringLiteral("S.01")));
    ASSERT_TRUE(page.StoreTypicalCase(QStringLiteral("咳嗽待查"), 0, QStringLiteral("内科")));

    TDoc shown;
    ASSERT_TRUE(shown.LoadTypicalCaseDataGroups(QStringLiteral("咳嗽待查"), 0, QStringLiteral("内科")));
    EXPECT_EQ(entries(shown, {"S.01", "A"}), QStringLiteral("S.01=咳嗽,|A=表格,"));
    EXPECT_EQ(DataGroupXml::HeaderValue(shown.DateXML->XMLDocumentDataGroup, QStringLiteral("mbname")),
              QStringLiteral("咳嗽待查"));
}

TEST_P(DataGroupsTest, ATypicalCaseKeepsItsHeaderAndGroups) {
    TDoc doc;
    ASSERT_TRUE(doc.BuildDataGroupXml());
    doc.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("咳嗽,"));
    doc.DataGroupInfo = {QStringLiteral("内科"), 0, QStringLiteral("女"), QStringLiteral("感冒"), QStringLiteral("gm"),
                         QStringLiteral("张明"), QStringLiteral("某医院")};
    ASSERT_TRUE(doc.StoreTypicalCase(QStringLiteral("感冒"), 0, QStringLiteral("内科")));
    // Storing again under the same name, kind and department changes the existing row, so the
    // count stays at one.
    ASSERT_TRUE(doc.StoreTypicalCase(QStringLiteral("感冒"), 0, QStringLiteral("内科")));
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 1);
    // Joins four columns so that one comparison checks them all, along with each value having
    // landed in its own column.
    EXPECT_EQ(value(QStringLiteral("select datagroupmbsex || datagroupmbnamepy || datagroupmbpeoplename || "
                                   "datagroupmbhospitalname from EMR_DataGroupMB"))
                  .toString(),
              QStringLiteral("女gm张明某医院"));

    // A header change touches the header only.
    TDoc other;
    ASSERT_TRUE(other.LoadTypicalCaseDataGroups(QStringLiteral("感冒"), 0, QStringLiteral("内科")));
    // Changing the fields alone does not reach the XML; the WriteDataGroupInfo call below does
    // that and writes the working file as well.
    other.DataGroupInfo.mbname = QStringLiteral("重感冒");
    other.DataGroupInfo.mbkind = 1;
    other.WriteDataGroupInfo(other);
    const QDomDocument& xml = other.DateXML->XMLDocumentDataGroup;
    EXPECT_EQ(DataGroupXml::HeaderValue(xml, QStringLiteral("mbname")), QStringLiteral("重感冒"));
    EXPECT_EQ(DataGroupXml::HeaderValue(xml, QStringLiteral("mbkind")), QStringLiteral("1"));
    EXPECT_EQ(other.GetDataGroupText(QStringLiteral("S.01")), QStringLiteral("咳嗽,"));
    EXPECT_TRUE(QString::fromUtf8(workingFile()).contains(QStringLiteral("重感冒")));

    // The changed properties go into the stored row, its name included.
    ASSERT_TRUE(other.UpdateTypicalCase(QStringLiteral("感冒"), 0, QStringLiteral("内科")));
    EXPECT_EQ(count(QStringLiteral("EMR_DataGroupMB")), 1);
    EXPECT_EQ(value(QStringLiteral("select datagroupmbname from EMR_DataGroupMB where datagroupmbkind = 1")).toString(),
              QStringLiteral("重感冒"));
    // The old key no longer finds a row. The update then reports this and answers false instead of
    // inserting a new one.
    EXPECT_FALSE(other.UpdateTypicalCase(QStringLiteral("感冒"), 0, QStringLiteral("内科")));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("典型病例“感冒”已不存在！")});

    // The name is the old one and the kind the new one, a pair that was not stored at any time.
    // The failed load must also empty the list, so that the groups of the case loaded before do
    // not remain.
    EXPECT_FALSE(other.LoadTypicalCaseDataGroups(QStringLiteral("感冒"), 1, QStringLiteral("内科")));
    EXPECT_TRUE(other.DataGroups.isEmpty());
}

TEST_P(DataGroupsTest, AMalformedStoredDocumentIsReported) {
    // Neither element is closed, so the text cannot be parsed although the row exists.
    putRow(QStringLiteral("EMR_DataGroupInfo"), {{"ZhuYuanNo", "Z1"}, {"RuYuanCount", 1}, {"DataGroupXML", "<emrdoc><S.01>"}});
    TDoc doc;
    doc.ZhuYuanNo = QStringLiteral("Z1");
    EXPECT_FALSE(doc.LoadPatientDataGroups());
    ASSERT_EQ(shownTexts().size(), 1);
    // Only the start is compared, leaving room for details after it.
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("数据组内容不是有效的XML")));
    // Nothing read, so nothing can be stored over the row.
    doc.SetDataGroupText(QStringLiteral("S.01"), QStringLiteral("x,"));
    EXPECT_FALSE(doc.StorePatientDataGroups());
    // The row must still hold the very bytes put in, since a failed read may not lead to the loss
    // of what could not be read.
    EXPECT_EQ(storedStay(QStringLiteral("Z1"), 1), QStringLiteral("<emrdoc><S.01>"));
}

EMR_DOC_BOTH_ENGINES(DataGroupsTest);

// A code becomes the tag name of its node, so it must be a usable XML name. A colon is refused
// too, as it would part a namespace prefix from the name. The tags datagroupinfo and parenttext
// are well formed but already taken by the header and by a group's own text.
TEST(DataGroupCodeTest, OnlyXmlNamesAreCodes) {
    const struct {
        const char* code;
        bool valid;
    } cases[] = {{"S.01", true},   {"主诉", true},          {"_x-1", true},       {"1.01", false}, {"", false},
                 {"a b", false},   {"<a>", false},          {"a/b", false},       {"x:y", false},  {"datagroupinfo", false},
                 {"parenttext", false}, {"S.01\"", false}};
    for (const auto& c : cases) EXPECT_EQ(TDoc::IsValidDataGroupCode(QString::fromUtf8(c.code)), c.valid) << c.code;
}

TEST(DataGroupListTest, KeepDataGroupsKeepsOrderAndDropsNeighbours) {
    TDoc doc;
    // Fills the code and leaves the other fields empty, as codes are all that is compared here.
    auto entry = [](const char* id) { return TDoc::TDataGroupInfo{QString::fromUtf8(id), {}, {}, {}, {}}; };
    doc.DataGroups = {entry("A"), entry("B"), entry("C"), entry("D")};
    // B and C stand side by side and both must go. A loop that removes one entry and then steps on
    // would pass over C.
    doc.KeepDataGroups({QStringLiteral("A"), QStringLiteral("D")});
    EXPECT_EQ(entries(doc), QStringLiteral("A=|D="));
    doc.KeepDataGroups({QStringLiteral("X")});
    EXPECT_TRUE(doc.DataGroups.isEmpty());
}

// These cases are not parameterised, so they run once and not for each engine.
class FindDataGroupElementTest : public SqliteDocTest {};

TEST_F(FindDataGroupElementTest, FindsElementsTwoTablesDeepButNotInTheHeader) {
    TDoc doc;
    doc.AddKey(dataGroupKey(QStringLiteral("G1"), QStringLiteral("S.01")));
    doc.AddKey(dataGroupKey(QStringLiteral("G2"), QStringLiteral("S.02")));
    richtext::Document& d = *editor->document();
    QTextCursor h(d.part(richtext::Part::Header));
    // The element of S.02 stands in the page header and nowhere else, so finding it would mean
    // that the search had left the body.
    d.insertText(h, QStringLiteral("页眉"), 1, QStringLiteral("G2"));
    QTextCursor c(d.part(richtext::Part::Body));
    d.insertText(c, QStringLiteral("正文"), 0);
    c.insertBlock();
    QTextTable* outer = d.insertTable(c, 1, 1);
    QTextCursor oc = outer->cellAt(0, 0).firstCursorPosition();
    // The second table sits in the only cell of the first, so the element is reached only if the
    // search goes down into tables within tables.
    QTextTable* inner = d.insertTable(oc, 1, 1);
    QTextCursor ic = inner->cellAt(0, 0).firstCursorPosition();
    d.insertText(ic, QStringLiteral("主诉"), 1, QStringLiteral("G1"));

    doc.FindDataGroupElement(*editor, QStringLiteral("S.01"));
    EXPECT_TRUE(doc.HasDataGroupElement);
    // Asked straight after a hit, so the flag must be set anew by each search and not merely
    // raised when something is found.
    doc.FindDataGroupElement(*editor, QStringLiteral("S.02"));
    EXPECT_FALSE(doc.HasDataGroupElement);
    // No key is bound to S.03 at all, unlike S.02, whose key exists but has no element in the
    // body.
    doc.FindDataGroupElement(*editor, QStringLiteral("S.03"));
    EXPECT_FALSE(doc.HasDataGroupElement);
}

}  // namespace
