// The card view: what a card shows and how a click makes its stay the current patient.

#include "patients/PatientCardDelegate.h"
#include "patients/PatientCardModel.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/patients/PatientListTest.h"

#include <QDir>
#include <QImage>
#include <QListView>
#include <QTest>

namespace pattest {
namespace {

// Finds a card by its stay key, turns the key into a row and the row into a rectangle, and then
// clicks in that rectangle or reads pixels from it. Texts are taken from the model's roles,
// colours and marks from a grab of the viewport. The effect of a click is read from the module's
// current patient and from the messages the main window received.
class CardViewTest : public PatientListTest {
public:
    QListView* view() const { return page->CardView(); }
    // The rectangle is in viewport coordinates, the same that mouseClick and shot() use. It has to
    // be fetched again when the list is laid out anew, for instance after a resize or a filter
    // change.
    QRect cardRect(int row) const { return view()->visualRect(page->CardModel()->index(row, 0)); }
    // Gives -1 for a stay that is not listed. It relies on keys() and the card model having the
    // same order.
    int rowOf(const QString& k) const { return int(keys().indexOf(k)); }
    void clickCard(int row) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, cardRect(row).center()); }
    // A snapshot: a click after it does not show in the image, so a test takes a new one before it
    // looks at colours again.
    QImage shot() const { return view()->viewport()->grab().toImage(); }
    // dx and dy count from the card's top left corner. Viewport coordinates and image pixels agree
    // at a device pixel ratio of 1.
    QColor at(const QImage& img, const QRect& r, int dx, int dy) const { return img.pixelColor(r.left() + dx, r.top() + dy); }
    // The five strings come in the order bed, name, age, admission number, diagnosis, so [2] is
    // the age and [4] the diagnosis.
    QStringList lines(const QString& k) const {
        return page->CardModel()->index(rowOf(k), 0).data(PatientCardModel::LinesRole).toStringList();
    }
};

// Checks the texts of the cards, among them the units of an age: days (5天), months (2月), years
// with months for a small child (3岁2月), and plain years (56岁). Without an age the label stands
// alone.
TEST_P(CardViewTest, CardsShowTheirFiveLines) {
    open();
    EXPECT_EQ(view()->gridSize(), QSize(200, 100));
    EXPECT_EQ(lines("Z004/1"), (QStringList{"床  号:+1", "姓  名:刘洋", "年  龄:3岁2月", "住院号:Z004", "诊  断:社区获得性.."}));
    EXPECT_EQ(lines("Z003/1")[2], QStringLiteral("年  龄:5天"));
    EXPECT_EQ(lines("Z002/1")[2], QStringLiteral("年  龄:2月"));
    EXPECT_EQ(lines("Z006/1")[2], QStringLiteral("年  龄:"));
    EXPECT_EQ(lines("Z001/2")[2], QStringLiteral("年  龄:56岁"));
    // A granted stay's card shows its age and diagnosis as well.
    EXPECT_EQ(lines("Z017/1")[2], QStringLiteral("年  龄:38岁"));
    EXPECT_EQ(lines("Z017/1")[4], QStringLiteral("诊  断:乳腺结节"));

    struct Diagnosis {
        QString in, shown;
    };
    // Six characters still fit. From seven on the text is cut to five and gets two dots, so
    // 社区获得性肺炎 becomes 社区获得性.. and the six of 冠状动脉粥样 stay whole. Blanks around the text are
    // dropped.
    for (const Diagnosis& d : {Diagnosis{"糖尿病", "糖尿病"}, Diagnosis{"冠状动脉粥样", "冠状动脉粥样"},
                               Diagnosis{"社区获得性肺炎", "社区获得性.."}, Diagnosis{" 高血压病 ", "高血压病"},
                               Diagnosis{"", ""}})
        EXPECT_EQ(PatientCardModel::shortDiagnosis(d.in), d.shown) << qPrintable(d.in);

    auto female = [&](const char* k) { return page->CardModel()->index(rowOf(k), 0).data(PatientCardModel::FemaleRole).toBool(); };
    EXPECT_TRUE(female("Z003/1"));    // "女 " with a trailing blank
    EXPECT_TRUE(female("Z002/1"));
    EXPECT_FALSE(female("Z006/1"));   // no sex
    EXPECT_FALSE(female("Z001/2"));
}

