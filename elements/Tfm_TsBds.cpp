/*
 * Edits a fraction or a tooth cross and shows it as a picture while the user types. The text
 * boxes, together with ExprFont and ExprColor, feed redraw, which lets FeiShu or YaChi draw its
 * own bitmap and copies that into the preview. The caller's record is read once on opening and
 * written only in OkClick, which also hands out the drawn bitmap as Picture. Row numbers of the
 * kind list, page numbers and KindIndex must stay in the same order, since they are used
 * interchangeably.
 */
#include "elements/Tfm_TsBds.h"

#include "core/TDMod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These two texts are both the list labels and the values stored in BdsKind. Changing one would
// stop showKey from recognising elements stored with the old text.
const QString kFraction = QStringLiteral("分数表达式");
const QString kTooth = QStringLiteral("正四角表达式");
const QString kDefaultFont = QStringLiteral("宋体");
constexpr int kDefaultSize = 11;
constexpr int kPreviewWidth = 240, kPreviewHeight = 120;

// The Windows names first: stored elements use them, and the page editor maps them to
// the installed CJK fonts.
const QStringList& windowsFonts() {
    static const QStringList names{QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("黑体"),
                                   QStringLiteral("楷体"), QStringLiteral("仿宋"), QStringLiteral("微软雅黑"),
                                   QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                   QStringLiteral("Courier New"), QStringLiteral("Tahoma")};
    return names;
}

struct NamedColor {
    const char* name;
    QRgb rgb;
};
// Written as 0xRRGGBB, the reverse byte order of the stored colour number: "褐红" is 0x800000 here
// but is stored as 0x000080, that is 128.
constexpr NamedColor kColors[] = {
    {"黑色", 0x000000}, {"褐红", 0x800000}, {"深绿", 0x008000}, {"橄榄", 0x808000}, {"藏青", 0x000080},
    {"紫色", 0x800080}, {"蓝绿", 0x008080}, {"灰色", 0x808080}, {"银色", 0xC0C0C0}, {"红色", 0xFF0000},
    {"绿色", 0x00FF00}, {"黄色", 0xFFFF00}, {"蓝色", 0x0000FF}, {"洋红", 0xFF00FF}, {"青色", 0x00FFFF},
    {"白色", 0xFFFFFF},
};

QIcon swatch(const QColor& color) {
    QPixmap p(16, 12);
    p.fill(color);
    QPainter painter(&p);
    // The outline keeps the white swatch visible. A one-pixel pen covers one pixel more than the
    // given width and height, so 15 by 11 just fits the 16 by 12 pixmap.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

}  // namespace

