// Later sections' own page set-up: a section beginning a page with other paper or margins
// lays its pages out on them, on screen, in the view and in the PDF, and keeps them through
// the stored form and our RTF; a continuous section keeps the page and its margins. The
// places are LibreOffice's (its PDF of the same file with the programs' fonts, read by
// poppler), stored here as data.

#include "platform/print/DocumentPrinter.h"
#include "platform/print/PreviewDialog.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

constexpr double PtPerPx = 72.0 / 96;
// The ascent our PDF gives Liberation Serif (Times New Roman's stand-in), which poppler's
// boxes stand on.
constexpr double OwnAscent = 0.891113;

QByteArray paragraphs(const char* word, int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) out += QByteArray("\\pard\\plain\\f0\\fs24 ") + word + " line " + QByteArray::number(i) + ".\\par\n";
    return out;
}

// A4 upright, margins 3.17 and 2.54 cm, 12 pt Times New Roman.
QByteArray rtf(const QByteArray& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}}\\paperw11906\\paperh16838"
           "\\margl1800\\margr1800\\margt1440\\margb1440\n" +
           body + "}\n";
}

struct Line {
    const char* text;
    int page;  // 0-based
    // Where its first word stands in LibreOffice's PDF, in points from the page's top left:
    // the left of poppler's box, and the baseline (the box's top and the 0.95 em poppler
    // takes for the ascent of a font that gives none, as LibreOffice's fonts do).
    double x, baseline;
    double within = 0.3;
};

struct Case {
    const char* name;
    QByteArray rtf;
    std::vector<QSizeF> pages;  // points
    std::vector<Line> lines;
    bool ownPages;  // a section brings a set-up of its own
};

const QSizeF A4(595.30, 841.89), A4Across(841.89, 595.30);

std::vector<Case> cases() {
    const QByteArray first = "\\sectd " + paragraphs("First", 2);
    return {
        {"landscape",
         rtf(first + "\\sect\\sectd\\sbkpage\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn1440\\margrsxn1440"
                     "\\margtsxn1080\\margbsxn1080 " + paragraphs("Second", 2)),
         {A4, A4Across},
         {{"First line 1.", 0, 90.10, 83.20}, {"Second line 1.", 1, 72.10, 65.20}, {"Second line 2.", 1, 72.10, 79.00}},
         true},
        // A table in the landscape section is as wide as its pages let it be.
        {"landscape with a table",
         rtf(first + "\\sect\\sectd\\sbkpage\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn1440\\margrsxn1440"
                     "\\margtsxn1080\\margbsxn1080 " + paragraphs("Second", 1) +
             "\\trowd\\trgaph0\\trleft0\\cellx7000\\cellx13958\\pard\\plain\\intbl\\f0\\fs24 Cell one\\cell Cell "
             "two\\cell\\row\n" + paragraphs("After", 1)),
         {A4, A4Across},
         {{"Cell one", 1, 72.10, 79.00}, {"Cell two", 1, 422.10, 79.00}, {"After line 1.", 1, 72.10, 92.80}},
         true},
        {"other margins",
         rtf(first + "\\sect\\sectd\\marglsxn3600\\margrsxn2880\\margtsxn2880\\margbsxn2160 " + paragraphs("Second", 2)),
         {A4, A4},
         {{"First line 1.", 0, 90.10, 83.20}, {"Second line 1.", 1, 180.10, 155.20}},
         true},
        // LibreOffice keeps the page and its margins for a continuous section, on the page it
        // begins on and on the next. (After 50 lines ours stand 0.33 pt higher: a line pitch
        // 0.007 pt shorter than LibreOffice's, with or without sections.)
        {"continuous with other margins",
         rtf(first + "\\sect\\sectd\\sbknone\\marglsxn3600\\margrsxn3600\\margtsxn2880\\margbsxn2880 " +
             paragraphs("Second", 50)),
         {A4, A4},
         {{"Second line 1.", 0, 90.10, 110.80}, {"Second line 48.", 0, 90.10, 759.40, 0.4}, {"Second line 49.", 1, 90.10, 83.20}},
         false},
        {"back to the first page",
         rtf(first + "\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906 " + paragraphs("Second", 2) + "\\sect\\sectd " +
             paragraphs("Third", 2)),
         {A4, A4Across, A4},
         {{"Second line 1.", 1, 90.10, 83.20}, {"Third line 1.", 2, 90.10, 83.20}},
         true},
        {"none of its own", rtf(first + "\\sect\\sectd " + paragraphs("Second", 2)), {A4, A4},
         {{"Second line 1.", 1, 90.10, 83.20}}, false},
    };
}

