// What other word processors' RTF holds beside the paragraphs of its flow: list numbers,
// footnotes and endnotes, text boxes and frames. The document keeps them in its flow, its
// footnotes with their references and its floating text boxes (and pictures placed in them)
// on anchors of their own.

#include "tests/richtext/RtfImportCheck.h"
#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/PagePainter.h"
#include "platform/richtext/impl/StoredTags.h"

#include <QImage>
#include <QPainter>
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
        {"a box in a cell stays in its cell, floating or not",
         "\\trowd\\cellx3000\\pard\\intbl Cell " + QByteArray(box).replace("\\shpinst", "\\shpinst\\shpwr3") +
             "\\cell\\row\\pard After\\par",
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

namespace {

// The floating boxes' anchors of the body: the box's text and its place.
QStringList boxesOf(const Document& doc) {
    QStringList out;
    const auto* body = qobject_cast<const BodyLayout*>(doc.part(Part::Body)->documentLayout());
    for (QTextBlock b = doc.part(Part::Body)->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat cf = f.fragment().charFormat();
            if (!fmt::isBoxAnchor(cf)) continue;
            QStringList place;
            for (int n : cf.property(fmt::BoxPlace).value<QList<int>>()) place << QString::number(n);
            out << body->notes()->box(cf)->toPlainText() + '@' + place.join(',');
        }
    return out;
}

// Whether anything is drawn on page 0 in `rect` (page pixels).
bool inked(const Document& doc, const QRectF& rect) {
    QImage shot(doc.pageSize().toSize(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        PagePainter::draw(doc, &p, 0, nullptr, -1);
    }
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        for (int x = int(rect.left()); x < int(rect.right()); ++x)
            if (qGray(shot.pixel(x, y)) < 128) return true;
    return false;
}

}  // namespace

TEST(RtfFlow, AFloatingTextBoxStandsAtItsPlaceAndTakesNoRoomInTheFlow) {
    // Margins of an inch all round (1440 twips, 96 px).
    const QByteArray head = FlowHead + "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440";
    const auto shape = [](const QByteArray& words) {
        return "{\\shp{\\*\\shpinst" + words + "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Boxed words\\par}}}";
    };
    const struct {
        const char* what;
        QByteArray box;
        QPointF at;            // where its text is drawn on the page (from its paragraph's top for
                               // \shpbypara), px; null: in the flow
        QString place;
    } cases[] = {
        {"no wrap, at a page position (as LibreOffice writes it)",
         shape("\\shpwr3\\shptop7200\\shpbottom7800\\shpleft2880\\shpright7200{\\sp{\\sn posrelv}{\\sv 1}}{\\sp{\\sn posrelh}{\\sv 1}}"),
         {192, 480}, "2880,7200,7200,7800,1,1,3,144,72,144,72"},
        {"no wrap, from the margins (as Word writes it)",
         shape("\\shpwr3\\shpbxmargin\\shpbymargin\\shptop5760\\shpbottom6360\\shpleft1440\\shpright5760"), {192, 480},
         "1440,5760,5760,6360,0,0,3,144,72,144,72"},
        {"square wrap is read as none; from its paragraph",
         shape("\\shpwr2\\shpbxpage\\shpbypara\\shptop5760\\shpbottom6360\\shpleft2880\\shpright7200"
               "{\\sp{\\sn dxTextLeft}{\\sv 0}}{\\sp{\\sn dyTextTop}{\\sv 0}}{\\sp{\\sn dxTextRight}{\\sv 182880}}"
               "{\\sp{\\sn dyTextBottom}{\\sv 22860}}"), {192, 384},
         "2880,5760,7200,6360,1,2,2,0,0,288,36"},
        {"top and bottom wrap stays in the flow",
         shape("\\shpwr1\\shpbxpage\\shpbypage\\shptop7200\\shpbottom7800\\shpleft2880\\shpright7200"), {}, {}},
    };
    const QByteArray flow = "\\pard First\\par\\pard ";
    Document plain;
    rtfimport::readWhole(plain, head + flow + "Anchor\\par\\pard Last\\par}");
    const auto tops = [](const Document& doc) {
        QList<qreal> out;
        for (QTextBlock b = doc.part(Part::Body)->begin(); b.isValid(); b = b.next())
            out << doc.part(Part::Body)->documentLayout()->blockBoundingRect(b).top();
        return out;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        const QByteArray rtf = head + flow + k.box + "Anchor\\par\\pard Last\\par}";
        const rtfimport::Printed printed = rtfimport::readWhole(doc, rtf);
        EXPECT_TRUE(pdftext::squeezed(printed.pages.value(0)).contains(QStringLiteral("Boxedwords")));
        if (k.at.isNull()) {
            EXPECT_EQ(lines(doc).join('|').toStdString(), "First|Boxed words|Anchor|Last");
            EXPECT_TRUE(boxesOf(doc).isEmpty());
            continue;
        }
        // The flow's lines stand where they stand without the box.
        EXPECT_EQ(lines(doc).join('|').toStdString(), "First|\ufffcAnchor|Last");
        EXPECT_EQ(tops(doc), tops(plain));
        EXPECT_EQ(doc.pageCount(), 1);
        // Its text drawn at its place, where the page is empty without it.
        const qreal down = k.box.contains("shpbypara") ? tops(plain)[1] : 0;
        const QRectF text(k.at + QPointF(0, down + 2), QSizeF(80, 14));
        EXPECT_TRUE(inked(doc, text));
        EXPECT_FALSE(inked(plain, text));
        const QStringList boxes{"Boxed words@" + k.place};
        EXPECT_EQ(boxesOf(doc), boxes);
        // Kept by the stored form (its version only with boxes) and our RTF.
        Document stored;
        const QByteArray bytes = StoredForm::save(doc);
        ASSERT_TRUE(StoredForm::load(stored, bytes).ok);
        EXPECT_EQ(boxesOf(stored), boxes) << "through the stored form";
        EXPECT_EQ(int(quint8(bytes[qsizetype(sizeof stored::Prefix - 1)])), stored::BoxVersion);
        EXPECT_TRUE(StoredForm::mayBegin(bytes.left(qsizetype(sizeof stored::Prefix)))) << "not refused at its head";
        EXPECT_LT(int(quint8(StoredForm::save(plain)[qsizetype(sizeof stored::Prefix - 1)])), stored::BoxVersion);
        Document again;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        EXPECT_EQ(boxesOf(again), boxes) << "through our RTF";
        EXPECT_EQ(tops(again), tops(plain)) << "through our RTF";
    }
}

// A fax cover in the shape of LibreOffice's own template: a title box at a page position
// (no wrap), a box beside the first text (square wrap), then the form's empty paragraphs.
// LibreOffice 7.4 prints it (its PDF, under the programs' fonts) on one page; the boxes'
// text set into the flow would run the paragraphs onto a second.
TEST(RtfFlow, AFaxCoverOfFloatingBoxesTakesThePagesLibreOfficeGivesIt) {
    constexpr int LibreOfficePages = 1;
    const auto box = [](int wrap, int top, int bottom, int left, int right, int lines) {
        QByteArray text;
        for (int i = 1; i <= lines; ++i) text += "\\pard\\plain\\f0\\fs24\\sa0 Title line " + QByteArray::number(i) + " of the box\\par ";
        return "{\\shp{\\*\\shpinst\\shpwr" + QByteArray::number(wrap) + "\\shptop" + QByteArray::number(top) +
               "\\shpbottom" + QByteArray::number(bottom) + "\\shpleft" + QByteArray::number(left) + "\\shpright" +
               QByteArray::number(right) + "\\shpz0{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn posrelv}{\\sv 1}}"
               "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn fLine}{\\sv 0}}{\\shptxt " + text + "}}}";
    };
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Liberation Sans;}}\n"
                     "\\paperw12240\\paperh15840\\margl1134\\margr1134\\margt1440\\margb1134\\sectd\\pgwsxn12240"
                     "\\pghsxn15840\\marglsxn1134\\margrsxn1134\\margtsxn1440\\margbsxn1134\n"
                     "\\pard\\plain\\f0\\fs22\\sa0 " + box(3, 1145, 3600, 1142, 11088, 10) + "\\par\n"
                     "\\pard\\plain\\f0\\fs22\\sa0 " + box(2, 3700, 5200, 3306, 9047, 6) + "Date line\\par\n";
    for (int i = 0; i < 40; ++i) rtf += "\\pard\\plain\\f0\\fs22\\sa0\\par\n";
    rtf += "}";
    Document doc;
    const rtfimport::Printed printed = rtfimport::readWhole(doc, rtf);
    EXPECT_EQ(doc.pageCount(), LibreOfficePages);
    ASSERT_EQ(int(printed.pages.size()), LibreOfficePages);
    // Every line of both boxes is printed.
    const QString page = pdftext::squeezed(printed.pages[0]);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(page.count(QStringLiteral("Titleline%1ofthebox").arg(i)), i <= 6 ? 2 : 1) << i;
    Document stored;
    ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
    EXPECT_EQ(stored.pageCount(), LibreOfficePages) << "through the stored form";
    Document again;
    ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
    EXPECT_EQ(again.pageCount(), LibreOfficePages) << "through our RTF";
}

