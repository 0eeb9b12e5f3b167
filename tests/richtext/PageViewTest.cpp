// The page editor driven as a doctor drives it: keys, mouse, input method, clipboard.

#include "SampleDocument.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// googletest builds a new fixture object for each test, so every test starts with its own view and
// document and none sees another's edits, undo steps or zoom. What is kept between tests lies
// outside the fixture: the application clipboard and the dialog runner of CommandDialogs.
class PageViewTest : public ::testing::Test {
protected:
    // The events are run once here so that showing, resizing and the focus change are dealt with
    // before a test reads page rectangles or clicks at a point worked out from them.
    void SetUp() override {
        view.resize(900, 700);
        view.show();
        view.activateWindow();
        view.setFocus();
        QApplication::processEvents();
    }
    QString body() const { return doc().part(Part::Body)->toPlainText(); }
    Document& doc() const { return *view.document(); }
    // "姓名：" + element "张三" (style 1, tagged) + " 男"
    void fillPatientLine() {
        // The text goes straight into the document, not through the view's keys. The offsets many
        // tests count on are: 0 to 2 the label, 3 and 4 the element, 5 the space, 6 the last
        // character, 7 the end. So caret 3 is the element's start, 4 is inside it and 5 is its
        // end. The modified flag is cleared last, so isModified() afterwards speaks of the test's
        // own edits alone.
        QTextCursor c(doc().part(Part::Body));
        doc().insertText(c, "姓名：", 0);
        doc().insertText(c, "张三", 1, "GUID-NAME");
        doc().insertText(c, " 男", 0);
        doc().setModified(false);
    }
    // The position counts in the part being edited, so after a header is entered it is an offset
    // in the header. A cursor set this way has no selection, and any earlier one is dropped.
    void caretTo(int pos) {
        QTextCursor c(doc().part(view.activePart()));
        c.setPosition(pos);
        view.setTextCursor(c);
    }
    // An input method first shows its composition and then commits: two events, the second with an
    // empty preedit and the final text. Both are sent synchronously, so the result can be checked
    // on the next line.
    void commit(const QString& preedit, const QString& text) {
        QInputMethodEvent pre(preedit, {});
        QApplication::sendEvent(&view, &pre);
        QInputMethodEvent done;
        done.setCommitString(text);
        QApplication::sendEvent(&view, &done);
    }
    PageView view;
};

}  // namespace

TEST_F(PageViewTest, TypingUndoAndTheModifiedFlag) {
    // The spy is made before the first key, because the signal is due when the flag turns and
    // would be missed by a later one.
    QSignalSpy modified(&view, &PageView::modificationChanged);
    QTest::keyClicks(&view, "abc");
    EXPECT_EQ(body(), "abc");
    EXPECT_TRUE(view.isModified());
    EXPECT_GE(modified.count(), 1);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, "d");
    // The caret goes from behind "d" to the start of the second paragraph, so Backspace takes away
    // the paragraph break and not a letter: "abc\nd" becomes "abcd". Undo must bring back just
    // that break, and redo must remove it again.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(body(), "abcd");
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body(), "abc\nd");
    QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(body(), "abcd");
}

TEST_F(PageViewTest, ChineseThroughTheInputMethod) {
    fillPatientLine();
    caretTo(3);
    QInputMethodEvent pre("zhong", {});
    QApplication::sendEvent(&view, &pre);
    EXPECT_EQ(body(), "姓名：张三 男") << "the preedit text is shown, not inserted";
    QInputMethodEvent done;
    done.setCommitString("中文");
    QApplication::sendEvent(&view, &done);
    EXPECT_EQ(body(), "姓名：中文张三 男");
    // The caret was at 3 and two characters were committed, so it stands at 5, between the new
    // text and the element. The five letters of the preedit must not count in the position.
    EXPECT_EQ(view.textCursor().position(), 5);
    EXPECT_TRUE(view.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), "姓名：中文张三 男");
    // The rectangle has to be in the view's own coordinates. One left in page or document
    // coordinates would put the input method's window in the wrong place.
    const QRect r = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(view.rect().contains(r.center())) << "the candidate window follows the caret";
}

TEST_F(PageViewTest, SelectingAndDeletingAcrossItemsThenUndo) {
    fillPatientLine();
    const std::vector<Item> items = doc().items(Part::Body);
    ASSERT_EQ(items.size(), 3u);
    // The ends are given as an item and an offset within it: offset 1 of the label is position 1,
    // and offset 1 of the last item is 5 + 1 = 6. Positions 1 to 5 are selected, which covers the
    // whole element and part of both neighbours, and leaves the first and last characters.
    view.select(items[0], 1, items[2], 1);
    EXPECT_EQ(view.selectedText(), "名：张三 ");
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(body(), "姓男");
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body(), "姓名：张三 男");
    caretTo(4);
    EXPECT_EQ(view.caretItem().tag, "GUID-NAME") << "undo gives the element its tag back";

    // The anchor stays at 0 while Shift moves the other end: three steps reach 3, and Shift+End
    // carries the same selection on to 7. If End set a new anchor, the second text would lack the
    // label.
    caretTo(0);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), "姓名：");
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), "姓名：张三 男");
}

