// The picture view with vector objects: drawing with the mouse by interaction item,
// selection, moving, turning, zoom, the object clipboard, undo, painting in and the
// annotations kept with the file.
#include "platform/image/Annotations.h"
#include "platform/image/VectorView.h"
#include "tests/fixtures/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

using image::ObjectKind;
using image::ObjectStyle;
using image::VectorObject;
using image::VectorView;

namespace {

// Chinese comes through the input method.
void typeText(QWidget* w, const QString& text) {
    // Sent, not posted: the widget handles the event before sendEvent returns, so a test can check
    // the result on its next line.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Format_RGB32 has no alpha channel, so level 128 reads back as exactly (128, 128, 128), which the
// pixel checks below rely on.
QImage grey(int w, int h, int level = 128) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(level, level, level));
    return img;
}

// Every test gets its own view, so objects, undo steps and interaction items start afresh. The
// clipboard belongs to the application and carries over from test to test.
class VectorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(420, 320);
        // At 100 percent the 300 by 200 picture is smaller than the 420 by 320 view, so its points
        // can be reached with the mouse without scrolling.
        view.setImage(grey(300, 200));
        view.setZoom(100);
        view.show();
    }
    // Mouse events take whole viewport pixels, so the mapped point is rounded. The tests use whole
    // picture pixels and can therefore expect exact rectangles.
    QPoint at(const QPointF& scene) const { return view.mapFromScene(scene); }
    // A drag in picture pixels, with a stop half way.
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, mods, at(from));
        QTest::mouseMove(view.viewport(), at((from + to) / 2));
        QTest::mouseMove(view.viewport(), at(to));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, mods, at(to));
    }
    void click(const QPointF& p, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, at(p));
    }
    // QRectF keeps its bottom right exact (10 + 50 = 60, where QRect would say 59), so rect() of
    // the object gives r back unchanged.
    VectorObject box(const QRectF& r, QColor pen = Qt::black) const {
        VectorObject o;
        o.kind = ObjectKind::Box;
        o.points = {r.topLeft(), r.bottomRight()};
        o.style.penColor = pen;
        return o;
    }
    VectorView view;
};

TEST_F(VectorViewTest, TheItemAddedLastDecidesWhatAPressDoes) {
    drag({10, 10}, {60, 40});  // no item yet: nothing
    EXPECT_EQ(view.objectCount(), 0);
    view.addInteraction(VectorView::PutBox);
    drag({10, 10}, {60, 40});
    view.addInteraction(VectorView::PutLine);
    drag({10, 60}, {80, 90});
    view.addInteraction(VectorView::PutBox);  // again: boxes once more
    drag({100, 10}, {150, 40});
    // Adding PutBox a second time leaves the flags as they were but makes it active again. The
    // flags alone cannot tell which item came last, so both are checked.
    EXPECT_EQ(view.interactions(), VectorView::PutBox | VectorView::PutLine);
    EXPECT_EQ(view.activeInteraction(), VectorView::PutBox);
    ASSERT_EQ(view.objectCount(), 3);
    EXPECT_EQ(view.object(0).kind, ObjectKind::Box);
    EXPECT_EQ(view.object(0).rect(), QRectF(10, 10, 50, 30));
    EXPECT_EQ(view.object(1).kind, ObjectKind::Line);
    EXPECT_EQ(view.object(1).points, QPolygonF({QPointF(10, 60), QPointF(80, 90)}));
    EXPECT_EQ(view.object(2).kind, ObjectKind::Box);

    // PutBox stays among the items, yet this drag must not make a fourth object, because selecting
    // is now the active item.
    view.addInteraction(VectorView::SelectObjects);
    drag({200, 150}, {250, 190});  // a band over nothing
    EXPECT_EQ(view.objectCount(), 3);
}

TEST_F(VectorViewTest, APressIsAnnouncedBeforeTheObjectBeginsAndTheReleaseAfterItIsMade) {
    view.addInteraction(VectorView::PutEllipse);
    // No count can be -1, so the value also shows whether the release signal came at all.
    int countAtRelease = -1;
    // The handler changes the style for new objects during the press. The ellipse comes out red
    // only if it takes its style after this signal.
    QObject::connect(&view, &VectorView::mousePressed, &view, [&](QMouseEvent*) {
        ObjectStyle s = view.newObjectStyle();
        s.penColor = Qt::red;
        view.setNewObjectStyle(s);
    });
    QObject::connect(&view, &VectorView::mouseReleased, &view,
                     [&](QMouseEvent*) { countAtRelease = view.objectCount(); });
    drag({20, 20}, {90, 70});
    ASSERT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.object(0).kind, ObjectKind::Ellipse);
    EXPECT_EQ(view.object(0).style.penColor, QColor(Qt::red));
    EXPECT_EQ(countAtRelease, 1);
    // The right button draws nothing, but is announced.
    int presses = 0;
    // Connected after the drag, so the drag's own press is not counted.
    QObject::connect(&view, &VectorView::mousePressed, &view, [&](QMouseEvent*) { ++presses; });
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at({150, 150}));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(view.objectCount(), 1);
}