namespace {

// The grey square (128, 128, 128) standing for the fax template's picture: its bounds on a
// page of a PDF drawn at 72 dots per inch, in points. Only grey of two pixels each way counts:
// a black letter's smoothed edge can be that grey in a pixel.
QRect greyOn(const QString& pdf) {
    const QImage sheet = pdftext::firstSheet(pdf, 72);
    const auto grey = [&](int x, int y) { return (sheet.pixel(x, y) & 0xffffff) == 0x808080; };
    QRect out;
    for (int y = 0; y + 1 < sheet.height(); ++y)
        for (int x = 0; x + 1 < sheet.width(); ++x)
            if (grey(x, y) && grey(x + 1, y) && grey(x, y + 1) && grey(x + 1, y + 1)) out |= QRect(x, y, 2, 2);
    return out;
}

}  // namespace

// LibreOffice's own fax template (pri-fax_f.ott saved as RTF by LibreOffice 7.4, its picture
// made a grey square of the same size): a title page's own header, a page-placed box holding
// the sender's lines and a picture placed in it, the "Important!" box, the date in the box's
// paragraph, spacing as \htmautsp sets it. LibreOffice prints it on one page, each text and
// the picture where this test says (its PDF under the programs' fonts).
TEST(RtfFlow, LibreOfficesFaxTemplateTakesItsPageWithItsTextsWhereLibreOfficeSetsThem) {
    constexpr int LibreOfficePages = 1;
    const struct {
        const char* text;
        double left, top;  // points, pdftotext's word boxes
    } words[] = {{",", 57.2, 81.65},      {"Important!", 277.0, 158.0}, {"12/18/26", 56.8, 181.35},
                 {"Enter", 56.8, 290.25}, {"here", 132.8, 290.25}};
    const QRect picture(466, 57, 88, 66);  // LibreOffice's, in points
    Document read;
    ASSERT_TRUE(Rtf::loadFile(read, fixtures::sourceDir() + QStringLiteral("/tests/richtext/office/pri-fax_f.rtf")).ok);
    Document stored, again;
    ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(read)).ok);
    ASSERT_TRUE(Rtf::load(again, Rtf::save(read)).ok);
    static int n = 0;
    for (const Document* doc : {&read, &stored, &again}) {
        SCOPED_TRACE(doc == &read ? "read" : doc == &stored ? "stored form" : "our RTF");
        EXPECT_EQ(doc->pageCount(), LibreOfficePages);
        const QString pdf = fixtures::scratchDir() + QStringLiteral("/fax%1.pdf").arg(++n);
        printing::PrintRequest request;
        request.pdfFile = pdf;
        ASSERT_TRUE(printing::DocumentPrinter(*doc).print(request).ok);
        const QList<QList<pdftext::Word>> pages = pdftext::words(pdf);
        ASSERT_EQ(pages.size(), LibreOfficePages);
        for (const auto& want : words) {
            SCOPED_TRACE(want.text);
            const auto it = std::find_if(pages[0].begin(), pages[0].end(),
                                         [&](const pdftext::Word& w) { return w.text == QString::fromUtf8(want.text); });
            ASSERT_NE(it, pages[0].end());
            EXPECT_NEAR(it->left, want.left, 1.0);
            EXPECT_NEAR(it->top, want.top, 2.5);
        }
        const QRect grey = greyOn(pdf);
        EXPECT_NEAR(grey.left(), picture.left(), 2);
        EXPECT_NEAR(grey.top(), picture.top(), 2);
        EXPECT_NEAR(grey.width(), picture.width(), 2);
        EXPECT_NEAR(grey.height(), picture.height(), 2);
    }
}

