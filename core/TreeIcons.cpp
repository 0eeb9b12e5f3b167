#include "core/TreeIcons.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kCount = 16;

QIcon standard(QStyle::StandardPixmap which) {
    QStyle* style = QApplication::style();
    return style ? QIcon(style->standardIcon(which).pixmap(16, 16)) : QIcon();
}

// A small filled square in the colour, for the numbers no tree names.
QIcon swatch(const QColor& colour) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    return QIcon(p);
}

}  // namespace

// A static library's resources are linked only when something names them.
static void initIco16Resources() { Q_INIT_RESOURCE(ico16); }

// One list for every tree of the suite: the pictures drawn for it where there are
// (":/ico16/<n>.png"), standard icons for the other named images, squares for the rest.
const QList<QIcon>& TreeIcons::ico16() {
    static const QList<QIcon> icons = [] {
        initIco16Resources();
        QList<QIcon> list;
        for (int i = 0; i < kCount; ++i) list << swatch(QColor::fromHsv((i * 37) % 360, 90, 230));
        list[0] = standard(QStyle::SP_FileDialogDetailedView);   // item
        list[1] = standard(QStyle::SP_DirClosedIcon);            // category
        list[9] = standard(QStyle::SP_DirIcon);                  // folder
        list[11] = standard(QStyle::SP_DirHomeIcon);             // patient
        list[14] = standard(QStyle::SP_FileDialogContentsView);  // record
        for (int i = 0; i < kCount; ++i) {
            const QString path = QStringLiteral(":/ico16/%1.png").arg(i);
            if (QFile::exists(path)) list[i] = QIcon(path);  // 6 business item, 8 category and document
        }
        return list;
    }();
    return icons;
}

QIcon TreeIcons::icon(int index) {
    const QList<QIcon>& icons = ico16();
    return index >= 0 && index < icons.size() ? icons.at(index) : QIcon();
}

int TreeIcons::Image(const QTreeWidgetItem* node, int role) {
    const QVariant v = node ? node->data(0, role) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TreeIcons::refresh(QTreeWidgetItem* node) {
    const int state = Image(node, StateImageRole);
    node->setIcon(0, icon(state >= 0 ? state : Image(node, ImageRole)));
}

void TreeIcons::SetImage(QTreeWidgetItem* node, int image) {
    node->setData(0, ImageRole, image);
    refresh(node);
}

void TreeIcons::SetStateImage(QTreeWidgetItem* node, int image) {
    node->setData(0, StateImageRole, image);
    refresh(node);
}

void TreeIcons::SetSelectedImage(QTreeWidgetItem* node, int image) { node->setData(0, SelectedImageRole, image); }

void TreeIcons::SetTreeStateIcons(QTreeWidget* tree) {
    if (!tree) return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int level = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++level;
        if (level == 0)
            SetStateImage(*it, 11);
        else if (level == 1)
            SetStateImage(*it, 8);
        else
            SetSelectedImage(*it, 0);
    }
}
