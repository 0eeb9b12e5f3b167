/*
 * Shows a picture in a VectorView, lets the user put drawn objects over it and writes the outcome
 * to a result file. Process sets the paths, loads the working file, runs the dialog and reports
 * whether a result was written. Menu entries and tool buttons share handlers, which mostly forward
 * to Emrpictureprocc. A tool handler chooses the view's interaction, and ImageEn1MouseDown then
 * works out the style of the next object from the pressed button and the pen swatch. Changes are
 * tracked by a flag for the picture and a saved copy of the objects; done() consults both before
 * it lets the dialog close.
 */
#include "editor/TF_PictureProcc.h"

#include "core/CEmrError.h"
#include "editor/Emrpictureprocc.h"
#include "platform/image/VectorView.h"
#include "platform/ui/ColorGrid.h"
#include "platform/ui/FontDialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using image::ObjectStyle;
using image::VectorView;

namespace {

// Holds the one runner that SetRunner and Process share. It is created on first use and starts
// empty, which makes Process fall back to exec().
TF_PictureProcc::Runner& runner() {
    static TF_PictureProcc::Runner r;
    return r;
}

// Font name, style and height of `from` go to `to`; sizes in pixels, as in the picture.
void takeFont(QFont& to, const QFont& from) {
    // Copies single attributes instead of assigning the font, so whatever else `to` carries stays
    // as it was.
    to.setFamily(from.family());
    to.setBold(from.bold());
    to.setItalic(from.italic());
    to.setUnderline(from.underline());
    to.setStrikeOut(from.strikeOut());
    // pixelSize() is -1 for a font set in points; its size is then converted at 96 dots per inch,
    // so 12 points become 12 * 96 / 72 = 16 pixels.
    const int px = from.pixelSize() > 0 ? from.pixelSize() : qRound(from.pointSizeF() * 96.0 / 72.0);
    // Qt accepts only pixel sizes above zero, hence the lower bound of 1.
    to.setPixelSize(std::max(1, px));
}

}  // namespace

