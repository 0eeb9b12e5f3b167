#pragma once
// "特殊表达式": makes or changes a special expression, an element shown as a small
// picture drawn from a few texts: a fraction (upper over lower, with or without a rule)
// or a tooth-position cross (four texts around a cross). It gives back the element and
// its picture; the caller inserts the picture and tags it with the element's GUID.

#include "elements/TFeiShuBds.h"
#include "document/TDocKey.h"
#include "elements/TYaChiBDS.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class Tfm_TsBds : public QDialog {
    Q_OBJECT
public:
    enum KindIndex { Fraction, Tooth };

    // key: the element to edit (changed in place on OK, never owned), or null for a new one.
    Tfm_TsBds(QWidget* owner, TDocKey* key);
    ~Tfm_TsBds() override;

    void OkClick();          // "确定"
    void CancelClick();      // "取消"
    void FontButtonClick();  // "选择字体"

    // The element colour as stored: a Windows colour value (red in the low byte) as a number.
    static double ColorToNumber(const QColor& color);
    static QColor NumberToColor(double number);

    // After OK: the caller's record or the one made here (TakeNewKey hands it over), and
    // the picture of the expression, which the caller keeps.
    TDocKey* Key = nullptr;
    std::unique_ptr<TDocKey> TakeNewKey();
    QImage Picture;

    // The preview as the user sees it.
    QImage Preview;

    QListWidget* KindList;     // "分数表达式", "正四角表达式"
    QStackedWidget* Pages;     // "分数线", "牙齿"
    QLineEdit* FenZi;          // 分子
    QLineEdit* FenMu;          // 分母
    QCheckBox* ShowLineCheck;  // "是否显示分数线"
    QLineEdit* ZuoShang;       // 左上
    QLineEdit* YouShang;       // 右上
    QLineEdit* ZuoXia;         // 左下
    QLineEdit* YouXia;         // 右下
    QComboBox* FontBox;        // 字体
    QComboBox* SizeBox;        // 大小
    QComboBox* ColorBox;       // 颜色
    QPushButton* FontButton;
    QLabel* PreviewLabel;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    TFeiShuBds FeiShu;
    TYaChiBDS YaChi;
    QFont ExprFont;
    QColor ExprColor = Qt::black;

private:
    void buildForm();
    void showKey(const TDocKey& key);
    void fillSizes(const QString& family);
    void selectFont(const QString& family);
    void selectColor(const QColor& color);
    void fontChanged();
    void sizeOrColorChanged();
    void kindChanged(int row);
    void redraw();
    int shownSize() const;

    std::unique_ptr<TDocKey> own_;
};