TEST_F(VectorViewTest, CurvesFollowTheMouseAndClicksDrawNoEmptyObjects) {
    view.addInteraction(VectorView::PutPolyLine);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at({10, 10}));
    // Neighbouring points all differ: x grows by 5 while y runs 14, 18, 10. The last move ends at
    // (110, 18) and the release comes at (110, 10), so the press, 20 moves and the release make 22
    // points.
    for (int i = 1; i <= 20; ++i) QTest::mouseMove(view.viewport(), at({10.0 + i * 5, 10.0 + (i % 3) * 4}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at({110, 10}));
    ASSERT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.object(0).kind, ObjectKind::PolyLine);
    EXPECT_EQ(view.object(0).points.size(), 22);  // the release adds the last point

    // Press and release on one spot give these kinds no extent, so only the curve from above may
    // remain. PutText is left out because a click does make a text box, as the next test shows.
    for (auto item : {VectorView::PutPolyLine, VectorView::PutLine, VectorView::PutBox, VectorView::PutEllipse}) {
        view.addInteraction(item);
        click({150, 150});
    }
    EXPECT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.selection(), QList<int>());
}

TEST_F(VectorViewTest, TextIsTypedIntoItsBoxAndAnEmptyTextLeavesNothingToUndo) {
    view.addInteraction(VectorView::PutText);
    drag({20, 20}, {180, 50});
    ASSERT_NE(view.textEditor(), nullptr);
    typeText(view.textEditor(), QStringLiteral("左肺结节"));
    view.finishTextEditing();
    EXPECT_EQ(view.textEditor(), nullptr);
    ASSERT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.object(0).kind, ObjectKind::Text);
    EXPECT_EQ(view.object(0).text, QStringLiteral("左肺结节"));
    EXPECT_EQ(view.object(0).rect(), QRectF(20, 20, 160, 30));

    // A click gives a box of one line; left empty, it goes again.
    click({40, 120});
    ASSERT_NE(view.textEditor(), nullptr);
    // The text object is in the list while its editor is still open, before anything is typed.
    EXPECT_EQ(view.objectCount(), 2);
    EXPECT_GT(view.object(1).rect().width(), 20);
    QTest::keyClick(view.textEditor(), Qt::Key_Escape);
    EXPECT_EQ(view.objectCount(), 1);
    // Had the discarded text left a step, this undo would use it up and the first text would stay.
    // Typing and drawing go back together, in one step.
    view.undo();  // the first text's drawing
    EXPECT_EQ(view.objectCount(), 0);

    // A text longer than its box makes the box (and the typing box) taller, not cut off.
    drag({20, 150}, {80, 160});
    // The drag made a box of 60 by 10 pixels. The width is kept and the text wraps, so only the
    // height may grow, and it has to be read before the typing.
    const int before = view.textEditor()->height();
    typeText(view.textEditor(), QStringLiteral("右肺上叶见一结节影，边界清楚"));
    EXPECT_GT(view.textEditor()->height(), before);
    view.finishTextEditing();
    const VectorObject& tall = view.object(view.objectCount() - 1);
    EXPECT_EQ(tall.rect().width(), 60);
    // More than three lines high shows that the text was wrapped, not just given one taller line.
    EXPECT_GT(tall.rect().height(), 3 * QFontMetricsF(tall.style.font).height());
    // Empties the list again, so the next text gets index 0 and the box after it index 1.
    view.undo();

    // A press elsewhere ends the typing, too.
    drag({20, 20}, {180, 50});
    // finishTextEditing is not called here: the text has to be kept all the same by the time the
    // box is drawn.
    typeText(view.textEditor(), QStringLiteral("右"));
    view.addInteraction(VectorView::PutBox);
    drag({100, 100}, {150, 150});
    ASSERT_EQ(view.objectCount(), 2);
    EXPECT_EQ(view.object(0).text, QStringLiteral("右"));
}

