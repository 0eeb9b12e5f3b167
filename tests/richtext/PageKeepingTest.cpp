// Where pages break around paragraphs that keep with the next one, keep together or keep
// widows and orphans off a page, read from RTF, stored, written back and set in the 段落
// dialog; a document naming no keeping breaks where it always broke.

#include "SampleDocument.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/impl/Formats.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Ten lines of 18 pt a page (room for 10.5), one-line fillers "F1" … before the case.
QByteArray page(int fillers, const QString& rest) {
    QString body;
    for (int i = 1; i <= fillers; ++i) body += QStringLiteral("\\pard\\sl-360\\slmult0 F%1\\par\n").arg(i);
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw6000\\paperh6660\\margl1000\\margr1000"
            "\\margt1440\\margb1440\\fs24\n" +
            body + rest + "}")
        .toLatin1();
}

// The page (from 1) each line beginning with one of `heads` lands on; 0 where none does.
// The lines of the body, or those `lines` gives of a page.
std::vector<int> pagesOf(const Document& doc, const QStringList& heads,
                         QStringList (*lines)(const Document&, int) = sample::lineTexts) {
    std::vector<int> out(heads.size(), 0);
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QString& line : lines(doc, p))
            for (int i = 0; i < heads.size(); ++i)
                if (out[i] == 0 && line.startsWith(heads[i])) out[i] = p + 1;
    return out;
}

const char* const ExactLine = "\\pard\\sl-360\\slmult0";

struct KeepCase {
    const char* name;
    int fillers;
    QString rest;
    QStringList heads;
    std::vector<int> pages;
};

std::vector<KeepCase> keepCases() {
    const QString l = QString::fromLatin1(ExactLine);
    return {
        // Nothing named: the last line of the page and the next begin where they fit.
        {"nothing kept", 9, l + " N1\\line N2\\par " + l + " G1\\par ", {"F9", "N1", "N2"}, {1, 1, 2}},
        {"heading kept with next", 9, l + "\\keepn H\\par " + l + " B1\\line B2\\par ", {"F9", "H", "B1"}, {1, 2, 2}},
        {"two headings kept with next", 8,
         l + "\\keepn H1\\par " + l + "\\keepn H2\\par " + l + " B1\\line B2\\par ",
         {"F8", "H1", "H2", "B1"}, {1, 2, 2, 2}},
        {"heading kept with a table", 9,
         l + "\\keepn H\\par \\trowd\\cellx3000 " + l + "\\intbl T1\\cell\\row " + l + " Z\\par ",
         {"F9", "H", "T1"}, {1, 2, 2}},
        // A widow: the last line of four alone on page 2 takes the one before with it.
        {"widow", 7, l + "\\widctlpar W1\\line W2\\line W3\\line W4\\par ", {"W2", "W3", "W4"}, {1, 2, 2}},
        // An orphan: the first line alone at the page's foot goes to the next page.
        {"orphan", 9, l + "\\widctlpar O1\\line O2\\line O3\\line O4\\par ", {"F9", "O1", "O4"}, {1, 2, 2}},
        // Three lines split two and one: neither can stand alone, the paragraph moves whole.
        {"three lines", 8, l + "\\widctlpar A1\\line A2\\line A3\\par ", {"F8", "A1", "A3"}, {1, 2, 2}},
        {"widow control off again", 9, l + "\\widctlpar\\nowidctlpar O1\\line O2\\par ", {"O1", "O2"}, {1, 2}},
        {"kept together", 8, l + "\\keep K1\\line K2\\line K3\\par ", {"F8", "K1", "K3"}, {1, 2, 2}},
        // Longer than a page: kept together it still splits, and begins where it stood.
        {"kept together, too long", 8,
         l + "\\keep L1\\line L2\\line L3\\line L4\\line L5\\line L6\\line L7\\line L8\\line L9\\line L10\\line L11\\par ",
         {"L1", "L3"}, {1, 2}},
        // A continuous section goes on on the same page; one without \sbknone begins a page.
        {"continuous section", 8, l + " P\\par\\sect\\sectd\\sbknone" + l + " S1\\par " + l + " S2\\par ",
         {"P", "S1", "S2"}, {1, 1, 2}},
        {"section on a new page", 8, l + " P\\par\\sect\\sectd" + l + " S1\\par ", {"P", "S1"}, {1, 2}},
        {"continuous section set before its break", 8,
         "\\sectd\\sbknone" + l + " P\\par\\sect" + l + " S1\\par ", {"P", "S1"}, {1, 1}},
    };
}

}  // namespace

