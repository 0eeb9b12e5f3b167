// The pages of other word processors' RTF: sections, a title page's own header and footer,
// the page RTF has where a file gives none, and what the reader's fuzzing found of pages and
// column edges.

#include "tests/fuzz/RtfFuzzCheck.h"
#include "tests/richtext/RtfImportCheck.h"

#include <QImage>
#include <QPainter>
#include <QTextTable>

using namespace richtext;

namespace {

const QByteArray PageHead = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}";

int breaksIn(const Document& doc) {
    int n = 0;
    doc.walkItems(Part::Body, [&](const Item& it) { n += it.kind == ItemKind::Break; });
    return n;
}

QTextTable* tableIn(const Document& doc) {
    QTextTable* t = nullptr;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Table && !t) t = doc.table(it);
    });
    return t;
}

}  // namespace

TEST(RtfPage, SectionsBreakThePageWhereTheySayAndTheFirstSectionsPageIsTheDocuments) {
    const QByteArray first = "\\paperw11906\\paperh16838\\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1134"
                             "\\margtsxn1134\\margbsxn1134";
    const QByteArray landscape = "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn567\\margrsxn567";
    const struct {
        const char* what;
        QByteArray body;
        int breaks;
        int pages;
    } cases[] = {
        {"a new page by default", "\\pard One\\par\\sect" + landscape + "\\pard Two\\par", 1, 2},
        {"a section that continues the page", "\\pard One\\par\\sect" + landscape + "\\sbknone\\pard Two\\par", 0, 1},
        {"a new column is no new page here", "\\pard One\\par\\sect\\sectd\\sbkcol\\pard Two\\par", 0, 1},
        {"an odd page is a new page", "\\pard One\\sect\\sectd\\sbkodd\\pard Two\\par", 1, 2},
        {"a table begins the section", "\\pard One\\par\\sect\\sectd\\trowd\\cellx3000\\pard\\intbl Cell\\cell\\row\\pard\\par",
         1, 2},
        {"the last section ends the file", "\\pard One\\par\\sect}", 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        const rtfimport::Printed printed = rtfimport::readWhole(doc, PageHead + first + k.body + "}");
        EXPECT_EQ(breaksIn(doc), k.breaks);
        EXPECT_EQ(doc.pageCount(), k.pages);
        // One page set-up: the first section's, upright A4 with its margins.
        const PageSetup& s = doc.pageSetup();
        EXPECT_EQ(s.orientation, PageSetup::Portrait);
        EXPECT_NEAR(s.paperWidthMm, 210, 0.05);
        EXPECT_NEAR(s.leftMm, 20, 0.05);
        EXPECT_TRUE(pdftext::squeezed(printed.pages.join(QString())).contains(QStringLiteral("One")));
    }
}

namespace {

// What page `page` shows above and below its body: the text of each band on screen (the parts
// the page editor draws there) and whether the screen has ink in each band.
struct Bands {
    QString head, foot;
    bool headInk = false, footInk = false;
};

Bands shownOn(const Document& doc, int page) {
    Bands b{doc.part(doc.headerOf(page))->toPlainText(), doc.part(doc.footerOf(page))->toPlainText()};
    QImage image(doc.pageSize().toSize(), QImage::Format_RGB32);
    QPainter p(&image);
    doc.drawPage(&p, page);
    p.end();
    const auto ink = [&](double from, double to) {
        for (int y = int(from); y < int(to); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    b.headInk = ink(0, doc.bodyRect().top());
    b.footInk = ink(doc.bodyRect().bottom() + 1, image.height());
    return b;
}

}  // namespace

// A title page (\titlepg) shows its own header and footer (\headerf, \footerf; none given is
// an empty one), the other pages the running ones; without \titlepg every page shows those.
// On screen and in the PDF, read from RTF, through the stored form and through our RTF.
TEST(RtfPage, ATitlePageShowsItsOwnHeaderAndFooter) {
    const QByteArray running = "{\\header\\pard Running head\\par}{\\footer\\pard Running foot\\par}";
    const QByteArray first = "{\\headerf\\pard First head\\par}{\\footerf\\pard First foot\\par}";
    const QByteArray pages = "\\pard Page one\\par\\page\\pard Page two\\par}";
    const struct {
        const char* what;
        QByteArray rtf;
        bool titlePage;
        const char *head1, *foot1;  // what page 1 shows; page 2 shows the running ones
    } cases[] = {
        {"title page with its own", "\\sectd\\titlepg" + running + first + pages, true, "First head", "First foot"},
        {"no title page: its own are not shown", "\\sectd" + running + first + pages, false, "Running head",
         "Running foot"},
        {"title page without its own: empty", "\\sectd\\titlepg" + running + pages, true, "", ""},
        {"only the first header", "\\sectd\\titlepg" + running + "{\\headerf\\pard First head\\par}" + pages,
         true, "First head", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document read;
        rtfimport::readWhole(read, PageHead + "\\paperw11906\\paperh16838" + k.rtf);
        EXPECT_FALSE(rtfimport::body(read).contains(QStringLiteral("head"))) << rtfimport::body(read).toStdString();
        Document stored, again;
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(read)).ok);
        ASSERT_TRUE(Rtf::load(again, Rtf::save(read)).ok);
        for (const Document* doc : {&read, &stored, &again}) {
            SCOPED_TRACE(doc == &read ? "read" : doc == &stored ? "stored form" : "our RTF");
            EXPECT_EQ(doc->pageSetup().titlePage, k.titlePage);
            ASSERT_EQ(doc->pageCount(), 2);
            const std::pair<QString, QString> want[] = {{QString::fromUtf8(k.head1), QString::fromUtf8(k.foot1)},
                                                        {QStringLiteral("Running head"), QStringLiteral("Running foot")}};
            const rtfimport::Printed printed = rtfimport::print(*doc);
            ASSERT_EQ(printed.pages.size(), 2);
            for (int page = 0; page < 2; ++page) {
                SCOPED_TRACE(page + 1);
                const Bands shown = shownOn(*doc, page);
                EXPECT_EQ(shown.head, want[page].first);
                EXPECT_EQ(shown.foot, want[page].second);
                EXPECT_EQ(shown.headInk, !want[page].first.isEmpty());
                EXPECT_EQ(shown.footInk, !want[page].second.isEmpty());
                const QString paper = pdftext::squeezed(printed.pages[page]);
                for (const QString& band : {QStringLiteral("Runninghead"), QStringLiteral("Runningfoot"),
                                            QStringLiteral("Firsthead"), QStringLiteral("Firstfoot")}) {
                    const bool wanted = pdftext::squeezed(want[page].first + want[page].second).contains(band);
                    EXPECT_EQ(paper.contains(band), wanted) << band.toStdString() << " in " << paper.toStdString();
                }
            }
        }
        // Only a document with its own first-page bands takes the stored form's newer version.
        const bool own = !read.part(Part::FirstHeader)->isEmpty() || !read.part(Part::FirstFooter)->isEmpty();
        EXPECT_EQ(quint8(StoredForm::save(read).at(3)) == 12, own);
    }
}

TEST(RtfPage, AFileWithoutPaperIsOnRtfsOwnAndNewDocumentsKeepTheirs) {
    const struct {
        const char* what;
        QByteArray page;
        double width, height;
    } cases[] = {
        {"no paper at all", "", 215.9, 279.4},
        {"only a width", "\\paperw11906", 210, 279.4},
        {"the first section's", "\\sectd\\pgwsxn11906\\pghsxn16838", 210, 297},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        rtfimport::readWhole(doc, PageHead + k.page + "\\pard Text\\par}");
        EXPECT_NEAR(doc.pageSetup().paperWidthMm, k.width, 0.05);
        EXPECT_NEAR(doc.pageSetup().paperHeightMm, k.height, 0.05);
    }
    Document letter;
    rtfimport::readWhole(letter, PageHead + "\\pard Text\\par}");
    const printing::PrintRequest request{.pdfFile = fixtures::scratchDir() + QStringLiteral("/letter.pdf")};
    ASSERT_TRUE(printing::DocumentPrinter(letter).print(request).ok);
    const QSizeF points = pdftext::firstMediaBox(request.pdfFile);
    EXPECT_NEAR(points.width(), 612, 1);
    EXPECT_NEAR(points.height(), 792, 1);
    EXPECT_EQ(Document().pageSetup(), PageSetup());  // A4, as ever
}

TEST(RtfPage, WhatFuzzingFoundOfPagesAndEdgesReadsBackTheSame) {
    // A landscape page in a file that stops at the nesting limit: turned upright as a whole
    // file's would be, before the refusal.
    const QByteArray deep = PageHead + "\\paperw16838\\paperh11906\\landscape\\pard Text" +
                            QByteArray(1005, '{') + "}";
    Document landscape;
    const rtfimport::Printed printed = rtfimport::readWhole(landscape, deep, false);
    ASSERT_EQ(printed.pages.size(), 1);
    EXPECT_EQ(pdftext::squeezed(printed.pages[0]).toStdString(), "Text");
    EXPECT_EQ(landscape.pageSetup().orientation, PageSetup::Landscape);
    EXPECT_NEAR(landscape.pageSetup().paperWidthMm, 210, 0.05);
    EXPECT_NEAR(landscape.pageSetup().paperHeightMm, 297, 0.05);
    EXPECT_TRUE(rtfimport::body(landscape).startsWith(QStringLiteral("Text")));
    EXPECT_EQ(rtffuzz::check(deep).toStdString(), "");

    // A hair-thin first column: our RTF keeps its edges in twips.
    const QByteArray thin = PageHead + "\\trowd\\cellx1\\cellx24244\\pard\\intbl A\\cell B\\cell\\row\\pard\\par}";
    Document doc;
    rtfimport::readWhole(doc, thin);
    const QByteArray ours = Rtf::save(doc);
    EXPECT_TRUE(ours.contains("\\cellx1\\") && ours.contains("\\cellx24244\n")) << ours.constData();
    Document again;
    ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
    const QList<QTextLength> widths = tableIn(again)->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_NEAR(widths[0].rawValue(), 100.0 / 24244, 1e-9);
    EXPECT_EQ(rtffuzz::check(thin).toStdString(), "");
    // And a table from the stored form, which keeps shares only, writes each column a twip wide at least.
    Document stored;
    ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
    Document fromStored;
    ASSERT_TRUE(Rtf::load(fromStored, Rtf::save(stored)).ok);
    EXPECT_EQ(tableIn(fromStored)->format().columnWidthConstraints().size(), 2);
}

TEST(RtfPage, OnlyFieldsAndATitlePageNeedTheNewestStoredForm) {
    const struct {
        const char* what;
        QByteArray rtf;
        int version;
    } cases[] = {
        {"plain text", PageHead + "\\pard Text\\par}", 1},
        {"a page number", PageHead + "{\\footer\\pard {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\\pard Text\\par}", 7},
        {"a title page", PageHead + "\\sectd\\titlepg\\pard Text\\par}", 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, k.rtf).ok);
        const QByteArray saved = StoredForm::save(doc);
        EXPECT_EQ(int(saved.at(3)), k.version);
        Document back;
        ASSERT_TRUE(StoredForm::load(back, saved).ok);
        EXPECT_EQ(StoredForm::save(back), saved);
        EXPECT_EQ(back.pageSetup().titlePage, doc.pageSetup().titlePage);
        EXPECT_EQ(rtfimport::texts(back), rtfimport::texts(doc));
    }
}
