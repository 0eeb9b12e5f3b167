// The nurse main window's document tree clicks.

#include "nurse/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "core/TDMod.h"
#include "core/TDialectDataBase.h"
#include "core/TreeIcons.h"
#include "editor/Tfm_Edt_Bl.h"
#include "platform/db/DbQuery.h"

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QStackedWidget>
#include <QTreeWidget>

namespace nurse {

// Routes a click on a leaf by the caption of its root: nursing and medical records open in the
// record page, a week opens in the chart, and anything else is ignored.
void Tfm_main::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->ChosenLeaf();
    if (!node) return;
    const QString root = StayRecordTree::RootText(node);
    if (root == NursingRoot() || root == MedicalRoot()) {
        const THuLiJiLuDate* row = RowOf(node);
        if (!row || !page_) return;
        // A copy, because row points into the tree's rows and a rebuild during the wait in
        // ConfirmLeave can replace them.
        const THuLiJiLuDate chosen = *row;
        // The page shows one record: a changed one is settled before another takes its place,
        // whichever page the notebook shows.
        const bool kept = page_->ConfirmLeave() == Tfm_Edt_Bl::Leave::Kept;
        // Turned to even when the old record is kept, so that the nurse sees the edits that held
        // the new one back.
        nb_main->setCurrentIndex(1);
        if (kept) return;
        page_->OpenRecord(chosen.blbh, chosen.ywyno, root);
    } else if (root == ChartRoot()) {
        if (StayRecordTree::KindOf(node) != NodeKind::Week) return;
        openChart();
        nb_main->setCurrentIndex(2);
        const QString week = StayRecordTree::WeekText(node);
        chart_->cb_Zhoushu->setCurrentIndex(chart_->cb_Zhoushu->findText(week, Qt::MatchExactly));
        // Called directly, so the week is handled even if the combo already stood on it and
        // setCurrentIndex changed nothing.
        chart_->cb_ZhoushuChange();
    }
}

void Tfm_main::TreeView1MouseDown(Qt::MouseButton button, const QPoint& position) {
    QTreeWidgetItem* node = TreeView1->itemAt(position);
    if (!node || node->childCount() > 0 || !node->data(0, StayRecordTree::KindRole).isValid()) return;
    if (StayRecordTree::KindOf(node) == NodeKind::Week) return;   // weeks carry no data
    // Made current before the menu pops up: a command that reads currentItem(), as N8Click does,
    // then acts on the row under the cursor.
    TreeView1->setCurrentItem(node);
    if (button == Qt::RightButton) TreePopMenu->popup(TreeView1->viewport()->mapToGlobal(position));
}

bool Tfm_main::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TreeView1->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        TreeView1MouseDown(mouse->button(), mouse->position().toPoint());
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace nurse