TEST(PageKeeping, EachLineLandsOnThePageItsKeepingGivesIt) {
    for (const KeepCase& c : keepCases()) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, page(c.fillers, c.rest)).ok);
        EXPECT_EQ(pagesOf(doc, c.heads), c.pages);
        // Stored and read again, and through our own RTF, the pages stay.
        Document stored;
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
        EXPECT_EQ(pagesOf(stored, c.heads), c.pages) << "stored form";
        Document again;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        EXPECT_EQ(pagesOf(again, c.heads), c.pages) << "our RTF";
    }
}

namespace {

// The page (from 1) each footnote line beginning with one of `heads` is set at the foot of.
std::vector<int> notePagesOf(const Document& doc, const QStringList& heads) {
    return pagesOf(doc, heads, sample::noteLineTexts);
}

// A footnote of exact 18 pt lines `lines` (joined by line breaks) after a reference mark.
QString note(const QString& lines) {
    return QStringLiteral("{\\super\\chftn}{\\footnote\\pard\\sl-360\\slmult0{\\super\\chftn} %1\\par}").arg(lines);
}

struct NoteCase {
    const char* name;
    int fillers;
    QString rest;
    QStringList heads, noteHeads;
    std::vector<int> pages, notePages;
    QStringList notes;  // each note's text, its number first
};

std::vector<NoteCase> noteCases() {
    const QString l = QString::fromLatin1(ExactLine);
    const QString after = l + " G1\\line G2\\line G3\\line G4\\par ";
    return {
        // The note's line and its rule take room: three lines fewer follow on that page.
        {"a note at the foot of its page", 5, l + " R" + note("NA") + "\\par " + after, {"R", "G3", "G4"}, {"1 NA"},
         {1, 1, 2}, {1}, {"1 NA"}},
        // The last line of a page has no room for its note: both go to the next page.
        {"a reference at the page's foot goes with its note", 9, l + " R" + note("NA") + "\\par ", {"F9", "R"}, {"1 NA"},
         {1, 2}, {2}, {"1 NA"}},
        // Too long for what is left of its page: the note goes on at the next page's foot.
        {"a long note continued", 5, l + " R" + note("N1\\line N2\\line N3\\line N4\\line N5\\line N6") + "\\par " + after,
         {"R", "G1"}, {"1 N1", "N4", "N5", "N6"}, {1, 2}, {1, 1, 2, 2}, {"1 N1\u2028N2\u2028N3\u2028N4\u2028N5\u2028N6"}},
        // A table cell's note stands at the foot of the table's page, taking its room there.
        {"a note in a table cell", 5,
         "\\trowd\\cellx3000\\cellx6000 " + l + "\\intbl T" + note("NT") + "\\cell " + l + "\\intbl U\\cell\\row " + after,
         {"T", "G2", "G3"}, {"1 NT"}, {1, 1, 2}, {1}, {"1 NT"}},
        {"two notes on one page", 2, l + " A" + note("NA") + "\\par " + l + " B" + note("NB") + "\\par ", {"A", "B"},
         {"1 NA", "2 NB"}, {1, 1}, {1, 1}, {"1 NA", "2 NB"}},
    };
}

std::vector<QString> noteTexts(const Document& doc) {
    std::vector<QString> out;
    for (const Document::Footnote& n : doc.footnotes()) out.push_back(n.mark + QLatin1Char('|') + n.text);
    return out;
}

}  // namespace