// A mouse click on a card sets the current patient and sends one message. The keyboard, a click on
// empty ground and a refresh leave the patient alone, which the unchanged message count of 2
// confirms.
TEST_P(CardViewTest, AClickMakesTheStayCurrentAndTellsTheMainWindow) {
    open();
    const int row = rowOf("Z022/1");   // granted, discharged and archived
    ASSERT_GE(row, 0);
    clickCard(row);
    EXPECT_EQ(mod->ZhuYuanNo, QStringLiteral("Z022"));
    EXPECT_EQ(mod->RuYuanCount, QStringLiteral("1"));
    EXPECT_EQ(mod->PeopleName, QStringLiteral("罗琳"));
    EXPECT_EQ(mod->Sex, QStringLiteral("女"));
    EXPECT_TRUE(mod->GuiDang);
    // Fatal, because the next lines index the first message.
    ASSERT_EQ(mainWindow.messages.size(), 1);
    EXPECT_EQ(mainWindow.messages[0].number, 4002);
    EXPECT_EQ(mainWindow.messages[0].wParam, 0);
    EXPECT_EQ(mainWindow.messages[0].lParam, 0);
    EXPECT_EQ(mainWindow.messages[0].zyhAtDelivery, QStringLiteral("Z022"));   // sent after the stay was set

    clickCard(rowOf("Z003/1"));
    EXPECT_EQ(mod->ZhuYuanNo, QStringLiteral("Z003"));
    // The flag was true after the archived Z022, so this shows that a click resets it rather than
    // just setting it.
    EXPECT_FALSE(mod->GuiDang);
    // The sex is handed on as stored, trailing blank included, although the card's female flag
    // ignores that blank.
    EXPECT_EQ(mod->Sex, QStringLiteral("女 "));
    EXPECT_EQ(mainWindow.messages.size(), 2);

    // The keyboard moves the selection but chooses nobody.
    QTest::keyClick(view(), Qt::Key_Right);
    // Shows that the key did reach the view; otherwise the unchanged patient below would prove
    // nothing.
    EXPECT_NE(view()->currentIndex().row(), rowOf("Z003/1"));
    EXPECT_EQ(mod->ZhuYuanNo, QStringLiteral("Z003"));
    EXPECT_EQ(mainWindow.messages.size(), 2);

    // Below the last card there is no card.
    const QRect last = cardRect(int(page->Cards().size()) - 1);
    // The grid step is 100 high and a card 90, so the gap between rows is 10 pixels. Going 40
    // below the last card in its own column is well past that gap.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(mod->ZhuYuanNo, QStringLiteral("Z003"));
    EXPECT_EQ(mainWindow.messages.size(), 2);

    // A refresh keeps the current patient, and its card marked.
    click("suiImageButton6");
    EXPECT_EQ(mod->ZhuYuanNo, QStringLiteral("Z003"));
    const TRoomDate* marked = page->SelectedCard();
    // Fatal, because the pointer is dereferenced next: no marked card is a null pointer.
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->ZhuYuanNo + QLatin1Char('/') + marked->RuYuanCount, QStringLiteral("Z003/1"));
}

