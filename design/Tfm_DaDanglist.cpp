/*
 * Offers the names stored in Emr_DaGangNormal as a tick list and hands back the id of the one
 * chosen. The constructor loads the rows and ticks the preselected name; the confirm button stores
 * the ticked row's id in ChosenId and accepts, while cancel rejects and leaves ChosenId as it was.
 */
#include "design/Tfm_DaDanglist.h"

#include "core/TDMod.h"
#include "platform/ui/SingleCheckList.h"
#include "platform/ui/RowButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_DaDanglist::Tfm_DaDanglist(QWidget* owner, const QString& preselected) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_DaDanglist"));
    setWindowTitle(QStringLiteral("大纲列表"));
    resize(280, 360);
    auto* column = new QVBoxLayout(this);
    chklst1 = new SingleCheckList(this);
    chklst1->setObjectName(QStringLiteral("chklst1"));
    column->addWidget(chklst1, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    suiButton1 = ui::rowButton(buttons, this, "suiButton1", QStringLiteral("确  定"), &Tfm_DaDanglist::suiButton1Click);
    suiButton2 = ui::rowButton(buttons, this, "suiButton2", QStringLiteral("取  消"), &Tfm_DaDanglist::suiButton2Click);
    db::Query q;
    // Without a database, or with no outlines stored, the list simply stays empty.
    if (DMod && DMod->db && DMod->db->Query(q, QStringLiteral("select * from Emr_DaGangNormal"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            chklst1->AddItem(q.field(QStringLiteral("normaldagangname")).toString(), q.field(QStringLiteral("id")).toString());
    // Comes after the fill, since the name is looked up among the rows already added.
    if (!preselected.isEmpty()) chklst1->TickOnly(chklst1->FindByText(preselected));
}

void Tfm_DaDanglist::suiButton1Click() {
    const QListWidgetItem* ticked = chklst1->FirstTicked();
    if (!ticked) return DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("请选择大纲"));
    // Stored before accept(), so the caller can read it once the dialog has closed.
    ChosenId = ticked->data(Qt::UserRole).toString();
    accept();
}

void Tfm_DaDanglist::suiButton2Click() { reject(); }