TEST_F(VectorViewTest, SelectionKeepsItsOrderAndMovesAsOneChange) {
    // The boxes start at x 10, 70 and 130 and are 40 wide, so clicks at 30, 90 and 150 hit one
    // each, with gaps of 20 between them.
    for (int i = 0; i < 3; ++i) view.addObject(box(QRectF(10 + i * 60, 10, 40, 40)));
    // Adding the boxes left undo steps. With those forgotten, canUndo can show below that the move
    // was a single step.
    view.clearUndo();
    view.addInteraction(VectorView::SelectObjects);
    click({150, 30});
    click({30, 30}, Qt::ShiftModifier);
    click({90, 30}, Qt::ControlModifier);
    // Shift and Control both add to the selection, and the order is that of the clicks, not of the
    // indexes.
    EXPECT_EQ(view.selection(), QList<int>({2, 0, 1}));
    click({30, 30}, Qt::ShiftModifier);  // taken out again
    EXPECT_EQ(view.selection(), QList<int>({2, 1}));
    click({250, 180});  // on nothing
    EXPECT_TRUE(view.selection().isEmpty());

    // The band ends at x 120, beyond the second box (up to 110) and short of the third (from 130).
    drag({5, 5}, {120, 60});  // the band takes the first two
    EXPECT_EQ(view.selection(), QList<int>({0, 1}));
    // The press lands on a selected object, so the drag moves the whole selection by (10, 20): the
    // first box goes from (10, 10) to (20, 30), and the unselected third stays.
    drag({30, 30}, {40, 50});
    EXPECT_EQ(view.object(0).rect(), QRectF(20, 30, 40, 40));
    EXPECT_EQ(view.object(1).rect(), QRectF(80, 30, 40, 40));
    EXPECT_EQ(view.object(2).rect(), QRectF(130, 10, 40, 40));
    view.undo();
    EXPECT_EQ(view.object(0).rect(), QRectF(10, 10, 40, 40));
    EXPECT_FALSE(view.canUndo());

    // Removing the selection goes from the last selected to the first, as one change.
    view.selectObject(2);
    // With true the earlier selection is kept, giving the order 2, 0. Once index 0 is gone the
    // third box sits at index 1, so indexes shift during the removal; the box left at x 70 shows
    // that the right two went.
    view.selectObject(0, true);
    view.removeSelected();
    ASSERT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.object(0).rect(), QRectF(70, 10, 40, 40));
    view.undo();
    EXPECT_EQ(view.objectCount(), 3);
}

TEST_F(VectorViewTest, ALineIsHitNearItButNotInTheCornerOfItsBounds) {
    VectorObject line;
    line.kind = ObjectKind::Line;
    line.points = {QPointF(10, 10), QPointF(110, 110)};
    view.addObject(line);
    view.addInteraction(VectorView::SelectObjects);
    // Inside the line's bounds, but about 62 pixels away from the diagonal itself.
    click({100, 12});
    EXPECT_TRUE(view.selection().isEmpty());
    // About 2 pixels off the diagonal, which is near enough for a hit.
    click({62, 59});
    EXPECT_EQ(view.selection(), QList<int>({0}));
}

TEST_F(VectorViewTest, TurningMovesPixelsAndObjectsAQuarterCounterClockwise) {
    QImage img = grey(4, 2);
    img.setPixelColor(3, 0, Qt::red);  // top right
    view.setImage(img);
    VectorObject line;
    line.kind = ObjectKind::Line;
    // The turn takes (x, y) to (y, width - x). With a width of 4, (3.5, 0.5) becomes (0.5, 0.5)
    // and (3.5, 1.5) becomes (1.5, 0.5). The halves are pixel centres, so the line starts on the
    // red pixel before and after.
    line.points = {QPointF(3.5, 0.5), QPointF(3.5, 1.5)};
    view.setObjects({line});
    view.rotate90();
    ASSERT_EQ(view.image().size(), QSize(2, 4));
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));  // now top left
    EXPECT_EQ(view.image().pixelColor(1, 0), QColor(128, 128, 128));
    ASSERT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.object(0).points, QPolygonF({QPointF(0.5, 0.5), QPointF(1.5, 0.5)}));
    EXPECT_FALSE(view.canUndo());  // earlier states no longer fit the picture
}

