// The body's own layout: it breaks lines where Qt's document layout breaks them (its lines
// are as high as the font's ascent and descent, not Qt's whole pixels, so pages differ),
// and an edit anywhere in a long record leaves the pages as a fresh layout makes them.

#include "OfficeRecord.h"
#include "SampleDocument.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageSetup.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/impl/CheckBoxHandler.h"
#include "platform/richtext/impl/FlowLayouter.h"
#include "platform/richtext/impl/Formats.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Every line of every paragraph (cells included): where it starts in the body and its text;
// without `heights` only where it starts across.
QStringList lineMap(QTextDocument* td, bool heights = true) {
    QStringList out;
    for (QTextBlock b = td->begin(); b.isValid(); b = b.next()) {
        const QRectF r = td->documentLayout()->blockBoundingRect(b);
        const QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            out << QStringLiteral("%1 @%2,%3: %4")
                       .arg(b.position())
                       .arg(r.left() + line.x(), 0, 'f', 2)
                       .arg(heights ? r.top() + line.y() : 0, 0, 'f', 2)
                       .arg(b.text().mid(line.textStart(), line.textLength()));
        }
    }
    return out;
}

// The lines of the same body laid out by Qt's own document layout, without their heights,
// with the room the body sets between Chinese and Latin text.
QStringList qtLineMap(const Document& doc) {
    QTextDocument* body = doc.part(Part::Body);
    std::unique_ptr<QTextDocument> copy(body->clone());
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
        b.layout()->setFormats(FlowLayouter::asianLatinSpacing(b));
    copy->setDefaultFont(body->defaultFont());
    copy->setDefaultTextOption(body->defaultTextOption());
    copy->documentLayout()->registerHandler(fmt::CheckBoxObject, new CheckBoxHandler(copy.get()));
    copy->setPageSize(body->pageSize());
    return lineMap(copy.get(), false);
}

// Qt's layout does not let a full-width stop or comma stand past the margin as the body
// does: documents set beside it hold none.
void withoutHangingMarks(Document& doc) {
    QTextDocument* body = doc.part(Part::Body);
    for (const QChar mark : QStringLiteral("、。！，．：；？")) {
        for (QTextCursor c = body->find(QString(mark)); !c.isNull(); c = body->find(QString(mark), c))
            c.insertText(QStringLiteral("）"));
    }
}

// Qt's layout sets the page's margins in whole pixels, the body at their length: documents
// set beside it have margins of whole pixels.
void withWholePixelMargins(Document& doc) {
    PageSetup setup = doc.pageSetup();
    for (double* mm : {&setup.leftMm, &setup.rightMm, &setup.topMm, &setup.bottomMm})
        *mm = std::round(PageSetup::toPixels(*mm)) / PageSetup::pixelsPerMm;
    doc.setPageSetup(setup);
}

::testing::AssertionResult sameLines(const QStringList& a, const QStringList& b) {
    if (a == b) return ::testing::AssertionSuccess();
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return ::testing::AssertionFailure() << a.size() << " lines against " << b.size() << ", first difference at line "
                                         << i << ":\n  " << a.value(i).toStdString() << "\n  "
                                         << b.value(i).toStdString();
}

// The same document laid out afresh from its stored form.
QStringList freshLineMap(const Document& doc) {
    Document fresh;
    StoredForm::load(fresh, StoredForm::save(doc));
    return lineMap(fresh.part(Part::Body));
}

QStringList pageTexts(const Document& doc) {
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) out << sample::lineTexts(doc, p).join(QLatin1Char('|'));
    return out;
}

// The document on a page view of a usual size, with the keyboard.
void showIn(PageView& view, Document& doc) {
    view.resize(900, 700);
    view.setDocument(&doc);
    view.show();
    view.setFocus();
}

void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
}

}  // namespace

TEST(BodyLayout, BreaksLinesWhereQtsLayoutDoes) {
    {
        Document doc;
        sample::fillRecord(doc, 12);
        sample::addHeaderAndFooter(doc);
        withoutHangingMarks(doc);
        withWholePixelMargins(doc);
        EXPECT_TRUE(sameLines(lineMap(doc.part(Part::Body), false), qtLineMap(doc)));
    }
    {
        Document doc;
        sample::fillEveryKind(doc);
        withoutHangingMarks(doc);
        withWholePixelMargins(doc);
        EXPECT_TRUE(sameLines(lineMap(doc.part(Part::Body), false), qtLineMap(doc)));
    }
}

