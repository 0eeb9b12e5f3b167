/*
 * Shows the main window of the administration workstation: a band of top buttons, first-level menu
 * buttons at the left, and a scrolling area of tiles for the second-level menu. The constructor
 * builds the bands, fixes their sizes, reads both menu tables into lists, and then makes buttons
 * and tiles from them; each step needs the one before. A first-level click rebuilds the tiles in
 * two columns and fills them with the items of that menu. Mouse events on the tiles arrive through
 * eventFilter, which turns them into highlight, path text and click. Leaving passes through
 * reject(), which asks first.
 */
#include "admin/Tfrm_AdmindeskMain.h"

#include "admin/BmpButton.h"
#include "admin/Tfm_GroupEdt.h"
#include "admin/Tfm_about.h"
#include "admin/Tfm_menuset.h"
#include "core/DatabaseRestore.h"
#include "core/TDMod.h"
#include "core/TUISet.h"
#include "core/ProductInfo.h"
#include "platform/os/ProgramInfo.h"
#include "shell/Mypower.h"
#include "shell/WorkstationStatusBar.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function of the global namespace
// and cannot be used inside another one.
static void initAdmindeskResources() { Q_INIT_RESOURCE(admindesk); }

namespace admin {

namespace {

// The bitmap sets of the first-level buttons by their whole-number id.
const char* const kButtonBitmaps[] = {"ksgl", "qxgl", "mbgl", "zskwh", "zksz", "sjgl", "zcgl"};

// Also the step from one row of tiles to the next, and the base for the title, info and icon
// positions inside a tile.
constexpr int kTileHeight = 70;

}  // namespace

// The order matters: buildBands creates the widgets used by all later steps, readMenus fills the
// lists behind buttons and tiles, and ShowSecondMenus needs the tiles that BuildTiles has made.
Tfrm_AdmindeskMain::Tfrm_AdmindeskMain(QWidget* owner, Hooks hooks) : QDialog(owner), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("frm_AdmindeskMain"));
    setWindowFlags(Qt::Window);
    buildBands();
    // The tiles are laid out for the width the maximised window will have.
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(screen ? screen->availableGeometry().size() : QSize(1024, 737));
    // A hidden window has not applied its layout yet, so it is run by hand; otherwise BuildTiles
    // would read a pnl2 width that is not the final one.
    layout()->setGeometry(rect());

    TUISet::Instance()->SetMainUI(this, RzStatusPane3);
    setWindowTitle(ProductInfo::WindowTitle(QStringLiteral("系统管理工作站")));
    if (DMod) RzStatusPanel->setText(WorkstationStatusBar::UserText(DMod->person.XM, DMod->person.ksmc));
    readMenus();
    buildFirstButtons();
    BuildTiles(ThreeColumns);
    // An empty id stands for the start page, which mixes the items of all first-level menus.
    ShowSecondMenus(QString());
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tfrm_AdmindeskMain::~Tfrm_AdmindeskMain() = default;

