// The record page's body written to and read from record files (".br") and RTF, and the
// revision trace: revising inside a table cell and the two lines through revised text.
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextTable>

namespace {

using namespace doctest;
using richtext::Part;

// Calls the record page's import, export and revision handlers directly and compares the resulting
// files, documents, message boxes and pixels. SetUp replaces the file chooser with one that
// returns `chosen` and logs its title, filter and mode in `asked`, so a test sets `chosen` before
// it calls a handler. Pages are owned by the fixture and share its combo boxes. The last two tests
// need no files: one revises text inside a table cell, the other paints and looks for the lines in
// the image.
class ExchangePage : public SqliteDocTest {
protected:
    void SetUp() override {
        SqliteDocTest::SetUp();
        mod->person.XM = QStringLiteral("张明");
        mod->ZhuYuanNo = QStringLiteral("ZY001");
        mod->RuYuanCount = QStringLiteral("1");
        // The path is handed back exactly as the test set it, and an empty one plays a cancelled
        // dialog.
        richtext::CommandDialogs::setFileChooser([this](QWidget*, const QString& title, const QString& filter, bool save) {
            asked << QStringLiteral("%1|%2|%3").arg(title, filter, save ? "save" : "open");
            return chosen;
        });
    }
    void TearDown() override {
        // The chooser captures this fixture, so it has to be removed before the fixture is
        // destroyed; a later call would otherwise reach a dead object.
        richtext::CommandDialogs::setFileChooser(nullptr);
        // Pages go before the base fixture is taken down, while what they were built on still
        // exists.
        pages.clear();
        SqliteDocTest::TearDown();
    }

    Tfm_EditSub* newPage() {
        pages.push_back(std::make_unique<Tfm_EditSub>(nullptr, &zoom, &fontSize, &fontName, 1, QStringLiteral("0101"),
                                                      QString(), &mainWindow));
        pages.back()->resize(900, 700);
        return pages.back().get();
    }
    // A page whose body (and header) hold one plain text.
    Tfm_EditSub* pageWith(const QString& body, const QString& header = {}) {
        Tfm_EditSub* page = newPage();
        richtext::Document& doc = docOf(page);
        QTextCursor h(doc.part(Part::Header));
        if (!header.isEmpty()) doc.insertText(h, header, 0);
        QTextCursor c(doc.part(Part::Body));
        doc.insertText(c, body, 0);
        return page;
    }
    static richtext::Document& docOf(Tfm_EditSub* page) { return *page->SRichViewEdit1->document(); }

    // Keeps the description lines of one part, which start with its enum value and a slash. Two
    // documents can then be compared in their bodies, items and tags included, while their headers
    // differ.
    static QStringList partOf(const richtext::Document& doc, Part part) {
        QStringList out;
        const QString prefix = QString::number(int(part)) + QLatin1Char('/');
        for (const QString& line : describe(doc))
            if (line.startsWith(prefix)) out << line;
        return out;
    }
    static QString bodyText(const richtext::Document& doc) { return doc.part(Part::Body)->toPlainText(); }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        // A file that cannot be opened gives the same empty bytes as an empty file, so callers
        // judge by content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A failed ASSERT leaves this helper and not the calling test, which goes on without the
        // file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QComboBox zoom, fontSize, fontName;
    QObject mainWindow;
    // Declared after the combo boxes and mainWindow, whose addresses the pages are given, so the
    // pages would also be destroyed before them.
    std::vector<std::unique_ptr<Tfm_EditSub>> pages;
    QString chosen;
    QStringList asked;
};

TEST_F(ExchangePage, RecordFileCarriesTheBodyWithItsTagsAndLeavesHeaderAndFooterAlone) {
    Tfm_EditSub* source = newPage();
    fillRecord(docOf(source));
    // No extension is given; the handler adds ".br", as the path read back below shows.
    chosen = file("入院记录");
    source->MenuItem56Click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("导出病历|*.br|save")});
    const QByteArray written = bytesOf(file("入院记录.br"));
    ASSERT_TRUE(richtext::StoredForm::looksStored(written));
    EXPECT_TRUE(boxes->shown().isEmpty());  // no message after a good write

    // The target has a header of its own and an empty footer, so a header or footer brought in by
    // the file would show.
    Tfm_EditSub* target = pageWith(QStringLiteral("原有内容"), QStringLiteral("本院页眉"));
    chosen = file("入院记录.br");
    target->MenuItem55Click();
    // Compares described items instead of plain text, so a lost style or tag fails as well.
    EXPECT_EQ(partOf(docOf(target), Part::Body), partOf(docOf(source), Part::Body));
    EXPECT_FALSE(bodyText(docOf(target)).contains(QStringLiteral("原有内容")));
    EXPECT_EQ(docOf(target).part(Part::Header)->toPlainText(), QStringLiteral("本院页眉"));
    EXPECT_TRUE(docOf(target).part(Part::Footer)->isEmpty());
    EXPECT_TRUE(target->IsModified());
}

