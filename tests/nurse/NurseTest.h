#pragma once
// A nurse workstation test on either engine: the station fixture with the nurse data module
// (product 1, version "5.9.3").

#include "tests/station/StationTest.h"

namespace nursetest {

class NurseTest : public stationtest::StationTest {
protected:
    NurseTest() : StationTest(TDMod::Options::Nurse()) {}
};

}  // namespace nursetest