TEST_F(PageViewTest, TagsUnderTheCaretInTextAndTables) {
    sample::fillEveryKind(doc());
    caretTo(4);  // inside 张三
    EXPECT_EQ(view.caretItem().tag, "GUID-NAME");
    EXPECT_EQ(view.caretItem().styleNo, 1);
    // The offset counts from the item's start and not from the paragraph's: caret 4 less start 3
    // gives 1.
    EXPECT_EQ(view.caretOffset(), 1);
    EXPECT_FALSE(view.caretTable().isValid());

    // The walk also reaches items inside nested tables, so the element is found by its tag and the
    // test need not know its position.
    Item nested;
    doc().walkItems(Part::Body, [&](const Item& it) {
        if (it.tag == "GUID-NESTED") nested = it;
    });
    caretTo(nested.start + 1);
    EXPECT_EQ(view.caretItem().tag, "GUID-NESTED");
    EXPECT_EQ(view.caretItem().row, 0);
    EXPECT_EQ(view.caretItem().column, 1);
    EXPECT_EQ(view.caretTable().tag, "INNER");
    // Asked for the table at the inner table's start, the document answers with the one around it.
    // Depth 0 is the outermost level, which tells the two apart.
    const Item outer = doc().tableAt(Part::Body, view.caretTable().start);
    EXPECT_EQ(outer.depth, 0) << "the enclosing table is found from the inner one";
}

// A closed view (the designers) lets an element grow only from inside: a label typed at
// its end or start, or in a new paragraph after it, is plain text in the style before it.
TEST_F(PageViewTest, AClosedRunGrowsOnlyFromInside) {
    struct Case {
        const char* name;
        bool closed;
        int caret;        // in "姓名：张三 男"
        bool newParagraph;
        const char* tagOfTyped;
        int styleOfTyped;
    };
    const Case cases[] = {
        {"inside, closed", true, 4, false, "GUID-NAME", 1},
        {"at the end, closed", true, 5, false, "", 0},
        {"at the start, closed", true, 3, false, "", 0},
        {"a new paragraph after it, closed", true, 5, true, "", 0},
        {"at the end, open", false, 5, false, "GUID-NAME", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same text. Without the clear, the line filled in would be
        // added to what the case before had left, and the caret offsets and the tagged length
        // would no longer fit.
        doc().clear();
        fillPatientLine();
        view.setTaggedRunsClosed(c.closed);
        caretTo(c.caret);
        if (c.newParagraph) QTest::keyClick(&view, Qt::Key_Return);
        commit("ke", "咳");
        const Item typed = view.caretItem();
        EXPECT_EQ(typed.tag, QString::fromLatin1(c.tagOfTyped));
        EXPECT_EQ(typed.styleNo, c.styleOfTyped);
        // The element itself is untouched unless typed into.
        int tagged = 0;
        // The lengths of all runs with the tag are added up, so the element counts in full even if
        // typing has split it. It is 2 for the untouched name, and 3 when the committed character
        // joined it.
        doc().walkItems(Part::Body, [&](const Item& it) { tagged += it.tag == "GUID-NAME" ? it.length : 0; });
        EXPECT_EQ(tagged, QString::fromLatin1(c.tagOfTyped).isEmpty() ? 2 : 3);
    }
    view.setTaggedRunsClosed(false);
}

TEST_F(PageViewTest, InsertsASavedDocumentInBodyAndHeaderAsOneStep) {
    Document source;
    QTextCursor sc(source.part(Part::Body));
    source.insertText(sc, "既往史：", 0);
    source.insertText(sc, "无", 1, "GUID-PAST");
    QTextTable* t = source.insertTable(sc, 1, 2);
    // The text goes into the second cell of the one row, so the saved form has a tagged run inside
    // a table as well as one in plain text.
    QTextCursor cc = t->cellAt(0, 1).firstCursorPosition();
    source.insertText(cc, "格", 0, "GUID-CELL");
    const QByteArray saved = StoredForm::save(source);

    fillPatientLine();
    caretTo(3);
    ASSERT_TRUE(view.insertStoredDocument(saved).ok);
    EXPECT_TRUE(body().startsWith("姓名：既往史：无"));
    // The walk goes in document order. Inserted at offset 3, just before the name, the pasted text
    // and its table come first and the element that was already there comes last, with its tag
    // intact.
    QStringList tags;
    doc().walkItems(Part::Body, [&](const Item& it) {
        if (!it.tag.isEmpty()) tags << it.tag;
    });
    EXPECT_EQ(tags, (QStringList{"GUID-PAST", "GUID-CELL", "GUID-NAME"}));
    // A single undo has to take back text, table and tags together. If the insert were several
    // steps, part of it would still be in the body here.
    view.undo();
    EXPECT_EQ(body(), "姓名：张三 男");

    // The header is entered by a double click on its band.
    const QRectF page = view.pageRect(0);
    // The header's rectangle is in page pixels and the page's in viewport pixels, so the centre is
    // scaled by the zoom before the page's corner is added. At 50 percent a point 100 px down the
    // page lies 50 px below the page's top on screen.
    const QPointF inHeader = page.topLeft() + doc().headerRect().center() * view.zoomPercent() / 100;
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inHeader.toPoint());
    ASSERT_EQ(view.activePart(), Part::Header);
    ASSERT_TRUE(view.insertStoredDocument(saved).ok);
    EXPECT_TRUE(doc().part(Part::Header)->toPlainText().startsWith("既往史：无"));
    EXPECT_EQ(body(), "姓名：张三 男");
    bool inHeaderPart = false;
    doc().walkItems(Part::Header, [&](const Item& it) { inHeaderPart = inHeaderPart || it.tag == "GUID-PAST"; });
    EXPECT_TRUE(inHeaderPart);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.activePart(), Part::Body);
}