// Footnotes stand at the foot of the page of their reference, below a rule, numbered as
// their marks; a reference line goes to the next page with its note, a long note goes on
// there. Stored and through our RTF they stay; deleting the reference takes the note with it.
TEST(PageKeeping, FootnotesStandAtTheFootOfTheirReferencesPage) {
    for (const NoteCase& c : noteCases()) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, page(c.fillers, c.rest)).ok);
        std::vector<QString> notes;
        for (qsizetype i = 0; i < c.notes.size(); ++i) notes.push_back(QString::number(i + 1) + '|' + c.notes[i]);
        EXPECT_EQ(noteTexts(doc), notes);
        EXPECT_EQ(pagesOf(doc, c.heads), c.pages);
        EXPECT_EQ(notePagesOf(doc, c.noteHeads), c.notePages);
        // Notes come with the stored form's newest version.
        const QByteArray bytes = StoredForm::save(doc);
        EXPECT_EQ(bytes.at(3), char(10));
        EXPECT_TRUE(StoredForm::mayBegin(bytes.left(4))) << "a compressed record is not refused at its head";
        Document stored;
        ASSERT_TRUE(StoredForm::load(stored, bytes).ok);
        EXPECT_EQ(StoredForm::save(stored), bytes);
        EXPECT_EQ(noteTexts(stored), notes) << "stored form";
        EXPECT_EQ(pagesOf(stored, c.heads), c.pages) << "stored form";
        EXPECT_EQ(notePagesOf(stored, c.noteHeads), c.notePages) << "stored form";
        const QByteArray rtf = Rtf::save(doc);
        EXPECT_EQ(rtf.count("{\\footnote"), c.notes.size());
        Document again;
        ASSERT_TRUE(Rtf::load(again, rtf).ok);
        EXPECT_EQ(noteTexts(again), notes) << "our RTF";
        EXPECT_EQ(pagesOf(again, c.heads), c.pages) << "our RTF";
        EXPECT_EQ(notePagesOf(again, c.noteHeads), c.notePages) << "our RTF";

        // Deleting the references deletes their notes; the document keeps its older form.
        QTextCursor cut(doc.part(Part::Body));
        cut.beginEditBlock();
        const std::vector<Document::Footnote> refs = doc.footnotes();
        for (auto r = refs.rbegin(); r != refs.rend(); ++r) {
            cut.setPosition(r->position);
            cut.deleteChar();
        }
        cut.endEditBlock();
        EXPECT_TRUE(doc.footnotes().empty());
        EXPECT_EQ(notePagesOf(doc, c.noteHeads), std::vector<int>(c.noteHeads.size(), 0));
        EXPECT_LT(StoredForm::save(doc).at(3), char(10));
        doc.part(Part::Body)->undo();
        EXPECT_EQ(noteTexts(doc), notes) << "undone";
        EXPECT_EQ(notePagesOf(doc, c.noteHeads), c.notePages) << "undone";
    }
}

// Lines typed above a reference move it and its note to the next page as a fresh layout
// would, and deleting them brings both back.
TEST(PageKeeping, EditsAboveAFootnoteMoveItAsAFreshLayoutWould) {
    const QString l = QString::fromLatin1(ExactLine);
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, page(5, l + " R" + note("NA") + "\\par " + l + " G1\\par ")).ok);
    EXPECT_EQ(pagesOf(doc, {"R"}), std::vector<int>{1});
    EXPECT_EQ(notePagesOf(doc, {"1 NA"}), std::vector<int>{1});
    QTextCursor c(doc.part(Part::Body));
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::PreviousBlock);  // R
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(QStringLiteral("X\u2028X\u2028X\u2028X\u2028"));  // no room for R and its note on page 1
    Document fresh;
    ASSERT_TRUE(StoredForm::load(fresh, StoredForm::save(doc)).ok);
    for (const Document* d : {&doc, &fresh}) {
        EXPECT_EQ(pagesOf(*d, {"F5", "R", "G1"}), (std::vector<int>{1, 2, 2}));
        EXPECT_EQ(notePagesOf(*d, {"1 NA"}), std::vector<int>{2});
    }
    for (int i = 0; i < 8; ++i) c.deletePreviousChar();
    EXPECT_EQ(pagesOf(doc, {"R", "G1"}), (std::vector<int>{1, 1}));
    EXPECT_EQ(notePagesOf(doc, {"1 NA"}), std::vector<int>{1});
}

// Typing ahead of a kept heading moves it with its paragraph, and deleting the typing
// brings both back: the layout of an edit follows the keeping as a fresh layout does.
TEST(PageKeeping, EditsAboveAKeptHeadingMoveItAsAFreshLayoutWould) {
    const QString l = QString::fromLatin1(ExactLine);
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, page(8, l + "\\keepn H\\par " + l + " B1\\line B2\\par ")).ok);
    EXPECT_EQ(pagesOf(doc, {"H", "B1"}), (std::vector<int>{1, 1}));
    QTextCursor c(doc.part(Part::Body));
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::PreviousBlock);  // B1 B2
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(QStringLiteral("X\u2028"));      // B1 now begins on page 2
    EXPECT_EQ(pagesOf(doc, {"F8", "H", "B1"}), (std::vector<int>{1, 2, 2}));
    c.deletePreviousChar();
    c.deletePreviousChar();
    EXPECT_EQ(pagesOf(doc, {"H", "B1"}), (std::vector<int>{1, 1}));
}

