/*
 * Builds four groups of check boxes from the rights table, then reads and sets their ticks through
 * the qxid kept on each box. The groups array is the shared state: the constructor fills it and
 * the other methods work on it. User clicks go out as signals, while ticks set from code emit none
 * of them, because only clicked is connected.
 */
#include "admin/RightsPanel.h"

#include "core/TDMod.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace admin {

RightsPanel::RightsPanel(QWidget* parent, const QStringList& groupNames, const QStringList& selectAllNames)
    : QWidget(parent) {
    setObjectName(QStringLiteral("RightsPanel"));
    // Both arrays run in the order of the constants Doctor to Administration, which index groups.
    // The workstation text is also the value the query filters by.
    static const char* workstations[] = {"医生工作站", "护士工作站", "病案管理工作站", "系统管理工作站"};
    static const char* flags[] = {"DoctorWorkStation", "caredesk", "archivedesk", "SysManager"};
    auto* column = new QVBoxLayout(this);
    for (int g = 0; g < 4; ++g) {
        Group& group = groups[size_t(g)];
        group.workstation = QString::fromUtf8(workstations[g]);
        group.flagColumn = QString::fromLatin1(flags[g]);
        group.box = new QGroupBox(group.workstation, this);
        // value gives an empty name when the list is too short.
        group.box->setObjectName(groupNames.value(g));
        auto* grid = new QGridLayout(group.box);
        group.selectAll = new QCheckBox(QStringLiteral("全选"), group.box);
        group.selectAll->setObjectName(selectAllNames.value(g));
        // Column 3 lies to the right of the rights, which use columns 0 to 2.
        grid->addWidget(group.selectAll, 0, 3, Qt::AlignRight | Qt::AlignTop);
        column->addWidget(group.box);
        // Connected before the rights exist, so the handler takes the index and looks the list up
        // at click time.
        connect(group.selectAll, &QCheckBox::clicked, this, [this, g](bool ticked) {
            for (QCheckBox* right : groups[size_t(g)].rights) right->setChecked(ticked);
            emit SelectAllClicked(g, ticked);
        });
        db::Query q;
        // Without a database or any rows, the group keeps just its select-all box.
        if (!DMod || !DMod->db ||
            DMod->db->Query(q, QStringLiteral("select qxid, qxmc from EMR_QX where workstation = ?"), true,
                            {group.workstation}) <= 0)
            continue;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            auto* right = new QCheckBox(q.field(QStringLiteral("qxmc")).toString(), group.box);
            right->setProperty("qxid", q.field(QStringLiteral("qxid")).toString());
            // The count before appending gives the cell: the fifth right has i = 4 and goes to row
            // 1, column 1.
            const int i = int(group.rights.size());
            grid->addWidget(right, i / 3, i % 3);
            group.rights << right;
            connect(right, &QCheckBox::clicked, this, [this, g] { emit RightClicked(g); });
        }
    }
    column->addStretch();
}

void RightsPanel::Clear() {
    for (Group& g : groups) {
        g.selectAll->setChecked(false);
        for (QCheckBox* right : g.rights) right->setChecked(false);
    }
}

// This only adds ticks; call Clear first when exactly these ids should be ticked.
void RightsPanel::CheckIds(const QSet<QString>& ids) {
    for (Group& g : groups)
        for (QCheckBox* right : g.rights)
            if (ids.contains(right->property("qxid").toString())) right->setChecked(true);
}

// The select-all boxes are left alone; SyncSelectAll brings them into line.
void RightsPanel::CheckEvery() {
    for (Group& g : groups)
        for (QCheckBox* right : g.rights) right->setChecked(true);
}

QStringList RightsPanel::CheckedIds() const {
    QStringList ids;
    for (const Group& g : groups)
        for (const QCheckBox* right : g.rights)
            if (right->isChecked()) ids << right->property("qxid").toString();
    return ids;
}

bool RightsPanel::AnyChecked(int group) const {
    for (const QCheckBox* right : groups[size_t(group)].rights)
        if (right->isChecked()) return true;
    return false;
}

void RightsPanel::SyncSelectAll() {
    for (Group& g : groups) {
        int checked = 0;
        for (const QCheckBox* right : g.rights) checked += right->isChecked() ? 1 : 0;
        // A partly ticked group, say 2 of 5, meets neither condition and its box keeps its state.
        if (checked == int(g.rights.size())) g.selectAll->setChecked(true);
        else if (checked == 0) g.selectAll->setChecked(false);
    }
}

}  // namespace admin