// A title page's own header is edited as the running one: a double click in the first page's
// band enters it, typing goes into it and shows on page 1 only; the second page's band is the
// running header.
TEST_F(PageViewTest, TheFirstPagesOwnHeaderIsEditedInItsBand) {
    // The \titlepg word gives the first page its own header, \headerf, beside the running \header.
    // The \page word makes the second page, and the body then reads "One", an empty paragraph,
    // "Two".
    ASSERT_TRUE(Rtf::load(doc(), "{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}\\sectd\\titlepg"
                                 "{\\header\\pard Running\\par}{\\headerf\\pard First\\par}"
                                 "\\pard One\\par\\page\\pard Two\\par}").ok);
    ASSERT_EQ(doc().pageCount(), 2);
    // A double click in page `page`'s band of `part`, then `text` typed at its end.
    const auto typeInBand = [&](int page, Part part, const char* text) {
        // The page's rectangle is read anew on each call, because it moves when the view scrolls.
        // End comes before the typing, since the double click leaves the caret somewhere in the
        // band and the text is expected at the end.
        const QPointF at = view.pageRect(page).topLeft() + doc().bandRect(part).center() * view.zoomPercent() / 100;
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at.toPoint());
        EXPECT_EQ(view.activePart(), part);
        QTest::keyClick(&view, Qt::Key_End);
        QTest::keyClicks(&view, text);
    };
    typeInBand(0, Part::FirstHeader, " page");
    EXPECT_EQ(doc().part(Part::FirstHeader)->toPlainText(), "First page");
    EXPECT_EQ(doc().part(Part::Header)->toPlainText(), "Running");
    EXPECT_EQ(body(), "One\n\nTwo");
    // The caret stands in page 1's band.
    const QRect caret = view.caretRect();
    EXPECT_TRUE(QRectF(view.pageRect(0)).contains(caret.center())) << caret.y();
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_EQ(view.activePart(), Part::Body);

    // Scrolling by the distance between the two page tops puts page 2 where page 1 stood, so the
    // click lands in the visible viewport.
    view.verticalScrollBar()->setValue(int(view.pageRect(1).top() - view.pageRect(0).top()));
    QApplication::processEvents();
    typeInBand(1, Part::Header, " head");
    EXPECT_EQ(doc().part(Part::Header)->toPlainText(), "Running head");
    EXPECT_EQ(doc().part(Part::FirstHeader)->toPlainText(), "First page");

    // Kept so by the stored form.
    Document stored;
    // The part texts alone would not show the first page's header in use: the titlePage setting
    // has to survive saving as well, so it is checked beside them.
    ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc())).ok);
    EXPECT_EQ(stored.part(Part::FirstHeader)->toPlainText(), "First page");
    EXPECT_EQ(stored.part(Part::Header)->toPlainText(), "Running head");
    EXPECT_TRUE(stored.pageSetup().titlePage);
}

