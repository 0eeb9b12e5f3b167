#pragma once
// A nurse workstation test on either engine: the shared workstation fixture with the nurse
// data module (product 1, version "5.9.3"), whose runner start is only noted.

#include "tests/doctor/DoctorTest.h"

#include <QStringList>

namespace nursetest {

// Programs the data modules of the tests were asked to start.
QStringList& startedPrograms();

class NurseTest : public doctortest::DoctorTest {
protected:
    TDMod::Options moduleOptions() const override;
};

}  // namespace nursetest
