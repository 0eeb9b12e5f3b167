// RTF out and back in, and RTF written by another word processor.

#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/richtext/OfficeRtf.h"
#include "tests/richtext/SampleDocument.h"
#include "platform/richtext/StoredForm.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Finds the style of the first body text item containing `text`; the walk goes on to the end, and
// `no < 0` keeps the first hit. The text has to lie within one item, so a phrase whose style
// changes halfway is not found and the result is -1.
int styleWith(Document& doc, const QString& text) {
    int no = -1;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Text && doc.itemText(it).contains(text) && no < 0) no = it.styleNo;
    });
    return no;
}

// Null when the body has no table, so the tests assert the pointer before they use it. Where there
// are several tables, the first one the walk meets is kept.
QTextTable* firstTable(Document& doc) {
    QTextTable* t = nullptr;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Table && !t) t = doc.table(it);
    });
    return t;
}

// Selects from the first to the last position inside the cell. Qt's selectedText() gives a
// paragraph break as U+2029, not '\n', so comparing with a plain string suits cells of one
// paragraph.
QString cellText(QTextTable* t, int r, int c) {
    QTextCursor cc = t->cellAt(r, c).firstCursorPosition();
    cc.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cc.selectedText();
}

TEST(RtfTest, OurRtfReadBackKeepsTextFontsColoursParagraphsAndTables) {
    Document doc;
    TextStyle bold;
    bold.fontFamily = "黑体";
    bold.pointSize = 14;
    bold.bold = true;
    bold.color = QColor(255, 0, 0);
    const int b = doc.styles().appendTextStyle(bold);
    TextStyle italic;
    italic.fontFamily = "Arial";
    italic.italic = true;
    italic.background = QColor(255, 255, 0);
    const int i = doc.styles().appendTextStyle(italic);
    ParaStyle centred;
    centred.alignment = Qt::AlignHCenter;
    centred.leftIndent = 30;
    const int pc = doc.styles().appendParaStyle(centred);

    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "入院记录", b);
    doc.setParagraphStyle(c, pc);
    c.insertBlock();
    // insertBlock() carries the format of the block before it over to the new one, so without this
    // the second paragraph would be centred and indented as well.
    doc.setParagraphStyle(c, 0);
    doc.insertText(c, "主诉：", 0);
    // Braces and the backslash are RTF's own syntax. They come back as text only if the writer
    // escapes them and the reader undoes it.
    doc.insertText(c, "头痛{3}天\\", i);
    c.insertBlock();
    QTextTable* t = doc.insertTable(c, 2, 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
            doc.insertText(cc, QString("格%1%2").arg(r).arg(col), 0);
        }
    // Row 1, column 0, one row high and two columns wide: (1,0) now covers columns 0 and 1, while
    // (1,2) stays a cell of its own.
    t->mergeCells(1, 0, 1, 2);
    QTextCursor h(doc.part(Part::Header));
    doc.insertText(h, "某某医院", 0);
    PageSetup s = doc.pageSetup();
    s.orientation = PageSetup::Landscape;
    s.leftMm = 25;
    doc.setPageSetup(s);

    const QByteArray rtf = Rtf::save(doc);
    ASSERT_TRUE(Rtf::looksRtf(rtf));
    // With RTF_DUMP set, the RTF goes to stderr to be looked at by eye; the result of the test
    // doesn't change.
    if (qEnvironmentVariableIsSet("RTF_DUMP")) fprintf(stderr, "%s\n", rtf.constData());
    // A fresh document, so that whatever is found in it below has come out of the RTF.
    Document back;
    ASSERT_TRUE(Rtf::load(back, rtf).ok);
    const QString text = back.part(Part::Body)->toPlainText();
    // Only the start is compared, because the plain text goes on with the table's cells.
    EXPECT_TRUE(text.startsWith("入院记录\n主诉：头痛{3}天\\\n")) << text.toStdString();
    EXPECT_EQ(back.part(Part::Header)->toPlainText(), "某某医院");
    EXPECT_EQ(back.pageSetup().orientation, PageSetup::Landscape);
    // RTF measures in whole twips, 1440 to the inch: 25 mm is 1417.3 twips, and 1417 read back is
    // 24.994 mm. Hence a tolerance and not equality.
    EXPECT_NEAR(back.pageSetup().leftMm, 25, 0.1);

    const TextStyle& rb = back.styles().textStyle(styleWith(back, "入院"));
    EXPECT_EQ(rb.fontFamily, "黑体");
    EXPECT_EQ(rb.pointSize, 14);
    EXPECT_TRUE(rb.bold);
    EXPECT_EQ(rb.color, QColor(255, 0, 0));
    const TextStyle& ri = back.styles().textStyle(styleWith(back, "头痛"));
    EXPECT_TRUE(ri.italic);
    // The run before this one was bold; bold must end with its run and not leak into the next.
    EXPECT_FALSE(ri.bold);
    EXPECT_EQ(ri.fontFamily, "Arial");
    EXPECT_EQ(ri.background, QColor(255, 255, 0));
    // The block carries the number of its paragraph style in a user property of its format.
    // intProperty() gives 0 when the property is not there, so a lost style would show as style 0
    // failing the alignment check.
    const ParaStyle& rp = back.styles().paraStyle(back.part(Part::Body)->begin().blockFormat().intProperty(QTextFormat::UserProperty + 7));
    EXPECT_EQ(rp.alignment, Qt::AlignHCenter);
    EXPECT_NEAR(rp.leftIndent, 30, 0.1);

    QTextTable* bt = firstTable(back);
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->rows(), 2);
    EXPECT_EQ(bt->columns(), 3);
    EXPECT_EQ(cellText(bt, 0, 2), "格02");
    EXPECT_EQ(bt->cellAt(1, 0).columnSpan(), 2);
    // The cell after the merged one must still stand in column 2. A reader counting cells instead
    // of columns would put it in column 1.
    EXPECT_EQ(cellText(bt, 1, 2), "格12");
}

