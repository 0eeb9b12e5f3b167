#pragma once
// What differs between the workstations' forms of the patient list: the doctor
// workstation's page with its department, grants and advanced filters, the nurse
// workstation's ward list opening on her own ward, and the records office's list with its
// ward choice.

#include <QSize>
#include <QString>
#include <functional>

struct BrListOptions {
    // The five text lines of a card.
    enum class CardLines {
        Clinical,   // bed, name, age, admission number, diagnosis
        Ward,       // bed, name, sex, admission number, case number
    };

    // Filter bar.
    bool advancedPanel = true;       // case number, diagnosis, doctor, department, dates
    bool stateChoice = true;         // "全部", "在院", "出院", "归档"
    bool wardChoice = false;         // "病    区" from EMR_BQ
    // The ward box opens on the ward of the user's department, "全部病区" one choice away
    // (otherwise it opens empty, which means every ward).
    bool ownWardFirst = false;
    bool orderChoice = false;        // "按姓名排序", "按床位排序", "按住院号排序"
    int orderChoiceDefault = -1;     // -1: none chosen
    bool stateChangeRefreshes = true;
    QString queryButtonText = QStringLiteral("开始查询");
    bool cancelButton = true;        // "取消查询"

    // Query.
    bool departmentScope = true;     // the chosen department and the user's viewable ones
    bool grants = true;              // stays other doctors granted to the user (EMR_SQBRB)
    bool distinctRows = false;
    bool readAdmissionCount = true;
    bool readAge = true;             // age columns and diagnosis
    bool bedSortOnRefresh = true;    // every refresh ends in bed order
    bool bedSortOnBedChoice = false; // "按床位排序" also sorts the loaded cards by bed

    // Cards.
    CardLines lines = CardLines::Clinical;
    bool archivedMark = true;        // "已归档" on archived cards
    QSize cardImage{185, 90};        // the card; the grid adds 15 by 10
    int portraitTop = 13;

    // Selection: what a click writes into the data module besides number, name and flag.
    bool selectionSetsAdmissionCount = true;
    bool selectionSetsSex = true;

    // Asked before a card click makes its stay current (false: the patient stays); the
    // workstation settles what is open of the current patient first.
    std::function<bool(const QString& zyh, const QString& ruyuancount)> mayChangePatient;

    // The rights check of the workstation (work card number, right name); another user
    // may authorise inside it. Without one every right is refused.
    std::function<bool(const QString& gzkh, const QString& right)> checkPower;

    QSize gridSize() const { return cardImage + QSize(15, 10); }

    static BrListOptions Doctor();
    static BrListOptions Nurse();
    static BrListOptions RecordsOffice();
};
