#pragma once
// The statements of the patient list and the cards they give. Every filter text goes to
// the database as a bound value; "%" and "_" typed by the user act as wildcards.

#include "core/TDataBase.h"
#include "patients/BrListOptions.h"
#include "patients/PatientFilter.h"
#include "patients/TRoomDate.h"

#include <QHash>
#include <vector>

class PatientQuery {
public:
    // sqliteDialect: the local file (ConKind 2); otherwise PostgreSQL.
    PatientQuery(const BrListOptions& options, bool sqliteDialect);

    TDataBase::Statement MainStatement(const PatientFilter& filter) const;
    // The stays granted to the user, in the order the grants were given.
    TDataBase::Statement GrantStatement(const QString& gzkh) const;

    struct Result {
        std::vector<TRoomDate> cards;
        int found = 0;      // rows of the main statement (granted stays not counted)
        bool ok = false;    // the main statement ran
        std::vector<TRoomDate> granted;   // the granted stays as read, shown or not
    };
    // The main statement's cards, then each granted stay not already among them.
    Result Run(TDataBase& db, const PatientFilter& filter, const QString& userGzkh) const;
    // Appends to the cards each granted stay not already among them.
    static void AddGranted(Result& r);

    static QString AgeText(const QString& zhage, int years, int months, int days);

private:
    QString contains(const QString& column) const;
    QString datePart(const QString& column) const;
    QString orderClause(const PatientFilter& filter) const;
    struct Columns {
        int bed, name, zyh, count, state, caseNo, zhage, years, months, days, diagnosis, sex, archived, doctorName,
            doctorUid;
    };
    static Columns columnsOf(const db::Query& q);
    // The age texts made so far, by years and by months and days: thousands of stays
    // share a few dozen ages, and so one text each.
    using AgeTexts = QHash<QPair<qint64, qint64>, QString>;
    static TRoomDate card(const db::Query& q, const Columns& columns, bool withAge, AgeTexts& ages);

    const BrListOptions& options_;
    bool sqlite_;
};