TEST_F(PageViewTest, ReadOnlyRefusesEveryEditButAllowsSelectingAndCopying) {
    fillPatientLine();
    view.setReadOnly(true);
    // Each way in is tried once: typed keys, Delete, Return, the input method, paste and the
    // insert call. The clipboard is filled first, so the paste has something to refuse. One check
    // of the text and the flag then covers them all.
    caretTo(0);
    QTest::keyClicks(&view, "x");
    QTest::keyClick(&view, Qt::Key_Delete);
    QTest::keyClick(&view, Qt::Key_Return);
    commit("zhong", "中");
    QApplication::clipboard()->setText("粘贴");
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(view.insertStoredDocument(StoredForm::save(doc())).ok);
    EXPECT_EQ(body(), "姓名：张三 男");
    EXPECT_FALSE(view.isModified());
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImEnabled).toBool());

    // The caret must still be at 0 after the refused keys, so two steps select the first two
    // characters. The copy replaces the text put on the clipboard above, which shows that copying
    // really ran.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "姓名");
}

TEST_F(PageViewTest, ClipboardKeepsTagsBetweenDocuments) {
    fillPatientLine();
    caretTo(3);
    // Two steps from offset 3 select exactly the element. End then drops the selection and goes to
    // 7, so the copy is pasted as positions 7 and 8, and caret 8 is inside it.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(body(), "姓名：张三 男张三");
    caretTo(8);
    EXPECT_EQ(view.caretItem().tag, "GUID-NAME");
    EXPECT_EQ(view.caretItem().styleNo, 1);
}

// What another word processor copies (RTF beside plain text) is pasted with its pictures,
// list numbers and notes; the page keeps its own paper. RTF that does not read pastes the text.
TEST_F(PageViewTest, RtfOfAnotherWordProcessorIsPastedWhole) {
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGM4wcAARAwQCgAZDgMhfGVi9QAAAABJRU5ErkJggg==");
    // The bytes after \f0 are GBK, because that font declares charset 134: \'bb\'bc\'d5\'df reads
    // as 患者, whatever \ansicpg1252 says. The picture is there twice, as \shppict and as the
    // \nonshppict fallback, and must be counted once. The paper size differs from the default on
    // purpose, as the page must not take it over.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\paperw12240\\paperh15840"
                           "\\pard\\fi-360\\li720{\\listtext 1.\\tab}\\f0 \\'bb\\'bc\\'d5\\'df{\\super\\chftn}"
                           "{\\footnote\\pard{\\super\\chftn} Note.}{\\*\\shppict{\\pict\\pngblip\\picw2\\pich2 " +
                           png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\par}";
    // In the second case the first match of "\par" is the start of "\pard" just after the paper
    // size. What is left is a font table and a paper size with the outer brace open, so the reader
    // has to give up and the plain text is used. In the first case the note reference and the
    // picture are one U+FFFC each.
    const struct {
        const char* what;
        QByteArray rtf;
        QString pasted;
        int pictures;
        QStringList notes;  // each note's mark and text
    } cases[] = {
        {"as its file is read", rtf, QStringLiteral("1.\t患者\ufffc\ufffc"), 1, {"1:1 Note."}},
        {"cut short: the text", rtf.left(rtf.indexOf("\\par")), QStringLiteral("1. 患者1 Note."), 0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        doc().clear();
        fillPatientLine();
        // The clipboard takes ownership of the mime data, so each round makes a new object and
        // never deletes it. The plain text has a space after "1." where the RTF has a tab, which
        // tells from the body alone which of the two was pasted.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), k.rtf);
        mime->setText(QStringLiteral("1. 患者1 Note."));
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(body().toStdString(), (QStringLiteral("姓名：张三 男") + k.pasted).toStdString());
        int pictures = 0;
        doc().walkItems(Part::Body, [&](const Item& it) { pictures += it.kind == ItemKind::Picture; });
        EXPECT_EQ(pictures, k.pictures);
        QStringList notes;
        // The mark stands twice in the expected "1:1 Note.": once as the note's mark, and once as
        // the number that begins its text.
        for (const Document::Footnote& n : doc().footnotes()) notes << n.mark + ':' + n.text;
        EXPECT_EQ(notes, k.notes);
        EXPECT_EQ(doc().pageSetup(), PageSetup());
        // One step to take back.
        view.undo();
        EXPECT_EQ(body().toStdString(), "姓名：张三 男");
    }
}