// The page of a body line and where it begins on screen: its left and baseline, in points.
struct Placed {
    int page = -1;
    QPointF at;
};

Placed placeOf(const Document& doc, const QString& text) {
    QTextDocument* body = doc.part(Part::Body);
    for (QTextBlock b = body->begin(); b.isValid(); b = b.next()) {
        if (b.text() != text || !b.layout() || b.layout()->lineCount() == 0) continue;
        const QRectF r = body->documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        const double y = r.top() + line.y() + line.ascent(), share = doc.pageSize().height();
        const int page = int(y / share);
        return {page, QPointF(r.left() + line.x(), y - page * share) * PtPerPx};
    }
    return {};
}

void expectScreen(const Document& doc, const Case& c) {
    ASSERT_EQ(doc.pageCount(), int(c.pages.size()));
    EXPECT_EQ(doc.hasSectionPages(), c.ownPages);
    PageView view;
    view.setDocument(const_cast<Document*>(&doc));
    view.resize(900, 700);
    for (int i = 0; i < doc.pageCount(); ++i) {
        SCOPED_TRACE(i);
        const QSizeF page = doc.pageSize(i) * PtPerPx;
        EXPECT_NEAR(page.width(), c.pages[i].width(), 0.5);
        EXPECT_NEAR(page.height(), c.pages[i].height(), 0.5);
        // The view shows the page at its own size, below the one before.
        const QRectF shown = view.pageRect(i);
        EXPECT_NEAR(shown.width() / view.zoomPercent() * 100, doc.pageSize(i).width(), 0.5);
        EXPECT_NEAR(shown.height() / view.zoomPercent() * 100, doc.pageSize(i).height(), 0.5);
        if (i > 0) {
            EXPECT_NEAR(shown.top(), view.pageRect(i - 1).bottom() + PageView::PageGap, 1);
        }
        const QRectF band = doc.bodyRect(i);
        EXPECT_GT(band.height(), 0);
        EXPECT_LE(band.right(), doc.pageSize(i).width());
    }
    for (const Line& l : c.lines) {
        SCOPED_TRACE(l.text);
        const Placed p = placeOf(doc, QString::fromUtf8(l.text));
        EXPECT_EQ(p.page, l.page);
        EXPECT_NEAR(p.at.x(), l.x, 0.5);
        EXPECT_NEAR(p.at.y(), l.baseline, l.within);
    }
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void expectPdf(const Document& doc, const Case& c) {
    const QString pdf = fixtures::scratchDir() + "/sections.pdf";
    printing::PrintRequest request;
    request.pdfFile = pdf;
    ASSERT_TRUE(printing::DocumentPrinter(doc).print(request).ok);
    // Each page on its own paper.
    const QString info = run("pdfinfo", {"-f", "1", "-l", QString::number(c.pages.size() + 1), pdf});
    static const QRegularExpression sizeLine(QStringLiteral("Page\\s+(\\d+) size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    std::vector<QSizeF> sizes;
    for (auto m = sizeLine.globalMatch(info); m.hasNext();) {
        const auto one = m.next();
        sizes.emplace_back(one.captured(2).toDouble(), one.captured(3).toDouble());
    }
    ASSERT_EQ(sizes.size(), c.pages.size()) << info.toStdString();
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(sizes[i].width(), c.pages[i].width(), 0.5) << i;
        EXPECT_NEAR(sizes[i].height(), c.pages[i].height(), 0.5) << i;
    }
    // The words of each page with their boxes, as poppler reads them.
    const QString boxes = run("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression word(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    struct Word {
        int page;
        double x, y;
        QString text;
    };
    std::vector<Word> words;
    int page = -1;
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto one = m.next();
        if (one.captured(0).startsWith("<page")) ++page;
        else words.push_back({page, one.captured(1).toDouble(), one.captured(2).toDouble(), one.captured(3)});
    }
    for (const Line& l : c.lines) {
        SCOPED_TRACE(l.text);
        const QStringList want = QString::fromUtf8(l.text).split(' ');
        bool found = false;
        for (size_t i = 0; i + want.size() <= words.size() && !found; ++i) {
            bool same = true;
            for (qsizetype k = 0; k < want.size() && same; ++k)
                same = words[i + k].text == want[k] && words[i + k].y == words[i].y;
            if (!same) continue;
            found = true;
            EXPECT_EQ(words[i].page, l.page);
            EXPECT_NEAR(words[i].x, l.x, 0.3);
            EXPECT_NEAR(words[i].y + OwnAscent * 12, l.baseline, l.within);
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace

TEST(SectionPages, LaterSectionsLayTheirPagesOutOnTheirOwnSetUp) {
    const bool poppler = !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
                         !QStandardPaths::findExecutable("pdfinfo").isEmpty();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, c.rtf).ok);
        expectScreen(doc, c);
        if (poppler) expectPdf(doc, c);

        // The stored form: version 13 with such a section, the version before without.
        const QByteArray stored = StoredForm::save(doc);
        EXPECT_EQ(quint8(stored[3]) == 13, c.ownPages) << int(stored[3]);
        Document back;
        ASSERT_TRUE(StoredForm::load(back, stored).ok);
        expectScreen(back, c);
        EXPECT_EQ(StoredForm::save(back), stored);

        // Our RTF read again.
        Document again;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        expectScreen(again, c);
        if (poppler) expectPdf(again, c);
        EXPECT_EQ(StoredForm::save(again).size(), stored.size());
    }
}

// Typing on the first section's pages moves the later section's pages, which keep their
// own paper; deleting the break that begins it puts its text back on the first section's.
TEST(SectionPages, EditsKeepEachSectionOnItsOwnPages) {
    const Case c = cases().front();
    Document read;
    ASSERT_TRUE(Rtf::load(read, c.rtf).ok);
    Document doc;
    ASSERT_TRUE(StoredForm::load(doc, StoredForm::save(read)).ok);
    // The first key lays out its paragraph, not the document again.
    QSignalSpy updates(doc.part(Part::Body)->documentLayout(), &QAbstractTextDocumentLayout::update);
    QTextCursor at(doc.part(Part::Body));
    at.insertText(QStringLiteral("字"));
    ASSERT_EQ(updates.count(), 1);
    EXPECT_LT(updates.takeFirst().at(0).toRectF().height(), 100);
    for (int i = 0; i < 60; ++i) at.insertText(QStringLiteral("Added line\n"));
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_NEAR(doc.pageSize(1).width() * PtPerPx, A4.width(), 0.5);
    EXPECT_NEAR(doc.pageSize(2).width() * PtPerPx, A4Across.width(), 0.5);
    const Placed second = placeOf(doc, QStringLiteral("Second line 1."));
    EXPECT_EQ(second.page, 2);
    EXPECT_NEAR(second.at.x(), 72.10, 0.5);
    EXPECT_EQ(doc.pageSetup(2).orientation, PageSetup::Landscape);
    EXPECT_NEAR(second.at.y(), 65.20, 0.3);

    // A header taller than the landscape pages' top margin pushes their body down by what it
    // overflows, and the first section's not, whose margin still holds it.
    const double firstTop = placeOf(doc, QStringLiteral("Added line")).at.y();
    QTextCursor header(doc.part(Part::Header));
    header.insertText(QStringLiteral("Header 1\nHeader 2"));
    const double headerBottom = doc.bandRect(Part::Header, 2).bottom() * PtPerPx;
    ASSERT_GT(headerBottom, 54.0);
    EXPECT_NEAR(placeOf(doc, QStringLiteral("Added line")).at.y(), firstTop, 0.01);
    EXPECT_NEAR(placeOf(doc, QStringLiteral("Second line 1.")).at.y(), 65.20 - 54.0 + headerBottom, 0.3);
    EXPECT_NEAR(doc.bodyRect(2).top() * PtPerPx, headerBottom, 0.01);

    // The break paragraph before "Second line 1." goes: its text joins the first section.
    QTextDocument* body = doc.part(Part::Body);
    QTextBlock b = body->begin();
    while (b.isValid() && b.text() != QStringLiteral("Second line 1.")) b = b.next();
    ASSERT_TRUE(b.isValid());
    const QTextBlock pageBreak = b.previous();
    QTextCursor gone(doc.part(Part::Body));
    gone.setPosition(pageBreak.position() - 1);
    gone.setPosition(pageBreak.position() + pageBreak.length() - 1, QTextCursor::KeepAnchor);
    gone.removeSelectedText();
    const Placed moved = placeOf(doc, QStringLiteral("Second line 1."));
    EXPECT_NEAR(moved.at.x(), 90.10, 0.5);
    for (int i = 0; i < doc.pageCount(); ++i) EXPECT_NEAR(doc.pageSize(i).width() * PtPerPx, A4.width(), 0.5) << i;
}

// The print preview shows each page on its own paper: a landscape page as wide as it is on
// screen, its text where the screen page has it.
TEST(SectionPages, ThePreviewShowsEachPageOnItsOwnPaper) {
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, cases().front().rtf).ok);
    PageView screen;
    screen.setDocument(&doc);
    screen.setZoomPercent(100);
    bool ran = false;
    printing::PagePrinter::setDialogRunner([&](QDialog& d) {
        auto* preview = dynamic_cast<printing::PreviewDialog*>(&d);
        if (!preview) return int(QDialog::Rejected);
        ran = true;
        printing::PreviewView* view = preview->view();
        view->setZoomFactor(1);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            const QImage shown = view->pageImage(page);
            EXPECT_NEAR(shown.width() / shown.devicePixelRatio(), doc.pageSize(page).width(), 1);
            EXPECT_NEAR(shown.height() / shown.devicePixelRatio(), doc.pageSize(page).height(), 1);
            EXPECT_NEAR(view->pageRect(page).width(), doc.pageSize(page).width(), 1);
        }
        // The same pixels as the page painted for the screen.
        QImage painted(doc.pageSize(1).toSize(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::white);
        {
            QPainter p(&painted);
            doc.drawPage(&p, 1);
        }
        const QImage shown = view->pageImage(1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown.copy(0, 0, painted.width(), painted.height()), painted);
        return int(QDialog::Rejected);
    });
    printing::DocumentPrinter(doc).preview(nullptr);
    printing::PagePrinter::setDialogRunner({});
    EXPECT_TRUE(ran);
}

