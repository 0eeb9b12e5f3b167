/*
 * Replaces the options' program starter with one that notes the name and reports success, so no
 * process is started.
 */
#include "tests/nurse/NurseTest.h"

namespace nursetest {

QStringList& startedPrograms() {
    static QStringList programs;
    return programs;
}

TDMod::Options NurseTest::moduleOptions() const {
    TDMod::Options options = TDMod::Options::Nurse();
    options.startProgram = [](const QString& program) {
        startedPrograms() << program;
        return true;
    };
    return options;
}

}  // namespace nursetest