// Typed after a paste of text with a footnote, the text goes after the pasted text, not into
// its note, and is stored there; the note stands at the page's foot below a short rule.
TEST_F(PageViewTest, TypingAfterAPasteGoesAfterThePastedText) {
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                           "\\pard\\f0 Chest pain{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Since May.}\\par"
                           "\\pard Second line\\par}";
    fillPatientLine();
    // The plain text holds the first paragraph only. Were it pasted in place of the RTF, there
    // would be no second paragraph, and the paragraph count below would stop the test.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setText(QStringLiteral("Chest pain"));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(&view, " today");
    const QStringList paragraphs = body().split(QLatin1Char('\n'));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0].toStdString(), "姓名：张三 男Chest pain\ufffc");
    EXPECT_EQ(paragraphs[1].toStdString(), "Second line today");
    ASSERT_EQ(doc().footnotes().size(), 1u);
    EXPECT_EQ(doc().footnotes()[0].text.toStdString(), "1 Since May.");
    EXPECT_EQ(sample::noteLineTexts(doc(), 0), QStringList{"1 Since May."});
    // On the page: the body's lines at the top, the note and its rule at the band's foot.
    const QRectF band = doc().bodyRect();
    QImage page(doc().pageSize().toSize(), QImage::Format_RGB32);
    QPainter painter(&page);
    doc().drawPage(&painter, 0);
    painter.end();
    // Counts the dark pixels, those with a grey value below 128, over the body's width between two
    // heights. The last 24 px of the band must hold the note and the 12 px above them its rule.
    // The rule passes with more than a quarter of the band's width dark, which a line one pixel
    // thick can reach.
    auto inked = [&](double top, double bottom) {
        int n = 0;
        for (int y = int(top); y < int(bottom); ++y)
            for (int x = int(band.left()); x < int(band.right()); ++x) n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inked(band.bottom() - 24, band.bottom()), 20) << "the note";
    EXPECT_GT(inked(band.bottom() - 36, band.bottom() - 24), band.width() / 4) << "its rule";
    EXPECT_EQ(inked(band.top() + 60, band.bottom() - 36), 0) << "nothing between the body and its notes";
    // The screen shows the page as paper does.
    view.setZoomPercent(50);
    const QImage shot = view.grab().toImage();
    const QRectF shown = view.pageRect(0);
    // The factor from page pixels to screen pixels, about 0.5 at this zoom. It is taken from the
    // rectangle as shown, so the rounding of the page's size is in it.
    const double k = shown.width() / doc().pageSize().width();
    ASSERT_TRUE(shot.rect().contains(shown.toRect().adjusted(0, 0, -2, -2))) << "the whole page in view";
    // The same count on the screen image, with each page coordinate scaled and moved to the page's
    // corner. At half size there are about a quarter as many pixels, so the limit for the note is
    // lower. The empty stretch ends 40 px above the foot instead of 36, so that a rule blurred by
    // scaling is not counted.
    auto inkedOnScreen = [&](double top, double bottom) {
        int n = 0;
        for (int y = int(shown.top() + top * k); y < int(shown.top() + bottom * k); ++y)
            for (int x = int(shown.left() + band.left() * k); x < int(shown.left() + band.right() * k); ++x)
                n += qGray(shot.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inkedOnScreen(band.bottom() - 24, band.bottom()), 5) << "the note on screen";
    EXPECT_EQ(inkedOnScreen(band.top() + 60, band.bottom() - 40), 0);
    // Saved and opened again, the typing stands where it was typed and the note with its reference.
    Document back;
    // value(1) gives an empty string if the second paragraph is lost, so the comparison fails with
    // a message and nothing is read out of range.
    ASSERT_TRUE(StoredForm::load(back, StoredForm::save(doc())).ok);
    EXPECT_EQ(back.part(Part::Body)->toPlainText().split(QLatin1Char('\n')).value(1).toStdString(), "Second line today");
    ASSERT_EQ(back.footnotes().size(), 1u);
    EXPECT_EQ(back.footnotes()[0].text.toStdString(), "1 Since May.");
}

// 编辑脚注 beside a reference edits its note, its number kept; Backspace after the reference
// deletes the note with it, and undo brings each back.
TEST_F(PageViewTest, TheFootnoteIsEditedBesideItsReferenceAndGoesWithIt) {
    Commands commands;
    commands.setView(&view);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                           "\\pard\\f0 Chest pain{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Since May.}\\par}";
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), rtf);
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    // Home puts the caret at the start of the line, away from the reference at its end. The
    // command must follow the caret: off here, and usable after End.
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_FALSE(commands.action("edit.footnote")->isEnabled()) << "no reference beside the caret";
    QTest::keyClick(&view, Qt::Key_End);
    QString shown;
    // Stands in for the user while the dialog would be open: it notes the text offered, replaces
    // it all, adds a second paragraph and accepts. The dialog offers "Since May." without the
    // number, while the stored note reads "1 Since May.", so the number has to be put back when
    // the edit is taken over.
    CommandDialogs::setDialogRunner([&](QDialog& d) {
        auto* text = d.findChild<QPlainTextEdit*>("noteText");
        shown = text->toPlainText();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, "Since June.");
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "No fever.");
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(commands.trigger("edit.footnote"));
    // The runner is set for the whole program and holds a reference to the local string above. It
    // is taken out before the test ends, or a later dialog would write into a dead variable.
    CommandDialogs::setDialogRunner(nullptr);
    EXPECT_EQ(shown.toStdString(), "Since May.");
    ASSERT_EQ(doc().footnotes().size(), 1u);
    EXPECT_EQ(doc().footnotes()[0].text.toStdString(), "1 Since June.\nNo fever.");
    EXPECT_EQ(sample::noteLineTexts(doc(), 0), (QStringList{"1 Since June.", "No fever."}));
    view.undo();
    EXPECT_EQ(sample::noteLineTexts(doc(), 0), QStringList{"1 Since May."});

    QTest::keyClick(&view, Qt::Key_End);
    // The reference is one character, so one Backspace removes it, and the note must leave both
    // the document's list and the page. The words before it stay whole.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(body().toStdString(), "Chest pain");
    EXPECT_TRUE(doc().footnotes().empty());
    EXPECT_TRUE(sample::noteLineTexts(doc(), 0).isEmpty());
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(doc().footnotes().size(), 1u);
    EXPECT_EQ(sample::noteLineTexts(doc(), 0), QStringList{"1 Since May."});
}

