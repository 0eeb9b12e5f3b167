/*
 * Drives the expression dialog through its widgets and checks both the record it fills and the
 * pictures it draws. Without a record the dialog makes a new one on OK, which TakeNewKey() hands
 * out; with one it edits the caller's record in place. Typing redraws Preview at once, while
 * Picture and the record are only expected to change on OK. The pixel checks take their geometry
 * from font metrics or from the drawing objects inside the dialog, so they do not depend on the
 * exact size of the installed fonts.
 */
#include "elements/Tfm_TsBds.h"
#include "tests/elements/DesignTest.h"
#include "tests/elements/PictureChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

using designtest::DesignTest;

using namespace picturetest;

class TsBdsTest : public DesignTest {};

// Colour and rule are left as TDocKey sets them; a test that needs others sets them on the result.
TDocKey expression(const QString& guid, const QString& bdsKind, const QStringList& values, const QString& font, int size) {
    TDocKey key;
    key.GUID = guid;
    key.kind = QStringLiteral("特殊表达示");
    key.BdsKind = bdsKind;
    key.bdsvalues = values;
    key.fontname = font;
    key.fontsize = size;
    return key;
}

TEST_P(TsBdsTest, ANewFraction) {
    Tfm_TsBds dialog(nullptr, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("特殊表达式"));
    EXPECT_EQ(dialog.KindList->currentItem()->text(), QStringLiteral("分数表达式"));
    EXPECT_EQ(dialog.Pages->currentIndex(), 0);
    EXPECT_EQ(dialog.FontBox->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(dialog.SizeBox->currentText(), QStringLiteral("11"));
    EXPECT_EQ(dialog.ColorBox->currentData().value<QColor>(), QColor(Qt::black));
    EXPECT_FALSE(dialog.ShowLineCheck->isChecked());
    EXPECT_EQ(inked(dialog.Preview, dialog.Preview.rect()), 0);   // nothing typed yet

    type(dialog.FenZi, QStringLiteral("120"));
    type(dialog.FenMu, QStringLiteral("80"));
    click(dialog.ShowLineCheck);
    click(dialog.OkButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Must stop the test here, since the reference below would otherwise be bound through a null
    // pointer.
    ASSERT_NE(dialog.Key, nullptr);
    const TDocKey& k = *dialog.Key;
    EXPECT_EQ(k.GUID.size(), 32);
    EXPECT_EQ(k.kind, QStringLiteral("特殊表达示"));
    EXPECT_EQ(k.BdsKind, QStringLiteral("分数表达式"));
    EXPECT_EQ(k.bdsvalues, (QStringList{QStringLiteral("120"), QStringLiteral("80")}));
    EXPECT_TRUE(k.ShowLine);
    EXPECT_EQ(k.fontname, QStringLiteral("宋体"));
    EXPECT_EQ(k.fontsize, 11);
    // The colour is stored as a number with red in the low byte: black is 0, red 255 and blue
    // 0xFF0000.
    EXPECT_EQ(k.fontcolor, 0.0);

    // The picture: "120" over a rule over a centred "80".
    const QImage& pic = dialog.Picture;
    keep(pic, "fraction");
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(11);
    // Metrics taken against an image use the image's resolution instead of the screen's, as text
    // painted into a picture does. Screen metrics could give other sizes on a scaled display.
    const QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(font, &probe);
    const int h = fm.height();
    // The width is that of the wider text and the height two text rows. With a row height of 15
    // the picture is 30 high: the upper text has rows 0 to 14, the rule is row 15 and the lower
    // text has rows 16 to 29. This is why the lower checks start at h + 1 and span h - 1 rows.
    EXPECT_EQ(pic.size(), QSize(fm.horizontalAdvance(QStringLiteral("120")), 2 * h));
    EXPECT_TRUE(blackRow(pic, h));
    EXPECT_GT(inked(pic, QRect(0, 0, pic.width(), h)), 0);
    EXPECT_GT(inked(pic, QRect(0, h + 1, pic.width(), h - 1)), 0);
    // The narrower lower text leaves both edges of the lower half blank.
    const int l = fm.horizontalAdvance(QStringLiteral("80"));
    // Half of the width left over: 24 pixels for the upper text and 16 for the lower give 4. The
    // strip checked is one column narrower, so a glyph edge reaching into the margin's last column
    // does not fail the test.
    const int margin = (pic.width() - l) / 2;
    EXPECT_EQ(inked(pic, QRect(0, h + 1, margin - 1, h - 1)), 0);
    // The preview shows the same picture at its top left.
    EXPECT_EQ(dialog.Preview.copy(QRect(QPoint(0, 0), pic.size())), pic);
    EXPECT_EQ(inked(dialog.Preview, QRect(pic.width(), 0, 500, 500)), 0);
    // Comes after the last use of k, which refers to the record handed out here.
    EXPECT_NE(dialog.TakeNewKey(), nullptr);
    keep(dialog.grab().toImage(), "tsbds-form");
}

TEST_P(TsBdsTest, ANewToothExpressionWithOneQuadrant) {
    Tfm_TsBds dialog(nullptr, nullptr);
    dialog.show();
    clickItem(dialog.KindList, QStringLiteral("正四角表达式"));
    EXPECT_EQ(dialog.Pages->currentIndex(), 1);
    type(dialog.ZuoShang, QStringLiteral("87654321"));
    click(dialog.OkButton);
    ASSERT_NE(dialog.Key, nullptr);
    EXPECT_EQ(dialog.Key->BdsKind, QStringLiteral("正四角表达式"));
    // The order is upper left, upper right, lower left, lower right. Quadrants left empty are
    // stored as empty strings, although a space is drawn for them.
    EXPECT_EQ(dialog.Key->bdsvalues, (QStringList{QStringLiteral("87654321"), QString(), QString(), QString()}));
    EXPECT_FALSE(dialog.Key->ShowLine);

    const QImage& pic = dialog.Picture;
    keep(pic, "tooth");
    // The cross runs along column x and row y. Both are passed to inked() so that its black pixels
    // do not count as text.
    const int x = dialog.YaChi.TopLeftRect.width();
    const int y = dialog.YaChi.RowHeight;
    EXPECT_EQ(pic.size(), QSize(dialog.YaChi.TotalWidth, 2 * y));
    EXPECT_GT(x, pic.width() / 2);   // the wide text against a single space
    EXPECT_TRUE(blackRow(pic, y));
    EXPECT_GT(inked(pic, QRect(0, 0, x, y), x, y), 0);
    EXPECT_EQ(inked(pic, QRect(x + 1, 0, pic.width(), y), x, y), 0);
    EXPECT_EQ(inked(pic, QRect(0, y + 1, x, y), x, y), 0);
    EXPECT_EQ(inked(pic, QRect(x + 1, y + 1, pic.width(), y), x, y), 0);
}

TEST_P(TsBdsTest, EditingReopensOnTheRecordAndUpdatesIt) {
    TDocKey key = expression(QStringLiteral("K-E"), QStringLiteral("分数表达式"), {QStringLiteral("3"), QStringLiteral("4")},
                             QStringLiteral("黑体"), 16);
    key.fontcolor = 255;   // red
    key.ShowLine = true;

    Tfm_TsBds dialog(nullptr, &key);
    dialog.show();
    EXPECT_EQ(dialog.Pages->currentIndex(), 0);
    EXPECT_EQ(dialog.FenZi->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.FenMu->text(), QStringLiteral("4"));
    EXPECT_TRUE(dialog.ShowLineCheck->isChecked());
    EXPECT_EQ(dialog.FontBox->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(dialog.SizeBox->currentText(), QStringLiteral("16"));
    EXPECT_EQ(dialog.ExprColor, QColor(Qt::red));
    EXPECT_GT(inked(dialog.Preview, dialog.Preview.rect()), 0);   // drawn at once

    type(dialog.FenMu, QStringLiteral("5"));
    dialog.ColorBox->setCurrentIndex(dialog.ColorBox->findText(QStringLiteral("蓝色")));
    click(dialog.OkButton);
    // The dialog works on the caller's own record: the GUID stays, the changed fields are written
    // into it, and TakeNewKey() below has nothing to hand out.
    EXPECT_EQ(dialog.Key, &key);
    EXPECT_EQ(key.GUID, QStringLiteral("K-E"));
    EXPECT_EQ(key.kind, QStringLiteral("特殊表达示"));
    EXPECT_EQ(key.bdsvalues, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(key.fontname, QStringLiteral("黑体"));
    EXPECT_EQ(key.fontsize, 16);
    EXPECT_EQ(key.fontcolor, double(0xFF0000));   // blue, red in the low byte
    EXPECT_GT(pixelsOf(dialog.Picture, Qt::blue), 5);
    EXPECT_EQ(dialog.TakeNewKey(), nullptr);
}

TEST_P(TsBdsTest, AToothRecordReopensOnItsPage) {
    TDocKey key = expression(QStringLiteral("K-T"), QStringLiteral("正四角表达式"),
                             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                             QStringLiteral("宋体"), 11);
    Tfm_TsBds dialog(nullptr, &key);
    dialog.show();
    EXPECT_EQ(dialog.KindList->currentRow(), 1);
    EXPECT_EQ(dialog.Pages->currentIndex(), 1);
    EXPECT_EQ((QStringList{dialog.ZuoShang->text(), dialog.YouShang->text(), dialog.ZuoXia->text(), dialog.YouXia->text()}),
              key.bdsvalues);
    // Nothing was typed or clicked, so this shows that opening a record is enough to draw it.
    EXPECT_EQ(dialog.Preview.copy(QRect(QPoint(0, 0), dialog.YaChi.Bitmap.size())), dialog.YaChi.Bitmap);
    keep(dialog.Preview, "tooth-preview");
    const QImage& b = dialog.YaChi.Bitmap;
    const int x = dialog.YaChi.TopLeftRect.width(), y = dialog.YaChi.RowHeight;
    for (const QRect& quadrant : {QRect(0, 0, x, y), QRect(x + 1, 0, b.width(), y), QRect(0, y + 1, x, y),
                                  QRect(x + 1, y + 1, b.width(), y)})
        EXPECT_GT(inked(b, quadrant, x, y), 0);
}

TEST_P(TsBdsTest, AnotherFontStartsAtItsFirstSize) {
    Tfm_TsBds dialog(nullptr, nullptr);
    dialog.show();
    type(dialog.FenZi, QStringLiteral("1"));
    dialog.FontBox->setCurrentIndex(dialog.FontBox->findText(QStringLiteral("黑体")));
    ASSERT_GT(dialog.SizeBox->count(), 0);
    EXPECT_EQ(dialog.SizeBox->currentIndex(), 0);
    // The first size is read from the list because the sizes offered can differ with the installed
    // font. Choosing a font must bring ExprFont to that size too, or the list and the drawing
    // would disagree.
    const int first = dialog.SizeBox->itemText(0).toInt();
    EXPECT_EQ(dialog.ExprFont.pointSize(), first);
    EXPECT_EQ(dialog.ExprFont.family(), QStringLiteral("黑体"));
    // A size can also be typed in and takes effect without OK.
    type(dialog.SizeBox, QStringLiteral("24"));
    EXPECT_EQ(dialog.ExprFont.pointSize(), 24);
    click(dialog.OkButton);
    EXPECT_EQ(dialog.Key->fontname, QStringLiteral("黑体"));
    EXPECT_EQ(dialog.Key->fontsize, 24);
}

TEST_P(TsBdsTest, TheFontDialogsChoiceIsDrawnAndStored) {
    Tfm_TsBds dialog(nullptr, nullptr);
    dialog.show();
    type(dialog.FenZi, QStringLiteral("12"));
    const int before = dialog.FeiShu.Height;
    // FontButtonClick() blocks in a modal dialog, so the answer has to be queued before the call;
    // it then runs inside that dialog's event loop.
    QTimer::singleShot(0, &dialog, [] {
        auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(fonts, nullptr);
        QFont f(QStringLiteral("宋体"));
        f.setPointSize(30);
        fonts->setCurrentFont(f);
        fonts->accept();
    });
    dialog.FontButtonClick();
    EXPECT_EQ(dialog.ExprFont.pointSize(), 30);
    EXPECT_GT(dialog.FeiShu.Height, before);   // the preview shows the chosen font
    // The list still says 11 while ExprFont has 30 points. The stored size below is 30, so OK
    // takes it from the font and not from the list.
    EXPECT_EQ(dialog.SizeBox->currentText(), QStringLiteral("11"));   // the lists stay
    click(dialog.OkButton);
    EXPECT_EQ(dialog.Key->fontsize, 30);
    EXPECT_EQ(dialog.Picture.height(), dialog.FeiShu.Height);
}

TEST_P(TsBdsTest, OkWithoutTypingStillGivesAPicture) {
    Tfm_TsBds dialog(nullptr, nullptr);
    dialog.show();
    click(dialog.OkButton);
    EXPECT_FALSE(dialog.Picture.isNull());
    // A fraction has two values even when both are empty, so the record keeps its shape.
    EXPECT_EQ(dialog.Key->bdsvalues, (QStringList{QString(), QString()}));
}

TEST_P(TsBdsTest, CancelLeavesTheRecordAlone) {
    TDocKey key = expression(QStringLiteral("K-C"), QStringLiteral("分数表达式"), {QStringLiteral("1"), QStringLiteral("2")},
                             QStringLiteral("宋体"), 11);
    // A full copy, so the comparison at the end covers what the record's equality covers and not
    // just the fields edited below.
    const TDocKey before = key;
    Tfm_TsBds dialog(nullptr, &key);
    // exec() blocks until the dialog closes, so the edits and the cancelling are queued
    // beforehand. The 0 it returns is QDialog::Rejected.
    QTimer::singleShot(0, &dialog, [&dialog] {
        type(dialog.FenZi, QStringLiteral("9"));
        click(dialog.ShowLineCheck);
        click(dialog.CancelButton);
    });
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ(key, before);
    EXPECT_TRUE(dialog.Picture.isNull());
}

// The dialog reads no table: one engine is enough.
INSTANTIATE_TEST_SUITE_P(Engines, TsBdsTest, ::testing::Values(db::Engine::Sqlite), coretest::engineName);

}  // namespace
