/*
 * Shows and stores the automatic saving switch and its interval in minutes, kept in Emr_GConfig.
 * The constructor fills the two fields from the table and then starts watching them. The button
 * and SaveChanges share save(), which updates the row if there is one and creates it otherwise.
 */
#include "admin/Tfm_autosavebl.h"

#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace admin {

Tfm_autosavebl::Tfm_autosavebl(QWidget* owner) : EditingDialog(owner) {
    setObjectName(QStringLiteral("fm_autosavebl"));
    setWindowTitle(QStringLiteral("自动保存病历设置"));
    auto* column = new QVBoxLayout(this);
    chk1 = new QCheckBox(QStringLiteral("是否启用自动保存病历"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    column->addWidget(chk1);
    auto* interval = new QHBoxLayout;
    column->addLayout(interval);
    interval->addWidget(new QLabel(QStringLiteral("自动保存时间间隔:"), this));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // Limits typing to 0 through 1000000; an empty field still gets past a validator, so save()
    // tests for it.
    AdvEdit1->setValidator(new QIntValidator(0, 1000000, AdvEdit1));
    interval->addWidget(AdvEdit1);
    interval->addWidget(new QLabel(QStringLiteral("(单位:分钟)"), this));
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    btn1 = ui::rowButton(buttons, this, "btn1", QStringLiteral("确定"), &Tfm_autosavebl::btn1Click);
    btn2 = ui::rowButton(buttons, this, "btn2", QStringLiteral("退出"), &Tfm_autosavebl::btn2Click);
    db::Query q;
    // With no row yet, the box stays unticked and the interval empty, and the user has to enter
    // one before saving.
    if (DMod && DMod->db && DMod->db->Query(q, QStringLiteral("select * from Emr_GConfig "), true) > 0) {
        chk1->setChecked(q.field(QStringLiteral("blzdbc")).toInt() != 0);
        AdvEdit1->setText(q.field(QStringLiteral("blzdbcsj")).toString());
    }
    WatchFields({chk1, AdvEdit1});
}

// The result is not needed: save() shows its own messages, and the window stays open either way.
void Tfm_autosavebl::btn1Click() { save(); }

bool Tfm_autosavebl::save() {
    if (!DMod || !DMod->db) return false;
    // An empty field is no interval: it is asked for, not stored as 0.
    if (AdvEdit1->text().trimmed().isEmpty())
        return DMod->ErrorBox.ShowError(QStringLiteral("提示："), QStringLiteral("自动保存时间间隔不能为空！")), false;
    db::Query q;
    const bool hasRow = DMod->db->Query(q, QStringLiteral("select ID from Emr_GConfig "), true) > 0;
    // An existing row keeps its ID; the first row ever stored gets ID 1.
    const QVariant id = hasRow ? q.field(QStringLiteral("ID")).value() : QVariant(1);
    // Both statements take their values in this order, with the ID last. Ticked, "10" and row 3
    // give 1, 10, 3. Reordering the columns of one statement means changing the other too.
    const QVariantList values{chk1->isChecked() ? 1 : 0, AdvEdit1->text().trimmed().toInt(), id};
    const QString sql = hasRow ? QStringLiteral("update Emr_GConfig set blzdbc = ?, blzdbcsj = ? where ID = ?")
                               : QStringLiteral("insert into Emr_GConfig (blzdbc, blzdbcsj, ID) values (?, ?, ?)");
    if (!WriteAll(QStringLiteral("Emr_GConfig"), [&] { return Statements{{sql, values}}; })) return false;
    // Reached only after a successful write, so a failed one leaves the changes marked as unsaved.
    MarkStored();
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("设置成功！"));
    return true;
}

void Tfm_autosavebl::btn2Click() { close(); }

}  // namespace admin
