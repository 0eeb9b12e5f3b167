#pragma once
// The image processor "图像处理器": a doctor draws lines, curves, boxes, ellipses, text
// labels, highlighter and eraser boxes over a record's picture, zooms, turns and prints
// it, or takes another picture file instead. The record editor hands the picture over in
// a working file and takes back the result file (CEmr::EditSelectedPicture): "保存"
// writes it, and closing with changes not saved asks, as a record's tab does, whether
// to save them; a picture never saved goes back unchanged.

#include "platform/image/VectorView.h"

#include <QDialog>
#include <functional>

class QAction;
class QButtonGroup;
class QFrame;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QToolBar;
class QToolButton;

namespace ui {
class ColorGrid;
class FontDialog;
}

class TF_PictureProcc : public QDialog {
    Q_OBJECT
public:
    explicit TF_PictureProcc(QWidget* owner = nullptr);
    ~TF_PictureProcc() override;

    // Set by the caller before showing.
    QString PictureName;  // the record's name of the picture, with its extension (".JPG")
    QString TempPath;     // the working file the caller wrote; also the print job's name
    QString ResultPath;   // the file closing writes
    // The working file into the view, fitted, its annotations as the objects.
    bool LoadWorkingFile();
    // After closing: whether the result file was written.
    bool ResultWritten() const { return written_; }
    // Changes since the picture was loaded or last saved into the record.
    bool IsModified() const;

    // The processor of CEmr::SetPictureProcessor: true when a result was written for the
    // record.
    static bool Process(QWidget* owner, const QString& pictureName, const QString& tempPath,
                        const QString& resultPath);
    // Shows the dialog modally; tests drive it instead. Null restores exec().
    using Runner = std::function<int(TF_PictureProcc& dialog)>;
    static void SetRunner(Runner runner);

    QMenuBar* suiMainMenu1;
    QToolBar* AdvToolBar2;
    image::VectorView* ImageEn1;
    QFrame* Panel3;  // pen colour
    QFrame* Panel4;  // brush colour
    ui::ColorGrid* CColorGrid1;
    ui::FontDialog* FontDialog1;
    QFont TextFont;  // FontDialog1's font, kept between showings

    // The eight tool buttons, one pressed at a time.
    QButtonGroup* ToolGroup;
    QToolButton* ToolButton6;   // 选择
    QToolButton* ToolButton9;   // 曲线
    QToolButton* ToolButton11;  // 直线
    QToolButton* ToolButton12;  // 矩形
    QToolButton* ToolButton18;  // 圆形
    QToolButton* ToolButton14;  // 文字标注
    QToolButton* ToolButton10;  // 橡皮
    QToolButton* ToolButton13;  // 荧光笔

    static QColor SwatchColor(const QFrame* swatch);

    // Commands.
    void N2Click();   // 打开
    void N4Click();   // 保存: into the record
    void N1Click();   // 另存为
    void N6Click();   // 打印
    void N7Click();   // 退出
    void N16Click();  // 撤消
    void N17Click();  // 拷贝
    void N18Click();  // 剪切
    void N19Click();  // 粘贴
    void N28Click();  // 选择全部
    void N52Click();  // 删除
    void N21Click();  // 删除全部
    void N22Click();  // 文字
    void ToolButton16Click();  // 删除
    void ToolButton7Click();   // 适合屏幕
    void ToolButton8Click();   // 全部显示
    void ToolButton4Click();   // 放大
    void ToolButton5Click();   // 缩小
    void ToolButton15Click();  // 旋转
    void ToolButton6Click();   // 选择
    void ToolButton9Click();   // 曲线
    void ToolButton11Click();  // 直线
    void ToolButton12Click();  // 矩形
    void ToolButton18Click();  // 圆形
    void ToolButton14Click();  // 文字标注
    void ToolButton10Click();  // 橡皮
    void ToolButton13Click();  // 荧光笔

    // Events.
    void ImageEn1MouseDown(QMouseEvent* event);
    void ImageEn1MouseUp(QMouseEvent* event);
    void CColorGrid1MouseUp();

    void done(int result) override;

private:
    image::ObjectStyle chooseTool(QToolButton* button, image::VectorView::Interaction item);
    QToolButton* toolButton(const QString& hint, void (TF_PictureProcc::*handler)(), bool tool = false);
    QAction* item(QMenu* menu, const QString& text, void (TF_PictureProcc::*handler)());
    // Asks about changes not saved; false when the dialog stays open.
    bool FormCloseQuery();
    // The picture as it stands into the result file; false (shown) when it cannot be written.
    bool saveResult();
    void setSwatch(QFrame* swatch, const QColor& colour);

    bool pictureChanged_ = false;           // turned, or another file opened, since the last save
    QList<image::VectorObject> savedObjects_;  // the objects as loaded or last saved
    bool closed_ = false;
    bool written_ = false;
};
