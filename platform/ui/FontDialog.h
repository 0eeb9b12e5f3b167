#pragma once
// The font dialog of the platform: family, style and size as Qt's font dialog offers them,
// and a colour from the 16 standard colours (the colour set before showing is added to
// the list when it is none of them). Field "color" is the colour list.

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

namespace ui {

class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget* parent = nullptr);

    QFont currentFont() const;
    void setCurrentFont(const QFont& font);
    QColor color() const;
    void setColor(const QColor& color);

    QFontDialog* fontPart() const { return fonts_; }
    QComboBox* colorList() const { return colours_; }

private:
    QFontDialog* fonts_;
    QComboBox* colours_;
};

}  // namespace ui
