#pragma once
// The rights of the four workstations from EMR_QX, one check group each (three columns,
// a "全选" box) in the order 医生工作站, 护士工作站, 病案管理工作站, 系统管理工作站. Each box
// carries its right's qxid. Shared by the rights-group and the users dialogs.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;

namespace admin {

class RightsPanel : public QWidget {
    Q_OBJECT
public:
    struct Group {
        QString workstation;
        QString flagColumn;   // the EMR_YHB column of the login to that workstation
        QGroupBox* box = nullptr;
        QCheckBox* selectAll = nullptr;
        QList<QCheckBox*> rights;
    };
    static constexpr int Doctor = 0, Nurse = 1, RecordsOffice = 2, Administration = 3;

    // The object names of the four check groups and of their select-all boxes, in order.
    RightsPanel(QWidget* parent, const QStringList& groupNames, const QStringList& selectAllNames);

    std::array<Group, 4> groups;

    // Every right and every select-all box cleared.
    void Clear();
    void CheckIds(const QSet<QString>& ids);
    void CheckEvery();
    // The checked rights' qxid, in the order of the groups and of their rights.
    QStringList CheckedIds() const;
    bool AnyChecked(int group) const;
    // Each select-all box ticked when all of its rights are checked, cleared when none is.
    void SyncSelectAll();

signals:
    void RightClicked(int group);
    void SelectAllClicked(int group, bool ticked);
};

}  // namespace admin
