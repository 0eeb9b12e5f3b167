// The image processor "图像处理器": its tools and the defaults they give new objects, the
// colour grid, the text font, undo, zoom, turning, deleting, the object clipboard,
// printing, opening and saving files, and the close protocol with the record editor.
#include "editor/CEmr.h"
#include "editor/TF_PictureProcc.h"
#include "platform/image/ImageFile.h"
#include "platform/image/VectorView.h"
#include "platform/os/ScratchFile.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/ColorGrid.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/FontDialog.h"
#include "tests/document/DocTestBase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QFontDialog>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include "platform/print/PreviewDialog.h"
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Chinese comes through the input method.
void typeText(QWidget* w, const QString& text) {
    // The event is delivered synchronously, so the text is already committed in `w` on return and
    // callers need not run the event loop.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

using image::ObjectKind;
using image::ObjectStyle;
using image::VectorObject;
using image::VectorView;

// `fill` is needed because a new QImage has uninitialised pixels. The single flat colour lets a
// test tell painted pixels from untouched ones by looking at one point.
QImage picture(int w, int h, QColor c = QColor(120, 140, 160)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for tests that drive the processor directly. It writes a 300 x 200 working picture, and
// `open()` builds the dialog on it. Mouse positions are given in picture coordinates and mapped to
// the viewport by `at()`. PictureClose below reuses the set-up but reaches its dialogs through the
// record editor instead.
class PictureProcc : public doctest::SqliteDocTest {
protected:
    void SetUp() override {
        SqliteDocTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before `folder` is used.
        if (HasFatalFailure()) return;
        working = folder + "/data/tempimage1.PNG";
        ASSERT_TRUE(picture(300, 200).save(working, "PNG"));
    }
    void TearDown() override {
        // These hooks are set through static functions and outlive a test. The lambdas put there
        // capture the test's locals by reference, and those are gone once the test body has
        // returned, so each hook is cleared here.
        TF_PictureProcc::SetRunner(nullptr);
        CEmr::SetPictureProcessor(nullptr);
        ui::FileChooser::setHook(nullptr);
        printing::DocumentPrinter::setDialogRunner(nullptr);
        dialog.reset();
        SqliteDocTest::TearDown();
    }

    // A processor on the working file, shown, at 100 %.
    TF_PictureProcc& open() {
        // Paths and name must be set before LoadWorkingFile. The zoom is set after `show()`, so
        // that the view is at 100 % whatever showing did to it. At that scale one picture unit is
        // one viewport pixel, which is why tests can compare object rectangles exactly.
        dialog = std::make_unique<TF_PictureProcc>();
        dialog->PictureName = QStringLiteral(".PNG");
        dialog->TempPath = working;
        dialog->ResultPath = folder + "/data/tempimage.PNG";
        EXPECT_TRUE(dialog->LoadWorkingFile());
        dialog->show();
        view().setZoom(100);
        return *dialog;
    }
    VectorView& view() { return *dialog->ImageEn1; }
    // Mapped afresh on each call, so it stays right after a zoom or a turn.
    QPoint at(const QPointF& p) { return view().mapFromScene(p); }
    // The events go to the viewport, which is where a scrolling view takes its mouse input. The
    // move through the midpoint makes it a real drag: from (20, 20) to (120, 60) the pointer
    // passes (70, 40) before it reaches the end.
    void drag(const QPointF& from, const QPointF& to, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(view().viewport(), button, {}, at(from));
        QTest::mouseMove(view().viewport(), at((from + to) / 2));
        QTest::mouseMove(view().viewport(), at(to));
        QTest::mouseRelease(view().viewport(), button, {}, at(to));
    }
    void press(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Finds a button by its exact tool tip. ADD_FAILURE marks the test as failed but does not end
    // it, so the null pointer goes back to the caller.
    QToolButton* button(const QString& hint) {
        for (QToolButton* b : dialog->AdvToolBar2->findChildren<QToolButton*>())
            if (b->toolTip() == hint) return b;
        ADD_FAILURE() << "no tool button " << hint.toStdString();
        return nullptr;
    }
    // Both texts must match exactly, including the "&" mnemonic and the space in front of the menu
    // titles. Only the menu's direct entries are searched.
    QAction* item(const QString& menu, const QString& text) {
        for (QAction* m : dialog->suiMainMenu1->actions())
            if (m->text() == menu)
                for (QAction* a : m->menu()->actions())
                    if (a->text() == text) return a;
        ADD_FAILURE() << "no item " << text.toStdString() << " in " << menu.toStdString();
        return nullptr;
    }
    void trigger(const QString& menu, const QString& text) {
        if (QAction* a = item(menu, text)) a->trigger();
    }
    // Clicks the middle of cell `index`. The left button sets the foreground swatch Panel3, the
    // right button the background swatch Panel4.
    void pickColour(int index, Qt::MouseButton button) {
        ui::ColorGrid* grid = dialog->CColorGrid1;
        QTest::mouseClick(grid, button, {}, grid->cellRect(index).center());
    }
    // Lists each box since the last `boxes->clear()`, questions as well as errors, in the order
    // shown. Caption and text are joined with nothing between them, and expected strings have to
    // be written the same way.
    QStringList errors() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + r.text;
        return out;
    }
    // The font dialog's next answer: `font` and colour number `colour` accepted, or cancelled.
    void answerFont(const QFont& font, int colour, bool accept, QColor* preset = nullptr) {
        // Call this before triggering the menu item. The trigger does not return until the font
        // dialog closes, so the answer has to be waiting as a zero timer that fires in the
        // dialog's own event loop. `preset` is captured as a pointer, and its target must still
        // exist then.
        QTimer::singleShot(0, dialog.get(), [=, this] {
            ui::FontDialog* d = dialog->FontDialog1;
            // Inside the lambda, ASSERT returns from the lambda only, and the test body carries
            // on.
            ASSERT_TRUE(d->isVisible());
            // Read before the answer changes it, so the caller gets the colour the processor had
            // put into the dialog.
            if (preset) *preset = d->color();
            d->setCurrentFont(font);
            d->colorList()->setCurrentIndex(colour);
            accept ? d->accept() : d->reject();
        });
    }

    // The file the processor loads; it lies in the test's own folder.
    QString working;
    // Null until `open()`. It stays null in PictureClose, where `shown` takes its place.
    std::unique_ptr<TF_PictureProcc> dialog;
};

const QString File = QStringLiteral(" 文件(&F)");
const QString Edit = QStringLiteral(" 编辑(&E)");
const QString Tools = QStringLiteral(" 工具(&T)");

TEST_F(PictureProcc, TheDialogHasItsCommandsAndOneToolPressedAtATime) {
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("图像处理器"));
    QStringList menus;
    for (QAction* m : dialog->suiMainMenu1->actions()) menus << m->text();
    EXPECT_EQ(menus, QStringList({" 文件(&F)", " 编辑(&E)", " 工具(&T)", " 属性(&O)", " 帮助(&H)"}));
    QStringList hints;
    // Buttons without a tool tip are left out. The rest must come in exactly the order of the list
    // below.
    for (QToolButton* b : dialog->AdvToolBar2->findChildren<QToolButton*>())
        if (!b->toolTip().isEmpty()) hints << b->toolTip();
    EXPECT_EQ(hints, QStringList({"打开", "保存", "另存", "打印", "选择", "删除", "适合屏幕", "全部显示", "放大", "缩小",
                                  "旋转", "曲线", "直线", "矩形", "圆形", "文字标注", "橡皮", "荧光笔"}));
    // Only 8 of the 18 buttons belong to the exclusive group, which fits the seven drawing tools
    // and the selection tool. The others are plain commands and never stay pressed in it.
    EXPECT_EQ(dialog->ToolGroup->buttons().size(), 8);
    EXPECT_EQ(dialog->ToolGroup->checkedButton(), nullptr);
    EXPECT_EQ(TF_PictureProcc::SwatchColor(dialog->Panel3), QColor(Qt::black));
    EXPECT_EQ(TF_PictureProcc::SwatchColor(dialog->Panel4), QColor(Qt::white));
    EXPECT_EQ(view().backgroundBrush().color(), QColor(215, 215, 215));

    press(dialog->ToolButton12);
    EXPECT_EQ(dialog->ToolGroup->checkedButton(), dialog->ToolButton12);
    trigger(Tools, QStringLiteral("荧光笔"));  // the menu presses the tool's button
    EXPECT_EQ(dialog->ToolGroup->checkedButton(), dialog->ToolButton13);
    EXPECT_FALSE(dialog->ToolButton12->isChecked());
    trigger(Edit, QStringLiteral("选择"));
    EXPECT_EQ(dialog->ToolGroup->checkedButton(), dialog->ToolButton6);
}

TEST_F(PictureProcc, EachToolMakesItsKindOfObjectWithItsDefaults) {
    open();
    pickColour(9, Qt::LeftButton);  // red pen swatch
    // One row per tool, holding the style its new object must have. The text row has no pen style
    // but still has a pen colour, because that colour is the colour of the letters.
    struct Case {
        QString tool;
        ObjectKind kind;
        Qt::PenStyle pen;
        QColor penColour;
        Qt::BrushStyle brush;
        QColor brushColour;
        bool highlight;
    };
    const QColor red(255, 0, 0), white(Qt::white);
    const Case cases[] = {
        {"曲线", ObjectKind::PolyLine, Qt::SolidLine, red, Qt::NoBrush, white, false},
        {"直线", ObjectKind::Line, Qt::SolidLine, red, Qt::NoBrush, white, false},
        {"矩形", ObjectKind::Box, Qt::SolidLine, red, Qt::NoBrush, white, false},
        {"圆形", ObjectKind::Ellipse, Qt::SolidLine, red, Qt::NoBrush, white, false},
        {"文字标注", ObjectKind::Text, Qt::NoPen, red, Qt::NoBrush, white, false},
        {"橡皮", ObjectKind::Box, Qt::SolidLine, white, Qt::SolidPattern, white, false},
        {"荧光笔", ObjectKind::Box, Qt::SolidLine, red, Qt::SolidPattern, red, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        press(button(c.tool));
        // New objects go to the end of the list, so the old count is the index of the new object.
        // The objects of earlier rows stay in the view.
        const int before = view().objectCount();
        drag({20, 20}, {120, 60});
        // Only the text tool leaves an editor open after the drag. Typing has to be finished
        // before the object's text can be checked.
        if (view().textEditor()) {
            typeText(view().textEditor(), QStringLiteral("病灶"));
            view().finishTextEditing();
        }
        ASSERT_EQ(view().objectCount(), before + 1);
        const VectorObject& o = view().object(before);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.style.penStyle, c.pen);
        EXPECT_EQ(o.style.penColor, c.penColour);
        EXPECT_EQ(o.style.brushStyle, c.brush);
        EXPECT_EQ(o.style.brushColor, c.brushColour);
        EXPECT_EQ(o.style.boxHighlight, c.highlight);
        if (c.kind == ObjectKind::Text) {
            EXPECT_EQ(o.text, QStringLiteral("病灶"));
            EXPECT_EQ(o.style.font.family(), dialog->TextFont.family());
            // Fonts are kept in pixels at 96 dpi: 12 * 96 / 72 = 16.
            EXPECT_EQ(o.style.font.pixelSize(), 16);  // 12 pt
        }
    }
    // After a curve the view selects again, and the next press draws a curve once more.
    press(dialog->ToolButton9);
    drag({30, 100}, {90, 150});
    EXPECT_TRUE(view().interactions() & VectorView::SelectObjects);
    EXPECT_EQ(view().activeInteraction(), VectorView::SelectObjects);
    const int before = view().objectCount();
    // Starts at (130, 100), clear of the objects drawn so far, so the press has nothing under it
    // to select and begins a new curve.
    drag({130, 100}, {190, 150});
    ASSERT_EQ(view().objectCount(), before + 1);
    EXPECT_EQ(view().object(before).kind, ObjectKind::PolyLine);
}

TEST_F(PictureProcc, GridColoursGoToTheSwatchesAndThePressRuleDecidesTheFill) {
    open();
    pickColour(12, Qt::LeftButton);   // blue foreground
    pickColour(11, Qt::RightButton);  // yellow background
    EXPECT_EQ(TF_PictureProcc::SwatchColor(dialog->Panel3), QColor(0, 0, 255));
    EXPECT_EQ(TF_PictureProcc::SwatchColor(dialog->Panel4), QColor(255, 255, 0));
    // Before a tool is pressed the defaults take both swatch colours as they are. Pressing a tool
    // then sets the brush again: the first tool below gets a white, unused brush in place of the
    // yellow, and the highlighter fills with the pen colour, blue.
    EXPECT_EQ(view().newObjectStyle().penColor, QColor(0, 0, 255));
    EXPECT_EQ(view().newObjectStyle().brushColor, QColor(255, 255, 0));

    press(dialog->ToolButton18);
    drag({20, 20}, {120, 90});
    EXPECT_EQ(view().object(0).style.penColor, QColor(0, 0, 255));
    EXPECT_EQ(view().object(0).style.brushColor, QColor(Qt::white));  // the background colour is not used
    EXPECT_EQ(view().object(0).style.brushStyle, Qt::NoBrush);
    press(dialog->ToolButton13);
    drag({150, 20}, {250, 60});
    EXPECT_EQ(view().object(1).style.brushColor, QColor(0, 0, 255));
}

TEST_F(PictureProcc, TheTextFontGoesToTheSelectedObjectsOrOnlyToTheDefaults) {
    open();
    press(dialog->ToolButton12);
    drag({20, 20}, {80, 60});
    drag({100, 20}, {160, 60});
    drag({180, 20}, {240, 60});
    // Taken before the grid click, so the comparison further down also shows that picking a colour
    // leaves drawn objects alone while none is selected.
    const QList<VectorObject> drawn = view().objects();
    pickColour(2, Qt::LeftButton);  // green

    QFont heiti(QStringLiteral("Noto Sans CJK SC"));
    heiti.setPointSize(20);
    heiti.setBold(true);
    QColor preset;
    answerFont(heiti, 12, true, &preset);  // blue
    trigger(QStringLiteral(" 属性(&O)"), QStringLiteral("文字"));
    EXPECT_EQ(preset, QColor(0, 128, 0));  // the grid's foreground colour
    EXPECT_EQ(view().objects(), drawn);  // none selected: only the defaults change
    // 20 pt * 96 / 72 = 26.67, rounded to 27 pixels.
    EXPECT_EQ(view().newObjectStyle().font.pixelSize(), 27);
    EXPECT_TRUE(view().newObjectStyle().font.bold());
    EXPECT_EQ(view().newObjectStyle().penColor, QColor(0, 0, 255));

    view().selectObject(2);
    // The second argument adds to the selection instead of replacing it. Objects 0 and 2 are then
    // selected and object 1 between them is not, which shows that the change follows the selection
    // and not a range.
    view().selectObject(0, true);
    QFont small(QStringLiteral("Noto Serif CJK SC"));
    small.setPointSize(9);
    answerFont(small, 9, true);  // red
    trigger(QStringLiteral(" 属性(&O)"), QStringLiteral("文字"));
    for (int i : {0, 2}) {
        // 9 pt * 96 / 72 = 12 pixels.
        EXPECT_EQ(view().object(i).style.font.pixelSize(), 12) << i;
        EXPECT_FALSE(view().object(i).style.font.bold()) << i;
        EXPECT_EQ(view().object(i).style.penColor, QColor(255, 0, 0)) << i;
    }
    EXPECT_EQ(view().object(1), drawn[1]);

    const QList<VectorObject> now = view().objects();
    const ObjectStyle defaults = view().newObjectStyle();
    // The answer carries a different font and colour from the current ones, so anything taken over
    // in spite of the cancel would show in the two comparisons.
    answerFont(heiti, 1, false);  // cancelled
    trigger(QStringLiteral(" 属性(&O)"), QStringLiteral("文字"));
    EXPECT_EQ(view().objects(), now);
    EXPECT_EQ(view().newObjectStyle(), defaults);
}

TEST_F(PictureProcc, UndoGoesBackOneStepOnly) {
    open();
    press(dialog->ToolButton11);
    drag({20, 20}, {80, 60});
    drag({100, 20}, {160, 60});
    trigger(Edit, QStringLiteral("撤消"));
    EXPECT_EQ(view().objectCount(), 1);
    // The second undo must do nothing at all. A count of 0 would mean a deeper history, and 2
    // would mean that undo had undone itself.
    trigger(Edit, QStringLiteral("撤消"));
    EXPECT_EQ(view().objectCount(), 1);
}

TEST_F(PictureProcc, ZoomDoublesHalvesAndShowsAllAgain) {
    open();
    press(button("全部显示"));
    EXPECT_DOUBLE_EQ(view().zoom(), 100);
    press(button("放大"));
    EXPECT_DOUBLE_EQ(view().zoom(), 200);
    trigger(Tools, QStringLiteral("放大"));
    EXPECT_DOUBLE_EQ(view().zoom(), 400);
    press(button("全部显示"));
    // Halving starts from 100 again, because the button before it has reset the 400.
    press(button("缩小"));
    EXPECT_DOUBLE_EQ(view().zoom(), 50);
    trigger(Edit, QStringLiteral("全部显示"));
    EXPECT_DOUBLE_EQ(view().zoom(), 100);
    press(button("适合屏幕"));
    const QSize room = view().maximumViewportSize();
    // The smaller of the two ratios wins, so the whole picture fits. In a room of 600 x 300 the
    // ratios are 2 and 1.5, and the zoom becomes 150. `maximumViewportSize` is the room without
    // scroll bars, since a fitted picture needs none.
    EXPECT_NEAR(view().zoom(), std::min(room.width() / 300.0, room.height() / 200.0) * 100, 0.02);
}

TEST_F(PictureProcc, TurningDeletingAndTheClipboard) {
    open();
    press(dialog->ToolButton12);
    drag({20, 20}, {80, 60});
    drag({100, 20}, {160, 60});
    press(button("旋转"));
    EXPECT_EQ(view().image().size(), QSize(200, 300));
    // A quarter turn to the left in a picture 300 wide: the new x is the old y, and the new y is
    // 300 minus the old x. The box spanned x 20 to 80 and y 20 to 60, so it now spans x 20 to 60
    // and y 220 to 280.
    EXPECT_EQ(view().object(0).rect(), QRectF(20, 220, 40, 60));  // the objects turned with it

    view().selectObject(1);
    trigger(Edit, QStringLiteral("拷贝"));
    trigger(Edit, QStringLiteral("粘贴"));
    ASSERT_EQ(view().objectCount(), 3);
    // A pasted copy is shifted by (5, 5) so that it does not hide its source. It also becomes the
    // only selected object, and so the cut below removes the copy and not the original.
    EXPECT_EQ(view().object(2).rect(), view().object(1).rect().translated(5, 5));
    EXPECT_EQ(view().selection(), QList<int>({2}));
    trigger(Edit, QStringLiteral("剪切"));
    EXPECT_EQ(view().objectCount(), 2);
    trigger(Edit, QStringLiteral("粘贴"));
    EXPECT_EQ(view().objectCount(), 3);

    view().selectObject(0);
    press(button("删除"));
    EXPECT_EQ(view().objectCount(), 2);
    trigger(Edit, QStringLiteral("选择全部"));
    trigger(Edit, QStringLiteral("删除"));
    EXPECT_EQ(view().objectCount(), 0);
    press(dialog->ToolButton12);
    drag({20, 20}, {80, 60});
    drag({100, 20}, {160, 60});
    trigger(Edit, QStringLiteral("删除全部"));
    EXPECT_EQ(view().objectCount(), 0);
}

TEST_F(PictureProcc, PrintingPreviewsThePaintedPictureAndTheObjectsStayObjects) {
    open();
    press(dialog->ToolButton10);  // a white box
    drag({20, 20}, {120, 90});
    // A value that is neither empty nor a real title, so an empty title can only come from the
    // runner.
    QString title = QStringLiteral("unset");
    int previews = 0;
    // Stands in for showing the dialog. Returning Rejected closes the preview without printing.
    printing::DocumentPrinter::setDialogRunner([&](QDialog& d) {
        ++previews;
        EXPECT_NE(dynamic_cast<printing::PreviewDialog*>(&d), nullptr);
        title = d.windowTitle();
        return int(QDialog::Rejected);
    });
    trigger(File, QStringLiteral("打印"));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(title.isEmpty());
    ASSERT_EQ(view().objectCount(), 1);
    // (50, 50) lies inside the white box, which spans x 20 to 120 and y 20 to 90, yet the picture
    // itself still has its own colour there.
    EXPECT_EQ(view().image().pixelColor(50, 50), QColor(120, 140, 160));  // not painted in
    // Still an object: it can be moved.
    press(dialog->ToolButton6);
    // The drag starts inside the filled box and moves by (10, 20), taking its corner from (20, 20)
    // to (30, 40) and leaving its size alone.
    drag({50, 50}, {60, 70});
    EXPECT_EQ(view().object(0).rect(), QRectF(30, 40, 100, 70));
}

TEST_F(PictureProcc, OpenAndSaveErrorsKeepThePictureAndItsObjects) {
    const QByteArray workingBytes = bytesOf(working);
    open();
    press(dialog->ToolButton12);
    drag({20, 20}, {80, 60});
    const QString junk = folder + "/junk.jpg";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    QString answer = junk;
    ui::FileChooser::Request asked;
    // `answer` is captured by reference, so assigning to it later changes what the next file
    // dialog returns. `asked` keeps the latest request, which shows whether an open or a save
    // dialog was wanted.
    ui::FileChooser::setHook([&](const ui::FileChooser::Request& r) {
        asked = r;
        return QStringList{answer};
    });
    trigger(File, QStringLiteral("打开"));
    EXPECT_EQ(asked.kind, ui::FileChooser::Request::OpenFile);
    EXPECT_EQ(errors(), QStringList({"错误：无法打开所选择文件!"}));
    EXPECT_EQ(view().image().size(), QSize(300, 200));
    EXPECT_EQ(view().objectCount(), 1);

    boxes->clear();
    answer = folder + "/a folder.png";
    // A folder with the chosen name makes the write fail.
    ASSERT_TRUE(QDir(folder).mkdir("a folder.png"));
    press(button("另存"));
    EXPECT_EQ(asked.kind, ui::FileChooser::Request::SaveFile);
    EXPECT_EQ(errors(), QStringList({"错误：无法保存文件!"}));
    EXPECT_EQ(view().objectCount(), 1);

    // Saved, the picture keeps its pixels and carries the objects as annotations.
    boxes->clear();
    answer = folder + "/saved";  // no extension: JPEG
    trigger(File, QStringLiteral("另存为"));
    EXPECT_TRUE(errors().isEmpty());
    QImage img;
    QString notes;
    ASSERT_TRUE(image::ImageFile::load(folder + "/saved.jpg", img, &notes));
    EXPECT_FALSE(notes.isEmpty());
    // (50, 20) is on the top edge of the drawn object, so an outline painted into the file would
    // show here. The margin of 8 allows for JPEG loss.
    EXPECT_NEAR(img.pixelColor(50, 20).red(), 120, 8);
    EXPECT_EQ(bytesOf(working), workingBytes);  // saving never writes the working file

    // Opened again, the objects are back; another picture replaces all.
    view().removeAllObjects();
    answer = folder + "/saved.jpg";
    trigger(File, QStringLiteral("打开"));
    ASSERT_EQ(view().objectCount(), 1);
    EXPECT_EQ(view().object(0).rect(), QRectF(20, 20, 60, 40));
    // A plain picture saved by Qt carries no annotations, so the object list must end up empty and
    // not keep the object of the picture before it.
    ASSERT_TRUE(picture(40, 30, Qt::green).save(folder + "/other.bmp", "BMP"));
    answer = folder + "/other.bmp";
    trigger(File, QStringLiteral("打开"));
    EXPECT_EQ(view().image().size(), QSize(40, 30));
    EXPECT_EQ(view().objectCount(), 0);
}

// --- the close protocol, through the record editor ---

class PictureClose : public PictureProcc {
protected:
    void SetUp() override {
        PictureProcc::SetUp();
        if (HasFatalFailure()) return;
        // From here on EditSelectedPicture runs the real Process, which hands its dialog to the
        // runner set by each test.
        CEmr::SetPictureProcessor(&TF_PictureProcc::Process);
        // The three-way close question takes the next entry of `closeAnswers`, or Yes once the
        // list is empty, so by default a changed picture is saved on closing. Plain yes/no
        // questions use `nextAnswer`, and other boxes get Ok.
        boxes->setAnswerer([this](ui::BoxRequest& r) {
            if (r.kind == ui::BoxKind::YesNoCancel) return closeAnswers.isEmpty() ? int(ui::Yes) : closeAnswers.takeFirst();
            return r.kind == ui::BoxKind::YesNo ? nextAnswer : int(ui::Ok);
        });
    }
    // A picture of the given format in the page, selected.
    richtext::Item insert(const QString& file, const char* format, const QImage& img) {
        // `format` chooses the encoder while the file's extension decides the picture kind, so the
        // two have to agree, as "a.JPG" and "JPEG" do.
        const QString path = folder + "/" + file;
        EXPECT_TRUE(img.save(path, format));
        QTextCursor end(editor->document()->part(richtext::Part::Body));
        // Inserting at the end makes the new picture the last one in the body, which is the one
        // `select()` finds.
        end.movePosition(QTextCursor::End);
        editor->setTextCursor(end);
        EXPECT_TRUE(emr.InsertPicture(*editor, path, CEmr::PictureKindOf(path)));
        return select();
    }
    // Selects the last picture of the body: the walk overwrites `pic` at each match. A picture
    // takes up one character, so the selection runs from its start to start + 1.
    richtext::Item select() {
        richtext::Item pic;
        editor->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
            if (it.kind == richtext::ItemKind::Picture) pic = it;
        });
        QTextCursor c(editor->document()->part(richtext::Part::Body));
        c.setPosition(pic.start);
        c.setPosition(pic.start + 1, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
        return pic;
    }
    // Runs "图片编辑" with `work` done in the shown dialog, then closes it.
    void edit(const std::function<void(TF_PictureProcc&)>& work) {
        // The runner takes the place of the modal loop: it shows the dialog, does the work, leaves
        // by the exit item and returns the result. It captures `work` by reference, which holds
        // because EditSelectedPicture runs it before `edit` returns. The picture must already be
        // selected, as `insert`, `select` and `stored` leave it.
        TF_PictureProcc::SetRunner([&](TF_PictureProcc& d) {
            d.show();
            shown = &d;
            d.ImageEn1->setZoom(100);
            if (work) work(d);
            // With changes pending this brings up the close question, answered from
            // `closeAnswers`.
            trigger(File, QStringLiteral("退出"));
            shown = nullptr;
            return d.result();
        });
        emr.EditSelectedPicture(*editor);
    }
    // Selects again before reading, because an edit may have replaced the picture. This also
    // leaves it selected for the next `edit`.
    QByteArray stored() {
        const richtext::Item pic = select();
        return editor->document()->pictureData(pic);
    }
    // The shown dialog's view and tools, for work().
    void eraseBox(const QRectF& r) {
        // Draws a filled white box over `r`, given in picture coordinates. It works on `shown`, so
        // it can only be called while a runner is active.
        QTest::mouseClick(shown->ToolButton10, Qt::LeftButton);
        QWidget* vp = shown->ImageEn1->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, shown->ImageEn1->mapFromScene(r.topLeft()));
        QTest::mouseMove(vp, shown->ImageEn1->mapFromScene(r.center()));
        QTest::mouseMove(vp, shown->ImageEn1->mapFromScene(r.bottomRight()));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, shown->ImageEn1->mapFromScene(r.bottomRight()));
    }
    // Hides the base version, which goes through `dialog`, null in these tests. It returns
    // straight after the action, so the menus are not walked any further once the exit item has
    // closed the dialog.
    void trigger(const QString& menu, const QString& text) {
        for (QAction* m : shown->suiMainMenu1->actions())
            if (m->text() == menu)
                for (QAction* a : m->menu()->actions())
                    if (a->text() == text) return a->trigger();
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    CEmr emr;
    // Set only while a runner is active and cleared before it returns, since the dialog does not
    // belong to the test.
    TF_PictureProcc* shown = nullptr;
    QList<int> closeAnswers;   // answers of the close question, in turn; then "是"
};

