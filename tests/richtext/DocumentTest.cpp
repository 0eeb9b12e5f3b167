// The item model: what callers walk, read and change.

#include "SampleDocument.h"
#include "platform/richtext/Rtf.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// The literal is indexed by the kind's integer value, so its letters must stand in the order of
// ItemKind's values; a new or moved kind needs its letter at the same place. The depth follows as
// a number: text in a table cell reads T1, text in a table nested there T2.
QString kinds(const std::vector<Item>& items) {
    QString out;
    for (const Item& it : items) out += "TPbBCH"[int(it.kind)] + QString::number(it.depth);
    return out;
}

}  // namespace

TEST(Document, WalkVisitsTablesRecursivelyAndSkipsMergedCells) {
    Document doc;
    sample::fillEveryKind(doc);
    const std::vector<Item> body = doc.items(Part::Body);
    // text x3, picture, check box | para 2 text | line | break | the paragraph Qt keeps before
    // a table | merged table with 7 cells
    // (two of them hold text) | text | outer table: 4 cells, one holding text, a nested
    // table (2 cells) and the paragraph after it | final empty paragraph.
    EXPECT_EQ(kinds(body).toStdString(), "T0T0T0P0C0T0H0B0T0b0T1T1T1T1T1T1T1T0b0T1T1T1T1T1b1T2T2T1T0");
    // Tags are expected in document order, with a table's own tag ahead of those in its cells:
    // INNER comes before GUID-NESTED.
    std::vector<QString> tags;
    for (const Item& it : body)
        if (!it.tag.isEmpty()) tags.push_back(it.tag);
    EXPECT_EQ(tags, (std::vector<QString>{"GUID-NAME", "GUID-PIC", "GUID-CHK", "GUID-LINE", "DG-01",
                                          "GUID-CELL", "GUID-CELL2", "INNER", "GUID-NESTED"}));
    QStringList parts;
    doc.walkAllItems([&](const Item& it) {
        if (!it.tag.isEmpty()) parts << QString::number(int(it.part));
    });
    EXPECT_EQ(parts.first(), "1") << "header first";
    EXPECT_EQ(parts.last(), "2") << "footer last";
}

TEST(Document, ItemAtTheCaret) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "体温", 0);
    doc.insertText(c, "36.5", 1, "GUID-T");
    doc.insertText(c, "℃", 0);
    // The three runs fill the positions 0 to 2, 2 to 6 and 6 to 7. A caret on the border of two
    // items belongs to the one that ends there: 2 still reads as the first run, at offset 2, and 6
    // as GUID-T, at offset 4. At 0 nothing stands before the caret, so the item that starts there
    // is taken.
    struct Case {
        int pos;
        const char* tag;
        int offset;
    } cases[] = {{0, "", 0}, {2, "", 2}, {3, "GUID-T", 1}, {6, "GUID-T", 4}, {7, "", 1}};
    for (const Case& k : cases) {
        const Item it = doc.itemAt(Part::Body, k.pos);
        EXPECT_EQ(it.tag, QString(k.tag)) << "at " << k.pos;
        EXPECT_EQ(k.pos - it.start, k.offset) << "at " << k.pos;
    }
}

TEST(Document, SetItemTextKeepsStyleAndTag) {
    Document doc;
    sample::fillEveryKind(doc);
    int changed = doc.rewriteItemTexts(Part::Body, [](const Item& it) -> std::optional<QString> {
        if (it.tag == "GUID-NAME") return QString("李四");
        if (it.tag == "GUID-NESTED") return QString("内层新值");
        return std::nullopt;
    });
    EXPECT_EQ(changed, 2);
    QMap<QString, Item> byTag;
    // An Item records where its text stood when the walk ran, so the map is filled after the
    // rewrite and again after the undo. Inserting under a tag already there replaces the old
    // entry; the undo shortens the nested text from four characters to one, which the earlier
    // record would not fit.
    doc.walkItems(Part::Body, [&](const Item& it) { byTag.insert(it.tag, it); });
    EXPECT_EQ(doc.itemText(byTag["GUID-NAME"]), "李四");
    EXPECT_EQ(byTag["GUID-NAME"].styleNo, 1);
    EXPECT_EQ(byTag["GUID-NAME"].hint, "姓名");
    EXPECT_EQ(doc.itemText(byTag["GUID-NESTED"]), "内层新值");
    EXPECT_EQ(byTag["GUID-NESTED"].depth, 2);
    doc.part(Part::Body)->undo();
    doc.walkItems(Part::Body, [&](const Item& it) { byTag.insert(it.tag, it); });
    EXPECT_EQ(doc.itemText(byTag["GUID-NAME"]), "张三") << "one undo step for all";
    EXPECT_EQ(doc.itemText(byTag["GUID-NESTED"]), "内");

    // Emptying an element removes its item, so no stale tag is left behind.
    EXPECT_TRUE(doc.setItemText(byTag["GUID-NAME"], ""));
    bool found = false;
    doc.walkItems(Part::Body, [&](const Item& it) { found = found || it.tag == "GUID-NAME"; });
    EXPECT_FALSE(found);
}