TEST_F(VectorViewTest, ZoomDoublesHalvesAndFitFollowsTheViewUntilAZoomIsSet) {
    view.setImage(grey(800, 300));
    view.setZoom(100);
    view.setZoom(view.zoom() * 2);
    EXPECT_DOUBLE_EQ(view.zoom(), 200);
    // The zoom is in percent, the view's transform is a plain factor.
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2.0);
    // Too large a value is cut to the upper limit rather than refused.
    view.setZoom(100000);
    EXPECT_DOUBLE_EQ(view.zoom(), 6400);
    view.fit();
    const QSize room = view.viewport()->size();
    EXPECT_EQ(room, view.maximumViewportSize());  // no scroll bars
    const double expected = std::min(room.width() / 800.0, room.height() / 300.0) * 100;
    // The fit may fall a little short of the exact value but must not exceed it, since a picture
    // larger than the viewport would need scroll bars.
    EXPECT_NEAR(view.zoom(), expected, 0.02);
    EXPECT_LE(view.zoom(), expected);
    view.resize(820, 320);
    QApplication::processEvents();
    // The picture is still wider in proportion than the view (800:300 against 820:320), so the
    // width decides: width / 800 * 100 is width / 8.
    EXPECT_NEAR(view.zoom(), view.viewport()->width() / 8.0, 0.02);
    // A zoom set by hand ends the fitting, so the next resize must leave it alone.
    view.setZoom(50);
    view.resize(420, 320);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.zoom(), 50);
}

TEST_F(VectorViewTest, DrawingWorksInPicturePixelsAtAnyZoom) {
    view.setZoom(200);
    view.addInteraction(VectorView::PutBox);
    // The helper maps through the view, so the mouse travels 80 by 60 screen pixels here while the
    // object must measure 40 by 30.
    drag({20, 20}, {60, 50});
    ASSERT_EQ(view.objectCount(), 1);
    EXPECT_EQ(view.object(0).rect(), QRectF(20, 20, 40, 30));
}

TEST_F(VectorViewTest, TheClipboardHoldsObjectsAndPastesThemMovedAndSelected) {
    view.addObject(box(QRectF(10, 10, 20, 20), Qt::red));
    view.addObject(box(QRectF(50, 10, 20, 20), Qt::blue));
    view.selectObject(1);
    view.copySelected();
    EXPECT_TRUE(view.canPaste());
    view.paste(QPointF(5, 5));
    ASSERT_EQ(view.objectCount(), 3);
    EXPECT_EQ(view.object(2).rect(), QRectF(55, 15, 20, 20));
    EXPECT_EQ(view.object(2).style.penColor, QColor(Qt::blue));
    EXPECT_EQ(view.selection(), QList<int>({2}));
    // Without the second argument this replaces the selection, so the pasted box is let go and the
    // cut takes just the red one, from 3 objects to 2.
    view.selectObject(0);
    view.cutSelected();
    ASSERT_EQ(view.objectCount(), 2);
    view.paste(QPointF(5, 5));
    EXPECT_EQ(view.object(2).rect(), QRectF(15, 15, 20, 20));
    EXPECT_EQ(view.object(2).style.penColor, QColor(Qt::red));

    // Plain text replaces the objects on the clipboard; pasting then has to leave the list as it
    // is.
    QApplication::clipboard()->setText(QStringLiteral("some text"));
    EXPECT_FALSE(view.canPaste());
    view.paste(QPointF(5, 5));
    EXPECT_EQ(view.objectCount(), 3);
}

TEST_F(VectorViewTest, EveryChangeIsOneUndoStepUntilTheStepsAreForgotten) {
    view.addObject(box(QRectF(10, 10, 20, 20)));
    view.addObject(box(QRectF(50, 10, 20, 20)));
    view.selectAll();
    // Two objects change, yet the single undo below must bring both back to black.
    view.restyleSelected([](ObjectStyle& s) { s.penColor = Qt::green; });
    EXPECT_EQ(view.object(0).style.penColor, QColor(Qt::green));
    EXPECT_EQ(view.object(1).style.penColor, QColor(Qt::green));
    view.undo();
    EXPECT_EQ(view.object(0).style.penColor, QColor(Qt::black));
    EXPECT_EQ(view.object(1).style.penColor, QColor(Qt::black));
    view.removeAllObjects();
    EXPECT_EQ(view.objectCount(), 0);
    view.undo();
    EXPECT_EQ(view.objectCount(), 2);
    // The steps of the two addObject calls are still there at this point; without this line the
    // next undo would take the second box away.
    view.clearUndo();
    view.undo();
    EXPECT_EQ(view.objectCount(), 2);
}