TEST(BodyLayout, EditsAnywhereLeaveThePagesAsAFreshLayoutMakesThem) {
    Document doc;
    sample::fillRecord(doc, 30);
    sample::addHeaderAndFooter(doc);
    withoutHangingMarks(doc);
    withWholePixelMargins(doc);
    PageView view;
    showIn(view, doc);
    QTextDocument* body = doc.part(Part::Body);
    QTextTable* firstTable = qobject_cast<QTextTable*>(body->rootFrame()->childFrames().first());
    ASSERT_TRUE(firstTable);
    const int pages = doc.pageCount();

    struct Place {
        const char* name;
        std::function<int()> position;
    };
    const std::vector<Place> places = {
        {"start", [] { return 1; }},
        {"middle", [&] {
             QTextCursor c(body);
             c.setPosition(body->characterCount() / 2);
             while (c.currentTable()) c.setPosition(c.currentTable()->lastPosition() + 1);
             return c.position();
         }},
        {"a table cell", [&] { return firstTable->cellAt(1, 2).firstPosition(); }},
        {"end", [&] { return body->characterCount() - 1; }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QTextCursor c(body);
        c.setPosition(place.position());
        view.setTextCursor(c);
        // A few characters, enough to break a line, a new paragraph, then taking them back.
        for (int i = 0; i < 45; ++i) key(&view, Qt::Key_unknown, QStringLiteral("字"));
        EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc))) << "after typing";
        key(&view, Qt::Key_Return);
        key(&view, Qt::Key_unknown, QStringLiteral("新段落"));
        EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc))) << "after a new paragraph";
        for (int i = 0; i < 49; ++i) key(&view, Qt::Key_Backspace);
        EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc))) << "after deleting";
    }
    EXPECT_EQ(doc.pageCount(), pages);

    // A page break near the start moves every page after it; taking it out moves them back.
    const QStringList before = pageTexts(doc);
    QTextCursor c(body);
    c.setPosition(5);
    doc.insertBreak(c);
    EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc))) << "after a page break";
    EXPECT_NE(pageTexts(doc), before);
    body->undo();
    EXPECT_EQ(pageTexts(doc), before);
    EXPECT_TRUE(sameLines(lineMap(body, false), qtLineMap(doc))) << "against Qt's layout";

    // A table deleted and restored.
    QTextCursor t(body);
    t.setPosition(firstTable->firstPosition() - 1);
    t.setPosition(firstTable->lastPosition() + 1, QTextCursor::KeepAnchor);
    t.removeSelectedText();
    EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc))) << "after deleting a table";
    body->undo();
    EXPECT_EQ(pageTexts(doc), before);
}

// A cell is measured in one line at unlimited width first and keeps that shaping for its
// layout at the column's width: its lines break there as Qt's layout breaks them, also after
// typing into it and after a new look for its text.
TEST(BodyLayout, ACellMeasuredInOneLineBreaksAtItsColumnAsQtDoes) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    QTextTable* table = doc.insertTable(c, 2, 3, TableLook{1, 2, {}});
    // Sentences without a mark between Latin words, which the body keeps together as Qt does not.
    const int sentences[] = {0, -1, 3, 6, 10, 6};
    for (int cell = 0; cell < 6; ++cell) {
        QTextCursor in = table->cellAt(cell / 3, cell % 3).firstCursorPosition();
        in.insertText(sentences[cell] < 0 ? QStringLiteral("WBC 9.6") : sample::recordSentence(sentences[cell]));
    }
    withoutHangingMarks(doc);
    withWholePixelMargins(doc);
    QTextDocument* body = doc.part(Part::Body);
    const QTextBlock first = table->cellAt(0, 0).firstCursorPosition().block();
    ASSERT_GT(first.layout()->lineCount(), 1);
    EXPECT_TRUE(sameLines(lineMap(body, false), qtLineMap(doc)));

    PageView view;
    showIn(view, doc);
    QTextCursor at(body);
    at.setPosition(table->cellAt(1, 0).firstPosition());
    view.setTextCursor(at);
    for (int i = 0; i < 12; ++i) key(&view, Qt::Key_unknown, QStringLiteral("字"));
    EXPECT_TRUE(sameLines(lineMap(body, false), qtLineMap(doc))) << "after typing";
    at = view.textCursor();
    at.movePosition(QTextCursor::StartOfBlock);
    at.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view.setTextCursor(at);
    Editing::setPointSize(view, 16);
    EXPECT_TRUE(sameLines(lineMap(body, false), qtLineMap(doc))) << "after a larger size";
    EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc))) << "against a fresh layout";
}

