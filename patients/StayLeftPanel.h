#pragma once
// The left column of the nurse and records office main windows: the stay's header above its
// document tree, and the tree's pop-up menu with "删除病历". The owner filters the tree's
// mouse events (for the pop-up) and gets the clicks on a node and on the menu item.

#include "patients/StayHeader.h"
#include "patients/StayRecordTree.h"

#include <functional>

class QAction;
class QMenu;

class StayLeftPanel {
public:
    StayLeftPanel(QWidget* owner, StayHeader::Options header, StayRecordTree::Options tree,
                  const std::function<void()>& nodeClicked, const std::function<void()>& deleteChosen);

    QWidget* pl_left;
    StayHeader header;
    StayRecordTree* TreeView1;
    QMenu* TreePopMenu;
    QAction* N8;
};