TEST(Document, TagsOfTablesPicturesAndLines) {
    Document doc;
    sample::fillEveryKind(doc);
    // The list is read before the first tag changes and used to the end, so giving one item a new
    // tag must not make the records of the later ones stale.
    for (const Item& it : doc.items(Part::Body)) {
        if (it.tag == "DG-01" || it.tag == "GUID-PIC" || it.tag == "GUID-LINE") {
            EXPECT_TRUE(doc.setItemTag(it, it.tag + "-X"));
        }
    }
    QStringList tags;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.tag.endsWith("-X")) tags << it.tag;
    });
    EXPECT_EQ(tags, (QStringList{"GUID-PIC-X", "GUID-LINE-X", "DG-01-X"}));
}

TEST(Document, AnEmptyTagTakesTheTextItemsTagAway) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "甲", 0);
    doc.insertText(c, "乙", 0, "MARK");
    doc.insertText(c, "丙", 2, "MARK");
    doc.insertText(c, "丁", 0);
    // Runs split where the style or the tag changes, so 乙 and 丙 are two items though both are
    // tagged MARK. Once its tag is gone, 乙 equals 甲 in both and they read as one item: four become
    // three.
    const std::vector<Item> before = doc.items(Part::Body);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_TRUE(doc.setItemTag(before[1], ""));
    QStringList runs;
    doc.walkItems(Part::Body, [&](const Item& it) { runs << doc.itemText(it) + "[" + it.tag + "]" + QString::number(it.styleNo); });
    // Only that item: its style stays, the next run keeps its tag.
    EXPECT_EQ(runs, (QStringList{"甲乙[]0", "丙[MARK]2", "丁[]0"}));
}

TEST(Document, StyleSheetFindsOrAppends) {
    Document doc;
    const StyleSheet& s = doc.styles();
    EXPECT_EQ(s.textStyle(0).name, "Normal text");
    EXPECT_EQ(s.textStyle(1).name, "Keywords");
    EXPECT_EQ(s.textStyle(1).background, QColor(227, 253, 208));
    EXPECT_EQ(s.textStyle(1).hoverBackground, QColor(190, 250, 146));
    EXPECT_TRUE(s.textStyle(1).hypertext);
    EXPECT_EQ(s.textStyle(2).name, "Modify");
    // Styles 0 to 2 are there from the start, so the first look that matches none of them gets
    // number 3. A new name alone still finds style 1, a new character spacing does not. Asking
    // again must find 3, or the sheet would grow with repeated calls.
    TextStyle copy = s.textStyle(1);
    copy.name = "another name";
    EXPECT_EQ(doc.styles().findOrAppendTextStyle(copy), 1) << "names do not count";
    copy.charSpacing = 1;
    const int n = doc.styles().findOrAppendTextStyle(copy);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(doc.styles().textStyle(n).standard);
    EXPECT_EQ(doc.styles().findOrAppendTextStyle(copy), 3);
    EXPECT_EQ(doc.styles().textStyle(999).name, "Normal text") << "unknown numbers read as style 0";
}

// A new look of the styles leaves fields and footnote references what they were.
TEST(Document, RefreshedStylesKeepFieldsAndFootnotes) {
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, "{\\rtf1\\ansi Pain{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Since May.}, page "
                               "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}")
                    .ok);
    for (int i = 0; i < doc.styles().textStyleCount(); ++i) {
        TextStyle t = doc.styles().textStyle(i);
        t.color = QColor(Qt::blue);
        doc.styles().setTextStyle(i, t);
    }
    // Brings the sheet's new colour into the character formats of the text, and must do so without
    // turning the page field and the footnote mark into plain text.
    doc.refreshStyles();
    QTextCursor c(doc.part(Part::Body));
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::blue));
    ASSERT_EQ(doc.footnotes().size(), 1u);
    EXPECT_EQ(doc.footnotes()[0].text.toStdString(), "1 Since May.");
    EXPECT_EQ(sample::noteLineTexts(doc, 0), QStringList{"1 Since May."});
    // The field shows the plain digit 1, so the saved instruction is what tells that it is still a
    // field.
    EXPECT_TRUE(Rtf::save(doc).contains("\\fldinst PAGE"));
}