// The body keeps each paragraph's shaped glyphs for drawing: a change of look to text
// already on screen must shape it anew, not draw or break it with the old glyphs.
TEST(BodyLayout, ALookChangedOnTextShownLaysItOutAnew) {
    Document doc;
    sample::fillRecord(doc, 6);
    withoutHangingMarks(doc);
    PageView view;
    showIn(view, doc);
    QTest::qWait(0);
    view.grab();  // the pages drawn once, with the glyphs kept
    QTextDocument* body = doc.part(Part::Body);
    const QStringList shown = lineMap(body);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"larger text", [&] { Editing::setPointSize(view, 20); }},
        {"another family", [&] { Editing::setFontFamily(view, QStringLiteral("Liberation Mono")); }},
        {"smaller text", [&] { Editing::setPointSize(view, 8); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The second paragraph of the body, selected whole.
        QTextCursor c(body->begin().next());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        ASSERT_GT(c.selectedText().size(), 20);
        view.setTextCursor(c);
        change.apply();
        view.grab();
        EXPECT_NE(lineMap(body), shown);
        EXPECT_TRUE(sameLines(lineMap(body), freshLineMap(doc)));
        body->undo();
        view.grab();
        EXPECT_TRUE(sameLines(lineMap(body), shown)) << "after undoing";
    }
}

TEST(BodyLayout, AKeystrokeRepaintsOnlyWhatItChanged) {
    Document doc;
    sample::fillRecord(doc, 10);
    QSignalSpy updates(doc.part(Part::Body)->documentLayout(), &QAbstractTextDocumentLayout::update);
    QTextCursor c(doc.part(Part::Body));
    c.setPosition(3);
    c.insertText(QStringLiteral("字"));
    ASSERT_EQ(updates.count(), 1);
    const QRectF changed = updates.takeFirst().at(0).toRectF();
    EXPECT_LT(changed.height(), 100) << "one paragraph, not the record below it";
    // A new paragraph moves what is below it, as far as the pages take the shift.
    c.insertBlock();
    ASSERT_EQ(updates.count(), 1);
    const QRectF moved = updates.takeFirst().at(0).toRectF();
    EXPECT_LE(moved.top(), changed.top() + 1);
    EXPECT_GT(moved.bottom(), changed.bottom() + doc.pageSize().height() / 2);
}

// Opening a record lays it out once: the first key typed into it lays out its paragraph,
// not the record again (it once took 0.9 s in a record of 728 pages).
TEST(BodyLayout, TheFirstKeyInARecordJustOpenedLaysOutOnlyItsParagraph) {
    Document made;
    sample::fillRecord(made, 10);
    sample::addHeaderAndFooter(made);
    const QByteArray stored = StoredForm::save(made), rtf = Rtf::save(made);
    const struct {
        const char* form;
        std::function<void(Document&)> open;
    } forms[] = {{"stored", [&](Document& d) { StoredForm::load(d, stored); }},
                 {"RTF", [&](Document& d) { Rtf::load(d, rtf); }}};
    for (const auto& f : forms) {
        Document doc;
        f.open(doc);
        ASSERT_GE(doc.pageCount(), 10) << f.form;
        QSignalSpy updates(doc.part(Part::Body)->documentLayout(), &QAbstractTextDocumentLayout::update);
        QTextCursor c(doc.part(Part::Body));
        c.setPosition(3);
        c.insertText(QStringLiteral("字"));
        ASSERT_EQ(updates.count(), 1) << f.form;
        EXPECT_LT(updates.takeFirst().at(0).toRectF().height(), 100) << f.form << ": one paragraph, not the record";
        EXPECT_EQ(lineMap(doc.part(Part::Body)), [&] {
            Document fresh;
            StoredForm::load(fresh, StoredForm::save(doc));
            return lineMap(fresh.part(Part::Body));
        }()) << f.form << ": the pages a fresh layout makes";
    }
}

namespace {

// Collects what the widget is asked to paint.
class PaintSpy : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

}  // namespace

TEST(BodyLayout, TheViewRepaintsTheLineTypedInAndTheCaretOnly) {
    Document doc;
    sample::fillRecord(doc, 5);
    PageView view;
    showIn(view, doc);
    QTextCursor c(doc.part(Part::Body));
    c.setPosition(3);
    view.setTextCursor(c);
    QApplication::processEvents();
    PaintSpy spy;
    view.viewport()->installEventFilter(&spy);
    const int area = view.viewport()->width() * view.viewport()->height();
    auto paintedArea = [&] {
        int a = 0;
        for (const QRect& r : spy.painted) a += r.width() * r.height();
        return a;
    };

    key(&view, Qt::Key_unknown, QStringLiteral("字"));
    QApplication::processEvents();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_TRUE(spy.painted.contains(view.caretRect().center())) << "the line typed in is repainted";
    EXPECT_LT(paintedArea(), area / 5) << "not the whole view";

    spy.painted = QRegion();
    QTest::qWait(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() : 1100);
    EXPECT_GT(paintedArea(), 0) << "the caret blinks";
    EXPECT_LT(paintedArea(), 400) << "the caret blinks alone";
}