// Rules LibreOffice reads such a file by, each measured on a small file (LibreOffice 7.4's PDF
// under the programs' fonts, pdftotext's word boxes): a floating box whose text breaks a
// section or leaves its last paragraph open gives the paragraph it stands in a plain look
// (its right alignment, indent and space after gone); \htmautsp makes the room between two
// paragraphs the larger of the space after and before.
TEST(RtfFlow, ParagraphsAroundBoxesAndAutoSpacingStandWhereLibreOfficeSetsThem) {
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\paperw12240\\paperh15840"
                            "\\margl1134\\margr1134\\margt1134\\margb1134";
    const auto boxed = [](const QByteArray& text) {
        return "\\pard\\plain\\qr\\li4819\\sa720\\fs22 {\\shp{\\*\\shpinst\\shpwr3\\shptop1145\\shpbottom2000\\shpleft1142"
               "\\shpright5000{\\sp{\\sn posrelv}{\\sv 1}}{\\sp{\\sn posrelh}{\\sv 1}}{\\shptxt " + text +
               "}}}DATE\\par\\pard\\plain\\fs22 Next\\par}";
    };
    const QByteArray spaced = "\\pard\\plain\\sl276\\slmult1\\fs22 DATE\\par"
                              "\\pard\\plain\\sl276\\slmult1\\sb476\\sa476\\fs22\\par"
                              "\\pard\\plain\\sl276\\slmult1\\sb357\\sa357\\fs22\\par"
                              "\\pard\\plain\\sl276\\slmult1\\sb0\\sa120\\fs22 Next\\par}";
    const struct {
        const char* what;
        QByteArray rtf;
        double dateLeft, nextTop;
    } cases[] = {
        {"box text ends its paragraph", boxed("\\pard\\plain\\fs18 box\\par\\pard"), 527.0, 105.25},
        {"box text without \\pard ends it", boxed("\\qc box\\par"), 527.0, 105.25},
        {"a section's defaults in the box", boxed("\\pard\\plain\\fs18 box\\par\\sectd\\pard"), 527.0, 105.25},
        {"a section break in the box", boxed("\\pard\\plain\\fs18 box\\par\\sect\\sectd\\sbknone\\pard\\plain\\fs18 more\\par\\pard"),
         56.8, 69.25},
        {"a section break, no \\sbknone", boxed("\\pard\\plain\\fs18 box\\par\\sect\\pard"), 56.8, 69.25},
        {"box text left open", boxed("\\pard box"), 56.8, 69.25},
        {"box text of one open line", boxed("box"), 56.8, 69.25},
        {"spaces after and before added", spaced, 56.8, 183.35},
        {"\\htmautsp: the larger one", "\\htmautsp " + spaced, 56.8, 165.55},
    };
    static int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, head + c.rtf).ok);
        const QString pdf = fixtures::scratchDir() + QStringLiteral("/spoil%1.pdf").arg(++n);
        printing::PrintRequest request;
        request.pdfFile = pdf;
        ASSERT_TRUE(printing::DocumentPrinter(doc).print(request).ok);
        const QList<QList<pdftext::Word>> pages = pdftext::words(pdf);
        ASSERT_EQ(pages.size(), 1);
        const auto find = [&](const char* text) {
            const auto it = std::find_if(pages[0].begin(), pages[0].end(),
                                         [&](const pdftext::Word& w) { return w.text == QLatin1String(text); });
            return it == pages[0].end() ? pdftext::Word{} : *it;
        };
        EXPECT_NEAR(find("DATE").left, c.dateLeft, 1.0);
        EXPECT_NEAR(find("Next").top, c.nextTop, 1.0);
    }
}