// Builds the whole window in code. The order matters where helpers rely on members: toolButton()
// needs AdvToolBar2 and ToolGroup, and the menus need suiMainMenu1.
TF_PictureProcc::TF_PictureProcc(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_PictureProcc"));
    setWindowTitle(QStringLiteral("图像处理器"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(960, 680);

    ImageEn1 = new VectorView(this);
    ImageEn1->setObjectName(QStringLiteral("ImageEn1"));
    ImageEn1->setBackgroundBrush(QColor(215, 215, 215));
    connect(ImageEn1, &VectorView::mousePressed, this, &TF_PictureProcc::ImageEn1MouseDown);
    connect(ImageEn1, &VectorView::mouseReleased, this, &TF_PictureProcc::ImageEn1MouseUp);

    TextFont = QFont(QStringLiteral("宋体"));
    TextFont.setPointSize(12);
    FontDialog1 = new ui::FontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    // The style is edited as a local copy; it takes effect for new objects once setNewObjectStyle
    // hands it back. The handlers below follow the same pattern.
    ObjectStyle defaults = ImageEn1->newObjectStyle();
    takeFont(defaults.font, TextFont);
    ImageEn1->setNewObjectStyle(defaults);

    // Tool bar.
    AdvToolBar2 = new QToolBar(this);
    AdvToolBar2->setObjectName(QStringLiteral("AdvToolBar2"));
    AdvToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolGroup = new QButtonGroup(this);
    // Pressing one tool releases the one before. No tool is pressed at the start, so until the
    // first choice ImageEn1MouseDown sets a solid pen and no filling.
    ToolGroup->setExclusive(true);
    toolButton(QStringLiteral("打开"), &TF_PictureProcc::N2Click);
    toolButton(QStringLiteral("保存"), &TF_PictureProcc::N4Click);
    toolButton(QStringLiteral("另存"), &TF_PictureProcc::N1Click);
    toolButton(QStringLiteral("打印"), &TF_PictureProcc::N6Click);
    AdvToolBar2->addSeparator();
    // The final argument `true` marks a tool that stays pressed; the buttons without it run a
    // command once and do not join ToolGroup.
    ToolButton6 = toolButton(QStringLiteral("选择"), &TF_PictureProcc::ToolButton6Click, true);
    toolButton(QStringLiteral("删除"), &TF_PictureProcc::ToolButton16Click)->setObjectName("ToolButton16");
    AdvToolBar2->addSeparator();
    toolButton(QStringLiteral("适合屏幕"), &TF_PictureProcc::ToolButton7Click)->setObjectName("ToolButton7");
    toolButton(QStringLiteral("全部显示"), &TF_PictureProcc::ToolButton8Click)->setObjectName("ToolButton8");
    toolButton(QStringLiteral("放大"), &TF_PictureProcc::ToolButton4Click)->setObjectName("ToolButton4");
    toolButton(QStringLiteral("缩小"), &TF_PictureProcc::ToolButton5Click)->setObjectName("ToolButton5");
    toolButton(QStringLiteral("旋转"), &TF_PictureProcc::ToolButton15Click)->setObjectName("ToolButton15");
    AdvToolBar2->addSeparator();
    ToolButton9 = toolButton(QStringLiteral("曲线"), &TF_PictureProcc::ToolButton9Click, true);
    ToolButton11 = toolButton(QStringLiteral("直线"), &TF_PictureProcc::ToolButton11Click, true);
    ToolButton12 = toolButton(QStringLiteral("矩形"), &TF_PictureProcc::ToolButton12Click, true);
    ToolButton18 = toolButton(QStringLiteral("圆形"), &TF_PictureProcc::ToolButton18Click, true);
    ToolButton14 = toolButton(QStringLiteral("文字标注"), &TF_PictureProcc::ToolButton14Click, true);
    ToolButton10 = toolButton(QStringLiteral("橡皮"), &TF_PictureProcc::ToolButton10Click, true);
    ToolButton13 = toolButton(QStringLiteral("荧光笔"), &TF_PictureProcc::ToolButton13Click, true);
    const std::pair<QToolButton*, const char*> names[] = {
        {ToolButton6, "ToolButton6"},   {ToolButton9, "ToolButton9"},   {ToolButton11, "ToolButton11"},
        {ToolButton12, "ToolButton12"}, {ToolButton18, "ToolButton18"}, {ToolButton14, "ToolButton14"},
        {ToolButton10, "ToolButton10"}, {ToolButton13, "ToolButton13"}};
    for (const auto& [button, name] : names) button->setObjectName(QLatin1String(name));

    // Menu bar.
    suiMainMenu1 = new QMenuBar(this);
    suiMainMenu1->setObjectName(QStringLiteral("suiMainMenu1"));
    QMenu* file = suiMainMenu1->addMenu(QStringLiteral(" 文件(&F)"));
    item(file, QStringLiteral("打开"), &TF_PictureProcc::N2Click);
    item(file, QStringLiteral("保存"), &TF_PictureProcc::N4Click);
    item(file, QStringLiteral("另存为"), &TF_PictureProcc::N1Click);
    item(file, QStringLiteral("打印"), &TF_PictureProcc::N6Click);
    file->addSeparator();
    item(file, QStringLiteral("退出"), &TF_PictureProcc::N7Click);
    QMenu* edit = suiMainMenu1->addMenu(QStringLiteral(" 编辑(&E)"));
    // Menu entries without a tool button of their own, such as this one, still go through a
    // handler of this class, so every route to a command passes the same code.
    item(edit, QStringLiteral("撤消"), &TF_PictureProcc::N16Click);
    edit->addSeparator();
    item(edit, QStringLiteral("拷贝"), &TF_PictureProcc::N17Click);
    item(edit, QStringLiteral("剪切"), &TF_PictureProcc::N18Click);
    item(edit, QStringLiteral("粘贴"), &TF_PictureProcc::N19Click);
    edit->addSeparator();
    item(edit, QStringLiteral("选择"), &TF_PictureProcc::ToolButton6Click);
    item(edit, QStringLiteral("选择全部"), &TF_PictureProcc::N28Click);
    item(edit, QStringLiteral("删除"), &TF_PictureProcc::N52Click);
    item(edit, QStringLiteral("删除全部"), &TF_PictureProcc::N21Click);
    edit->addSeparator();
    item(edit, QStringLiteral("适合屏幕"), &TF_PictureProcc::ToolButton7Click);
    item(edit, QStringLiteral("全部显示"), &TF_PictureProcc::ToolButton8Click);
    QMenu* tools = suiMainMenu1->addMenu(QStringLiteral(" 工具(&T)"));
    item(tools, QStringLiteral("放大"), &TF_PictureProcc::ToolButton4Click);
    item(tools, QStringLiteral("缩小"), &TF_PictureProcc::ToolButton5Click);
    item(tools, QStringLiteral("旋转"), &TF_PictureProcc::ToolButton15Click);
    tools->addSeparator();
    item(tools, QStringLiteral("曲线"), &TF_PictureProcc::ToolButton9Click);
    item(tools, QStringLiteral("直线"), &TF_PictureProcc::ToolButton11Click);
    item(tools, QStringLiteral("矩形"), &TF_PictureProcc::ToolButton12Click);
    item(tools, QStringLiteral("圆形"), &TF_PictureProcc::ToolButton18Click);
    item(tools, QStringLiteral("标注"), &TF_PictureProcc::ToolButton14Click);
    item(tools, QStringLiteral("橡皮擦"), &TF_PictureProcc::ToolButton10Click);
    item(tools, QStringLiteral("荧光笔"), &TF_PictureProcc::ToolButton13Click);
    QMenu* props = suiMainMenu1->addMenu(QStringLiteral(" 属性(&O)"));
    item(props, QStringLiteral("文字"), &TF_PictureProcc::N22Click);
    QMenu* help = suiMainMenu1->addMenu(QStringLiteral(" 帮助(&H)"));
    help->addAction(QStringLiteral("关于(&A)"));

    // Bottom bar: pen and brush swatches, the colour grid.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    for (QFrame* swatch : {Panel3, Panel4}) {
        swatch->setFrameShape(QFrame::Panel);
        swatch->setFrameShadow(QFrame::Sunken);
        swatch->setFixedSize(34, 22);
        // Without this a frame need not paint its own background, and the colour that setSwatch
        // puts in the palette would not show.
        swatch->setAutoFillBackground(true);
    }
    Panel3->setToolTip(QStringLiteral("画笔颜色"));
    Panel4->setToolTip(QStringLiteral("填充颜色"));
    // These are the starting colours. The pen swatch is more than a display: ImageEn1MouseDown
    // reads the colour of new objects from it.
    setSwatch(Panel3, Qt::black);
    setSwatch(Panel4, Qt::white);
    CColorGrid1 = new ui::ColorGrid(this);
    CColorGrid1->setObjectName(QStringLiteral("CColorGrid1"));
    connect(CColorGrid1, &ui::ColorGrid::released, this, &TF_PictureProcc::CColorGrid1MouseUp);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->addWidget(Panel3);
    bottom->addWidget(Panel4);
    bottom->addSpacing(8);
    bottom->addWidget(CColorGrid1);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(suiMainMenu1);
    layout->addWidget(AdvToolBar2);
    // Stretch 1 gives the view the spare height when the window grows; the tool bar and the bottom
    // bar keep theirs.
    layout->addWidget(ImageEn1, 1);
    layout->addLayout(bottom);
}

TF_PictureProcc::~TF_PictureProcc() = default;

// Creates a button that shows its caption also as the tooltip and calls `handler` on a click. With
// `tool` set it becomes checkable and joins the exclusive group, and the handlers later ask
// isChecked() to learn which tool is active.
QToolButton* TF_PictureProcc::toolButton(const QString& hint, void (TF_PictureProcc::*handler)(), bool tool) {
    auto* b = new QToolButton(AdvToolBar2);
    b->setText(hint);
    b->setToolTip(hint);
    b->setCheckable(tool);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (tool) ToolGroup->addButton(b);
    connect(b, &QToolButton::clicked, this, handler);
    AdvToolBar2->addWidget(b);
    return b;
}

// Binds a menu entry to a handler in the same way as toolButton(). The entry itself is not
// checkable; a tool chosen here shows as pressed because chooseTool checks its button.
QAction* TF_PictureProcc::item(QMenu* menu, const QString& text, void (TF_PictureProcc::*handler)()) {
    return menu->addAction(text, this, handler);
}

// Changes the Window colour in a copy of the palette and sets it back. The palette is where the
// chosen colour is kept, and SwatchColor reads it from there.
void TF_PictureProcc::setSwatch(QFrame* swatch, const QColor& colour) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    swatch->setPalette(p);
}