// A click on a landscape page beyond the width of the portrait page before it, or on the
// portrait page that begins where a shorter landscape page ends, puts the caret in the line
// it falls on; typing goes there.
TEST(SectionPages, AClickOnAPageOfItsOwnSizeFindsItsLine) {
    const struct {
        const char* name;
        int rtfCase;
        const char* line;
        int page;
        bool beyondPortrait;  // right of where a portrait page ends; else at the line's start
    } clicks[] = {{"wider page", 0, "Second line 2.", 1, true}, {"below a shorter page", 4, "Third line 1.", 2, false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, cases()[c.rtfCase].rtf).ok);
        PageView view;
        view.setDocument(&doc);
        view.resize(1200, 700);
        view.show();
        view.setZoomPercent(100);
        QScrollBar* v = view.verticalScrollBar();
        v->setValue(v->value() + int(view.pageRect(c.page).top()) - 20);
        EXPECT_NEAR(view.pageRect(c.page).top(),
                    view.pageRect(c.page - 1).top() + doc.pageSize(c.page - 1).height() + PageView::PageGap, 1);
        const Placed line = placeOf(doc, QString::fromUtf8(c.line));
        ASSERT_EQ(line.page, c.page);
        const QPointF onPage(c.beyondPortrait ? doc.pageSize(0).width() + 40 : line.at.x() / PtPerPx + 10,
                             line.at.y() / PtPerPx - 4);
        ASSERT_LT(onPage.x(), doc.bodyRect(c.page).right());
        const QPoint click = (view.pageRect(c.page).topLeft() + onPage).toPoint();
        ASSERT_TRUE(view.viewport()->rect().contains(click));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, click);
        EXPECT_EQ(view.textCursor().block().text(), QString::fromUtf8(c.line));
        EXPECT_EQ(view.currentPage(), c.page);
        QTest::keyClicks(&view, QStringLiteral("!"));
        EXPECT_TRUE(view.textCursor().block().text().contains(QLatin1Char('!')));
        EXPECT_EQ(placeOf(doc, QString::fromUtf8(c.line)).page, -1);  // its text changed there
    }
}

