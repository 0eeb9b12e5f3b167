// Hiding and restoring the background colours of text styles (preview and print copies).
#include "editor/CEmr.h"
#include "platform/richtext/PageView.h"

#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

using richtext::TextStyle;

// A style's two colours, compared as a pair. A default Colours holds two invalid colours, and that
// is the value the tests below expect for a hidden style.
struct Colours {
    QColor background, hover;
    bool operator==(const Colours& o) const { return background == o.background && hover == o.hover; }
};

// GoogleTest finds this by argument lookup and uses it in failure messages. An invalid QColor has
// the name #000000, the same as black, so the question mark is what tells "no colour" from black.
void PrintTo(const Colours& c, std::ostream* os) {
    *os << '(' << c.background.name().toStdString() << (c.background.isValid() ? "" : "?") << ", "
        << c.hover.name().toStdString() << (c.hover.isValid() ? "" : "?") << ')';
}

class BackColors : public ::testing::Test {
protected:
    void SetUp() override {
        richtext::StyleSheet& sheet = doc().styles();
        TextStyle hoverOnly;
        hoverOnly.hoverBackground = QColor(1, 2, 3);
        TextStyle backOnly;
        backOnly.background = QColor(200, 0, 0);
        backOnly.bold = true;
        // The sheet already holds coloured styles at 1 and 2, so the indexes of the appended ones
        // are kept rather than assumed.
        hoverStyle = sheet.appendTextStyle(hoverOnly);
        backStyle = sheet.appendTextStyle(backOnly);
        QTextCursor c(doc().part(richtext::Part::Body));
        doc().insertText(c, QStringLiteral("主诉："), 0);
        doc().insertText(c, QStringLiteral("发热"), 1, QStringLiteral("K-1"));
        QTextCursor h(doc().part(richtext::Part::Header));
        doc().insertText(h, QStringLiteral("内科"), backStyle, QStringLiteral("K-2"));
        // Building the text counts as a change. Clearing the flag here lets the later isModified
        // checks speak for hiding and restoring alone.
        doc().setModified(false);
        // Taken after both styles are appended, so that the list has an entry for them at
        // hoverStyle and backStyle.
        original = colours();
    }

    richtext::Document& doc() { return *view.document(); }

    QList<Colours> colours() {
        QList<Colours> out;
        for (const TextStyle& s : doc().styles().textStyles()) out.append({s.background, s.hoverBackground});
        return out;
    }

    // The background the text of a part shows at a position.
    QColor shownBackground(richtext::Part part, int position) {
        // A cursor's charFormat is that of the character before it. Body position 4 therefore
        // reads 发, the first character in style 1 after the three of 主诉：, and header position 1
        // reads 内.
        QTextCursor c(doc().part(part));
        c.setPosition(position);
        // A brush without a style still carries black as its colour, so it has to be mapped to an
        // invalid QColor or unpainted text would seem to have a black background.
        const QBrush b = c.charFormat().background();
        return b.style() == Qt::NoBrush ? QColor() : b.color();
    }

    richtext::PageView view;
    CEmr emr;
    int hoverStyle = -1, backStyle = -1;
    QList<Colours> original;
};

TEST_F(BackColors, HideClearsEveryColouredStyleAndRestoreGivesBackExactlyTheSheet) {
    ASSERT_TRUE(original[1].background.isValid());
    ASSERT_TRUE(shownBackground(richtext::Part::Body, 4).isValid());
    emr.HideBackColors(view, doc().styles());

    for (const Colours& c : colours()) EXPECT_EQ(c, Colours{});
    const int order[] = {1, 2, hoverStyle, backStyle};  // index order; style 0 has no colours
    // A style with only one of the two colours is remembered too: hoverStyle has no background and
    // backStyle has no hover colour, yet both have an entry.
    ASSERT_EQ(emr.SavedColors.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(emr.SavedColors[i].FontInfo, order[i]);
        EXPECT_EQ(emr.SavedColors[i].Sheet, &doc().styles());
        EXPECT_EQ((Colours{emr.SavedColors[i].BackColor, emr.SavedColors[i].HoverBackColor}), original[order[i]]);
    }
    EXPECT_FALSE(shownBackground(richtext::Part::Body, 4).isValid());
    EXPECT_FALSE(shownBackground(richtext::Part::Header, 1).isValid());
    EXPECT_FALSE(doc().isModified());

    emr.RestoreBackColors(view);
    EXPECT_EQ(colours(), original);
    EXPECT_TRUE(emr.SavedColors.isEmpty());
    EXPECT_EQ(shownBackground(richtext::Part::Body, 4), original[1].background);
    EXPECT_EQ(shownBackground(richtext::Part::Header, 1), original[backStyle].background);
    // Restoring puts back the colours only; the other attributes of the style must survive the
    // round trip.
    EXPECT_TRUE(doc().styles().textStyle(backStyle).bold);
    EXPECT_FALSE(doc().isModified());
}

TEST_F(BackColors, SheetWithoutColoursRemembersNothing) {
    emr.HideBackColors(view, doc().styles());
    emr.HideBackColors(view, doc().styles());  // a second hide finds nothing left
    // The second call must neither add entries nor overwrite the four with the cleared colours,
    // since the restore below would then bring back nothing.
    EXPECT_EQ(emr.SavedColors.size(), 4);
    emr.RestoreBackColors(view);
    EXPECT_EQ(colours(), original);
}

TEST_F(BackColors, PreviewTwiceGivesTheSameColoursAsOnce) {
    // The second round starts from what the first one left, so a remembered colour that was not
    // dropped or a style not fully restored shows up there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        emr.TogglePreviewMode(view);
        EXPECT_TRUE(emr.IsPreviewMode(view));
        for (const Colours& c : colours()) EXPECT_EQ(c, Colours{});
        emr.TogglePreviewMode(view);
        EXPECT_FALSE(emr.IsPreviewMode(view));
        EXPECT_EQ(colours(), original);
        EXPECT_TRUE(emr.SavedColors.isEmpty());
    }
    EXPECT_FALSE(doc().isModified());
}

TEST_F(BackColors, ColourClearedBetweenPreviewsStaysCleared) {
    emr.TogglePreviewMode(view);
    emr.TogglePreviewMode(view);
    // The style is copied, changed and set back while no preview is on. The next preview must save
    // this new state; colours kept from the first preview would bring the old background of style
    // 1 back.
    TextStyle keyword = doc().styles().textStyle(1);
    keyword.background = keyword.hoverBackground = QColor();
    doc().styles().setTextStyle(1, keyword);
    emr.TogglePreviewMode(view);
    emr.TogglePreviewMode(view);
    QList<Colours> expected = original;
    expected[1] = {};
    EXPECT_EQ(colours(), expected);
}

}  // namespace