QColor TF_PictureProcc::SwatchColor(const QFrame* swatch) { return swatch->palette().color(QPalette::Window); }

// --- the caller's protocol ---

bool TF_PictureProcc::LoadWorkingFile() {
    // TempPath has to be set before this call. The change tracking below restarts whatever
    // LoadImage returns, so IsModified is false right afterwards even when loading failed.
    const bool loaded = Emrpictureprocc::LoadImage(*ImageEn1, TempPath);
    // The picture as the record holds it is where the user starts.
    pictureChanged_ = false;
    savedObjects_ = ImageEn1->objects();
    return loaded;
}

// Objects drawn and taken away again are no change.
bool TF_PictureProcc::IsModified() const { return pictureChanged_ || ImageEn1->objects() != savedObjects_; }

void TF_PictureProcc::SetRunner(Runner r) { runner() = std::move(r); }

// Runs one complete session on a dialog that lives on the stack. The paths are assigned before
// LoadWorkingFile because it reads TempPath. Neither the runner's number nor the dialog's result
// code decides the return value.
bool TF_PictureProcc::Process(QWidget* owner, const QString& pictureName, const QString& tempPath,
                              const QString& resultPath) {
    TF_PictureProcc dialog(owner);
    dialog.PictureName = pictureName;
    dialog.TempPath = tempPath;
    dialog.ResultPath = resultPath;
    dialog.LoadWorkingFile();
    if (runner()) runner()(dialog);
    else dialog.exec();
    // A showing that ended without closing is closed as the user would.
    if (!dialog.closed_) dialog.done(QDialog::Rejected);
    // Once a save has succeeded this stays true: saving, drawing more and then closing without
    // saving still reports a written result.
    return dialog.written_;
}

