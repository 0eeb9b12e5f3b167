/*
 * Shows the two menu tables as a two-level tree and changes them through its buttons. The tree
 * nodes carry names and no IDs, so work on a second-level item first turns the name of its top
 * node into an ID with firstMenuIdOf(). New IDs are text made by numberAfter() from the largest
 * one found. Inserts and deletes go through execute(), which reports a failure itself; the icon is
 * written by editing a fetched row.
 */
#include "admin/Tfm_menuset.h"

#include "core/TDMod.h"
#include "platform/ui/FileChooser.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

namespace admin {

namespace {

// The result is a "0" put before the next number, not a number padded to a fixed width: "05" gives
// "06", and "09" gives "010". Empty text, like text that is no number, converts to 0 and so gives
// "01".
QString numberAfter(const QString& largest) {
    // An empty table counts as 0.
    return QStringLiteral("0") + QString::number(largest.trimmed().toLongLong() + 1);
}

}  // namespace

Tfm_menuset::Tfm_menuset(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_menuset"));
    setWindowTitle(QStringLiteral("菜单设置"));
    resize(553, 365);
    auto* grid = new QGridLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    grid->addWidget(TreeView1, 0, 0, 8, 1);
    lbl1 = new QLabel(QStringLiteral("请选择要导入的图片:"), this);
    lbl1->setStyleSheet(QStringLiteral("color: green;"));
    grid->addWidget(lbl1, 0, 1, 1, 2);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(136, 105);
    Image1->setFrameShape(QFrame::Box);
    grid->addWidget(Image1, 1, 1);
    Button1 = new QPushButton(QStringLiteral("浏览<<<"), this);
    Button2 = new QPushButton(QStringLiteral("导入"), this);
    grid->addWidget(Button1, 1, 2, Qt::AlignTop);
    grid->addWidget(Button2, 1, 2, Qt::AlignBottom);
    lbl2 = new QLabel(QStringLiteral("菜单名:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    lbl3 = new QLabel(QStringLiteral("二级菜单描述:"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    grid->addWidget(lbl2, 2, 1);
    grid->addWidget(Edit1, 2, 2);
    grid->addWidget(lbl3, 3, 1);
    grid->addWidget(Edit2, 3, 2);
    Button3 = new QPushButton(QStringLiteral("增加一级菜单"), this);
    Button4 = new QPushButton(QStringLiteral("增加二级菜单"), this);
    Button5 = new QPushButton(QStringLiteral("删除菜单"), this);
    grid->addWidget(Button3, 4, 1, 1, 2);
    grid->addWidget(Button4, 5, 1, 1, 2);
    grid->addWidget(Button5, 6, 1, 1, 2);
    // Row 7 holds nothing but the last part of the tree, so it takes up the spare height and the
    // controls on the right stay together at the top.
    grid->setRowStretch(7, 1);
    // Push buttons in a QDialog are auto-default, so without this Enter in Edit1 or Edit2 would
    // press one of them.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5}) b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &Tfm_menuset::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &Tfm_menuset::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tfm_menuset::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tfm_menuset::Button5Click);
    FormCreate();
}

// Clears the tree first, so it can be called again to reload. Two queries are needed: the inner
// join returns only menus that have items, and the second query adds the menus without any. Those
// therefore stand after the others and not in their place by ID.
void Tfm_menuset::FormCreate() {
    TreeView1->clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    DMod->db->Query(q,
                    QStringLiteral("select Emr_FirstMenu.firstmenuname as 一级菜单, Emr_SecondMenu.secondmenuname as 二级菜单"
                                   " from Emr_FirstMenu inner join Emr_SecondMenu"
                                   " on Emr_FirstMenu.firstmenuid = Emr_SecondMenu.firstmenuid"
                                   " order by Emr_FirstMenu.firstmenuid"),
                    true);
    // Three spaces stand for a NULL name, and also for "no row before this one" at the start.
    const QString blank = QStringLiteral("   ");
    QString lastFirst = blank, lastSecond = blank;
    QTreeWidgetItem* top = nullptr;
    if (q.isOpen())
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString first = q.field(QStringLiteral("一级菜单")).isNull() ? blank : q.field(QStringLiteral("一级菜单")).toString();
            const QString second = q.field(QStringLiteral("二级菜单")).isNull() ? blank : q.field(QStringLiteral("二级菜单")).toString();
            // The rows come sorted by menu ID, so a change of name starts a new top node: rows (A,
            // x), (A, y), (B, z) give A with x and y, then B with z. The test of top covers a
            // first row whose name is NULL: it equals the starting blank, yet a node is needed to
            // hang items on.
            if (first != lastFirst || !top) top = new QTreeWidgetItem(TreeView1, {first});
            if (second != blank && second != lastSecond) new QTreeWidgetItem(top, {second});
            lastFirst = first;
            lastSecond = second;
        }
    db::Query empty;
    DMod->db->Query(empty,
                    QStringLiteral("select firstmenuname from Emr_FirstMenu where not exists (select 1 from Emr_SecondMenu"
                                   " where Emr_SecondMenu.firstmenuid = Emr_FirstMenu.firstmenuid)"
                                   " order by firstmenuid"),
                    true);
    if (empty.isOpen())
        for (bool more = empty.first(); more && !empty.eof(); more = empty.next())
            if (!empty.field(QStringLiteral("firstmenuname")).isNull())
                new QTreeWidgetItem(TreeView1, {empty.field(QStringLiteral("firstmenuname")).toString()});
    TreeView1->expandAll();
}

// The maximum is taken over numbers, and the conversion is written in two SQL dialects: cint()
// when ConKind is 2, a standard cast otherwise. On an empty table max() returns one row holding
// NULL, which reads as empty text and leads to "01".
QString Tfm_menuset::NextFirstMenuId() {
    db::Query q;
    // By value: after "09" comes "010".
    const QString sql = DMod->ConKind == 2 ? QStringLiteral("select max(cint(firstmenuid)) as m from Emr_FirstMenu")
                                           : QStringLiteral("select max(cast(firstmenuid as integer)) as m from Emr_FirstMenu");
    DMod->db->Query(q, sql, true);
    return numberAfter(q.isOpen() && !q.isEmpty() ? q.field(QStringLiteral("m")).toString() : QString());
}

QString Tfm_menuset::NextSecondMenuId(const QString& firstMenuId) {
    // The largest code by text order, of the menu's own items or else of the whole table.
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select secondmenuid from Emr_SecondMenu where firstmenuid = ?"
                                       " order by secondmenuid desc"),
                        true, {firstMenuId}) > 0)
        return numberAfter(q.field(QStringLiteral("secondmenuid")).toString());
    db::Query all;
    DMod->db->Query(all, QStringLiteral("select secondmenuid from Emr_SecondMenu order by secondmenuid desc"), true);
    return numberAfter(all.isOpen() && !all.isEmpty() ? all.field(QStringLiteral("secondmenuid")).toString() : QString());
}