TEST(RtfTest, LoadingSomethingElseSaysSoAndReadingAddsOnlyNeededStyles) {
    Document doc;
    EXPECT_FALSE(Rtf::load(doc, "not rtf").ok);
    // Counted after the failed load, so the difference below comes from the second load alone.
    const int before = doc.styles().textStyleCount();
    ASSERT_TRUE(Rtf::load(doc, "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 \\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs22 "
                               "\\'d6\\'d0\\'ce\\'c4\\par \\b \\u27979?\\par}")
                    .ok);
    EXPECT_EQ(doc.part(Part::Body)->toPlainText(), "中文\n测");
    // 宋体 11 pt plain is style 0 itself; only the bold one is new.
    EXPECT_EQ(doc.styles().textStyleCount(), before + 1);
}

TEST(RtfTest, AFileWrittenByLibreOfficeLoadsWithItsTextAndTables) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        // A missing soffice normally skips the test; with this variable set it is a failure, so
        // such a run can't go green without having tried the conversion.
        if (qEnvironmentVariableIsSet("EMR_REQUIRE_PG")) FAIL() << "soffice is not installed";
        GTEST_SKIP() << "soffice is not installed";
    }
    const QString dir = fixtures::scratchDir();
    QString error;
    const QString rtf = officeRtfOf(soffice, dir, "note",
                                    "<html><head><meta charset=\"utf-8\"></head><body>"
                                    "<p><b>病程记录</b></p><p>患者<i>一般情况</i>良好。</p>"
                                    "<table border=\"1\"><tr><td>体温</td><td>36.5</td></tr><tr><td>脉搏</td><td>80</td></tr></table>"
                                    "<p>结束</p></body></html>", &error);
    // An empty path means that the conversion gave no file; `error` then says why.
    ASSERT_FALSE(rtf.isEmpty()) << error.toStdString();

    Document doc;
    ASSERT_TRUE(Rtf::loadFile(doc, rtf).ok);
    const QString text = doc.part(Part::Body)->toPlainText();
    EXPECT_TRUE(text.contains("病程记录")) << text.toStdString();
    // The italic words split this sentence into three runs. Finding it in one piece shows that
    // nothing was lost or put in between them.
    EXPECT_TRUE(text.contains("患者一般情况良好。")) << text.toStdString();
    EXPECT_TRUE(text.contains("结束"));
    EXPECT_TRUE(doc.styles().textStyle(styleWith(doc, "病程")).bold);
    EXPECT_TRUE(doc.styles().textStyle(styleWith(doc, "一般")).italic);
    QTextTable* t = firstTable(doc);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_EQ(cellText(t, 0, 0), "体温");
    EXPECT_EQ(cellText(t, 1, 1), "80");
}

// The font of the first character of `text` in the body.
QString fontOf(const Document& doc, const QString& text) {
    QString family;
    doc.walkItems(Part::Body, [&](const Item& it) {
        // The item must begin with `text`, not just contain it, so the callers also check that a
        // new run starts there. The result is empty when no item does.
        if (family.isEmpty() && it.kind == ItemKind::Text && doc.itemText(it).startsWith(text))
            family = doc.styles().textStyle(it.styleNo).fontFamily;
    });
    return family;
}

}  // namespace

