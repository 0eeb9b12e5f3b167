// The text of other word processors' RTF: \bin data that is no text, the code page of
// each font, fields, special characters and hidden text, and its letters' spacing.

#include "tests/richtext/RtfImportCheck.h"

#include <QDate>

using namespace richtext;

namespace {

// For the tests that need only the body's text. It is a std::string so that a failed comparison
// prints the text itself.
std::string bodyOf(const QByteArray& rtf) {
    Document doc;
    rtfimport::readWhole(doc, rtf);
    return rtfimport::body(doc).toStdString();
}

}  // namespace

TEST(RtfText, BinDataIsNeverReadAsText) {
    // \binN is followed by one space and then N raw bytes, in which braces and backslashes mean
    // nothing. In the second case the nine bytes are `}}{\par{x`, and the brace after them closes
    // the group. In the third the twelve bytes include the first closing brace, leaving two for
    // the data and the object.
    const struct {
        const char* what;
        QByteArray rtf;
        const char* text;
        // Whether the file is expected to be complete. The count that runs past the end is the one
        // case that is not, and the text before it is kept all the same.
        bool whole;
    } cases[] = {
        {"in a destination we skip", "{\\rtf1\\ansi{\\*\\unknowndata\\bin15 MUST NOT IMPORT}Real text\\par}", "Real text",
         true},
        {"in the body, braces and backslashes in it",
         "{\\rtf1\\ansi Before {\\bin9 }}{\\par{x}after\\par}", "Before after", true},
        {"in an object's data", "{\\rtf1\\ansi{\\object\\objemb{\\*\\objdata\\bin12 {\\rtf1 MUST}}}Kept\\par}", "Kept",
         true},
        {"a count past the end of the file", "{\\rtf1\\ansi Kept\\par\\bin9999 MUST NOT IMPORT", "Kept", false},
        {"no count: a word of nothing", "{\\rtf1\\ansi Kept \\bin text\\par}", "Kept text", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        // Reads the file and gives the printed pages as well, so that the data is looked for in
        // the body and on paper.
        const rtfimport::Printed printed = rtfimport::readWhole(doc, k.rtf, k.whole);
        EXPECT_EQ(rtfimport::body(doc).toStdString(), k.text);
        // Both sides are squeezed, since the spacing of text taken from a PDF need not be that of
        // the document.
        EXPECT_EQ(pdftext::squeezed(printed.pages.join(QString())).toStdString(),
                  pdftext::squeezed(QString::fromLatin1(k.text)).toStdString());
    }
}

TEST(RtfText, TextIsDecodedByItsFontsCharacterSetThenTheFilesCodePage) {
    // Each font names its character set by \fcharset, except \f5, which gives a code page by \cpg.
    // The names alone would not tell how the bytes are to be read.
    const QByteArray fonts = "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fnil\\fcharset134 SimSun;}"
                             "{\\f2\\fnil\\fcharset136 MingLiU;}{\\f3\\fnil\\fcharset128 MS Mincho;}"
                             "{\\f4\\fnil\\fcharset129 Gulim;}{\\f5\\fswiss\\cpg1251 Arial;}"
                             "{\\f6\\ftech\\fcharset2 Symbol;}{\\f7\\fnil\\fcharset2 Wingdings;}}";
    const struct {
        const char* what;
        // `cpg` goes in before the font table. With \deff1 the default font is therefore named
        // before that font has been read.
        QByteArray cpg, body;
        const char* text;
    } cases[] = {
        {"GBK under a Western code page", "\\ansicpg1252", "\\f1 \\'bb\\'bc\\'d5\\'df\\'c9\\'f1\\'d6\\'be", "患者神志"},
        {"Big5, a trail byte written as it is", "\\ansicpg1252", "\\f2 \\'b1w\\'aa\\'cc", "患者"},
        {"Shift-JIS, a trail byte that is a backslash", "\\ansicpg1252", "\\f3 \\'95\\\\\\'8e\\'a6", "表示"},
        {"Hangul", "\\ansicpg1252", "\\f4 \\'c8\\'af\\'c0\\'da", "환자"},
        {"a font's own code page", "\\ansicpg1252", "\\f5 \\'c1\\'ee\\'eb\\'fc\\'ed\\'ee\\'e9", "Больной"},
        {"a Western font: the file's code page", "\\ansicpg936", "\\f0 \\'bb\\'bc\\'d5\\'df", "患者"},
        {"Western text", "\\ansicpg1252", "\\f0 caf\\'e9", "café"},
        {"the default font's (\\deff)", "\\ansicpg1252\\deff1", "\\'bb\\'bc\\'d5\\'df", "患者"},
        {"the symbol fonts' letters and bullets", "\\ansicpg1252", "\\f6 b\\'b1\\f7 \\'a7\\u61692?", "β±▪✓"},
        {"Chinese after \\dbch takes its East Asian font's set", "\\ansicpg1252",
         "\\loch\\f0\\dbch\\af1 \\'bb\\'bc\\'d5\\'df", "患者"},
        {"\\u characters among the bytes, each where it stands", "\\ansicpg1252",
         "\\f1 \\'bb\\'bc\\u32773?\\'c9\\'f1\\uc2\\u24535\\'d6\\'bex\\u21307\\'d2\\'bd", "患者神志x医"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(bodyOf("{\\rtf1\\ansi" + k.cpg + fonts + "\\pard " + k.body + "\\par}"), k.text);
    }
}

TEST(RtfText, FieldsKeepTheirResultExceptThoseWeComputeAndSpecialCharactersAreTheirs) {
    // Two pages, numbered in the footer as another word processor writes it.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\paperw11906\\paperh16838"
        "{\\footer\\pard\\qc Page {\\field{\\*\\fldinst {\\f0  PAGE }}{\\fldrslt 0}} of "
        "{\\field{\\*\\fldinst NUMPAGES \\\\* MERGEFORMAT}{\\fldrslt 1}}, \\chpgn, printed \\chdate\\par}"
        "\\pard {\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt Link text}} "
        "\\endash\\emdash\\bullet\\lquote x\\rquote\\ldblquote y\\rdblquote a\\~b c\\-d e\\_f{\\v hidden text} "
        "{\\field{\\*\\fldinst DATE \\\\@ \"yyyy-MM-dd\"}{\\fldrslt 1999-01-01}}\\par"
        "\\page second page\\par}";
    Document doc;
    // The results written in the page and date fields (0, 1 and 1999-01-01) differ from the right
    // ones, so the checks below can pass only if the fields are worked out anew. The hyperlink has
    // nothing to work out and keeps its result.
    const rtfimport::Printed printed = rtfimport::readWhole(doc, rtf);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // (Qt's plain text shows the no-break space as a space.)
    EXPECT_EQ(rtfimport::body(doc).section('\n', 0, 0).toStdString(),
              QStringLiteral("Link text –—•‘x’“y”a b c\u00add e\u2011f \ufffc").toStdString());
    // The loop below reads two pages, so a wrong count has to stop the test first.
    ASSERT_EQ(printed.pages.size(), 2);
    for (int page = 0; page < 2; ++page) {
        const QString text = pdftext::squeezed(printed.pages[page]);
        SCOPED_TRACE(text.toStdString());
        // The first arg() fills both places of %1, the page field and \chpgn. On the second page
        // this looks for `Page2of2,2,printed` and the date, without spaces because the text is
        // squeezed.
        EXPECT_TRUE(text.contains(QStringLiteral("Page%1of2,%1,printed%2").arg(page + 1).arg(today)));
        EXPECT_FALSE(text.contains(QStringLiteral("hidden")));
    }
    // The DATE field's date in the body of the first page, beside the footer's.
    EXPECT_EQ(pdftext::squeezed(printed.pages[0]).count(today), 2);
    EXPECT_FALSE(pdftext::squeezed(printed.pages[0]).contains(QStringLiteral("1999")));
}

// A form field shows what was chosen or typed in it, an embedded object the text its
// result gives, a locked field its result; the field's instruction and the object's data
// show nothing.
TEST(RtfText, FormFieldsAndObjectsShowTheirResults) {
    // \ffres counts the entries from 0: \ffres1 is `female`, although the written result is only
    // blanks. \ffres25 means that nothing was chosen, so \ffdefres0 gives `male`. For MACROBUTTON
    // the first word is the macro's name and the rest is the prompt, which must not appear twice
    // when a result repeats it.
    const struct {
        const char* what;
        QByteArray body;
        // The whole line is compared, so a field's name, an entry not chosen or an object's data
        // leaking into the text would fail the case.
        std::string text;
    } cases[] = {
        {"drop-down, second entry chosen",
         "{\\field{\\*\\fldinst {FORMDROPDOWN {\\*\\formfield{\\fftype2\\ffres1\\ffdefres0{\\*\\ffname Sex}"
         "{\\*\\ffl male}{\\*\\ffl female}}}}}{\\fldrslt {    }}}",
         "Sex: female."},
        {"drop-down, no choice: its default",
         "{\\field{\\*\\fldinst {FORMDROPDOWN {\\*\\formfield{\\fftype2\\ffres25\\ffdefres0{\\*\\ffl male}"
         "{\\*\\ffl female}}}}}{\\fldrslt }}",
         "Sex: male."},
        {"text field",
         "{\\field{\\*\\fldinst {FORMTEXT {\\*\\formfield{\\fftype0{\\*\\ffname Sex}{\\*\\ffdeftext none}}}}}"
         "{\\fldrslt unknown}}",
         "Sex: unknown."},
        {"embedded object",
         "{\\object\\objemb{\\*\\objclass Word.Document.8}\\objw2000\\objh300{\\*\\objdata 01050000}"
         "{\\result {\\pard\\plain unknown}}}",
         "Sex: unknown."},
        {"a template's prompt",
         "{\\field{\\*\\fldinst MACROBUTTON  None Enter your text here}}",
         "Sex: Enter your text here."},
        {"a prompt with a result written too",
         "{\\field{\\*\\fldinst MACROBUTTON NoMacro [type]}{\\fldrslt [type]}}",
         "Sex: [type]."},
        {"a macro button without words",
         "{\\field{\\*\\fldinst MACROBUTTON None}}",
         "Sex: ."},
        // A locked field is not worked out again: it shows its result.
        {"a locked date in a picture of its own",
         "{\\field\\fldlock{\\*\\fldinst  DATE \\\\@\"MM/dd/yy\" }{\\fldrslt 12/18/26}}",
         "Sex: 12/18/26."},
        {"a locked page number", "{\\field\\fldlock{\\*\\fldinst PAGE }{\\fldrslt 7}}", "Sex: 7."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The full stop comes after the field's last brace and shows that reading goes on properly
        // once the field is closed.
        EXPECT_EQ(bodyOf("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard Sex: " + c.body + ".\\par}"), c.text);
    }
}

// Text without a size, and text after \plain, is RTF's 12 pt.
TEST(RtfText, TextWithoutASizeIsTwelvePoint) {
    Document doc;
    // \fs40 is 20 pt. \plain inside the same group must go back to 12 pt, not to the 20 just set
    // nor to what held before the group by way of closing it.
    ASSERT_TRUE(Rtf::load(doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard plain {\\fs40 big \\plain after}\\par}").ok);
    std::vector<std::pair<std::string, double>> sizes;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind != ItemKind::Text) return;
        QTextCursor c(doc.part(Part::Body));
        c.setPosition(it.start);
        c.setPosition(it.start + it.length, QTextCursor::KeepAnchor);
        // Trimmed because the blanks between the words belong to the runs: the first item is
        // `plain ` with its space.
        sizes.emplace_back(c.selectedText().trimmed().toStdString(), doc.styles().textStyle(it.styleNo).pointSize);
    });
    // Comparing the whole list also checks that there are exactly three runs, in this order.
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, double>>{{"plain", 12}, {"big", 20}, {"after", 12}}));
}