// Names need not be unique; the sort makes the row with the first ID win, so repeated calls settle
// on the same menu. An empty result covers a name that was not found as well as a query that
// failed.
QString Tfm_menuset::firstMenuIdOf(const QString& name) {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select firstmenuid from Emr_FirstMenu where firstmenuname = ? order by firstmenuid"),
                        true, {name}) <= 0)
        return {};
    return q.field(QStringLiteral("firstmenuid")).toString();
}

// For statements that change data: the third argument is false here, where the reads pass true.
// Success is taken from the ok flag and not from the call's return value. The error box is shown
// here, so a caller only has to stop when it gets false.
bool Tfm_menuset::execute(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, false, values, &ok);
    if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), q.lastError());
    return ok;
}

void Tfm_menuset::Button3Click() {
    if (!DMod || !DMod->db) return;
    const QString name = Edit1->text();
    // The ID is worked out in the argument list, right before the insert. If the insert fails,
    // Edit1 keeps its text and the user can try again.
    if (!execute(QStringLiteral("insert into Emr_FirstMenu (firstmenuid, firstmenuname) values (?, ?)"),
                 {NextFirstMenuId(), name}))
        return;
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (selected && selected->parent())
        new QTreeWidgetItem(selected->parent(), {name});
    else
        new QTreeWidgetItem(TreeView1, {name});
    Edit1->clear();
}

