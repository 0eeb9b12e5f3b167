// Tables from RTF keep the file's line width and the cells' distance to their text, as
// other word processors write them; our own RTF reads back as it was.

#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

QTextTable* firstTable(const Document& doc) {
    const QList<QTextFrame*> frames = doc.part(Part::Body)->rootFrame()->childFrames();
    return frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.first());
}

// One row of two cells: `row` holds the row's words, `cell` each cell's before its \cellx.
QByteArray tableRtf(const QByteArray& row, const QByteArray& cell) {
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\trowd" + row + cell + "\\cellx3000" + cell +
           "\\cellx6000\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}";
}

}  // namespace

TEST(RtfTableLook, LineWidthAndPaddingAsTheFileGivesThem) {
    auto sides = [](const char* width) {
        QByteArray out;
        for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"})
            out += QByteArray(side) + "\\brdrs\\brdrw" + width;
        return out;
    };
    struct Case {
        const char* name;
        QByteArray rtf;
        double border, padding;  // pixels
    };
    const std::vector<Case> cases = {
        {"half-point lines, padding per cell", tableRtf("\\trpaddfr3\\trpaddr0", sides("10") + "\\clpadfr3\\clpadr57"),
         10 / 15.0, 57 / 15.0},
        {"the row's padding", tableRtf("\\trgaph108\\trpaddfr3\\trpaddr108", sides("4")), 4 / 15.0,
         108 / 15.0},
        {"only the gap between cells", tableRtf("\\trgaph60", sides("10")), 10 / 15.0, 4},
        {"a cell padding to be ignored", tableRtf("\\trpaddfr3\\trpaddr30", sides("10") + "\\clpadfr0\\clpadr57"), 10 / 15.0,
         2},
        {"nothing said: our own look", tableRtf("", ""), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, c.rtf).ok);
        QTextTable* t = firstTable(doc);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->format().border(), c.border, 0.001);
        EXPECT_NEAR(t->format().cellPadding(), c.padding, 0.001);
        // Kept by the stored form and by our own RTF.
        Document stored, again;
        StoredForm::load(stored, StoredForm::save(doc));
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        for (const Document* d : {&stored, &again}) {
            QTextTable* kept = firstTable(*d);
            ASSERT_TRUE(kept);
            EXPECT_NEAR(kept->format().border(), c.border, 0.07);  // RTF holds whole twips
            EXPECT_NEAR(kept->format().cellPadding(), c.padding, 0.07);
        }
    }
}
