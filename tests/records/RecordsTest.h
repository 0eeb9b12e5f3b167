#pragma once
// A records office test on either engine: the station fixture with the records office data
// module (product 3, version "5.0.0").

#include "tests/station/StationTest.h"

namespace recordstest {

using ModalAnswer = fixtures::ModalAnswer;

class RecordsTest : public stationtest::StationTest {
protected:
    RecordsTest() : StationTest(TDMod::Options::RecordsOffice()) {}
    void SetUp() override;
    // Adds the records office user 3001 (周敏, group "3") with the given rights (qxid).
    void addClerk(const QStringList& rights = {});
};

}  // namespace recordstest