// Letters spaced out or drawn together (\expndtw in twips, \expnd in quarter points) take
// LibreOffice's widths, Latin, Chinese and mixed (where Chinese meets Latin without a space,
// the gap between them too), and keep them through the stored form and our RTF: where
// LibreOffice 7.4 sets a word far along the line (its PDF under the programs' fonts,
// pdftotext's word boxes, the left margin at 56.8 pt).
TEST(RtfText, SpacedLettersStandWhereLibreOfficeSetsThem) {
    // The word looked for stands late in the line so that the spacing adds up. `more` has 25
    // characters before it: 10 twips is half a point, about 12.5 pt in all, and the table has
    // 190.10 against 177.87 without spacing.
    const QByteArray latin = "Enter your text here and more",
                     chinese = "\\u24739?\\u32773?\\u20027?\\u35785? \\u22836?\\u30171?\\u19977?\\u22825?",
                     mixed = "Enter \\u24739?\\u32773? text \\u20027?\\u35785? here",
                     joined = "Enter\\u24739?\\u32773?text\\u20027?\\u35785?here more";
    const QString more = QStringLiteral("more"), here = QStringLiteral("here"), ache = QStringLiteral("头痛三天");
    const struct {
        const char* what;
        QByteArray words;
        QString word;
        // The word's left edge in points from the edge of the paper, so the margin is part of it.
        double left;
    } cases[] = {
        {"not spaced, 11 pt", "\\fs22 " + latin, more, 177.87},
        {"2 twips, 10.5 pt", "\\fs21\\expndtw2 " + latin, more, 174.64},
        {"2 twips, 11 pt", "\\fs22\\expndtw2 " + latin, more, 180.16},
        {"2 twips, 12 pt", "\\fs24\\expndtw2 " + latin, more, 191.12},
        {"-2 twips, 11 pt", "\\fs22\\expndtw-2 " + latin, more, 175.39},
        {"10 twips, 11 pt", "\\fs22\\expndtw10 " + latin, more, 190.10},
        {"-10 twips, 10.5 pt", "\\fs21\\expndtw-10 " + latin, more, 159.94},
        {"-10 twips, 12 pt", "\\fs24\\expndtw-10 " + latin, more, 176.42},
        {"a quarter point", "\\fs22\\expnd1 " + latin, more, 183.86},
        {"a quarter point closer", "\\fs22\\expnd-1 " + latin, more, 171.60},
        {"quarter points, then twips", "\\fs22\\expnd0\\expndtw2 " + latin, more, 180.16},
        {"Chinese, 10 twips, 10.5 pt", "\\f1\\fs21\\expndtw10 " + chinese, ache, 103.97},
        {"Chinese, -10 twips, 11 pt", "\\f1\\fs22\\expndtw-10 " + chinese, ache, 101.12},
        {"Chinese, 2 twips, 12 pt", "\\f1\\fs24\\expndtw2 " + chinese, ache, 108.33},
        {"mixed, -2 twips, 10.5 pt", "\\fs21\\expndtw-2 " + mixed, here, 150.80},
        {"mixed, 2 twips, 11 pt", "\\fs22\\expndtw2 " + mixed, here, 158.30},
        {"mixed, 10 twips, 12 pt", "\\fs24\\expndtw10 " + mixed, here, 174.20},
        {"mixed without spaces, not spaced", "\\fs22 " + joined, more, 178.79},
        {"mixed without spaces, 10 twips", "\\fs22\\expndtw10 " + joined, more, 187.74},
        {"mixed without spaces, -10 twips", "\\fs22\\expndtw-10 " + joined, more, 171.79},
        {"mixed without spaces, 10 twips, 12 pt", "\\fs24\\expndtw10 " + joined, more, 198.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // \plain and \f0 come before the case's words, since they would undo a size, a spacing or
        // a font set earlier; the Chinese cases then change to \f1 themselves.
        const auto places = rtfimport::wordPlaces("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Liberation Sans;}"
                                                  "{\\f1\\fnil\\fcharset134 SimSun;}}\\paperw12240\\paperh15840\\margl1134"
                                                  "\\margr1134\\margt1134\\margb1134\\pard\\plain\\sa0\\f0" + c.words + "\\par}",
                                                  c.word);
        // There is one place for each of the three ways the text is taken, and the way is named on
        // failure. The tolerance is well below what 2 twips do to the Latin line (180.16 against
        // 177.87), so lost spacing shows there.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(places[i].left, c.left, 0.6) << rtfimport::Ways[i];
    }
}