// Stacks top band, body and status bar without gaps. The body gives the menu column a fixed 137
// pixels and leaves the rest to pnl2, so a width of 1024 makes pnl2 887 wide.
void Tfrm_AdmindeskMain::buildBands() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(63);
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                         " stop:0 #3b7fc4, stop:1 #2a5f9e); }"));
    img2 = new QLabel(Panel1);
    img2->setObjectName(QStringLiteral("img2"));
    img2->setScaledContents(true);
    img1 = new QLabel(QStringLiteral("  系统管理工作站"), Panel1);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(0, 0, 217, 63);
    QFont heading = img1->font();
    heading.setPointSize(heading.pointSize() + 6);
    heading.setBold(true);
    img1->setFont(heading);
    img1->setStyleSheet(QStringLiteral("color: white;"));
    // The buttons are placed by hand, as Panel1 has no layout. The x values below go up by 94;
    // with a width of 71 that leaves 23 pixels between neighbours.
    const auto topButton = [this](const char* name, const QString& text, int x) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setGeometry(x, 1, 71, 60);
        b->setStyleSheet(QStringLiteral("color: white;"));
        return b;
    };
    bu_syzn = topButton("bu_syzn", QStringLiteral("使用指南"), 242);
    bu_gyxt = topButton("bu_gyxt", QStringLiteral("关于系统"), 336);
    bu_tcxt = topButton("bu_tcxt", QStringLiteral("退出系统"), 430);
    // The two editors no tile opens, each under the right it needs.
    bu_cdsz = topButton("bu_cdsz", QStringLiteral("菜单设置"), 524);
    bu_yszbj = topButton("bu_yszbj", QStringLiteral("元素组编辑"), 618);
    connect(bu_cdsz, &QToolButton::clicked, this, &Tfrm_AdmindeskMain::bu_cdszClick);
    connect(bu_yszbj, &QToolButton::clicked, this, &Tfrm_AdmindeskMain::bu_yszbjClick);
    // Stays invisible; its handler is also what bu_cdszClick runs once the right has been checked.
    btn1 = new QPushButton(QStringLiteral("btn1"), Panel1);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setVisible(false);
    connect(bu_syzn, &QToolButton::clicked, this, &Tfrm_AdmindeskMain::bu_syznClick);
    connect(bu_gyxt, &QToolButton::clicked, this, &Tfrm_AdmindeskMain::bu_gyxtClick);
    connect(bu_tcxt, &QToolButton::clicked, this, &Tfrm_AdmindeskMain::bu_tcxtClick);
    connect(btn1, &QPushButton::clicked, this, &Tfrm_AdmindeskMain::btn1Click);
    column->addWidget(Panel1);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    column->addLayout(body, 1);
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedWidth(137);
    auto* left = new QVBoxLayout(pnl1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    img3 = new QLabel(QStringLiteral(" 功能菜单"), pnl1);
    img3->setObjectName(QStringLiteral("img3"));
    img3->setFixedHeight(29);
    img3->setStyleSheet(QStringLiteral("background: #d6e4f0; color: #28405a; font-weight: bold;"));
    left->addWidget(img3);
    ScrollBox1 = new QScrollArea(pnl1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below hands it to the scroll area. It has no
    // layout, so buildFirstButtons places the buttons and sets its size, from which the scroll
    // range follows.
    firstHost_ = new QWidget;
    firstHost_->setStyleSheet(QStringLiteral("background: rgb(241, 247, 250);"));
    ScrollBox1->setWidget(firstHost_);
    ScrollBox1->setStyleSheet(QStringLiteral("QScrollArea { background: rgb(241, 247, 250); }"));
    left->addWidget(ScrollBox1, 1);
    body->addWidget(pnl1);

    pnl2 = new QWidget(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    auto* right = new QVBoxLayout(pnl2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    Panel5 = new QWidget(pnl2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(31);
    Panel5->setAttribute(Qt::WA_StyledBackground);
    Panel5->setStyleSheet(QStringLiteral("#Panel5 { background: #e8f0f8; border-bottom: 1px solid #c8d8e8; }"));
    lbl1 = new QLabel(Panel5);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->move(25, 7);
    lbl1->setMinimumWidth(600);
    right->addWidget(Panel5);
    ScrollBox2 = new QScrollArea(pnl2);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setFrameShape(QFrame::NoFrame);
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Like firstHost_, owned by its scroll area and sized by hand, here at the end of BuildTiles.
    tileHost_ = new QWidget;
    tileHost_->setAutoFillBackground(true);
    QPalette white = tileHost_->palette();
    white.setColor(QPalette::Window, Qt::white);
    tileHost_->setPalette(white);
    ScrollBox2->setWidget(tileHost_);
    ScrollBox2->setPalette(white);
    right->addWidget(ScrollBox2, 1);
    body->addWidget(pnl2, 1);

    auto* bar = new WorkstationStatusBar(this);
    RzStatusBar1 = bar;
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    // Both panes belong to the status bar; these pointers are shortcuts, and the constructor uses
    // them right after buildBands.
    RzStatusPanel = bar->RzStatusPane1;
    RzStatusPane3 = bar->RzStatusPane3;
    column->addWidget(RzStatusBar1);
}

// Fills the two lists in id order. The position in firstMenus_ is the index that buttons and
// FirstMenuClick use, so the list must not be reordered once the buttons exist. Without a database
// both stay empty.
void Tfrm_AdmindeskMain::readMenus() {
    if (!DMod || !DMod->db) return;
    db::Query q;
    // A failed query is reported by the database object and gives no rows.
    if (DMod->db->Query(q, QStringLiteral(" select * from Emr_FirstMenu order by firstmenuid"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            firstMenus_.append({q.field(QStringLiteral("firstmenuid")).toString(),
                                q.field(QStringLiteral("firstmenuname")).toString()});
    db::Query s;
    if (DMod->db->Query(s, QStringLiteral(" select * from Emr_SecondMenu order by secondmenuid"), true) > 0)
        for (bool more = s.first(); more && !s.eof(); more = s.next()) {
            TDate_SecondMean item;
            item.secondmenuid = s.field(QStringLiteral("secondmenuid")).toString();
            item.secondmenuname = s.field(QStringLiteral("secondmenuname")).toString();
            item.firstmenuid = s.field(QStringLiteral("firstmenuid")).toString();
            item.secondmenuinfo = s.field(QStringLiteral("secondmenuinfo")).toString();
            // Kept as raw bytes and decoded only when a tile shows the item.
            item.image = s.field(QStringLiteral("secondmenuimage")).toBytes();
            // Null counts as hidden.
            item.visible = !s.field(QStringLiteral("visible")).isNull() && s.field(QStringLiteral("visible")).toInt() != 0;
            secondMenus_.append(item);
        }
}

// Makes one button per first-level menu, in list order. It stops at the first id that is not a
// whole number or the first bitmap set that cannot be read, leaving the reason in buildError_ and
// the buttons made so far in place.
void Tfrm_AdmindeskMain::buildFirstButtons() {
    for (int i = 0; i < firstMenus_.size(); ++i) {
        bool whole = false;
        // Surrounding blanks are tolerated: " 3 " gives 3, while "3a" or an empty id ends the
        // build.
        const int tag = firstMenus_[i].firstmenuid.trimmed().toInt(&whole);
        if (!whole) {
            buildError_ = QStringLiteral("“%1”不是有效的整数值").arg(firstMenus_[i].firstmenuid);
            return;
        }
        auto* button = new BmpButton(firstHost_);
        button->setObjectName(QStringLiteral("FirstMenu%1").arg(i));
        button->setToolTip(firstMenus_[i].firstmenuname);
        button->setGeometry(0, 45 * i, 137, 45);
        button->setProperty("tag", tag);
        // The range matches the seven names of kButtonBitmaps, which start at index 0: tag 2 picks
        // "qxgl" and so data/qxglnormal.BMP with its down and up files. Other numbers keep a
        // button without bitmaps.
        if (tag >= 1 && tag <= 7) {
            const QString base = os::programFile(QStringLiteral("data/") + QLatin1String(kButtonBitmaps[tag - 1]));
            if (!button->LoadBitmaps(base + QStringLiteral("normal.BMP"), base + QStringLiteral("down.BMP"),
                                     base + QStringLiteral("up.BMP"))) {
                buildError_ = QStringLiteral("无法读取图片文件 %1").arg(base + QStringLiteral("normal.BMP"));
                return;
            }
        }
        // Captures the list position, not the tag, because FirstMenuClick indexes firstMenus_.
        connect(button, &BmpButton::clicked, this, [this, i] { FirstMenuClick(i); });
        firstButtons_.append(button);
    }
    // Without a layout the scroll area knows only this size: seven menus make 315 pixels.
    firstHost_->resize(137, 45 * int(firstMenus_.size()));
}

// Throws away the old tiles and makes TileCount empty ones for the given column count, at the
// present width of pnl2. ShowSecondMenus has to follow, since the new tiles carry no text or code.
void Tfrm_AdmindeskMain::BuildTiles(Layout layout) {
    // The labels are children of the panel and go with it, so the list must be cleared before
    // anyone uses their pointers again.
    for (TControl_SecondMean& tile : tiles_) delete tile.panel;
    tiles_.clear();
    layout_ = layout;
    // ScrollBox2 fills pnl2, whose width is set also while the window is still hidden.
    const int w = pnl2->width();
    int y = 0;
    for (int j = 0; j < TileCount; ++j) {
        TControl_SecondMean tile;
        tile.panel = new QWidget(tileHost_);
        tile.panel->setObjectName(QStringLiteral("Tile%1").arg(j));
        tile.panel->setAutoFillBackground(true);
        QPalette white = tile.panel->palette();
        white.setColor(QPalette::Window, Qt::white);
        tile.panel->setPalette(white);
        int left = 0, width = 0;
        if (layout == TwoColumns) {
            left = j % 2 == 0 ? 25 : w / 2 + 25;
            width = w / 2 - 75;
        } else {
            // With w = 887 a third is 295, so the columns start at 15, 310 and 605 and each tile
            // is 245 wide. In two columns half is 443: starts at 25 and 468, width 368.
            left = j % 3 == 0 ? 15 : j % 3 == 1 ? w / 3 + 15 : 2 * (w / 3) + 15;
            width = w / 3 - 50;
        }
        tile.panel->setGeometry(left, y, width, kTileHeight);
        // Only the last column of a row moves y on, so the tiles of one row share it.
        if ((layout == TwoColumns && j % 2 == 1) || (layout == ThreeColumns && j % 3 == 2)) y += kTileHeight;
        tile.highlight = new QLabel(tile.panel);
        tile.highlight->setScaledContents(true);
        tile.highlight->setGeometry(0, 0, width, kTileHeight);
        tile.title = new QLabel(tile.panel);
        tile.title->setObjectName(QStringLiteral("title"));
        tile.title->setGeometry(50, 20, width - 50, kTileHeight / 2);
        QFont bold = tile.title->font();
        bold.setBold(true);
        tile.title->setFont(bold);
        tile.title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tile.info = new QLabel(tile.panel);
        tile.info->setObjectName(QStringLiteral("info"));
        tile.info->setGeometry(50, kTileHeight / 2, width - 50, kTileHeight / 2 - 4);
        tile.info->setStyleSheet(QStringLiteral("color: blue;"));
        tile.icon = new QLabel(tile.panel);
        tile.icon->setObjectName(QStringLiteral("icon"));
        tile.icon->setGeometry(0, 0, 128, 128);
        tile.icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Created last, so it lies over the other labels of the tile and receives the mouse
        // wherever the pointer is. eventFilter recognises a tile by this label.
        tile.click = new QLabel(tile.panel);
        tile.click->setObjectName(QStringLiteral("click"));
        tile.click->setGeometry(0, 0, width, kTileHeight);
        tile.click->setCursor(Qt::PointingHandCursor);
        tile.click->setAttribute(Qt::WA_Hover);
        tile.click->installEventFilter(this);
        tiles_.append(tile);
    }
    // y already stands below the last full row. With 30 tiles in three columns it ends at 700 and
    // the host becomes 770 high.
    tileHost_->resize(w, y + kTileHeight);
}

void Tfrm_AdmindeskMain::fillTile(TControl_SecondMean& tile, const TDate_SecondMean& item) {
    // Needed after a rebuild in a visible window: a child created there starts hidden, and its
    // labels appear with it.
    tile.panel->show();
    tile.title->setText(item.secondmenuname);
    tile.info->setText(item.secondmenuinfo);
    tile.code = item.secondmenuid;
    QPixmap picture;
    if (!item.image.isEmpty()) picture.loadFromData(item.image);
    if (!picture.isNull()) {
        // White stands for transparent, as the bitmaps are drawn.
        picture.setMask(picture.createMaskFromColor(Qt::white));
        // Puts the top of the picture at 35 - 24 = 11 pixels instead of at the edge of the tile.
        tile.icon->move(0, kTileHeight / 2 - 24);
    }
    // Set even when the picture is null, so a tile without an image shows none.
    tile.icon->setPixmap(picture);
}

// Fills the tiles from the front without gaps, skipping hidden items. For a given menu the whole
// list is searched until the tiles run out. On the start page hidden rows use up their places: if
// 5 of the first 30 are hidden, 25 tiles are shown.
void Tfrm_AdmindeskMain::ShowSecondMenus(const QString& firstMenuId) {
    int next = 0;
    for (int i = 0; i < secondMenus_.size() && next < TileCount; ++i) {
        const TDate_SecondMean& item = secondMenus_[i];
        if (firstMenuId.isEmpty()) {
            // The start page looks at the first 30 rows only.
            if (i >= TileCount) break;
        } else if (item.firstmenuid != firstMenuId) {
            continue;
        }
        if (item.visible) fillTile(tiles_[next++], item);
    }
    // The tiles left over lose their code as well, so a hidden tile does not keep the item it
    // showed before.
    for (int j = next; j < tiles_.size(); ++j) {
        tiles_[j].panel->hide();
        tiles_[j].code.clear();
    }
}

// Rebuilds before filling, since the start page uses three columns and a chosen menu two. The name
// is kept for the path that TileMouseEnter writes.
void Tfrm_AdmindeskMain::FirstMenuClick(int index) {
    if (index < 0 || index >= firstMenus_.size()) return;
    BuildTiles(TwoColumns);
    ShowSecondMenus(firstMenus_[index].firstmenuid);
    firstMenuName_ = firstMenus_[index].firstmenuname;
    lbl1->setText(QStringLiteral("当前目录为：") + firstMenuName_);
    // lbl1 is in no layout, so it has to be fitted to each new text.
    lbl1->adjustSize();
}

void Tfrm_AdmindeskMain::TileMouseEnter(int tile) {
    if (tile < 0 || tile >= tiles_.size()) return;
    // Must run before the static pixmap below is created: it loads once, on the first hover, and
    // would stay empty if the resource were not registered yet.
    initAdmindeskResources();
    static const QPixmap check(QStringLiteral(":/admin/SecondmenuCheck.bmp"));
    tiles_[tile].highlight->setPixmap(check);
    // A tile holds only the item's code, so the name is looked up again; the first match wins.
    for (const TDate_SecondMean& item : secondMenus_)
        if (item.secondmenuid == tiles_[tile].code) {
            itemName_ = item.secondmenuname;
            break;
        }
    // Empty until a first-level menu has been clicked, which means the start page is showing.
    if (firstMenuName_.isEmpty()) firstMenuName_ = QStringLiteral("主界面");
    lbl1->setText(QStringLiteral("当前目录为：") + firstMenuName_ + QStringLiteral("\\") + itemName_);
    lbl1->adjustSize();
}

// Takes away the highlight only; the path in lbl1 keeps naming the tile last entered.
void Tfrm_AdmindeskMain::TileMouseLeave(int tile) {
    if (tile >= 0 && tile < tiles_.size()) tiles_[tile].highlight->clear();
}

// Finds the tile whose click label sent the event. Everything not handled here, including enter
// and leave, goes on to QDialog.
bool Tfrm_AdmindeskMain::eventFilter(QObject* watched, QEvent* e) {
    int tile = -1;
    for (int j = 0; j < tiles_.size(); ++j)
        if (tiles_[j].click == watched) tile = j;
    if (tile >= 0) {
        switch (e->type()) {
        case QEvent::Enter: TileMouseEnter(tile); break;
        case QEvent::Leave: TileMouseLeave(tile); break;
        case QEvent::MouseButtonRelease: {
            const auto* m = static_cast<QMouseEvent*>(e);
            // The label that got the press also gets the release, even when the pointer has moved
            // away. Testing the position lets the user cancel a click by dragging off the tile.
            if (m->button() == Qt::LeftButton && tiles_[tile].click->rect().contains(m->position().toPoint())) {
                TileClick(tile);
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Gives the caller of the constructor a way to run the dialogs itself; without that hook they run
// modally as usual. The about box and both editors open through here.
int Tfrm_AdmindeskMain::execDialog(QDialog& dialog) {
    return hooks_.execDialog ? hooks_.execDialog(dialog) : dialog.exec();
}

void Tfrm_AdmindeskMain::bu_syznClick() {
    const QString manual = ManualFile();
    // A click that opens nothing says why rather than leaving the user waiting.
    const QString shown = QDir::toNativeSeparators(manual);
    if (!QFileInfo::exists(manual)) {
        if (DMod) DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("未找到使用指南“%1”。").arg(shown));
        return;
    }
    // A hook replaces the desktop's own opening and reports nothing back, so only the failure of
    // openUrl leads to a message.
    if (hooks_.openManual)
        hooks_.openManual(manual);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)) && DMod)
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("无法打开使用指南“%1”。").arg(shown));
}

void Tfrm_AdmindeskMain::bu_gyxtClick() {
    Tfm_about about(this);
    execDialog(about);
}

void Tfrm_AdmindeskMain::bu_tcxtClick() { close(); }

// Escape and, for a visible dialog, every close() end up here through QDialog, so one question
// covers them and bu_tcxtClick. Returning without the base call keeps the window open.
void Tfrm_AdmindeskMain::reject() {
    // Closing for a restore was asked already, with the restore.
    if (!DatabaseRestore::Scheduled() && DMod && !DMod->ErrorBox.Confirm(QStringLiteral("提示："), LeaveQuestion()))
        return;
    QDialog::reject();
}

void Tfrm_AdmindeskMain::btn1Click() {
    Tfm_menuset editor(this);
    execDialog(editor);
}

QString Tfrm_AdmindeskMain::ManualFile() { return os::programFile(QStringLiteral("data/使用指南.html")); }

void Tfrm_AdmindeskMain::bu_cdszClick() {
    // The menu is the system's: the system-management flag, read again now.
    if (!DMod || !CheckSystemManager(DMod->person.GZKH)) return;
    // btn1Click opens the editor straight away, so the check has to come before it.
    btn1Click();
}

void Tfrm_AdmindeskMain::bu_yszbjClick() {
    // Element groups are part of the templates.
    if (!DMod || !CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("模板管理权限"))) return;
    Tfm_GroupEdt editor(this);
    execDialog(editor);
}

}  // namespace admin