// A box's last paragraph the file leaves open (no \par before the box ends) is a plain one
// to LibreOffice, whatever alignment and indent it names, and keeps its letters' look; an
// ended one keeps its own (LibreOffice 7.4's PDF under the programs' fonts, a floating box
// whose text begins at 65.2 pt).
TEST(RtfFlow, ABoxsOpenLastParagraphIsPlainWhereLibreOfficeSetsIt) {
    const struct {
        const char* what;
        QByteArray text;
        const char* word;
        double left;
    } cases[] = {
        {"centred, left open", "\\pard\\qc box1", "box1", 65.2},
        {"centred, ended", "\\pard\\qc box6\\par", "box6", 141.8},
        {"after an ended centred one: the ended one", "\\pard\\qc box2a\\par\\pard\\qc box2b", "box2a", 138.7},
        {"after an ended centred one: the open one", "\\pard\\qc box2a\\par\\pard\\qc box2b", "box2b", 65.2},
        {"right aligned, left open", "\\pard\\qr box3", "box3", 65.2},
        {"indented, left open", "\\pard\\li720 box4", "box4", 65.2},
        {"centred without \\pard, left open", "\\qc box5", "box5", 65.2},
        {"larger letters, left open", "\\pard\\plain\\qc\\fs32 box8", "box8", 65.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto places = rtfimport::wordPlaces(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\paperw12240\\paperh15840\\margl1134"
            "\\margr1134\\margt1134\\margb1134\\pard\\plain\\fs22 {\\shp{\\*\\shpinst\\shpwr3\\shptop1200\\shpbottom1900"
            "\\shpleft1142\\shpright5000{\\sp{\\sn posrelv}{\\sv 1}}{\\sp{\\sn posrelh}{\\sv 1}}{\\shptxt " +
                c.text + "}}}Date\\par}",
            QLatin1String(c.word));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(places[i].left, c.left, 1.0) << rtfimport::Ways[i];
    }
}
