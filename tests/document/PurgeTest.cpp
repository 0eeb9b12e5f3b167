// Purging keeps exactly the elements some item of header, footer or body carries.
#include "tests/document/DocTestBase.h"

#include <QTextCursor>

namespace {

using namespace doctest;

// Checks which elements PurgeUnusedKeys keeps, and how TDoc finds an element and picks a group for
// a new one. The purge tests build groups of bare guids, purge them against the editor's document
// and look at what is left.
class Purge : public SqliteDocTest {
protected:

    static TDocGroup group(const QString& guid, const QStringList& keys) {
        TDocGroup g;
        g.guid = guid;
        for (const QString& k : keys) {
            TDocKey key;
            key.GUID = k;
            g.Keys.append(key);
        }
        return g;
    }
    // Gives one "group:element" entry for each element in stored order, so a comparison checks
    // order too. A group without elements adds nothing here; a test that cares about empty groups
    // must look at Groups itself.
    static QStringList keysOf(const TDoc& d) {
        QStringList out;
        for (const TDocGroup& g : d.Groups)
            for (const TDocKey& k : g.Keys) out << g.guid + ":" + k.GUID;
        return out;
    }
};

TEST_F(Purge, KeepsExactlyTheCarriedElements) {
    richtext::Document& d = *editor->document();
    fillRecord(d);
    QTextCursor c(d.part(richtext::Part::Body));
    c.movePosition(QTextCursor::End);
    d.insertHLine(c, QStringLiteral("K-LINE"));  // a line at the top level shows no element

    TDoc doc;
    // K-NONE stands before and after K-TEXT, so a removal that skipped the entry after a removed
    // one, or dropped only the first match, would show. B loses both its elements and D has none
    // to begin with.
    doc.Groups = {group("A", {"K-NONE", "K-TEXT", "K-NONE"}), group("B", {"K-LINE", "K-TABLE"}),
                  group("C", {"K-HEAD", "K-FOOT", "K-PIC", "K-CELL", "K-NEST", "K-CHECK"}), group("D", {}),
                  group("E", {"K-NOTHING"})};
    doc.PurgeUnusedKeys(*editor);
    EXPECT_EQ(keysOf(doc), QStringList({"A:K-TEXT", "C:K-HEAD", "C:K-FOOT", "C:K-PIC", "C:K-CELL", "C:K-NEST",
                                        "C:K-CHECK"}));
}

TEST_F(Purge, UntaggedEditorLeavesNoGroups) {
    QTextCursor c(editor->document()->part(richtext::Part::Body));
    editor->document()->insertText(c, QStringLiteral("无元素"), 0);
    TDoc doc;
    doc.Groups = {group("A", {"K1"}), group("B", {"K2"})};
    // Nothing in the editor carries K1 or K2, and the emptied groups go as well instead of staying
    // behind as shells.
    doc.PurgeUnusedKeys(*editor);
    EXPECT_TRUE(doc.Groups.isEmpty());
}

TEST_F(Purge, SameGuidInTwoGroupsFindsTheEarlierOne) {
    TDoc doc;
    doc.Groups = {group("A", {"K"}), group("B", {"K"})};
    doc.Groups[0].Keys[0].DefineStr = QStringLiteral("前");
    doc.Groups[1].Keys[0].DefineStr = QStringLiteral("后");
    TDocKey k;
    ASSERT_TRUE(doc.GetKey("K", k));
    EXPECT_EQ(k.DefineStr, "前");
    // FindKey points into Groups itself, so its result holds only until the lists change; GetKey
    // fills the caller's own TDocKey.
    EXPECT_EQ(doc.FindKey("K"), &doc.Groups[0].Keys[0]);
    TDocKey untouched = fullKey("X");
    // A miss leaves the output argument as it was, so callers must test the return value and not
    // the content.
    EXPECT_FALSE(doc.GetKey("missing", untouched));
    EXPECT_EQ(untouched, fullKey("X"));
}

TEST_F(Purge, AddKeyJoinsTheGroupOfItsCode) {
    TDoc doc;
    TDocKey a, b, g;
    a.GUID = "A";
    b.GUID = "B";
    g.GUID = "G";
    g.DateGroupNo = "05";
    doc.AddKey(a);
    doc.AddKey(g);
    // B has no code and comes after G, yet joins A in the first group: the code decides, not the
    // group added to last.
    doc.AddKey(b);
    ASSERT_EQ(doc.Groups.size(), 2);
    EXPECT_EQ(doc.Groups[0].Keys.size(), 2);
    // AddKey creates the group here and gives it a guid of 32 characters.
    EXPECT_EQ(doc.Groups[0].guid.size(), 32);
    EXPECT_EQ(doc.Groups[1].DataGroupID, "05");
}

}  // namespace
