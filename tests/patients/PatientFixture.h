#pragma once
// Stays, users, departments, wards and grants for the patient list tests: about thirty
// stays in two departments (and a third viewable one), with discharged and archived
// stays, a patient with two stays, beds "1", "2", "10", "+1", "A1", "00" and none.

#include "core/TDMod.h"
#include "platform/db/DbConnection.h"

#include <QString>
#include <memory>

namespace pattest {

struct Stay {
    QString zyh;
    int count;
    QString name, sex, state, bed, dept, doctor;
    QString admitted, discharged;   // "yyyy-MM-dd HH:mm:ss", empty for none
    bool archived;
    QString caseNo, diagnosis, ward;
    int years, months, days;
    QString zhage;
};

// Inserts the rows; false (with a gtest failure) on the first that fails.
bool insertStays(db::Connection& c, const std::vector<Stay>& stays);
bool loadWard(db::Connection& c);   // the thirty stays with their users and grants
// n stays over ten departments, for the benchmark.
std::vector<Stay> manyStays(int n);

// The data module of a test: the given database object, the user 王医生 (D01) of 内科 (01).
std::unique_ptr<TDMod> dataModule(std::unique_ptr<TDataBase> db, bool sqlite);

// "Z001/2": the key a test compares cards by.
QString key(const QString& zyh, const QString& count);

}  // namespace pattest
