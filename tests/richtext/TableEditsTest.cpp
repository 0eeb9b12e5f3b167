// Tables typed into: a laid-out table whose cell text changes has the columns and lines a
// fresh layout of the same text gives it (what was measured of the cells before the edit
// is not kept), for a table of percentage columns too narrow for a word in it (its cells
// measured breaking anywhere), a table of columns as wide as their text, and a cell of two
// lines.

#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Cell texts of the two tables, row by row.
struct Texts {
    QStringList narrow, wide;
};

const Texts Start{{QStringLiteral("Hydrochlorothiazide"), QStringLiteral("每日一次 take one tablet by mouth every morning after breakfast with a glass of water"),
                   QStringLiteral("口服"),
                   QStringLiteral("ab"), QStringLiteral("饭后"), QStringLiteral("第一行\u2028第二行")},
                  {QStringLiteral("甲"), QStringLiteral("乙乙"), QStringLiteral("丙"), QStringLiteral("丁")}};

// A paragraph, a table of three percentage columns (the first a tenth of the page) and one
// of two columns without widths.
void fill(Document& doc, const Texts& texts) {
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, QStringLiteral("医嘱单\n"), 0);
    TableLook look;
    look.columnPercents = {10, 45, 45};
    QTextTable* narrow = doc.insertTable(c, 2, 3, look);
    for (int i = 0; i < 6; ++i) {
        QTextCursor cell = narrow->cellAt(i / 3, i % 3).firstCursorPosition();
        doc.insertText(cell, texts.narrow[i], 0);
    }
    c.movePosition(QTextCursor::End);
    doc.insertText(c, QStringLiteral("\n"), 0);
    QTextTable* wide = doc.insertTable(c, 2, 2);
    for (int i = 0; i < 4; ++i) {
        QTextCursor cell = wide->cellAt(i / 2, i % 2).firstCursorPosition();
        doc.insertText(cell, texts.wide[i], 0);
    }
}

// The same laid out once, when all of it stands (no page size while it fills, as a file is read).
void fillAtOnce(Document& doc, const Texts& texts) {
    QTextDocument* body = doc.part(Part::Body);
    body->setPageSize(QSizeF(0, 0));
    QTextCursor edit(body);
    edit.beginEditBlock();
    fill(doc, texts);
    edit.endEditBlock();
    doc.setPageSetup(doc.pageSetup());
}

QList<QTextTable*> tables(const Document& doc) {
    QList<QTextTable*> out;
    for (QTextFrame* f : doc.part(Part::Body)->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) out << t;
    return out;
}

// Where each cell's paragraphs and their lines stand, table by table.
QStringList tableLayout(const Document& doc) {
    QStringList out;
    QAbstractTextDocumentLayout* layout = doc.part(Part::Body)->documentLayout();
    for (QTextTable* t : tables(doc))
        for (int r = 0; r < t->rows(); ++r)
            for (int k = 0; k < t->columns(); ++k) {
                const QTextTableCell cell = t->cellAt(r, k);
                for (QTextBlock b = cell.firstCursorPosition().block();
                     b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
                    const QRectF rect = layout->blockBoundingRect(b);
                    QString s = QStringLiteral("%1,%2 block %3 %4 %5:").arg(r).arg(k).arg(rect.x()).arg(rect.y()).arg(rect.width());
                    const QTextLayout* tl = b.layout();
                    for (int i = 0; i < tl->lineCount(); ++i) {
                        const QTextLine line = tl->lineAt(i);
                        s += QStringLiteral(" [%1+%2 at %3,%4]").arg(line.textStart()).arg(line.textLength()).arg(line.x()).arg(line.y());
                    }
                    out << s;
                }
            }
    return out;
}

// The left edge of each cell's first paragraph in a table's first row: where its columns begin.
QList<qreal> columnStarts(const Document& doc, int table) {
    QList<qreal> out;
    QTextTable* t = tables(doc).at(table);
    for (int k = 0; k < t->columns(); ++k)
        out << doc.part(Part::Body)->documentLayout()->blockBoundingRect(t->cellAt(0, k).firstCursorPosition().block()).x();
    return out;
}

class TableEdits : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(900, 700);
        view.show();
    }
    Document& doc() const { return *view.document(); }

    // The cursor at the end of a cell's text.
    void cursorInto(int table, int row, int column) {
        view.setTextCursor(tables(doc()).at(table)->cellAt(row, column).lastCursorPosition());
    }

    PageView view;
};

struct Edit {
    const char* what;
    int table, row, column;
    const char* typed;
    int backspaces;
    bool columnsMove;  // the edit changes where the table's columns begin
    Texts after;
};

TEST_F(TableEdits, ATypedCellLaysOutAsAFreshDocument) {
    const Edit edits[] = {
        {"a longer word in the narrow column", 0, 0, 0, "Hydro", 0, false,
         {{QStringLiteral("HydrochlorothiazideHydro"), Start.narrow[1], Start.narrow[2], Start.narrow[3],
           Start.narrow[4], Start.narrow[5]},
          Start.wide}},
        {"the word made short: the table fits and breaks at words again", 0, 0, 0, "", 17, false,
         {{QStringLiteral("Hy"), Start.narrow[1], Start.narrow[2], Start.narrow[3], Start.narrow[4],
           Start.narrow[5]},
          Start.wide}},
        {"more text in a column as wide as its text", 1, 0, 0, "abcdefgh", 0, true,
         {Start.narrow, {QStringLiteral("甲abcdefgh"), Start.wide[1], Start.wide[2], Start.wide[3]}}},
        {"a cell of two lines typed into", 0, 1, 2, "xyz", 0, false,
         {{Start.narrow[0], Start.narrow[1], Start.narrow[2], Start.narrow[3], Start.narrow[4],
           QStringLiteral("第一行\u2028第二行xyz")},
          Start.wide}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        // Each edit starts from the table laid out before it.
        doc().clear();
        fill(doc(), Start);
        QApplication::processEvents();
        const QStringList before = tableLayout(doc());
        const QList<qreal> startsBefore = columnStarts(doc(), e.table);
        cursorInto(e.table, e.row, e.column);
        for (int i = 0; i < e.backspaces; ++i) QTest::keyClick(&view, Qt::Key_Backspace);
        QTest::keyClicks(&view, QString::fromUtf8(e.typed));
        QApplication::processEvents();

        Document fresh;
        fillAtOnce(fresh, e.after);
        const QStringList edited = tableLayout(doc());
        EXPECT_EQ(edited, tableLayout(fresh));
        EXPECT_NE(edited, before) << "the edit shows in the layout";
        if (e.columnsMove) {
            EXPECT_NE(columnStarts(doc(), e.table), startsBefore);
        }
        EXPECT_EQ(columnStarts(doc(), e.table), columnStarts(fresh, e.table));
    }
}

}  // namespace
