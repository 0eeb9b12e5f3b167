// What other word processors' RTF holds beside the paragraphs of its flow: list numbers,
// footnotes and endnotes, text boxes and frames. The document keeps them in its flow, its
// footnotes with their references.

#include "tests/richtext/RtfImportCheck.h"
#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/NoteBook.h"

#include <QTextBlock>

using namespace richtext;

namespace {

const QByteArray FlowHead = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}"
                        "{\\f1\\fnil\\fcharset2 Symbol;}}";

// The list table of a numbered list (1. / 1.1 / イ.) and a bulleted one, as Word writes it.
const QByteArray Lists =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc0\\levelstartat1\\levelfollow1{\\leveltext\\'03\\'00.\\'01;}{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}"
    "{\\listlevel\\levelnfc13\\levelstartat1\\levelfollow2{\\leveltext\\'02\\'02.;}{\\levelnumbers\\'01;}\\fi-360\\li2160}"
    "{\\listname ;}\\listid100}"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc23\\levelfollow0{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}"
    "\\f1\\fi-360\\li720}\\listid200}}"
    "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid200\\listoverridecount0\\ls2}}";

QStringList lines(const Document& doc) { return rtfimport::body(doc).split('\n'); }

const ParaStyle& paraOf(const Document& doc, int block) {
    return doc.styles().paraStyle(doc.part(Part::Body)->findBlockByNumber(block).blockFormat().intProperty(
        QTextFormat::UserProperty + 7));
}

}  // namespace

