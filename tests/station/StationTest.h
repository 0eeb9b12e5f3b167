#pragma once
// A test of the nurse, records office or administration workstation on either engine: the
// shared workstation fixture with the station's data module, whose start of the local
// database runner is only answered.

#include "tests/doctor/DoctorTest.h"

namespace stationtest {

class StationTest : public doctortest::DoctorTest {
protected:
    explicit StationTest(TDMod::Options options);
    TDMod::Options moduleOptions() const override { return options_; }

private:
    TDMod::Options options_;
};

}  // namespace stationtest