// A floating text box is drawn at its place on its anchor's page, far from the anchor's
// line: deleting the anchor takes the box off the page on screen, undo puts it back.
TEST_F(PageViewTest, AFloatingBoxGoesAndComesBackWithItsAnchorOnScreen) {
    // Positions in RTF are in twips, 15 to a pixel at 96 per inch. The box runs from 2880 / 15 =
    // 192 to 480 px across and from 672 to 720 px down, while its anchor is in the first line of
    // the page.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\pard\\f0 "
                           "{\\shp{\\*\\shpinst\\shpwr3\\shpbxpage\\shpbypage\\shpleft2880\\shptop10080\\shpright7200"
                           "\\shpbottom10800{\\shptxt \\pard Boxed words\\par}}}Anchor\\par}";
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), rtf);
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(Rtf::save(doc()).contains("Boxed words"));
    const QPointF inBox(192 + 20, 672 + 10);  // page px: 2 in across, 7 in down, past its room
    // The layout's update signal carries the rectangle that needs painting again. Watching it
    // shows whether the box's place is asked for, even though the edit itself happens lines away
    // from there.
    QSignalSpy painted(doc().part(Part::Body)->documentLayout(), &QAbstractTextDocumentLayout::update);
    // Unites the rectangles gathered since the last call and clears them, so each check speaks of
    // one edit only. The first call also takes in what came between making the spy and the Delete
    // key.
    const auto repainted = [&] {
        QRectF all;
        for (const QList<QVariant>& args : painted) all |= args.at(0).toRectF();
        painted.clear();
        return all.contains(inBox);
    };
    // The caret is at the start of the body, so Delete takes the box's anchor and leaves the word
    // "Anchor". The box's words are not part of the body text, so the saved RTF is searched to see
    // whether the box is still there.
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(body().toStdString(), "Anchor");
    EXPECT_FALSE(Rtf::save(doc()).contains("Boxed words"));
    EXPECT_TRUE(repainted()) << "the box's place is painted again";
    view.undo();
    EXPECT_TRUE(Rtf::save(doc()).contains("Boxed words"));
    EXPECT_TRUE(repainted()) << "the box's place is painted again";
}

TEST_F(PageViewTest, KeyDownHandlerCanConsumeKeys) {
    // The slot answers through the pointer: setting it to true stops the view from acting on the
    // key. For "b" it is left as it came, so that letter is typed, and "aba" gives "b".
    QObject::connect(&view, &PageView::keyDown, [](QKeyEvent* e, bool* handled) {
        if (e->key() == Qt::Key_A) *handled = true;
    });
    QTest::keyClicks(&view, "aba");
    EXPECT_EQ(body(), "b");
}

TEST_F(PageViewTest, MouseClickPlacesTheCaretAndCurrentStyleFollows) {
    fillPatientLine();
    caretTo(4);
    // The point is read from the caret itself while it stands at 4, so the test needs no font
    // metrics. The caret then goes back to 0, since otherwise the click would have nothing to
    // move, and the spies are made after that, so they count the click alone.
    const QPoint atFour = view.caretRect().center();
    caretTo(0);
    QSignalSpy moved(&view, &PageView::caretMoved);
    QSignalSpy style(&view, &PageView::currentTextStyleChanged);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, atFour);
    EXPECT_EQ(view.textCursor().position(), 4);
    EXPECT_GE(moved.count(), 1);
    ASSERT_GE(style.count(), 1);
    EXPECT_EQ(style.last().at(0).toInt(), 1) << "inside the element the current style is Keywords";

    // The caret is inside the tagged run, where typing would normally continue the element. A
    // style chosen by hand has to win over that, and the new letter then carries neither the run's
    // style nor its tag.
    view.setCurrentTextStyle(2);
    QTest::keyClicks(&view, "x");
    const Item typed = view.caretItem();
    EXPECT_EQ(typed.styleNo, 2);
    EXPECT_TRUE(typed.tag.isEmpty()) << "text typed in a new style is no part of the element";
}