// QDialog's accept, reject and window closing all end here, so this is the one place that can hold
// the dialog open. closed_ is set before the base call, and a second done() then asks no question
// again.
void TF_PictureProcc::done(int result) {
    if (!closed_) {
        // Returning without calling QDialog::done leaves the window visible and a running exec()
        // in its loop.
        if (!FormCloseQuery()) return;  // stays open
        closed_ = true;
    }
    QDialog::done(result);
}

bool TF_PictureProcc::FormCloseQuery() {
    // Text editing ends before the objects are compared, so that a label still being typed can
    // count as a change.
    ImageEn1->finishTextEditing();
    if (!IsModified()) return true;
    const int answer = CEmrError().AskYesNoCancel(
        QStringLiteral("提示"),
        QStringLiteral("提示：图片没有保存，是否保存对该图片的修改?点击“是”，保存关闭；点击“否”，不保存关闭"));
    // Answer 6 saves and 7 closes without saving; any other answer returns false and the dialog
    // stays open. A failed save returns false as well, so the drawing is not lost with the window.
    if (answer == 6) return saveResult();
    return answer == 7;
}

bool TF_PictureProcc::saveResult() {
    // Nothing done: no object (loaded annotations count), no turn, no other picture.
    const bool unchanged = ImageEn1->objectCount() == 0 && !pictureChanged_;
    // On failure the method leaves before the tracking below is touched, so changes not yet saved
    // are still reported by IsModified.
    if (!Emrpictureprocc::WriteResult(*ImageEn1, unchanged, TempPath, PictureName, ResultPath)) return false;
    written_ = true;
    pictureChanged_ = false;
    // The objects just written become the new baseline; closing straight after a save therefore
    // asks nothing.
    savedObjects_ = ImageEn1->objects();
    return true;
}

// --- commands ---