void Tfm_menuset::Button4Click() {
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected || !DMod || !DMod->db) return;
    // An item node stands for its first-level menu.
    QTreeWidgetItem* top = selected->parent() ? selected->parent() : selected;
    const QString firstId = firstMenuIdOf(top->text(0));
    // The insert names neither secondmenuimage nor visible; Button1Click() writes those two
    // together later.
    if (!execute(QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname, secondmenuinfo)"
                                " values (?, ?, ?, ?)"),
                 {NextSecondMenuId(firstId), firstId, Edit1->text(), Edit2->text()}))
        return;
    new QTreeWidgetItem(top, {Edit1->text()});
    top->setExpanded(true);
    Edit1->clear();
    Edit2->clear();
}

void Tfm_menuset::Button5Click() {
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected || !DMod || !DMod->db) return;
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    if (!selected->parent()) {
        const QString name = selected->text(0);
        // The ID has to be read before the first delete: once the menu's row is gone, its name no
        // longer leads to the ID that its items are stored under.
        const QString firstId = firstMenuIdOf(name);
        if (!execute(QStringLiteral("delete from Emr_FirstMenu where firstmenuname = ?"), {name})) return;
        if (!execute(QStringLiteral("delete from Emr_SecondMenu where firstmenuid = ?"), {firstId})) return;
    } else {
        // Only the item under its own first-level menu; one of the same name elsewhere stays.
        const QString firstId = firstMenuIdOf(selected->parent()->text(0));
        if (!execute(QStringLiteral("delete from Emr_SecondMenu where secondmenuname = ? and firstmenuid = ?"),
                     {selected->text(0), firstId}))
            return;
    }
    // Deleting a tree item also takes it out of the widget and deletes its children, so a
    // first-level node goes together with its items.
    delete selected;
    Edit1->clear();
}

// Previews a picture and, when a second-level item is selected, stores it as that item's icon. A
// missing selection is no reason to stop early, since the preview works without one.
void Tfm_menuset::Button1Click() {
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!DMod || !DMod->db) return;
    QString file = ui::FileChooser::openFile(this, QString(), QStringLiteral("*.bmp"));
    if (file.isEmpty()) return;
    // A name typed without an extension gets one, so "logo" is read as "logo.bmp".
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".bmp");
    const QImage picture(file);
    if (picture.isNull())
        return DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("无法读取图片文件 ") + file);
    // Only the preview is scaled, to fit the 136 by 105 label: a 32 by 32 icon is shown at 105 by
    // 105. The stored picture keeps its own size.
    Image1->setPixmap(QPixmap::fromImage(picture).scaled(Image1->size(), Qt::KeepAspectRatio));
    // The picture belongs to an item: with a first-level menu or nothing selected it is not stored.
    if (!selected || !selected->parent()) return;
    // The picture is encoded again in memory instead of copying the file, so the column receives
    // BMP data even if the file held another format that Qt can read.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    const QString firstId = firstMenuIdOf(selected->parent()->text(0));
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_SecondMenu where secondmenuname = ? and firstmenuid = ?"),
                        true, {selected->text(0), firstId}) <= 0)
        return;
    // The fetched row is edited in place, and the first step that fails skips the rest. The image
    // and visible = 1 go out in the same post(), so the item is not switched on without its icon.
    if (!q.edit() || !q.setValue(QStringLiteral("secondmenuimage"), bytes) || !q.setValue(QStringLiteral("visible"), 1) ||
        !q.post()) {
        // The error text is taken before cancel(), which could otherwise replace it.
        const QString error = q.lastError();
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    }
}

}  // namespace admin