TEST_F(PageViewTest, ConvertingTheSelectionKeepsTags) {
    fillPatientLine();
    view.selectAll();
    // The function is given a style and returns the changed one; here it touches bold only. The
    // element's background colour is checked afterwards, because each run has to be converted from
    // its own style and not set to one common style.
    view.convertSelection([](TextStyle s) {
        s.bold = true;
        return s;
    });
    for (const Item& it : doc().items(Part::Body)) EXPECT_TRUE(doc().styles().textStyle(it.styleNo).bold);
    EXPECT_EQ(doc().items(Part::Body)[1].tag, "GUID-NAME");
    EXPECT_EQ(doc().styles().textStyle(doc().items(Part::Body)[1].styleNo).background, QColor(227, 253, 208));
}

TEST_F(PageViewTest, PagesOnScreenAsOnPaper) {
    sample::fillRecord(doc(), 3);
    view.setZoomPercent(50);
    QList<int> painted;
    // The painter is scaled before the signal, so the hook draws in page pixels at any zoom.
    // grab() paints at once, which means the list of pages is complete when it returns. The red
    // square covers 20 to 10 px from the page's right and bottom edges.
    QObject::connect(&view, &PageView::paintOverPage, [&](QPainter* p, int page, const QRectF& r) {
        painted << page;
        EXPECT_NEAR(r.width(), doc().pageSize().width(), 0.01) << "hooks paint in page pixels";
        p->fillRect(QRectF(r.right() - 20, r.bottom() - 20, 10, 10), Qt::red);
    });
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(painted.contains(0) && painted.contains(1));
    const QRectF p0 = view.pageRect(0), p1 = view.pageRect(1);
    EXPECT_NEAR(p1.top() - p0.bottom(), PageView::PageGap, 1);
    EXPECT_NEAR(p0.width(), doc().pageSize().width() / 2, 1);
    const QPoint gap(int(p0.center().x()), int(p0.bottom() + PageView::PageGap / 2));
    EXPECT_NE(shot.pixelColor(gap), QColor(Qt::white)) << "pages have gaps between them";
    const QPoint margin(int(p0.left() + 5), int(p0.top() + 5));
    EXPECT_EQ(shot.pixelColor(margin), QColor(Qt::white)) << "paper is white";
    // The square's centre is 15 page px from both edges, which at 50 percent is 7.5 screen px.
    const QPoint mark(int(p0.right() - 7.5), int(p0.bottom() - 7.5));
    EXPECT_EQ(shot.pixelColor(mark), QColor(Qt::red)) << "the paint-over hook lands on the page";

    // In this mode the page fills the viewport's width but for one gap on each side. The page
    // count is checked again, as the zoom may scale the drawing but must not break the lines anew.
    view.setZoomMode(PageView::PageWidth);
    EXPECT_NEAR(view.pageRect(0).width(), view.viewport()->width() - 2 * PageView::PageGap, 1);
    EXPECT_EQ(doc().pageCount(), 3) << "zoom never changes the layout";
}

TEST_F(PageViewTest, ClickingACheckBoxTicksIt) {
    QTextCursor c(doc().part(Part::Body));
    doc().insertText(c, "已告知 ", 0);
    doc().insertCheckBox(c, false, "GUID-CHK");
    caretTo(4);
    // The label is four characters long, so the box is the second item and its one character
    // begins at 4.
    const Item box = doc().items(Part::Body)[1];
    caretTo(box.start);
    // The caret before the box stands at its left edge, so a point 6 px to the right of it is on
    // the box itself.
    const QRect r = view.caretRect();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
    EXPECT_TRUE(doc().isChecked(box));
    // The tick is an edit like any other and has to be on the undo stack. The item found earlier
    // still names the box, since ticking does not move it.
    view.undo();
    EXPECT_FALSE(doc().isChecked(box));
}

TEST_F(PageViewTest, HintsAskTheCallerAndShowAsTooltip) {
    QTextCursor c(doc().part(Part::Body));
    doc().insertText(c, "体温 ", 0);
    doc().insertText(c, "36.5", 1, "GUID-T", "trace-7");
    caretTo(7);
    // The caret at 7 is at the end of "36.5", and 8 px to its left is over the last digits. Right
    // at the caret, the point would be on the element's edge.
    const QPoint inElement = view.caretRect().center() - QPoint(8, 0);
    QList<Item> asked;
    QObject::connect(&view, &PageView::itemHintRequested, [&](const Item& it, QString* hint) {
        asked << it;
        *hint = "医生甲 " + *hint;
    });
    // The event is sent by hand, so the test does not wait for the mouse to rest. The hint reaches
    // the caller already filled with the item's own, so a handler may add to it, as here, or
    // replace it.
    QHelpEvent help(QEvent::ToolTip, inElement, view.viewport()->mapToGlobal(inElement));
    QApplication::sendEvent(view.viewport(), &help);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].tag, "GUID-T");
    EXPECT_EQ(asked[0].hint, "trace-7");
}