void TF_PictureProcc::N2Click() {
    // The flag is set only when OpenImage reports success, so a failed or abandoned opening does
    // not count as a change.
    if (Emrpictureprocc::OpenImage(*ImageEn1)) pictureChanged_ = true;
}
// Saves and keeps the dialog open. The text being edited is finished first so that it can go into
// the result.
void TF_PictureProcc::N4Click() {
    ImageEn1->finishTextEditing();
    saveResult();
}
// Leaves the change tracking alone: after saving a copy elsewhere, closing still asks about
// changes that have not gone into the result file.
void TF_PictureProcc::N1Click() { Emrpictureprocc::SaveImage(*ImageEn1); }
void TF_PictureProcc::N6Click() { Emrpictureprocc::PrintImage(*ImageEn1, TempPath); }
// close() leads through reject() to done(), so leaving by the menu asks the same question as the
// window's close button.
void TF_PictureProcc::N7Click() { close(); }
void TF_PictureProcc::N16Click() { Emrpictureprocc::Undo(*ImageEn1); }
void TF_PictureProcc::N17Click() { Emrpictureprocc::CopyObjects(*ImageEn1); }
void TF_PictureProcc::N18Click() { Emrpictureprocc::CutObjects(*ImageEn1); }
void TF_PictureProcc::N19Click() { Emrpictureprocc::PasteObjects(*ImageEn1); }
void TF_PictureProcc::N28Click() { Emrpictureprocc::SelectAll(*ImageEn1); }
void TF_PictureProcc::N52Click() { Emrpictureprocc::DeleteSelected(*ImageEn1); }
void TF_PictureProcc::N21Click() { Emrpictureprocc::DeleteAll(*ImageEn1); }
void TF_PictureProcc::ToolButton16Click() { Emrpictureprocc::DeleteSelected(*ImageEn1); }
void TF_PictureProcc::ToolButton7Click() { Emrpictureprocc::Fit(*ImageEn1); }
void TF_PictureProcc::ToolButton8Click() { Emrpictureprocc::ZoomActual(*ImageEn1); }
void TF_PictureProcc::ToolButton4Click() { Emrpictureprocc::ZoomIn(*ImageEn1); }
void TF_PictureProcc::ToolButton5Click() { Emrpictureprocc::ZoomOut(*ImageEn1); }
void TF_PictureProcc::ToolButton15Click() {
    Emrpictureprocc::Rotate(*ImageEn1);
    // IsModified compares objects and does not look at the picture itself, so a turn has to be
    // noted in the flag. Turning back or undoing does not clear it; a successful save or a new
    // load does.
    pictureChanged_ = true;
}

// Opens the font dialog with the remembered font and the grid's foreground colour, then applies
// the choice to the selected objects and to the defaults for new ones.
void TF_PictureProcc::N22Click() {
    FontDialog1->setCurrentFont(TextFont);
    FontDialog1->setColor(CColorGrid1->foregroundColor());
    // Cancelling returns before TextFont or any object is changed.
    if (FontDialog1->exec() != QDialog::Accepted) return;
    TextFont = FontDialog1->currentFont();
    const QColor colour = FontDialog1->color();
    ImageEn1->restyleSelected([&](ObjectStyle& s) {
        takeFont(s.font, TextFont);
        s.penColor = colour;
    });
    ObjectStyle d = ImageEn1->newObjectStyle();
    takeFont(d.font, TextFont);
    d.penColor = colour;
    ImageEn1->setNewObjectStyle(d);
}

// --- tools: each presses its button, adds its interaction and sets defaults of new objects ---

ObjectStyle TF_PictureProcc::chooseTool(QToolButton* button, VectorView::Interaction item) {
    button->setChecked(true);
    ImageEn1->addInteraction(item);
    return ImageEn1->newObjectStyle();
}

// This tool and the next three drop the returned style: the pen and brush they need are set at the
// press by ImageEn1MouseDown.
void TF_PictureProcc::ToolButton6Click() { chooseTool(ToolButton6, VectorView::SelectObjects); }
void TF_PictureProcc::ToolButton9Click() { chooseTool(ToolButton9, VectorView::PutPolyLine); }
void TF_PictureProcc::ToolButton11Click() { chooseTool(ToolButton11, VectorView::PutLine); }
void TF_PictureProcc::ToolButton18Click() { chooseTool(ToolButton18, VectorView::PutEllipse); }