// A title page's own header and a later section's own page in one document: both kept by
// the stored form (version 13 holds version 12's first-page bands) and by our RTF.
TEST(SectionPages, ATitlePageAndALandscapeSectionGoTogether) {
    const QByteArray source = rtf("\\sectd\\titlepg{\\headerf\\pard\\plain\\f0\\fs24 Title header\\par}"
                                  "{\\header\\pard\\plain\\f0\\fs24 Running header\\par}" +
                                  paragraphs("First", 2) +
                                  "\\sect\\sectd\\sbkpage\\lndscpsxn\\pgwsxn16838\\pghsxn11906 " + paragraphs("Second", 2));
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, source).ok);
    const QByteArray stored = StoredForm::save(doc);
    EXPECT_EQ(quint8(stored[3]), 13);
    Document back, again;
    ASSERT_TRUE(StoredForm::load(back, stored).ok);
    ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
    for (const Document* d : {&doc, &back, &again}) {
        ASSERT_EQ(d->pageCount(), 2);
        EXPECT_TRUE(d->pageSetup().titlePage);
        EXPECT_EQ(d->headerOf(0), Part::FirstHeader);
        EXPECT_EQ(d->part(Part::FirstHeader)->toPlainText(), QStringLiteral("Title header"));
        EXPECT_EQ(d->headerOf(1), Part::Header);
        EXPECT_EQ(d->pageSetup(1).orientation, PageSetup::Landscape);
        EXPECT_NEAR(d->pageSize(1).width() * PtPerPx, A4Across.width(), 0.5);
    }
}
