// The element side-car: build and parse, and the readers' tolerance of older side-cars.
#include "tests/document/DocTestBase.h"

#include <QStringEncoder>
#include <functional>

namespace {

using namespace doctest;

// Checks how a TDoc turns its element groups into the XML side-car and reads them back. Some tests
// go the full circle, from AddKey through BuildXml and SidecarBytes into a second TDoc; others
// feed hand-written XML to the readers. Reading needs two calls in this order: SetSidecar loads
// the bytes into one of the DOM documents of DateXML, then ParseXml fills Groups from
// XMLDocument1, or ParseSubTemplateXml fills SubTemplateGroups from XMLDocument2.
class Sidecar : public SqliteDocTest {
protected:

    // Parses a side-car text into a fresh document.
    bool parse(TDoc& d, const QString& xml) {
        // ParseXml does not run on text that failed to load, so a false result can come from
        // either step; callers print or check LastError for the reason.
        return d.SetSidecar(d.DateXML->XMLDocument1, xml.toUtf8()) && d.ParseXml();
    }
};

TEST_F(Sidecar, GroupsAndElementsRoundTrip) {
    TDoc doc;
    doc.GUID = QStringLiteral("DOC-9");
    TDocKey plain;
    // Just the guid and the kind are set, so the round trip also covers fields left at their
    // defaults.
    plain.GUID = QStringLiteral("K-PLAIN");
    plain.kind = QStringLiteral("自由输入");
    doc.AddKey(fullKey("K-FULL"));
    doc.AddKey(plain);
    TDocKey group = fullKey("UID-05");
    group.kind = QStringLiteral("数据组");
    group.DateGroupNo = QStringLiteral("05");
    group.datevalue.clear();
    group.bdsvalues.clear();
    doc.AddKey(group);
    // Appended directly because AddKey cannot make a group without elements. The total of 3 shows
    // that the three AddKey calls gave two groups, so an added element does not necessarily open a
    // group of its own.
    doc.Groups.append(TDocGroup{QStringLiteral("G-EMPTY"), {}, {}, 0, {}});
    ASSERT_EQ(doc.Groups.size(), 3);
    ASSERT_TRUE(doc.BuildXml());

    TDoc back;
    ASSERT_TRUE(back.SetSidecar(back.DateXML->XMLDocument1, doc.SidecarBytes()));
    ASSERT_TRUE(back.ParseXml());
    EXPECT_EQ(back.GUID, "DOC-9");
    QList<TDocGroup> expected = doc.Groups;
    for (TDocGroup& g : expected) g.DataGroupID.clear();  // the side-car keeps only the guid
    EXPECT_EQ(back.Groups, expected);
}

// Element texts come from the record and may hold characters XML cannot: they are written
// as blanks (the writer would drop them), and the side-car always reads back.
TEST_F(Sidecar, TextsXmlCannotHoldComeBackAsBlanks) {
    TDoc doc;
    doc.GUID = QStringLiteral("D\x01");
    TDocKey k = fullKey("K");
    // XML 1.0 allows no control characters below the blank except tab, line feed and carriage
    // return, so \v has to be replaced before writing. One blank stands for one character, which
    // keeps the text length.
    k.resulttext = QStringLiteral("咳\v嗽");
    // This value and the next must survive unchanged: the end mark of a CDATA section, and a text
    // of nothing but blanks.
    k.DefineStr = QStringLiteral("]]>");
    k.SplitStr = QStringLiteral("   ");
    // The tab in the last value is legal XML, but by the XML rules a raw tab in an attribute is
    // read as a blank. It comes back as a tab only if it was written as a character reference.
    k.datevalue = {QStringLiteral("\x01"), QStringLiteral("换页\f"), QStringLiteral(" \t ")};
    doc.AddKey(k);
    ASSERT_TRUE(doc.BuildXml());

    TDoc back;
    ASSERT_TRUE(back.SetSidecar(back.DateXML->XMLDocument1, doc.SidecarBytes()));
    ASSERT_TRUE(back.ParseXml());
    EXPECT_EQ(back.GUID, "D ");
    ASSERT_EQ(back.Groups.size(), 1);
    ASSERT_EQ(back.Groups[0].Keys.size(), 1);
    const TDocKey& b = back.Groups[0].Keys[0];
    EXPECT_EQ(b.resulttext, QStringLiteral("咳 嗽"));
    EXPECT_EQ(b.DefineStr, QStringLiteral("]]>"));
    EXPECT_EQ(b.SplitStr, QStringLiteral("   "));
    EXPECT_EQ(b.datevalue, (QStringList{QStringLiteral(" "), QStringLiteral("换页 "), QStringLiteral(" \t ")}));
}

TEST_F(Sidecar, ElementAttributesAreWrittenInTheirOrder) {
    TDoc doc;
    doc.GUID = QStringLiteral("D");
    doc.AddKey(fullKey("K"));
    ASSERT_TRUE(doc.BuildXml());
    const QString text = QString::fromUtf8(doc.SidecarBytes());
    EXPECT_TRUE(text.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    // The equals sign here and the blank added in the search make each match a whole name: "
    // DateFiled=" does not hit DateFiledTimeFormate, and " TimeFormate=" is not found inside it
    // either.
    const QStringList order = {"GUID=", "DateGroupNo=", "IsMutile=", "kind=", "Must=", "DefineStr=", "DateFiled=",
                               "TimeFormate=", "DateFiledTimeFormate=", "SplitStr=", "BdsKind=", "fontname=",
                               "fontsize=", "fontcolor=", "ShowLine=", "resulttext="};
    // The blank after the tag name passes over <dategroup, whose own GUID would otherwise satisfy
    // the first search.
    const qsizetype date = text.indexOf("<date ");
    ASSERT_GT(date, 0);
    qsizetype at = date;
    for (const QString& name : order) {
        const qsizetype next = text.indexOf(" " + name, at);
        // An attribute that is absent, or stands before the previous one, gives -1 and fails here.
        // The next search then starts at the last character, so the names after it are reported
        // too.
        EXPECT_GT(next, at) << qPrintable(name);
        at = next;
    }
    EXPECT_TRUE(text.contains(R"(fontsize="-11")"));
    EXPECT_TRUE(text.contains(R"(fontcolor="16711680")"));
    EXPECT_TRUE(text.contains(R"(Must="true")"));
}

TEST_F(Sidecar, DocumentWithoutGroupsIsTheSkeletonRoot) {
    TDoc doc;
    doc.GUID = QStringLiteral("ONLY");
    ASSERT_TRUE(doc.BuildXml());
    const QDomElement root = doc.DateXML->XMLDocument1.documentElement();
    // The GUID is the root's sole attribute, so the writer adds nothing else to it.
    EXPECT_EQ(root.attributes().count(), 1);
    EXPECT_EQ(root.attribute("GUID"), "ONLY");
    EXPECT_TRUE(root.firstChild().isNull());
}

// A set of attributes that is enough for an element to parse, although several are empty. The
// cases append the optional ones or replace exact pieces such as Must="false", so the spelling
// here has to match those replacements.
const QString Required = QStringLiteral(
    R"(GUID="K" DateGroupNo="" kind="有备选项" Must="false" IsMutile="false" DefineStr="无" DateFiled="" )"
    R"(TimeFormate="" DateFiledTimeFormate="" SplitStr="、")");

// Both placeholders are filled in one arg call, so a percent sign with a digit inside the
// attributes would not be taken for a placeholder.
QString withDate(const QString& attributes, const QString& children = {}) {
    return QStringLiteral(R"(<emrdoc GUID="D"><dategroup GUID="G"><date %1>%2</date></dategroup></emrdoc>)")
        .arg(attributes, children);
}

struct ParseCase {
    const char* name;
    QString xml;
    std::function<void(const TDocKey&)> check;
};

TEST_F(Sidecar, ReadersTakeWhatOlderSidecarsHold) {
    const ParseCase cases[] = {
        {"no ShowLine ends the block", withDate(Required + R"( fontname="黑体")"),
         [](const TDocKey& k) {
             // ShowLine opens the block of optional attributes. Without it the fontname that is
             // present in the text stays unread.
             EXPECT_FALSE(k.ShowLine);
             EXPECT_TRUE(k.fontname.isEmpty());
         }},
        {"letters in fontsize end the block there",
         withDate(Required + R"( ShowLine="true" BdsKind="分数表达式" fontname="黑体" fontsize="大" fontcolor="255")"),
         [](const TDocKey& k) {
             EXPECT_TRUE(k.ShowLine);
             EXPECT_EQ(k.BdsKind, "分数表达式");
             EXPECT_EQ(k.fontname, "黑体");
             // The block is read in sequence and stops at the first size that is not a number:
             // fontname was taken before it, while the 255 of fontcolor is not reached and the
             // field stays 0.
             EXPECT_EQ(k.fontsize, 0);
             EXPECT_EQ(k.fontcolor, 0);
         }},
        {"an empty fontsize is passed over",
         withDate(Required + R"( ShowLine="false" BdsKind="" fontname="" fontsize="" fontcolor="255")"),
         [](const TDocKey& k) {
             EXPECT_EQ(k.fontsize, 0);
             // Unlike letters, an empty size does not stop the reading, so the colour behind it
             // still arrives.
             EXPECT_EQ(k.fontcolor, 255);
         }},
        {"booleans in any case or as numbers",
         withDate(QString(Required).replace(R"(Must="false")", R"(Must="True")").replace(R"(IsMutile="false")",
                                                                                        R"(IsMutile="-1")")),
         [](const TDocKey& k) {
             EXPECT_TRUE(k.Must);
             EXPECT_TRUE(k.IsMutile);
         }},
        {"unknown children are skipped",
         withDate(Required + R"( resulttext="甲")",
                  R"(<value values="x"/><datevalue values="甲"/><bdsvalues values="1"/><datevalue values="乙"/>)"),
         [](const TDocKey& k) {
             // The two datevalue entries keep their order although a bdsvalues entry stands
             // between them.
             EXPECT_EQ(k.datevalue, QStringList({"甲", "乙"}));
             EXPECT_EQ(k.bdsvalues, QStringList({"1"}));
             // resulttext is read although this text has no ShowLine, so it does not depend on
             // that block.
             EXPECT_EQ(k.resulttext, "甲");
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDoc doc;
        ASSERT_TRUE(parse(doc, c.xml)) << qPrintable(doc.LastError());
        ASSERT_EQ(doc.Groups.size(), 1);
        ASSERT_EQ(doc.Groups[0].Keys.size(), 1);
        c.check(doc.Groups[0].Keys[0]);
    }
}

TEST_F(Sidecar, MissingRequiredAttributeStopsTheParse) {
    TDoc doc;
    const QString xml = QStringLiteral(R"(<emrdoc GUID="D"><dategroup GUID="G1"><date %1/></dategroup>)"
                                       R"(<dategroup GUID="G2"><date GUID="K2" Must="true"/></dategroup></emrdoc>)")
                            .arg(Required);
    EXPECT_FALSE(parse(doc, xml));
    EXPECT_TRUE(doc.LastError().contains("DateGroupNo"));
    // G1 is complete and stays; G2 fails for want of DateGroupNo and is not added.
    ASSERT_EQ(doc.Groups.size(), 1);  // the groups read so far
    EXPECT_EQ(doc.Groups[0].guid, "G1");

    TDoc bad;
    // A boolean that is neither a known word nor a number fails the parse instead of counting as
    // false.
    EXPECT_FALSE(parse(bad, withDate(QString(Required).replace(R"(Must="false")", R"(Must="也许")"))));
}

TEST_F(Sidecar, EmptySidecarClearsGroupsAndKeepsTheGuid) {
    TDoc doc;
    doc.GUID = QStringLiteral("KEEP");
    doc.AddKey(fullKey("K"));
    // Empty bytes are accepted as a side-car without groups, whereas malformed text is refused
    // below.
    EXPECT_TRUE(doc.SetSidecar(doc.DateXML->XMLDocument1, QByteArray()));
    EXPECT_TRUE(doc.ParseXml());
    EXPECT_TRUE(doc.Groups.isEmpty());
    EXPECT_EQ(doc.GUID, "KEEP");
    EXPECT_FALSE(doc.SetSidecar(doc.DateXML->XMLDocument1, QByteArray("<not xml")));
}

TEST_F(Sidecar, SubTemplateSidecarLeavesGuidAndResultText) {
    TDoc doc;
    doc.GUID = QStringLiteral("REC");
    ASSERT_TRUE(doc.SetSidecar(doc.DateXML->XMLDocument2, withDate(Required + R"( resulttext="甲")").toUtf8()));
    ASSERT_TRUE(doc.ParseSubTemplateXml());
    EXPECT_EQ(doc.GUID, "REC");
    ASSERT_EQ(doc.SubTemplateGroups.size(), 1);
    // The text holds resulttext "甲" and the root GUID "D", yet neither reaches the document: a
    // sub-template supplies elements, not their results or an identity.
    EXPECT_TRUE(doc.SubTemplateGroups[0].Keys[0].resulttext.isEmpty());
    EXPECT_TRUE(doc.Groups.isEmpty());
}

TEST_F(Sidecar, SidecarInTheAnsiCodePageIsRead) {
    TDoc doc;
    // The XML carries no encoding declaration, so the reader has to find out by itself that the
    // bytes are not UTF-8. The Chinese kind checked below would be garbled otherwise.
    const QByteArray gbk = QStringEncoder("GBK").encode(withDate(Required));
    ASSERT_TRUE(doc.SetSidecar(doc.DateXML->XMLDocument1, gbk));
    ASSERT_TRUE(doc.ParseXml());
    EXPECT_EQ(doc.Groups[0].Keys[0].kind, "有备选项");
}

}  // namespace