// An extension is added only to a name that has none. "a" becomes "a.br", while "b.txt" keeps its
// name though it holds the stored form, and "e.doc" keeps its name though it holds RTF.
TEST_F(ExchangePage, ExtensionsOfWrittenFiles) {
    struct Case {
        const char* chosen;
        const char* written;
        bool rtf;
    } cases[] = {
        {"a", "a.br", false},         {"b.txt", "b.txt", false}, {"c.br", "c.br", false},
        {"d", "d.rtf", true},         {"e.doc", "e.doc", true},
    };
    Tfm_EditSub* page = pageWith(QStringLiteral("病程记录"));
    for (const Case& k : cases) {
        chosen = file(k.chosen);
        k.rtf ? page->RTF2Click() : page->MenuItem56Click();
        const QByteArray bytes = bytesOf(file(k.written));
        EXPECT_TRUE(k.rtf ? richtext::Rtf::looksRtf(bytes) : richtext::StoredForm::looksStored(bytes)) << k.chosen;
        EXPECT_FALSE(fixtures::openToOthers(file(k.written))) << k.chosen;
    }
    // These names would appear if the extension were put after an existing one.
    EXPECT_FALSE(QFile::exists(file("b.txt.br")));
    EXPECT_FALSE(QFile::exists(file("e.doc.rtf")));
}

TEST_F(ExchangePage, AnExistingRecordFileIsReplacedOnlyWhenTheUserAgrees) {
    Tfm_EditSub* page = pageWith(QStringLiteral("病程记录"));
    write(file("old.br"), "old");
    chosen = file("old.br");

    // Refusing must leave the three old bytes untouched, after exactly one question with this
    // wording.
    nextAnswer = ui::No;
    page->MenuItem56Click();
    EXPECT_EQ(bytesOf(file("old.br")), QByteArray("old"));
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("文件已存在，是否替换?"));
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("提示："));

    nextAnswer = ui::Yes;
    page->MenuItem56Click();
    EXPECT_TRUE(richtext::StoredForm::looksStored(bytesOf(file("old.br"))));
}