TEST(RtfTest, SectionMarginsStandOverTheDocumentsAndPaperIsKeptAsItCanBeStored) {
    // The RTF is in twips and the expected values in millimetres: 720 twips is 12.7 mm, 1440 is
    // 25.4, 11906 is 210 and 16838 is 297. Where a case gives no left or top margin, 15 and 20 are
    // expected, unless the paper is too small for them.
    struct Case {
        const char* what;
        QByteArray page;
        // Width and height are those of the upright sheet. The landscape case has \paperw16838 and
        // \paperh11906 but expects 210 by 297, the turning being held by the orientation alone.
        double left, top, width, height;
        PageSetup::Orientation orientation;
    } cases[] = {
        {"document margins", "\\paperw11906\\paperh16838\\margl720\\margr720\\margt720\\margb720", 12.7, 12.7, 210, 297,
         PageSetup::Portrait},
        {"section margins over them", "\\paperw11906\\paperh16838\\margl720\\margr720\\margt720\\margb720\\sectd"
                                      "\\marglsxn1440\\margrsxn1440\\margtsxn1440\\margbsxn1440",
         25.4, 25.4, 210, 297, PageSetup::Portrait},
        {"a landscape page as it lies", "\\paperw16838\\paperh11906\\landscape\\margl720", 12.7, 20, 210, 297,
         PageSetup::Landscape},
        {"a section's paper", "\\paperw11906\\paperh16838\\sectd\\pgwsxn10318\\pghsxn14570", 15, 20, 182, 257,
         PageSetup::Portrait},
        {"paper too small to store", "\\paperw11906\\paperh500", 15, 5, 210, 20, PageSetup::Portrait},
        {"margins wider than the paper", "\\paperw11906\\paperh16838\\margl8000\\margr8000", 100, 20, 210, 297,
         PageSetup::Portrait},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        // The case's words go in ahead of the first paragraph. The checks below look at the page
        // alone, not at the text.
        ASSERT_TRUE(Rtf::load(doc, "{\\rtf1\\ansi" + k.page + "\\pard 正文\\par}").ok);
        const PageSetup& s = doc.pageSetup();
        EXPECT_NEAR(s.leftMm, k.left, 0.05);
        EXPECT_NEAR(s.topMm, k.top, 0.05);
        EXPECT_NEAR(s.paperWidthMm, k.width, 0.05);
        EXPECT_NEAR(s.paperHeightMm, k.height, 0.05);
        EXPECT_EQ(s.orientation, k.orientation);
        // What was read can be stored and comes back.
        Document stored;
        EXPECT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
        // Compared exactly and as a whole: what the import put right, such as 500 twips (8.8 mm)
        // of paper height raised to 20 mm, must already be a page that the stored form gives back
        // unchanged.
        EXPECT_EQ(stored.pageSetup(), s);
        // And our own RTF gives the same page again.
        Document again;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        // This way goes through whole twips again, so the millimetres may differ by a rounding.
        EXPECT_NEAR(again.pageSetup().leftMm, s.leftMm, 0.05);
        EXPECT_NEAR(again.pageSetup().paperWidthMm, s.paperWidthMm, 0.05);
        EXPECT_EQ(again.pageSetup().orientation, s.orientation);
    }
}

