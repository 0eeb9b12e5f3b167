#pragma once
// The rows the patient list last read, with the filter they were read by. A filter that
// only adds or repeats "contains" texts the rows hold (bed, admission number, name, case
// number, diagnosis when read) is applied to them without a query; any other change reads
// the database again.

#include "patients/PatientFilter.h"
#include "patients/PatientQuery.h"

#include <optional>

class PatientListRows {
public:
    // diagnosisRead: the rows hold the admission diagnosis.
    explicit PatientListRows(bool diagnosisRead);

    // The rows of a query that ran (sqliteDialect: on the local file).
    void store(const PatientFilter& filter, const QString& userGzkh, bool sqliteDialect,
               const PatientQuery::Result& result);
    void clear();

    // What the query would give for this filter, taken from the rows read; nullopt when
    // the filter is not such a narrowing of theirs.
    std::optional<PatientQuery::Result> narrowed(const PatientFilter& filter, const QString& userGzkh) const;

private:
    struct Text {
        QString PatientFilter::*filter;
        QString TRoomDate::*card;
    };
    std::vector<Text> texts() const;
    bool narrows(const PatientFilter& filter) const;

    bool diagnosis_;
    bool sqlite_ = false;
    std::optional<PatientFilter> filter_;
    QString gzkh_;
    std::vector<TRoomDate> found_, granted_;
};