// The keeping of each paragraph style survives the stored form byte for byte; a document
// keeping nothing keeps its older form.
TEST(PageKeeping, TheStoredFormKeepsEachParagraphsKeeping) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    const std::vector<std::tuple<bool, bool, bool>> kinds = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& [next, together, widows] : kinds) {
        ParaStyle p;
        p.keepWithNext = next;
        p.keepTogether = together;
        p.widowControl = widows;
        doc.setParagraphStyle(c, doc.styles().findOrAppendParaStyle(p));
        doc.insertText(c, QStringLiteral("段"), 0);
        c.insertBlock();
    }
    const QByteArray bytes = StoredForm::save(doc);
    EXPECT_TRUE(StoredForm::mayBegin(bytes.left(4))) << "a compressed record is not refused at its head";
    Document back;
    ASSERT_TRUE(StoredForm::load(back, bytes).ok);
    EXPECT_EQ(StoredForm::save(back), bytes);
    QTextBlock b = back.part(Part::Body)->begin();
    for (const auto& [next, together, widows] : kinds) {
        const ParaStyle& p = back.styles().paraStyle(b.blockFormat().intProperty(fmt::ParaNo));
        EXPECT_EQ(p.keepWithNext, next);
        EXPECT_EQ(p.keepTogether, together);
        EXPECT_EQ(p.widowControl, widows);
        b = b.next();
    }
    // Our RTF writes them as word processors read them.
    const QByteArray rtf = Rtf::save(doc);
    EXPECT_TRUE(rtf.contains("\\keepn"));
    EXPECT_TRUE(rtf.contains("\\keep\\") || rtf.contains("\\keep "));
    EXPECT_TRUE(rtf.contains("\\widctlpar"));

    Document plain;
    QTextCursor pc(plain.part(Part::Body));
    plain.insertText(pc, QStringLiteral("段"), 0);
    EXPECT_EQ(StoredForm::save(plain).at(3), char(1));
}

// The 段落 dialog offers the three keepings with a Chinese word processor's words and sets
// them on the paragraphs chosen.
TEST(PageKeeping, TheParagraphDialogSetsTheKeeping) {
    PageView view;
    view.resize(900, 700);
    view.show();
    Commands commands;
    commands.setView(&view);
    QApplication::processEvents();
    Document& doc = *view.document();
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, QStringLiteral("病程记录"), 0);
    c.insertBlock();
    doc.insertText(c, QStringLiteral("患者神志清楚"), 0);
    QTextCursor first(doc.part(Part::Body));
    view.setTextCursor(first);
    QStringList seen;
    auto click = [](QDialog& d, const char* name) {
        auto* box = d.findChild<QCheckBox*>(name);
        if (!box) return;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center() - QPoint(box->width() / 2 - 6, 0));
    };
    CommandDialogs::setDialogRunner([&](QDialog& d) {
        d.show();
        for (auto* box : d.findChildren<QCheckBox*>()) seen << box->text();
        click(d, "keepWithNext");
        click(d, "widowControl");
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
        return d.result();
    });
    commands.trigger("para.dialog");
    CommandDialogs::setDialogRunner(nullptr);
    for (const char* word : {"与下段同页", "段中不分页", "孤行控制"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(word))) << word;
    const QTextBlock b = doc.part(Part::Body)->begin();
    const ParaStyle& p = doc.styles().paraStyle(b.blockFormat().intProperty(fmt::ParaNo));
    EXPECT_TRUE(p.keepWithNext);
    EXPECT_FALSE(p.keepTogether);
    EXPECT_TRUE(p.widowControl);
    const ParaStyle& q = doc.styles().paraStyle(b.next().blockFormat().intProperty(fmt::ParaNo));
    EXPECT_FALSE(q.keepWithNext);
    // Opened again, the dialog shows what the paragraph keeps, and 取消 changes nothing.
    bool shownNext = false, shownTogether = true;
    CommandDialogs::setDialogRunner([&](QDialog& d) {
        shownNext = d.findChild<QCheckBox*>("keepWithNext")->isChecked();
        shownTogether = d.findChild<QCheckBox*>("keepTogether")->isChecked();
        click(d, "keepWithNext");
        return int(QDialog::Rejected);
    });
    commands.trigger("para.dialog");
    CommandDialogs::setDialogRunner(nullptr);
    EXPECT_TRUE(shownNext);
    EXPECT_FALSE(shownTogether);
    EXPECT_TRUE(doc.styles().paraStyle(doc.part(Part::Body)->begin().blockFormat().intProperty(fmt::ParaNo)).keepWithNext);
}