// The keyboard stays in the page: Tab is a tab character in text and the next cell in a
// table (Shift+Tab the previous one), the focus never leaves for the next control, and
// Ctrl+Y redoes as Ctrl+Shift+Z does.
TEST_F(PageViewTest, TabTypesInTextAndWalksTheCellsOfATable) {
    QWidget window;
    auto* other = new QLineEdit(&window);   // the control Tab would move the focus to
    // setParent() hides the view, and showing the window brings it back together with the line
    // edit. The window has to be active and the view focused before Tab is tried, or the focus
    // checks below would prove nothing.
    view.setParent(&window);
    other->move(0, 710);
    window.resize(900, 740);
    window.show();
    view.setFocus();
    QApplication::processEvents();

    QTest::keyClicks(&view, "a");
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClicks(&view, "b");
    EXPECT_EQ(body(), QStringLiteral("a\tb"));
    EXPECT_EQ(QApplication::focusWidget(), &view);
    QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);   // nothing to take back in text
    EXPECT_EQ(body(), QStringLiteral("a\tb"));
    EXPECT_TRUE(other->text().isEmpty());

    QTextCursor c(doc().part(Part::Body));
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    QTextTable* table = doc().insertTable(c, 3, 3);
    view.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    // Cell by cell, row after row; what is typed lands in the cell reached.
    for (int i = 0; i < 9; ++i) {
        // The ninth round types in the last cell and then presses Tab there, which is the case
        // checked below: no tenth cell, and no new row.
        QTest::keyClicks(&view, QString::number(i + 1));
        QTest::keyClick(&view, Qt::Key_Tab);
    }
    QStringList cells;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            // A cell has no text of its own to ask for, so its content is selected from its first
            // to its last cursor position.
            QTextCursor cell = table->cellAt(r, col).firstCursorPosition();
            cell.setPosition(table->cellAt(r, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cell.selectedText();
        }
    EXPECT_EQ(cells, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Tab in the last cell stays there and adds no row.
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->cellAt(view.textCursor()).row(), 2);
    EXPECT_EQ(table->cellAt(view.textCursor()).column(), 2);
    // Shift+Tab goes back, across the row's start to the end of the row above.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
    // From row 2, column 2, three steps back pass columns 1 and 0 and end in row 1, column 2.
    EXPECT_EQ(table->cellAt(view.textCursor()).row(), 1);
    EXPECT_EQ(table->cellAt(view.textCursor()).column(), 2);
    EXPECT_EQ(QApplication::focusWidget(), &view);
    EXPECT_TRUE(other->text().isEmpty());
    // The view is a member of the fixture and not made with new, so the window must not delete it
    // as its child when the test returns. The checks above are all EXPECT for this reason: an
    // ASSERT that failed would return before this line.
    view.setParent(nullptr);
}

TEST_F(PageViewTest, CtrlYRedoesLikeCtrlShiftZ) {
    for (const QKeyCombination redo : {QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
                                       QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}) {
        doc().clear();
        QTest::keyClicks(&view, "ab");
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        // Whether both letters are one undo step or two is left open. What counts is that the redo
        // key brings back exactly what this undo took.
        EXPECT_TRUE(body().isEmpty() || body() == QStringLiteral("a"));
        const QString undone = body();
        QTest::keyClick(&view, redo.key(), redo.keyboardModifiers());
        EXPECT_NE(body(), undone);
        EXPECT_EQ(body(), QStringLiteral("ab"));
    }
}

// A paste of many pages: the view knows the new pages at once and shows the caret at its end.
TEST_F(PageViewTest, APasteOfManyPagesIsShownAtOnce) {
    Document source;
    sample::fillRecord(source, 12);
    const QByteArray saved = StoredForm::save(source);
    fillPatientLine();
    caretTo(3);
    // Nothing runs the event loop between the insert and the checks, so a layout or scroll range
    // that is only brought up to date later would fail here. The margin of ten page heights, for
    // twelve pages, leaves some room for the range's exact size.
    const int maximumBefore = view.verticalScrollBar()->maximum();
    ASSERT_TRUE(view.insertStoredDocument(saved).ok);
    EXPECT_GE(doc().pageCount(), 12);
    EXPECT_GT(view.verticalScrollBar()->maximum(), maximumBefore + 10 * int(doc().pageSize().height()));
    EXPECT_TRUE(view.viewport()->rect().contains(view.caretRect().center()));
    EXPECT_GE(view.currentPage(), 11);
}
