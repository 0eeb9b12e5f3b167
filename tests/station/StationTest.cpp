/*
 * Stores the module options with program starts stubbed.
 */
#include "tests/station/StationTest.h"

namespace stationtest {

StationTest::StationTest(TDMod::Options options) : options_(std::move(options)) {
    // Replaces any startProgram the caller passed.
    options_.startProgram = [](const QString&) { return true; };
}

}  // namespace stationtest