TEST_F(VectorViewTest, PaintingInCoversHighlightsAndSmoothsButLeavesTheObjects) {
    VectorObject cover = box(QRectF(10, 10, 40, 40), Qt::white);
    cover.style.brushColor = Qt::white;
    cover.style.brushStyle = Qt::SolidPattern;
    VectorObject marker = box(QRectF(100, 10, 40, 40), Qt::yellow);
    marker.style.brushColor = Qt::yellow;
    marker.style.brushStyle = Qt::SolidPattern;
    marker.style.boxHighlight = true;
    VectorObject ring;
    ring.kind = ObjectKind::Ellipse;
    ring.points = {QPointF(150, 100), QPointF(250, 180)};
    ring.style.penWidth = 3;
    view.setObjects({cover, marker, ring});

    const QImage shown = view.imageWithObjects();
    EXPECT_EQ(view.image().pixelColor(30, 30), QColor(128, 128, 128));  // the picture is as it was
    EXPECT_EQ(shown.pixelColor(30, 30), QColor(Qt::white));
    // Yellow is (255, 255, 0): over grey, red and green keep their 128 and blue drops to 0.
    // Without boxHighlight the solid brush would give plain yellow.
    EXPECT_EQ(shown.pixelColor(120, 30), QColor(128, 128, 0));  // marked, still visible
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(128, 128, 128));
    // Antialiasing leaves shades between the pen and the picture at the ring's edge.
    QSet<int> levels;
    // Row 140 is the ring's middle, where its left edge lies at x 150, so these 20 pixels cross
    // the pen once.
    for (int x = 140; x < 160; ++x) levels.insert(qGray(shown.pixel(x, 140)));
    EXPECT_GT(levels.size(), 2);
    QSet<int> rough;
    // With false nothing is smoothed, which leaves just two levels: the picture's and the pen's.
    const QImage hard = view.imageWithObjects(false);
    for (int x = 140; x < 160; ++x) rough.insert(qGray(hard.pixel(x, 140)));
    EXPECT_EQ(rough.size(), 2);

    view.paintObjectsIntoImage();
    EXPECT_EQ(view.image().pixelColor(30, 30), QColor(Qt::white));
    EXPECT_EQ(view.objectCount(), 3);
}

TEST_F(VectorViewTest, AnnotationsBringEveryObjectBackAsItWas) {
    QList<VectorObject> objects;
    // The order matters to the loop: index 2 is the box, which gets the highlight, and index 4 the
    // text.
    const ObjectKind kinds[] = {ObjectKind::PolyLine, ObjectKind::Line, ObjectKind::Box, ObjectKind::Ellipse,
                                ObjectKind::Text};
    for (int i = 0; i < 5; ++i) {
        VectorObject o;
        o.kind = kinds[i];
        // The fractions show that coordinates are not rounded on the way.
        o.points = {QPointF(1.5 + i, 2), QPointF(30, 40.25)};
        if (o.kind == ObjectKind::PolyLine) o.points << QPointF(7, 9);
        o.style.penColor = QColor(10 * i, 20, 30);
        o.style.penStyle = i == 4 ? Qt::NoPen : Qt::DashLine;
        o.style.penWidth = i + 1;
        o.style.brushColor = QColor(200, 100, 50, 128);
        o.style.brushStyle = i == 2 ? Qt::SolidPattern : Qt::NoBrush;
        o.style.boxHighlight = i == 2;
        o.style.font = QFont(QStringLiteral("宋体"));
        o.style.font.setPixelSize(14 + i);
        // The font flags fall on different indexes (bold 1 and 3, italic 4, underline 3, strikeout
        // 1), so one lost or mixed up with another makes a comparison fail.
        o.style.font.setBold(i % 2);
        o.style.font.setItalic(i == 4);
        o.style.font.setUnderline(i == 3);
        o.style.font.setStrikeOut(i == 1);
        if (o.kind == ObjectKind::Text) o.text = QStringLiteral("心尖部\n第二行");
        objects << o;
    }
    QList<VectorObject> back;
    ASSERT_TRUE(image::Annotations::read(image::Annotations::write(objects), back));
    ASSERT_EQ(back.size(), objects.size());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(back[i] == objects[i]) << i;

    // Through a file, and not through one of another program's making.
    view.setObjects(objects);
    const QString path = fixtures::scratchDir() + "/notes.png";
    ASSERT_TRUE(view.saveFile(path, image::ImageFile::Png));
    // Emptied first, so whatever is there after loading came from the file.
    view.setObjects({});
    ASSERT_TRUE(view.loadFile(path));
    ASSERT_EQ(view.objectCount(), 5);
    EXPECT_TRUE(view.object(4) == objects[4]);
    EXPECT_FALSE(view.setObjectsFromAnnotations(QStringLiteral("<annotations/>")));
    EXPECT_EQ(view.objectCount(), 5);
    // The list still holds five objects from the first read, so finding it empty shows that read
    // clears it.
    EXPECT_TRUE(image::Annotations::read(QString(), back));
    EXPECT_TRUE(back.isEmpty());
}

}  // namespace
