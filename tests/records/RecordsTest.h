#pragma once
// A records office test on either engine: the shared workstation fixture with the records
// office data module (product 3, version "5.0.0"), whose runner start is only noted.

#include "tests/doctor/DoctorTest.h"

namespace recordstest {

using ModalAnswer = fixtures::ModalAnswer;

class RecordsTest : public doctortest::DoctorTest {
protected:
    TDMod::Options moduleOptions() const override;
    void SetUp() override;
    // Adds the records office user 3001 (周敏, group "3") with the given rights (qxid).
    void addClerk(const QStringList& rights = {});
};

}  // namespace recordstest