TEST_F(ExchangePage, CancelledOrUnreadableChoicesLeaveTheBodyAsItWas) {
    Tfm_EditSub* page = pageWith(QStringLiteral("病程记录"));
    write(file("bad.br"), "not a record");
    // An RTF file cut short, and one nested deeper than anything real.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}\\f0 \\u20013?\\u25991?\\par {\\b \\u26412?\\par}\\par}";
    // The brace that closes the outermost group is the last byte, so the first half is left with
    // an open group.
    write(file("cut.rtf"), rtf.left(rtf.size() / 2));
    // The braces balance, so depth alone sets this file apart: 100001 nested groups around a
    // single x.
    write(file("deep.rtf"), "{\\rtf1" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}");
    struct Case {
        QString chosen;
        bool rtf;
        // Whether a message is expected: a cancelled choice stays silent, while a missing or
        // unreadable file is reported once.
        bool told;
    } cases[] = {
        {QString(), false, false},
        {QString(), true, false},
        {file("bad.br"), false, true},
        {file("missing.br"), false, true},
        {file("missing.rtf"), true, true},
        {file("cut.rtf"), true, true},
        {file("deep.rtf"), true, true},
    };
    for (const Case& k : cases) {
        // Emptied for each case, so that the count below belongs to that case alone.
        boxes->clear();
        chosen = k.chosen;
        k.rtf ? page->RTF1Click() : page->MenuItem55Click();
        EXPECT_EQ(bodyText(docOf(page)), QStringLiteral("病程记录")) << qPrintable(k.chosen);
        EXPECT_EQ(boxes->shown().size(), k.told ? 1 : 0) << qPrintable(k.chosen);
    }
    // Cancelled exports must create nothing. The folder then lists the three files written by this
    // test, which also shows that importing the missing names did not create them.
    chosen.clear();
    page->MenuItem56Click();
    page->RTF2Click();
    EXPECT_EQ(QDir(folder).entryList({"*.br", "*.rtf"}, QDir::Files), (QStringList{"bad.br", "cut.rtf", "deep.rtf"}));
}

TEST_F(ExchangePage, RtfReplacesTheBodyOnly) {
    Tfm_EditSub* source = pageWith(QStringLiteral("查体：神清"), QStringLiteral("外院页眉"));
    chosen = file("note.rtf");
    source->RTF2Click();
    EXPECT_EQ(asked.last(), QStringLiteral("另存为RTF|*.rtf|save"));

    Tfm_EditSub* target = pageWith(QStringLiteral("原有内容"), QStringLiteral("本院页眉"));
    target->RTF1Click();
    EXPECT_EQ(asked.last(), QStringLiteral("打开RTF|*.rtf|open"));
    // Trimmed so that a paragraph end left over at the close of the RTF does not matter.
    EXPECT_EQ(bodyText(docOf(target)).trimmed(), QStringLiteral("查体：神清"));
    EXPECT_EQ(docOf(target).part(Part::Header)->toPlainText(), QStringLiteral("本院页眉"));
}

TEST_F(ExchangePage, ALockedPageIsNotReplacedFromAFile) {
    Tfm_EditSub* page = pageWith(QStringLiteral("已签名"));
    page->SRichViewEdit1->setReadOnly(true);
    chosen = file("x.br");
    // This also gives the import a well-formed file, so the single message comes from the lock and
    // not from a file that cannot be read.
    page->MenuItem56Click();  // writing out is still allowed
    page->MenuItem55Click();
    EXPECT_EQ(bodyText(docOf(page)), QStringLiteral("已签名"));
    EXPECT_EQ(boxes->shown().size(), 1);
}

richtext::Item tableOf(const richtext::Document& doc);

TEST_F(ExchangePage, RevisingInsideATableCellStaysInThatCell) {
    Tfm_EditSub* page = newPage();
    richtext::Document& doc = docOf(page);
    QTextCursor c(doc.part(Part::Body));
    QTextTable* table = doc.insertTable(c, 1, 2);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    doc.insertText(cell, QStringLiteral("旧值"), 0);
    // Types the new value into the input box and answers Ok to whatever box is shown.
    boxes->setAnswerer([](ui::BoxRequest& r) {
        if (r.kind == ui::BoxKind::Input) r.value1 = QStringLiteral("新值");
        return int(ui::Ok);
    });
    const std::vector<richtext::Item> before = doc.cellItems(tableOf(doc), 0, 0);
    ASSERT_FALSE(before.empty());
    const richtext::Item old = before.front();
    // Selects the whole item, from offset 0 to its length, so revising does not split it and two
    // items are expected afterwards.
    page->SRichViewEdit1->select(old, 0, old, old.length);
    page->ReviseRecord();

    // The table is looked up again, because revising has changed the document since the first
    // look.
    const std::vector<richtext::Item> inCell = doc.cellItems(tableOf(doc), 0, 0);
    ASSERT_EQ(inCell.size(), 2u);
    EXPECT_EQ(doc.itemText(inCell[0]), QStringLiteral("旧值"));
    // The old text is kept, not deleted: its font family becomes the marker OLDTRACE, and the new
    // text follows it in the same cell with a hint attached.
    EXPECT_EQ(doc.styles().textStyle(inCell[0].styleNo).fontFamily, QStringLiteral("OLDTRACE"));
    EXPECT_EQ(doc.itemText(inCell[1]), QStringLiteral("新值"));
    EXPECT_FALSE(inCell[1].hint.isEmpty());
}

