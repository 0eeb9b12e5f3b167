#pragma once
// The main window "系统管理工作站" of admindesk. It has no fixed menu: the first-level
// entries of Emr_FirstMenu are bitmap buttons in the left column, the items of
// Emr_SecondMenu are tiles on the right; a tile's click runs the command of its code.
// At the start 30 tiles stand in three columns showing the visible items among the first
// 30 rows of all menus; a first-level click shows that menu's items in two columns. The top
// band opens the user guide, the about box, the menu editor and the element groups.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class BmpButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QToolButton;
class QWidget;

namespace admin {

class Tfrm_AdmindeskMain : public QDialog {
    Q_OBJECT
public:
    struct TDate_FisrtMean {
        QString firstmenuid, firstmenuname;
    };
    struct TDate_SecondMean {
        QString secondmenuid, secondmenuname, firstmenuid, secondmenuinfo;
        QByteArray image;   // the bytes of secondmenuimage, a bitmap
        bool visible = false;
    };
    using TControl_FisrtMean = BmpButton;
    struct TControl_SecondMean {
        QWidget* panel = nullptr;
        QLabel* title = nullptr;
        QLabel* info = nullptr;
        QLabel* highlight = nullptr;
        QLabel* click = nullptr;
        QLabel* icon = nullptr;
        QString code;
    };
    enum Layout { TwoColumns = 0, ThreeColumns = 1 };
    static constexpr int TileCount = 30;

    // What the tests replace: the dialogs a tile or a top-band button opens run through
    // execDialog (by default exec()), the manual through openManual.
    struct Hooks {
        std::function<int(QDialog&)> execDialog;
        std::function<void(const QString& file)> openManual;
    };

    explicit Tfrm_AdmindeskMain(QWidget* owner = nullptr, Hooks hooks = {});
    ~Tfrm_AdmindeskMain() override;

    void BuildTiles(Layout layout);
    void ShowSecondMenus(const QString& firstMenuId);
    void FirstMenuClick(int index);
    void TileMouseEnter(int tile);
    void TileMouseLeave(int tile);
    void TileClick(int tile);
    // The command of a code, as a tile's click runs it.
    void RunCommand(const QString& code);

    void bu_syznClick();   // the user manual
    void bu_gyxtClick();   // about
    void bu_tcxtClick();   // exit
    void btn1Click();      // the menu editor
    void bu_cdszClick();   // "菜单设置": the menu editor, for a system manager
    void bu_yszbjClick();  // "元素组编辑": the element groups, under 模板管理权限
    // The user guide shipped beside the programs.
    static QString ManualFile();

    const QList<TDate_FisrtMean>& FirstMenus() const { return firstMenus_; }
    const QList<TDate_SecondMean>& SecondMenus() const { return secondMenus_; }
    const QList<TControl_FisrtMean*>& FirstButtons() const { return firstButtons_; }
    const QList<TControl_SecondMean>& Tiles() const { return tiles_; }
    Layout CurrentLayout() const { return layout_; }
    // Why the window could not be built (a button's bitmap missing, a first-level id that
    // is no whole number); empty when it was. The login shows it instead of the window.
    QString BuildError() const { return buildError_; }

    QWidget* Panel1;
    QLabel* img1;
    QLabel* img2;
    QToolButton* bu_syzn;
    QToolButton* bu_gyxt;
    QToolButton* bu_tcxt;
    QToolButton* bu_cdsz;
    QToolButton* bu_yszbj;
    QPushButton* btn1;
    QWidget* pnl1;
    QLabel* img3;
    QScrollArea* ScrollBox1;
    QWidget* pnl2;
    QWidget* Panel5;
    QLabel* lbl1;
    QScrollArea* ScrollBox2;
    QStatusBar* RzStatusBar1;
    QLabel* RzStatusPanel;
    QLabel* RzStatusPane3;

    // Escape, the close box and "退出系统" end the session only after the user says so.
    void reject() override;
    static QString LeaveQuestion() { return QStringLiteral("您是否真的要退出系统管理工作站?"); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildBands();
    void readMenus();
    void buildFirstButtons();
    void fillTile(TControl_SecondMean& tile, const TDate_SecondMean& item);
    int execDialog(QDialog& dialog);

    Hooks hooks_;
    QWidget* firstHost_ = nullptr;   // ScrollBox1's contents
    QWidget* tileHost_ = nullptr;    // ScrollBox2's contents
    QList<TDate_FisrtMean> firstMenus_;
    QList<TDate_SecondMean> secondMenus_;
    QList<TControl_FisrtMean*> firstButtons_;
    QList<TControl_SecondMean> tiles_;
    Layout layout_ = ThreeColumns;
    QString firstMenuName_, itemName_;
    QString buildError_;
};

}  // namespace admin
