#pragma once
// The data module's 16-pixel image list ("ico16") of the document trees, and where a tree
// node keeps its image numbers. Qt's tree shows one icon a node: the state image when the
// node has one, else its image, else nothing.

#include <QIcon>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

class TreeIcons {
public:
    static constexpr int ImageRole = Qt::UserRole + 20;
    static constexpr int StateImageRole = Qt::UserRole + 21;
    static constexpr int SelectedImageRole = Qt::UserRole + 22;
    // Pictures by what they look like: a sheet of paper, an open folder.
    static constexpr int PageImage = 6;
    static constexpr int FolderImage = 9;

    // Images by number: 0 item, 1 category, 6 business item, 8 category or document,
    // 9 folder, 11 patient, 14 record; the numbers between are plain squares.
    static const QList<QIcon>& ico16();
    static QIcon icon(int index);

    static void SetImage(QTreeWidgetItem* node, int image);
    static void SetStateImage(QTreeWidgetItem* node, int image);
    static void SetSelectedImage(QTreeWidgetItem* node, int image);
    // -1 when the node has none.
    static int Image(const QTreeWidgetItem* node, int role);

    // Level 0 gets state image 11, level 1 state image 8, deeper levels selected image 0.
    static void SetTreeStateIcons(QTreeWidget* tree);

private:
    static void refresh(QTreeWidgetItem* node);
};