// Gives the first table in the body, or a default item when there is none.
richtext::Item tableOf(const richtext::Document& doc) {
    for (const richtext::Item& it : doc.items(Part::Body))
        if (it.kind == richtext::ItemKind::Table) return it;
    return {};
}

// Rows of `image` between x0 and x1 painted entirely in `color`.
QList<int> fullRows(const QImage& image, int x0, int x1, QRgb color, int y0, int y1) {
    QList<int> rows;
    for (int y = y0; y <= y1; ++y) {
        bool full = true;
        // Both ends are included, and the scan of a row stops at the first pixel of another
        // colour.
        for (int x = x0; x <= x1 && full; ++x) full = image.pixel(x, y) == color;
        if (full) rows << y;
    }
    return rows;
}

TEST_F(ExchangePage, RevisedTextIsStruckThroughTwiceAtItsOwnHeight) {
    Tfm_EditSub* page = newPage();
    richtext::Document& doc = docOf(page);
    richtext::TextStyle oldTrace = doc.styles().textStyle(0);
    oldTrace.fontFamily = QStringLiteral("OLDTRACE");

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        p.setPen(Qt::black);
        Tfm_EditSub::RVStyle1DrawStyleText(&p, oldTrace, QRectF(10, 100, 50, 16));
        Tfm_EditSub::RVStyle1DrawStyleText(&p, doc.styles().textStyle(0), QRectF(10, 150, 50, 16));  // plain: nothing
    }
    // The box starts at 100 and is 16 high, so the lines lie 6 and 10 pixels below its top. The
    // plain style drawn at 150 adds no row.
    EXPECT_EQ(fullRows(image, 10, 60, qRgb(0, 0, 0), 0, 199), (QList<int>{106, 110}));

    // On the page the lines go through the red revised text, and only through it, also in a cell.
    richtext::TextStyle red = oldTrace;
    red.color = QColor(255, 0, 0);
    const int revised = doc.styles().findOrAppendTextStyle(red);
    QTextCursor c(doc.part(Part::Body));
    // The letter i is narrow and has no long horizontal stroke, so a long red run must come from a
    // line and not from a glyph.
    doc.insertText(c, QStringLiteral("iiiiiiiiiiiiiiii"), 0);
    doc.insertText(c, QStringLiteral("iiiiiiiiiiiiiiii"), revised);
    c.insertBlock();
    QTextTable* table = doc.insertTable(c, 1, 1);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    doc.insertText(cell, QStringLiteral("iiiiiiiiiiiiiiii"), revised);
    const QSizeF size = doc.pageSize();
    QImage pageImage(size.toSize(), QImage::Format_RGB32);
    {
        QPainter p(&pageImage);
        doc.drawPage(&p, 0);
    }
    int redRuns = 0;
    for (int y = 0; y < pageImage.height(); ++y) {
        int run = 0;
        for (int x = 0; x < pageImage.width(); ++x) {
            // Any other colour sets the run back to zero, so the 20 pixels must be adjacent.
            run = pageImage.pixel(x, y) == qRgb(255, 0, 0) ? run + 1 : 0;
            if (run == 20) ++redRuns;
        }
    }
    // Two lines through the revised text in the body and two through the text in the cell.
    EXPECT_EQ(redRuns, 4);
}

}  // namespace