// Reads single pixels to tell background, frame and archive mark apart, first with an in-hospital
// card selected and then with a discharged one. The positions are tied to a card of 185 by 90,
// which is checked before the first pixel.
TEST_P(CardViewTest, ColoursFramesAndMarksFollowTheStay) {
    open();
    // The discharged Z012/1 and the archived Z001/1 are not in the default list of stays in
    // hospital.
    choose(child<QComboBox>("ComboBox1"), "全部");
    page->resize(1050, 760);
    // Lets the event loop carry out the new layout; the rectangles below are read after it.
    QTest::qWait(20);
    const int inRow = rowOf("Z002/1"), outRow = rowOf("Z012/1"), archivedRow = rowOf("Z001/1");
    clickCard(inRow);
    QImage img = shot();
    const QRect in = cardRect(inRow), out = cardRect(outRow), archived = cardRect(archivedRow);
    EXPECT_EQ(in.size(), QSize(185, 90));
    // Inside the frame, right of the text lines.
    EXPECT_EQ(at(img, in, 175, 80), PatientCardDelegate::selectedInHospitalColour());
    // At half height, 3 pixels from the left edge, lies the frame. The pixel at (1, 1) is outside
    // the frame and has the background colour, so the frame is drawn a little inside the card.
    EXPECT_EQ(at(img, in, 3, 45), PatientCardDelegate::selectedFrameColour());
    EXPECT_EQ(at(img, in, 1, 1), PatientCardDelegate::selectedInHospitalColour());
    EXPECT_EQ(at(img, out, 175, 80), PatientCardDelegate::otherColour());
    EXPECT_EQ(at(img, out, 3, 45), PatientCardDelegate::frameColour());
    const QRect other = cardRect(rowOf("Z003/1"));
    EXPECT_EQ(at(img, other, 175, 80), PatientCardDelegate::inHospitalColour());

    // Moving the selection changes no position, so the rectangles from above still hold; just the
    // image is taken again.
    clickCard(outRow);
    img = shot();
    EXPECT_EQ(at(img, out, 175, 80), PatientCardDelegate::otherColour());   // discharged stays pink when selected
    EXPECT_EQ(at(img, out, 3, 45), PatientCardDelegate::selectedFrameColour());
    EXPECT_EQ(at(img, in, 175, 80), PatientCardDelegate::inHospitalColour());

    // "已归档" covers the top left corner of an archived card only: dark text pixels there.
    auto darkIn = [&](const QRect& card) {
        int dark = 0;
        for (int x = 4; x < 44; ++x)
            for (int y = 4; y < 18; ++y) dark += at(img, card, x, y).lightness() < 80;
        return dark;
    };
    EXPECT_GT(darkIn(archived), 20);
    // Z012/1 is discharged but not archived. Comparing with it rules out that ordinary card text
    // in that corner accounts for the dark pixels.
    EXPECT_LT(darkIn(cardRect(rowOf("Z012/1"))), darkIn(archived));

    // The pictures go to fixed names in the temporary directory, so a later run replaces them. The
    // test checks that they can be saved, not what they show.
    const QString file = QDir::tempPath() + QStringLiteral("/emr-patient-cards.png");
    clickCard(archivedRow);
    EXPECT_TRUE(page->grab().save(file));
    advanced();
    QTest::qWait(20);
    EXPECT_TRUE(page->grab().save(QDir::tempPath() + QStringLiteral("/emr-patient-list-advanced.png")));
}

// An empty list takes two steps, because a name that nobody has does not remove granted stays:
// those are shown whatever the filter says. Switching the user to D03 takes the grants of D01
// away.
TEST_P(CardViewTest, AnEmptyListShowsNoCards) {
    open();
    typeInto("Edit2", "没有这个人");
    mod->person.GZKH = QStringLiteral("D03");   // grants belong to the user of the page
    // Typed text and the changed user take effect with this refresh.
    click("suiImageButton6");
    EXPECT_EQ(view()->model()->rowCount(), 0);
    EXPECT_EQ(countLabel(), QStringLiteral("0人"));
    // In a filled list this point would lie on the first card, since a grid cell is 200 by 100.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(mainWindow.messages.isEmpty());
}

// Runs on SQLite alone, whereas the other suites here use the macro for both engines.
INSTANTIATE_TEST_SUITE_P(Engines, CardViewTest, ::testing::Values(db::Engine::Sqlite), coretest::engineName);

}  // namespace
}  // namespace pattest