TEST(RtfFlow, ListNumbersAndBulletsAreKeptWithTheirIndents) {
    const struct {
        const char* what;
        QByteArray body;
        QStringList lines;
    } cases[] = {
        {"numbers the file writes (\\listtext)",
         "\\pard\\ls1\\fi-360\\li720{\\listtext\\pard\\plain 1.\\tab}One\\par"
         "\\pard\\ls1\\fi-360\\li720{\\listtext\\pard\\plain 2.\\tab}Two\\par",
         {"1.\tOne", "2.\tTwo"}},
        {"the paragraph's words after its number (as LibreOffice writes them)",
         "\\pard\\plain{\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls1 \\li720\\fi-360 One\\par", {" 1.\tOne"}},
        {"older numbers (\\pntext)", "\\pard\\fi-360\\li720{\\pntext\\f0 a)\\tab}{\\*\\pn\\pnlvlbody\\pnlcltr}One\\par", {"a)\tOne"}},
        {"numbers from the list table", "\\pard\\ls1\\ilvl0 One\\par\\pard\\ls1\\ilvl1 Sub\\par\\pard\\ls1\\ilvl1 Sub\\par"
                                        "\\pard\\ls1\\ilvl2 Kana\\par\\pard\\ls1\\ilvl2 Kana\\par\\pard\\ls1\\ilvl0 Two\\par"
                                        "\\pard\\ls1\\ilvl1 Sub\\par",
         {"1.\tOne", "1.1 Sub", "1.2 Sub", "イ.Kana", "ロ.Kana", "2.\tTwo", "2.1 Sub"}},
        {"bullets from the list table", "\\pard\\ls2 A\\par\\pard\\ls2 B\\par", {"•\tA", "•\tB"}},
        {"a heading's number of nothing but a tab (as LibreOffice writes one)",
         "\\pard\\ls9\\fi-360\\li720{\\listtext\\pard\\plain \\tab}Heading\\par", {"Heading"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        rtfimport::readWhole(doc, FlowHead + Lists + k.body + "}");
        EXPECT_EQ(lines(doc).join('|').toStdString(), k.lines.join('|').toStdString());
        EXPECT_NEAR(paraOf(doc, 0).leftIndent, 48, 0.1);
        EXPECT_NEAR(paraOf(doc, 0).firstIndent, -24, 0.1);
    }
}

TEST(RtfFlow, FootnotesGoWithTheirMarksAndEndnotesAtTheEndBelowALine) {
    const struct {
        const char* what;
        QByteArray body;
        QStringList lines;
        QStringList notes;  // each footnote's mark and text
    } cases[] = {
        {"as Word writes them",
         "\\aftnnrlc\\pard Body{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Foot.}text"
         "{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} End.}.\\par"
         "\\pard More{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Second.}\\par",
         {"Body\ufffctexti.", "More\ufffc", "", "i End."}, {"1:1 Foot.", "2:2 Second."}},
        {"as LibreOffice writes them",
         "\\ftnnar\\aftnnrlc\\pard Body{{\\super \\chftn{\\*\\footnote \\chftn\\pard\\plain \\li340\\fi-340 {\\tab Foot.}\n}}}"
         "\\par",
         {"Body\ufffc"}, {"1:1\tFoot."}},
        {"in a table cell",
         "\\trowd\\cellx3000\\cellx6000\\pard\\intbl A{\\super\\chftn}{\\footnote\\pard\\plain\\chftn  In cell.}\\cell B\\cell\\row"
         "\\pard After\\par",
         {"", "A\ufffc", "B", "After"}, {"1:1 In cell."}},  // (a table first has an empty paragraph before it)
        {"a mark of the writer's own", "\\pard See*{\\footnote\\pard\\plain * Own mark.}\\par", {"See*\ufffc"},
         {":* Own mark."}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        const rtfimport::Printed printed = rtfimport::readWhole(doc, FlowHead + k.body + "}");
        EXPECT_EQ(lines(doc).join('|').toStdString(), k.lines.join('|').toStdString());
        QStringList notes;
        for (const Document::Footnote& n : doc.footnotes()) notes << n.mark + ':' + n.text;
        EXPECT_EQ(notes.join('|').toStdString(), k.notes.join('|').toStdString());
        // Printed at the foot of the page, their text after the body's.
        const QString page = pdftext::squeezed(printed.pages.value(0));
        for (const Document::Footnote& n : doc.footnotes()) {
            const QString text = pdftext::squeezed(n.text);
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
            EXPECT_GT(page.indexOf(text), page.indexOf(pdftext::squeezed(k.lines.last()).remove(QChar(0xfffc))));
        }
        // A note's paragraph takes the format given after its mark.
        if (k.body.contains("\\li340")) {
            const auto* body = qobject_cast<const BodyLayout*>(doc.part(Part::Body)->documentLayout());
            QTextCursor c(doc.part(Part::Body));
            c.setPosition(doc.footnotes()[0].position + 1);
            const QTextDocument* note = body->notes()->document(c.charFormat());
            ASSERT_NE(note, nullptr);
            EXPECT_NEAR(note->begin().blockFormat().leftMargin(), 340 / 15.0, 0.1);
        }
        // The line between the text and its endnotes.
        bool line = false;
        doc.walkItems(Part::Body, [&](const Item& it) { line = line || it.kind == ItemKind::HLine; });
        EXPECT_EQ(line, k.body.contains("ftnalt"));
    }
}

TEST(RtfFlow, TextBoxesAndFramesAreReadIntoTheFlowOnce) {
    const QByteArray box = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright3000\\shpbottom1000{\\sp{\\sn shapeType}{\\sv 202}}"
                           "{\\sp{\\sn wzName}{\\sv Text Box 1}}{\\shptxt \\pard Boxed\\par}}"
                           "{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext\\pard Boxed\\par}}}}";
    const struct {
        const char* what;
        QByteArray body;
        QStringList lines;
    } cases[] = {
        {"a box at the start of its paragraph goes before it", "\\pard " + box + "Anchor\\par", {"Boxed", "Anchor"}},
        {"a box inside text goes after its paragraph", "\\pard Anchor " + box + "text\\par\\pard Next\\par",
         {"Anchor text", "Boxed", "Next"}},
        {"a box inside a field's result (as LibreOffice writes it)",
         "\\pard{\\field{\\*\\fldinst SHAPE }{\\fldrslt " + box + "}}Anchor\\par", {"Boxed", "Anchor"}},
        {"a box in a cell stays in its cell", "\\trowd\\cellx3000\\pard\\intbl Cell " + box + "\\cell\\row\\pard After\\par",
         {"", "Cell ", "Boxed", "After"}},
        {"a drawing object's text box (Word 95)", "\\pard{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext\\pard Old box\\par}}Anchor\\par",
         {"Old box", "Anchor"}},
        {"a positioned frame", "\\pard\\pvpg\\phpg\\posx1440\\posy1440\\absw2880 Framed\\par\\pard Flow\\par", {"Framed", "Flow"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        const rtfimport::Printed printed = rtfimport::readWhole(doc, FlowHead + k.body + "}");
        EXPECT_EQ(lines(doc).join('|').toStdString(), k.lines.join('|').toStdString());
        // Printed once: a box's text, not also its shape's result for readers without shapes.
        EXPECT_EQ(pdftext::squeezed(printed.pages.join(QString())).toStdString(),
                  pdftext::squeezed(k.lines.join(QString())).toStdString());
        // Where the box's text stands: in the cell or at the top level.
        int depth = -1;
        doc.walkItems(Part::Body, [&](const Item& it) {
            if (doc.itemText(it).contains(QStringLiteral("ox"))) depth = it.depth;
        });
        EXPECT_EQ(depth, k.body.contains("intbl") ? 1 : k.body.contains("ox") ? 0 : -1);
    }
}

TEST(RtfFlow, AListNumbersTabReachesTheParagraphsIndent) {
    Document doc;
    rtfimport::readWhole(doc, FlowHead + "\\pard\\fi-360\\li720{\\listtext 1.\\tab}One\\par\\pard\\fi-720\\li1440{\\listtext 1.1.\\tab}Sub\\par}");
    for (int block = 0; block < 2; ++block) {
        const QTextBlock b = doc.part(Part::Body)->findBlockByNumber(block);
        const QTextLine line = b.layout()->lineAt(0);
        const int letter = int(b.text().indexOf('\t')) + 1;
        EXPECT_NEAR(line.cursorToX(letter), block == 0 ? 48 : 96, 1) << b.text().toStdString();
    }
}
