/*
 * Shows a small form for a group's properties and hands the checked choices back in public fields.
 * The constructor builds the widgets, fills the rights list and calls load, which reads the data
 * groups and, when Guid is set, the group's present values. OkClick accepts only when both lists
 * have a selection.
 */
#include "elements/Tfm_GroupEdtPop.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_GroupEdtPop::Tfm_GroupEdtPop(QWidget* owner, const QString& guid) : QDialog(owner), Guid(guid) {
    setObjectName(QStringLiteral("Tfm_GroupEdtPop"));
    setWindowTitle(QStringLiteral("元素组属性"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    DataGroupList = new QComboBox(this);
    Edt_Name = new QLineEdit(this);
    PowerList = new QComboBox(this);
    form->addRow(QStringLiteral("类型"), DataGroupList);
    form->addRow(QStringLiteral("元素组名称"), Edt_Name);
    form->addRow(QStringLiteral("权限"), PowerList);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    setMinimumWidth(360);

    // One rights kind for now: every element group is open to all.
    PowerList->addItem(QStringLiteral("通用"), QStringLiteral("0"));
    // Must follow the filling of PowerList, because load looks up the stored kind among its items.
    load();

    connect(OkButton, &QPushButton::clicked, this, &Tfm_GroupEdtPop::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &Tfm_GroupEdtPop::CancelClick);
}

void Tfm_GroupEdtPop::load() {
    DataGroupList->setCurrentIndex(-1);
    // Adding the first item made it current. Clearing it leaves a new group without a preset, so
    // OkClick demands a choice.
    PowerList->setCurrentIndex(-1);
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select EMR_DataGroupID, EMR_DataGroup from Emr_DataGroup"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            const QString id = q.field(QStringLiteral("EMR_DataGroupID")).toString();
            // The user sees id and name, while the item's data holds the id alone, which load
            // searches for and OkClick returns.
            DataGroupList->addItem(id + QLatin1Char(' ') + q.field(QStringLiteral("EMR_DataGroup")).toString(), id);
        }
    // Undoes the selection that filling the list brought about.
    DataGroupList->setCurrentIndex(-1);
    if (Guid.isEmpty()) return;
    // A guid without a row, or a failed query, leaves the form blank as for a new group.
    if (DMod->db->Query(q, QStringLiteral("select GroupName, DataGroupID, powerkindNo from Emr_Groups where guid = ?"), true,
                        {Guid}) <= 0)
        return;
    Edt_Name->setText(q.field(QStringLiteral("GroupName")).toString());
    DataGroupList->setCurrentIndex(DataGroupList->findData(q.field(QStringLiteral("DataGroupID")).toString()));
    const db::Field kind = q.field(QStringLiteral("powerkindNo"));
    // A null kind, or one not in the list, leaves nothing selected. The number is turned to text
    // because the items carry text such as "0".
    PowerList->setCurrentIndex(kind.isNull() ? -1 : PowerList->findData(QString::number(kind.toInt())));
}

void Tfm_GroupEdtPop::OkClick() {
    if (DataGroupList->currentIndex() < 0) {
        CEmrError().ShowError(QStringLiteral("提示："), QStringLiteral("元素组类型不能为空！"));
        return;
    }
    if (PowerList->currentIndex() < 0) {
        CEmrError().ShowError(QStringLiteral("提示："), QStringLiteral("元素组权限不能为空！"));
        return;
    }
    // The results are set only after both checks, so after a cancel they keep their initial
    // values.
    GroupDataGroupId = DataGroupList->currentData().toString();
    GroupPowerKind = PowerList->currentData().toString().toInt();   // 0 when not a number
    accept();
}

void Tfm_GroupEdtPop::CancelClick() { reject(); }