double Tfm_TsBds::ColorToNumber(const QColor& color) {
    return double(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QColor Tfm_TsBds::NumberToColor(double number) {
    // System colours (negative values) have no meaning here: they draw black.
    const qint64 v = qint64(number);
    // Numbers beyond 24 bits also become black. A valid one is taken apart from the low byte:
    // 32768 is 0x008000, so red 0, green 128, blue 0, which is "深绿".
    if (v < 0 || v > 0xFFFFFF) return Qt::black;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

Tfm_TsBds::Tfm_TsBds(QWidget* owner, TDocKey* key) : QDialog(owner), Key(key) {
    setObjectName(QStringLiteral("Tfm_TsBds"));
    setWindowTitle(QStringLiteral("特殊表达式"));
    setModal(true);
    buildForm();

    Preview = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    Preview.fill(Qt::white);
    PreviewLabel->setPixmap(QPixmap::fromImage(Preview));

    // Defaults go in first, so that a new element has a complete font and colour and showKey only
    // has to replace them. fillSizes resets the size box, so the size is set after it.
    selectFont(kDefaultFont);
    fillSizes(kDefaultFont);
    SizeBox->setCurrentText(QString::number(kDefaultSize));
    selectColor(Qt::black);
    ExprFont = QFont(kDefaultFont);
    ExprFont.setPointSize(kDefaultSize);
    ExprColor = Qt::black;

    if (key) showKey(*key);

    // Connected only after everything is filled, so that loading a record does not redraw from
    // half-filled boxes. For a new element the preview therefore stays white until the first
    // change.
    connect(KindList, &QListWidget::currentRowChanged, this, &Tfm_TsBds::kindChanged);
    for (QLineEdit* e : {FenZi, FenMu, ZuoShang, YouShang, ZuoXia, YouXia})
        connect(e, &QLineEdit::textChanged, this, &Tfm_TsBds::redraw);
    connect(ShowLineCheck, &QCheckBox::toggled, this, &Tfm_TsBds::redraw);
    connect(FontBox, &QComboBox::currentIndexChanged, this, &Tfm_TsBds::fontChanged);
    connect(SizeBox, &QComboBox::currentTextChanged, this, &Tfm_TsBds::sizeOrColorChanged);
    connect(ColorBox, &QComboBox::currentIndexChanged, this, &Tfm_TsBds::sizeOrColorChanged);
    connect(FontButton, &QPushButton::clicked, this, &Tfm_TsBds::FontButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &Tfm_TsBds::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &Tfm_TsBds::CancelClick);
}

Tfm_TsBds::~Tfm_TsBds() = default;

// Yields a record only after OK on a new element, and only once; otherwise the result is null. Key
// keeps pointing at the record after the hand-over, but from then on it lives only as long as the
// caller's pointer.
std::unique_ptr<TDocKey> Tfm_TsBds::TakeNewKey() { return std::move(own_); }

void Tfm_TsBds::buildForm() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    KindList = new QListWidget(this);
    KindList->addItems({kFraction, kTooth});
    KindList->setCurrentRow(Fraction);
    KindList->setMaximumWidth(120);
    top->addWidget(KindList);

    Pages = new QStackedWidget(this);
    top->addWidget(Pages, 1);
    auto* fraction = new QGroupBox(QStringLiteral("分数线"), Pages);
    auto* fractionForm = new QFormLayout(fraction);
    FenZi = new QLineEdit(fraction);
    FenMu = new QLineEdit(fraction);
    ShowLineCheck = new QCheckBox(QStringLiteral("是否显示分数线"), fraction);
    fractionForm->addRow(QStringLiteral("分子"), FenZi);
    fractionForm->addRow(QStringLiteral("分母"), FenMu);
    fractionForm->addRow(ShowLineCheck);
    Pages->addWidget(fraction);

    auto* tooth = new QGroupBox(QStringLiteral("牙齿"), Pages);
    auto* toothGrid = new QFormLayout(tooth);
    ZuoShang = new QLineEdit(tooth);
    YouShang = new QLineEdit(tooth);
    ZuoXia = new QLineEdit(tooth);
    YouXia = new QLineEdit(tooth);
    toothGrid->addRow(QStringLiteral("左上"), ZuoShang);
    toothGrid->addRow(QStringLiteral("右上"), YouShang);
    toothGrid->addRow(QStringLiteral("左下"), ZuoXia);
    toothGrid->addRow(QStringLiteral("右下"), YouXia);
    Pages->addWidget(tooth);
    Pages->setCurrentIndex(Fraction);

    auto* fontRow = new QHBoxLayout;
    layout->addLayout(fontRow);
    FontBox = new QComboBox(this);
    QStringList families = windowsFonts();
    // Installed families follow the fixed names, without repeating one already listed.
    for (const QString& f : QFontDatabase::families())
        if (!families.contains(f)) families << f;
    FontBox->addItems(families);
    SizeBox = new QComboBox(this);
    SizeBox->setEditable(true);
    SizeBox->setInsertPolicy(QComboBox::NoInsert);
    // The validator still lets the box be empty while the user retypes a size; shownSize deals
    // with that.
    SizeBox->setValidator(new QIntValidator(1, 999, SizeBox));
    ColorBox = new QComboBox(this);
    // The colour itself is kept as item data; selectColor searches by it and the handlers read it
    // back, so the names are only labels.
    for (const NamedColor& c : kColors) ColorBox->addItem(swatch(QColor(c.rgb)), QString::fromUtf8(c.name), QColor(c.rgb));
    FontButton = new QPushButton(QStringLiteral("选择字体"), this);
    fontRow->addWidget(new QLabel(QStringLiteral("字体"), this));
    fontRow->addWidget(FontBox, 1);
    fontRow->addWidget(new QLabel(QStringLiteral("大小"), this));
    fontRow->addWidget(SizeBox);
    fontRow->addWidget(new QLabel(QStringLiteral("颜色"), this));
    fontRow->addWidget(ColorBox);
    fontRow->addWidget(FontButton);

    PreviewLabel = new QLabel(this);
    PreviewLabel->setFixedSize(kPreviewWidth, kPreviewHeight);
    PreviewLabel->setFrameShape(QFrame::Box);
    layout->addWidget(PreviewLabel, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    // Enter in a text box must not close the dialog half typed.
    for (QPushButton* b : {FontButton, OkButton, CancelButton}) b->setAutoDefault(false);
}

// The kind row is set first because it decides which boxes receive the values. A BdsKind matching
// neither text leaves the row as it was, which is the fraction.
void Tfm_TsBds::showKey(const TDocKey& key) {
    if (key.BdsKind == kTooth) KindList->setCurrentRow(Tooth);
    if (key.BdsKind == kFraction) KindList->setCurrentRow(Fraction);
    const QString family = key.fontname.isEmpty() ? kDefaultFont : key.fontname;
    const int size = key.fontsize > 0 ? key.fontsize : kDefaultSize;
    const QColor color = NumberToColor(key.fontcolor);
    // value(i) gives an empty string past the end of the list, so a record with too few values
    // simply leaves boxes empty.
    const auto value = [&key](int i) { return key.bdsvalues.value(i); };
    if (KindList->currentRow() == Fraction) {
        FenZi->setText(value(0));
        FenMu->setText(value(1));
    } else {
        ZuoShang->setText(value(0));
        YouShang->setText(value(1));
        ZuoXia->setText(value(2));
        YouXia->setText(value(3));
    }
    selectFont(family);
    fillSizes(family);
    // Has to follow fillSizes, which clears the box and selects the first size. A stored size
    // missing from the list is still shown, as the box is editable.
    SizeBox->setCurrentText(QString::number(size));
    selectColor(color);
    ShowLineCheck->setChecked(key.ShowLine);

    ExprFont = QFont(FontBox->currentText());
    ExprFont.setPointSize(shownSize());
    ExprColor = ColorBox->currentData().value<QColor>();
    // kindChanged is not connected yet at this point, so the page has to be switched here.
    Pages->setCurrentIndex(KindList->currentRow());
    redraw();
}

void Tfm_TsBds::selectFont(const QString& family) {
    const QSignalBlocker block(FontBox);
    int i = FontBox->findText(family);
    if (i < 0) {
        // A family that is not listed is added under its own name, so opening an element and
        // pressing OK keeps its font name instead of switching to another.
        FontBox->insertItem(0, family);
        i = 0;
    }
    FontBox->setCurrentIndex(i);
}

void Tfm_TsBds::fillSizes(const QString& family) {
    // Blocked because clearing and refilling would otherwise call sizeOrColorChanged for passing
    // states, including an empty box.
    const QSignalBlocker block(SizeBox);
    QList<int> sizes = QFontDatabase::pointSizes(family);
    // Families for which the font database reports no sizes get Qt's standard list.
    if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
    SizeBox->clear();
    for (int s : sizes) SizeBox->addItem(QString::number(s));
    SizeBox->setCurrentIndex(0);
}

void Tfm_TsBds::selectColor(const QColor& color) {
    const QSignalBlocker block(ColorBox);
    int i = ColorBox->findData(color);
    if (i < 0) {
        // A colour outside the table gets an entry named by its hex value: red 18, green 52, blue
        // 86 shows as "#123456". Without it the stored colour could not be shown or kept.
        ColorBox->addItem(swatch(color), color.name(), color);
        i = ColorBox->count() - 1;
    }
    ColorBox->setCurrentIndex(i);
}

// While the box is empty or holds no positive number, the size in use stays, so the preview does
// not jump during typing.
int Tfm_TsBds::shownSize() const {
    bool ok = false;
    const int size = SizeBox->currentText().toInt(&ok);
    return ok && size > 0 ? size : ExprFont.pointSize();
}

void Tfm_TsBds::fontChanged() {
    // The new list starts at its first entry, so picking a family also resets the size. The font
    // is then built anew, which drops bold or italic chosen in the font dialog.
    fillSizes(FontBox->currentText());
    ExprFont = QFont(FontBox->currentText());
    ExprFont.setPointSize(shownSize());
    ExprColor = ColorBox->currentData().value<QColor>();
    redraw();
}

void Tfm_TsBds::sizeOrColorChanged() {
    // Only the size of the existing font changes, so a style chosen in the font dialog survives
    // here.
    ExprFont.setPointSize(shownSize());
    ExprColor = ColorBox->currentData().value<QColor>();
    redraw();
}

void Tfm_TsBds::kindChanged(int row) {
    // The list reports -1 when no row is current; there is no page for that.
    if (row < 0) return;
    Pages->setCurrentIndex(row);
    redraw();
}

void Tfm_TsBds::redraw() {
    // Clearing first removes what a larger earlier picture left behind, since the new bitmap may
    // cover less of the preview.
    Preview.fill(Qt::white);
    const QImage* drawn;
    if (KindList->currentRow() == Tooth) {
        YaChi.Draw(ZuoShang->text(), YouShang->text(), ZuoXia->text(), YouXia->text(), ExprFont, ExprColor);
        drawn = &YaChi.Bitmap;
    } else {
        FeiShu.Draw(FenZi->text(), FenMu->text(), ShowLineCheck->isChecked(), ExprFont, ExprColor);
        drawn = &FeiShu.Bitmap;
    }
    QPainter p(&Preview);
    // Drawn unscaled from the top left corner, so whatever exceeds 240 by 120 is cut off in the
    // preview only; Picture takes the whole bitmap.
    p.drawImage(0, 0, *drawn);
    p.end();
    PreviewLabel->setPixmap(QPixmap::fromImage(Preview));
}

void Tfm_TsBds::FontButtonClick() {
    QFontDialog dialog(ExprFont, this);
    dialog.setWindowTitle(QStringLiteral("选择字体"));
    if (dialog.exec() != QDialog::Accepted) return;
    ExprFont = dialog.selectedFont();
    // The picture on OK is drawn in this font, so show it now.
    redraw();
}

void Tfm_TsBds::OkClick() {
    // A new record is made only now, so cancelling leaves Key null. An existing record keeps its
    // GUID and kind.
    if (!Key) {
        own_ = std::make_unique<TDocKey>();
        own_->GUID = TDMod::NewGuid();
        own_->kind = QStringLiteral("特殊表达示");
        Key = own_.get();
    }
    // Drawn afresh so that the picture always shows what the element now records, also
    // when nothing was typed or the font came from the font dialog.
    redraw();
    TDocKey& k = *Key;
    const bool tooth = KindList->currentRow() == Tooth;
    k.BdsKind = tooth ? kTooth : kFraction;
    k.fontname = ExprFont.family();
    // pointSize is -1 for a font sized in pixels; such a font is recorded with size 11.
    k.fontsize = ExprFont.pointSize() > 0 ? ExprFont.pointSize() : kDefaultSize;
    k.fontcolor = ColorToNumber(ExprColor);
    // The order must match showKey: upper left, upper right, lower left, lower right, or numerator
    // before denominator. Texts typed on the other page are not stored.
    k.bdsvalues = tooth ? QStringList{ZuoShang->text(), YouShang->text(), ZuoXia->text(), YouXia->text()}
                        : QStringList{FenZi->text(), FenMu->text()};
    k.ShowLine = ShowLineCheck->isChecked();
    // Relies on the redraw above having drawn the chosen kind; the other drawer's bitmap may be
    // outdated or empty.
    Picture = tooth ? YaChi.Bitmap : FeiShu.Bitmap;
    accept();
}

// Edits live in the boxes until OK, so the caller's record needs no restoring.
void Tfm_TsBds::CancelClick() { reject(); }