void TF_PictureProcc::ToolButton12Click() {
    ObjectStyle d = chooseTool(ToolButton12, VectorView::PutBox);
    // Rectangle, eraser and highlighter all draw with PutBox. The highlight setting persists in
    // the defaults, and the press handler does not touch it, so each of the three sets it
    // explicitly.
    d.boxHighlight = false;
    d.brushStyle = Qt::NoBrush;
    ImageEn1->setNewObjectStyle(d);
}

void TF_PictureProcc::ToolButton14Click() {
    ObjectStyle d = chooseTool(ToolButton14, VectorView::PutText);
    // Labels take the font last chosen in N22Click, or the 12 point font of the constructor, in
    // pixels.
    takeFont(d.font, TextFont);
    ImageEn1->setNewObjectStyle(d);
}

// The eraser covers the picture with white boxes; it takes away no pixels.
void TF_PictureProcc::ToolButton10Click() {
    ObjectStyle d = chooseTool(ToolButton10, VectorView::PutBox);
    d.boxHighlight = false;
    // ImageEn1MouseDown leaves the pen colour alone while the eraser is pressed, so the pen swatch
    // does not replace this white on the outline.
    d.penColor = Qt::white;
    d.brushColor = Qt::white;
    d.brushStyle = Qt::SolidPattern;
    ImageEn1->setNewObjectStyle(d);
}

void TF_PictureProcc::ToolButton13Click() {
    ObjectStyle d = chooseTool(ToolButton13, VectorView::PutBox);
    // Here only the kind of box is chosen; its colour comes at the press from the pen swatch. With
    // a yellow swatch both outline and filling turn yellow.
    d.boxHighlight = true;
    d.brushStyle = Qt::SolidPattern;
    ImageEn1->setNewObjectStyle(d);
}

// --- events ---

// Runs before the view acts on the press, so the object it begins takes these defaults.
void TF_PictureProcc::ImageEn1MouseDown(QMouseEvent* event) {
    // The button matters for two cases below: a press other than the left neither starts a curve
    // nor takes the frame from a label.
    const bool left = event->button() == Qt::LeftButton;
    // ImageEn1MouseUp switches to selecting after a curve although its button stays pressed, so
    // the next left press has to bring the curve interaction back.
    if (ToolButton9->isChecked() && left) ImageEn1->addInteraction(VectorView::PutPolyLine);
    ObjectStyle d = ImageEn1->newObjectStyle();
    // Text labels get no frame.
    d.penStyle = ToolButton14->isChecked() && left ? Qt::NoPen : Qt::SolidLine;
    if (!ToolButton10->isChecked()) d.penColor = SwatchColor(Panel3);
    d.brushColor = ToolButton13->isChecked() ? SwatchColor(Panel3) : QColor(Qt::white);
    // Only the highlighter and the eraser fill their boxes. For the rectangle NoBrush leaves the
    // inside open, so the white brush colour set above does not cover the picture.
    d.brushStyle = ToolButton13->isChecked() || ToolButton10->isChecked() ? Qt::SolidPattern : Qt::NoBrush;
    ImageEn1->setNewObjectStyle(d);
}

void TF_PictureProcc::ImageEn1MouseUp(QMouseEvent*) {
    // Ends the curve at the release, so the finished object can be selected at once. The other
    // tools keep their interaction until another is chosen.
    if (ToolButton9->isChecked()) ImageEn1->addInteraction(VectorView::SelectObjects);
}

// Takes both colours of the grid into the defaults and the swatches. Updating the pen swatch is
// essential, since the next press reads the pen colour from it and would otherwise bring back the
// old one.
void TF_PictureProcc::CColorGrid1MouseUp() {
    ObjectStyle d = ImageEn1->newObjectStyle();
    d.penColor = CColorGrid1->foregroundColor();
    d.brushColor = CColorGrid1->backgroundColor();
    ImageEn1->setNewObjectStyle(d);
    setSwatch(Panel3, d.penColor);
    setSwatch(Panel4, d.brushColor);
}