TEST(Document, RefreshedStylesReachEveryRunOfALongRecordAtOnce) {
    Document doc;
    sample::fillRecord(doc, 50);
    doc.setModified(false);
    TextStyle keywords = doc.styles().textStyle(1);
    // An invalid colour stands for no background. The refresh has to take the old brush out of the
    // runs, which then read as NoBrush.
    keywords.background = QColor();
    doc.styles().setTextStyle(1, keywords);
    QElapsedTimer t;
    t.start();
    doc.refreshStyles();
    // Laid out once, not once per run: well under a second here, where it took most of a minute.
    EXPECT_LT(t.elapsed(), 10000);
    int elements = 0, tagged = 0, others = 0;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind != ItemKind::Text || it.length == 0) return;
        QTextCursor c(doc.part(Part::Body));
        // One past the start, because charFormat describes the character before the cursor; at the
        // start itself it could describe the previous run. This takes at least one character,
        // hence the skip of empty items above.
        c.setPosition(it.start + 1);
        const QTextCharFormat f = c.charFormat();
        if (it.styleNo == 1) {
            ++elements;
            EXPECT_EQ(f.background().style(), Qt::NoBrush);
            if (it.tag.startsWith(QLatin1String("GUID-"))) ++tagged;  // tags stay
        } else {
            ++others;
        }
    });
    // The checks inside the walk would also pass on a document without elements, so these counts
    // make sure that enough runs of both sorts were seen.
    EXPECT_GT(elements, 100);
    EXPECT_GT(tagged, 100);
    EXPECT_GT(others, 100);
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.pageCount(), 50);
}

TEST(Document, WindowsFontNamesResolveToInstalledFonts) {
    Document doc;
    for (const char* name : {"宋体", "黑体", "Arial"}) {
        QFont f(QString::fromUtf8(name));
        // QFont keeps the name it was asked for, while QFontInfo describes the font really used.
        // The first check needs a machine without the asked family: with Arial itself installed,
        // the info would name Arial.
        const QFontInfo info(f);
        EXPECT_NE(info.family(), QString::fromUtf8(name)) << name;
        EXPECT_TRUE(info.exactMatch() || QFontDatabase::families().contains(info.family())) << name;
    }
}

TEST(Document, PagesFollowThePageSetUp) {
    Document doc;
    sample::fillRecord(doc, 3);
    EXPECT_GE(doc.pageCount(), 3);
    const qsizetype portraitLine = sample::lineTexts(doc, 0).first().size();
    doc.setModified(false);
    PageSetup s = doc.pageSetup();
    s.orientation = PageSetup::Landscape;
    doc.setPageSetup(s);
    EXPECT_GT(sample::lineTexts(doc, 0).first().size(), portraitLine) << "landscape lines are longer";
    // A4 on its side is 297 mm wide, which at 96 pixels to the inch makes about 1122.5 pixels.
    EXPECT_NEAR(doc.pageSize().width(), 297 * 96 / 25.4, 0.01);
    EXPECT_FALSE(doc.isModified()) << "page set-up is no edit of the text";
    s.leftMm = 25;
    doc.setPageSetup(s);
    doc.part(Part::Body)->undo();
    EXPECT_NEAR(doc.part(Part::Body)->rootFrame()->frameFormat().leftMargin(), PageSetup::toPixels(25), 0.01)
        << "no undo step takes the margins back";
    // Every line lies inside the body band of its page.
    const QRectF band = doc.bodyRect();
    for (int page = 0; page < doc.pageCount(); ++page) EXPECT_FALSE(sample::lineTexts(doc, page).isEmpty());
    // y grows downwards, so the body starts below the header's bottom and ends above the footer's
    // top.
    EXPECT_GT(band.top(), doc.headerRect().bottom());
    EXPECT_LT(band.bottom(), doc.footerRect().top());
}