TEST(RtfTest, ChineseTextKeepsItsEastAsianFontThroughUsAndLibreOffice) {
    // As Word and LibreOffice write it: \\f for Latin text, \\af after \\dbch for Chinese.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}"
                           "{\\f1\\froman\\fcharset0 Times New Roman;}}"
                           "\\pard{\\rtlch\\af1\\ltrch\\hich\\af1\\dbch\\af0\\loch\\f1 Temp \\u20307?\\u28201? 36.5}\\par}";
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, rtf).ok);
    EXPECT_EQ(doc.part(Part::Body)->toPlainText(), QStringLiteral("Temp 体温 36.5"));
    // One run of the RTF has become three items here: Latin, Chinese, Latin. The third starts with
    // the space after the Chinese, which takes the Latin font, hence " 36" below.
    EXPECT_EQ(fontOf(doc, "Temp"), "Times New Roman");
    EXPECT_EQ(fontOf(doc, "体温"), QStringLiteral("黑体"));
    EXPECT_EQ(fontOf(doc, " 36"), "Times New Roman");

    // Our own writer has to give both fonts too, or the Chinese would come back in the Latin one.
    Document back;
    ASSERT_TRUE(Rtf::load(back, Rtf::save(doc)).ok);
    EXPECT_EQ(fontOf(back, "Temp"), "Times New Roman");
    EXPECT_EQ(fontOf(back, "体温"), QStringLiteral("黑体"));

    // The checks above need no other program, so they have run even where the rest is skipped.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        if (qEnvironmentVariableIsSet("EMR_REQUIRE_PG")) FAIL() << "soffice is not installed";
        GTEST_SKIP() << "soffice is not installed";
    }
    const QString dir = fixtures::scratchDir();
    ASSERT_TRUE(Rtf::saveFile(doc, dir + "/fonts.rtf"));
    QString error;
    // From RTF to RTF: LibreOffice reads what we wrote and writes it anew in its own way, and that
    // file must show the same text and fonts.
    const QString office = officeConvert(soffice, dir, dir + "/fonts.rtf", "rtf:Rich Text Format", &error);
    ASSERT_FALSE(office.isEmpty()) << error.toStdString();
    Document fromOffice;
    ASSERT_TRUE(Rtf::loadFile(fromOffice, office).ok);
    EXPECT_EQ(fromOffice.part(Part::Body)->toPlainText(), QStringLiteral("Temp 体温 36.5"));
    EXPECT_EQ(fontOf(fromOffice, "Temp"), "Times New Roman");
    EXPECT_EQ(fontOf(fromOffice, "体温"), QStringLiteral("黑体"));
}

TEST(RtfTest, AFileCutShortIsDamagedAndDeepNestingIsRefused) {
    const QByteArray whole = "{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}\\f0 \\u20013?\\u25991?\\par {\\b \\u26412?\\par}\\par}";
    struct Case {
        const char* what;
        QByteArray rtf;
        bool ok;
        // Part of the message expected from a refused file; left empty, and not looked at, where
        // the load succeeds.
        QString message;
    } cases[] = {
        {"whole", whole, true, {}},
        {"cut in a group", whole.left(whole.indexOf("\\u26412")), false, QStringLiteral("RTF 文件不完整")},
        {"cut before the last brace", whole.left(whole.size() - 1), false, QStringLiteral("RTF 文件不完整")},
        {"cut in a control word", whole.left(whole.indexOf("par") + 1), false, QStringLiteral("RTF 文件不完整")},
        {"100,000 nested groups", "{\\rtf1" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}", false,
         QStringLiteral("分组嵌套超过")},
        {"nesting as deep as allowed", "{\\rtf1" + QByteArray(998, '{') + "x" + QByteArray(998, '}') + "}", true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        // The deepest case that loads has 998 braces inside the outermost group, so 999 groups
        // open at once.
        const LoadResult r = Rtf::load(doc, k.rtf);
        EXPECT_EQ(r.ok, k.ok);
        if (!k.ok) {
            EXPECT_TRUE(r.message.contains(k.message)) << r.message.toStdString();
        }
    }
    // What could be read of a cut file is there for whoever wants it.
    Document cut;
    // The result is left unchecked on purpose of this step: the same cut is reported as damaged in
    // the table above, yet the paragraph before it must be in the document.
    Rtf::load(cut, whole.left(whole.indexOf("\\u26412")));
    EXPECT_TRUE(cut.part(Part::Body)->toPlainText().startsWith(QStringLiteral("中文")));
}

TEST(RtfTest, ARecordFromRtfHasTheLinesOfTheSameRecordFromTheStoredForm) {
    Document doc;
    sample::fillRecord(doc, 12);
    sample::addHeaderAndFooter(doc);
    Document fromRtf, fromStored;
    ASSERT_TRUE(Rtf::load(fromRtf, Rtf::save(doc)).ok);
    ASSERT_TRUE(StoredForm::load(fromStored, StoredForm::save(doc)).ok);
    // The loop below asks both documents for the same page numbers, so the test stops here if the
    // counts differ.
    ASSERT_EQ(fromRtf.pageCount(), fromStored.pageCount());
    // Keeps the comparison from passing on two documents that are equal because both are short or
    // empty.
    EXPECT_GE(fromRtf.pageCount(), 12);
    for (int page = 0; page < fromStored.pageCount(); ++page)
        EXPECT_EQ(sample::lineTexts(fromRtf, page), sample::lineTexts(fromStored, page)) << "page " << page + 1;
}
