/*
 * Embeds Qt's own font dialog as a plain child widget, with a colour list and a single OK/Cancel
 * pair below it. Font calls pass straight through to the embedded dialog. The colour is kept as
 * item data of the list, so the chosen item is its only store.
 */
#include "platform/ui/FontDialog.h"

#include "platform/ui/ColorGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QIcon swatch(const QColor& c) {
    QPixmap pm(16, 12);
    pm.fill(c);
    return QIcon(pm);
}

}  // namespace

FontDialog::FontDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("字体"));
    fonts_ = new QFontDialog(this);
    // NoButtons leaves closing to this dialog's own pair, and a native dialog could not be placed
    // in the layout.
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A dialog is a window even when it has a parent; this flag turns it into an ordinary child.
    fonts_->setWindowFlags(Qt::Widget);
    colours_ = new QComboBox(this);
    colours_->setObjectName(QStringLiteral("color"));
    for (int i = 0; i < 16; ++i)
        colours_->addItem(swatch(ColorGrid::standardColors()[i]), ColorGrid::standardColorNames()[i],
                          ColorGrid::standardColors()[i]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* colourRow = new QFormLayout;
    colourRow->addRow(QStringLiteral("颜色(&C):"), colours_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
}

QFont FontDialog::currentFont() const { return fonts_->currentFont(); }

void FontDialog::setCurrentFont(const QFont& font) { fonts_->setCurrentFont(font); }

QColor FontDialog::color() const { return colours_->currentData().value<QColor>(); }

// A colour outside the list is appended under its hex name, so the first such colour gets index
// 16. Set again, it is found and not added twice.
void FontDialog::setColor(const QColor& color) {
    int i = colours_->findData(color);
    if (i < 0) {
        colours_->addItem(swatch(color), color.name(), color);
        i = colours_->count() - 1;
    }
    colours_->setCurrentIndex(i);
}

}  // namespace ui