const QString CloseQuestion =
    QStringLiteral("提示提示：图片没有保存，是否保存对该图片的修改?点击“是”，保存关闭；点击“否”，不保存关闭");

TEST_F(PictureClose, ObjectsArePaintedIntoTheResultInThePicturesFormat) {
    struct Case {
        QString file;
        const char* format;
        QByteArray magic;
    };
    // The first bytes of the stored data show which encoder wrote it, whatever the picture's name
    // says.
    const Case cases[] = {{"a.JPG", "JPEG", "\xFF\xD8"}, {"b.BMP", "BMP", "BM"}, {"c.PNG", "PNG", "\x89PNG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        insert(c.file, c.format, picture(200, 150, QColor(30, 30, 30)));
        QString title;
        edit([&](TF_PictureProcc& d) {
            title = d.windowTitle();
            EXPECT_EQ(d.ImageEn1->image().size(), QSize(200, 150));
            eraseBox(QRectF(20, 20, 80, 60));
        });
        EXPECT_EQ(title, QStringLiteral("图像处理器"));
        const QByteArray bytes = stored();
        EXPECT_TRUE(bytes.startsWith(c.magic));
        const QImage img = QImage::fromData(bytes);
        // (60, 50) is inside the box, which spans x 20 to 100 and y 20 to 80, and (150, 120) is
        // outside it. The limits of 245 and 40 leave room for JPEG loss around white and the base
        // grey of 30.
        EXPECT_GE(img.pixelColor(60, 50).lightness(), 245);  // under the white box
        EXPECT_LE(img.pixelColor(150, 120).lightness(), 40);
        EXPECT_EQ(editor->document()->pictureName(select()), "." + QFileInfo(c.file).suffix());
    }
}

TEST_F(PictureClose, AnUnchangedPictureComesBackByteForByte) {
    insert("photo.JPG", "JPEG", picture(200, 150));
    const QByteArray original = stored();
    // A null function means no work: the dialog is opened and left at once. JPEG makes this a
    // strict check, because encoding the picture again would normally change its bytes.
    edit(nullptr);
    EXPECT_EQ(stored(), original);
    // Objects drawn and taken away again: still nothing done.
    edit([&](TF_PictureProcc& d) {
        eraseBox(QRectF(20, 20, 80, 60));
        d.N21Click();
    });
    EXPECT_EQ(stored(), original);
    // No box at all means that the close question was not asked in either edit.
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(PictureClose, AnotherOpenedFileComesBackInTheRecordPicturesFormat) {
    insert("photo.JPG", "JPEG", picture(200, 150));
    ASSERT_TRUE(picture(64, 32, Qt::green).save(folder + "/other.png", "PNG"));
    ui::FileChooser::setHook([&](const ui::FileChooser::Request&) { return QStringList{folder + "/other.png"}; });
    // Nothing is drawn here. Opening another file is itself the change, and the default Yes at the
    // close question puts it into the record.
    edit([&](TF_PictureProcc& d) { d.N2Click(); });
    const QByteArray bytes = stored();
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    const QImage img = QImage::fromData(bytes);
    EXPECT_EQ(img.size(), QSize(64, 32));
    EXPECT_GT(img.pixelColor(30, 15).green(), 200);
    EXPECT_EQ(editor->document()->pictureName(select()), QStringLiteral(".JPG"));
}

TEST_F(PictureClose, AResultThatCannotBeWrittenKeepsTheOldPicture) {
    insert("x.PNG", "PNG", picture(100, 80));
    const QByteArray original = stored();
    // A folder where the result goes.
    const QString blocked = os::scratchFile(QStringLiteral("tempimage.PNG"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The blocked path is outside the test's own folder, so it is freed even when an ASSERT leaves
    // the test early. Otherwise the next test to write a result there would fail too.
    const auto unblock = qScopeGuard([&] { QDir().rmdir(blocked); });
    // "是" cannot save: the dialog stays open with the doctor's work; "否" then leaves it.
    closeAnswers = {ui::Yes, ui::No};
    bool stayed = false;
    edit([&](TF_PictureProcc& d) {
        eraseBox(QRectF(10, 10, 40, 40));
        trigger(File, QStringLiteral("退出"));
        stayed = d.isVisible() && d.ImageEn1->objectCount() == 1;
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(errors(), QStringList({CloseQuestion, "错误：无法保存文件!", CloseQuestion}));
    EXPECT_EQ(stored(), original);
}

// "保存" puts the picture into the record; closing asks only about what came after it.
TEST_F(PictureClose, SaveGoesIntoTheRecordAndClosingAsksAboutTheRest) {
    insert("x.PNG", "PNG", picture(200, 150, QColor(30, 30, 30)));
    int fileDialogs = 0;
    // Counts the call and returns an empty list, as a cancelled file dialog would. The count must
    // stay 0, because saving goes to the record and asks for no file name.
    ui::FileChooser::setHook([&](const ui::FileChooser::Request&) { return ++fileDialogs, QStringList{}; });
    edit([&](TF_PictureProcc& d) {
        eraseBox(QRectF(10, 10, 40, 40));
        for (QToolButton* b : d.AdvToolBar2->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("保存")) QTest::mouseClick(b, Qt::LeftButton);
        // Saving clears the modified state, so the exit that follows asks nothing.
        EXPECT_FALSE(d.IsModified());
    });
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(errors().join('|'));
    EXPECT_GE(QImage::fromData(stored()).pixelColor(30, 30).lightness(), 245);

    // Saved, then changed again and closed with "否": the record has what was saved.
    closeAnswers = {ui::No};
    edit([&](TF_PictureProcc&) {
        eraseBox(QRectF(100, 80, 40, 40));
        trigger(File, QStringLiteral("保存"));
        eraseBox(QRectF(150, 20, 30, 30));
    });
    EXPECT_EQ(errors(), QStringList{CloseQuestion});
    const QImage img = QImage::fromData(stored());
    // (120, 100) is in the box drawn before the save and must be white. (165, 35) is in the one
    // drawn after it, dropped by No, and must still be dark.
    EXPECT_GE(img.pixelColor(120, 100).lightness(), 245);
    EXPECT_LE(img.pixelColor(165, 35).lightness(), 40);
}

// The frame's close box asks as a record's tab does: "取消" keeps the dialog, "否" leaves
// the record's picture as it was.
TEST_F(PictureClose, ClosingWithChangesAsksWhatToDoWithThem) {
    insert("photo.JPG", "JPEG", picture(200, 150));
    const QByteArray original = stored();
    closeAnswers = {ui::Cancel, ui::No};
    bool kept = false;
    // Sets its own runner because `edit` always leaves by the exit item, and this test is about
    // `close()`. The first close takes Cancel and the second No.
    TF_PictureProcc::SetRunner([&](TF_PictureProcc& d) {
        d.show();
        shown = &d;
        d.ImageEn1->setZoom(100);
        eraseBox(QRectF(20, 20, 80, 60));
        d.close();   // the frame's close box
        // Read between the two closes: after Cancel the dialog must still be open with its change
        // pending.
        kept = d.isVisible() && d.IsModified();
        d.close();
        shown = nullptr;
        return d.result();
    });
    emr.EditSelectedPicture(*editor);
    EXPECT_TRUE(kept);
    EXPECT_EQ(errors(), QStringList({CloseQuestion, CloseQuestion}));
    EXPECT_EQ(stored(), original);
}

TEST_F(PictureClose, AnnotationsComeBackAsObjectsAtTheNextEdit) {
    insert("x.PNG", "PNG", picture(200, 150));
    edit([&](TF_PictureProcc& d) {
        eraseBox(QRectF(10, 10, 40, 40));
        QTest::mouseClick(d.ToolButton14, Qt::LeftButton);
        QWidget* vp = d.ImageEn1->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, {}, d.ImageEn1->mapFromScene(QPointF(80, 100)));
        // The text editor is still open when `edit` leaves the dialog, so the text found in the
        // next edit shows that closing finishes the typing first.
        typeText(d.ImageEn1->textEditor(), QStringLiteral("骨折线"));
    });
    QList<VectorObject> back;
    int turned = 0;
    edit([&](TF_PictureProcc& d) {
        // Copied before the turn, so the rectangle checked below is the one that was stored: (10,
        // 10) with size 40 x 40.
        back = d.ImageEn1->objects();
        d.ToolButton15Click();
        turned = d.ImageEn1->objectCount();
    });
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].kind, ObjectKind::Box);
    EXPECT_EQ(back[0].rect(), QRectF(10, 10, 40, 40));
    EXPECT_EQ(back[1].kind, ObjectKind::Text);
    EXPECT_EQ(back[1].text, QStringLiteral("骨折线"));
    EXPECT_EQ(back[1].style.penStyle, Qt::NoPen);
    EXPECT_EQ(turned, 2);
    // The turn swaps 200 x 150 to 150 x 200. It counts as a change, and the default Yes stores it.
    EXPECT_EQ(QImage::fromData(stored()).size(), QSize(150, 200));
}

}  // namespace
