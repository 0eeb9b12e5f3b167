#pragma once
// Asks the hospital's charging system whether a stay was discharged there. The 'JK' row
// of EMR_InterfaceConfig names the interface database; its JK_LX kind 'BRXX', the JK_CON
// connection of that kind and the JK_DZ column map give the charging database and the
// select to extend. Both databases open with the configured outside driver.

#include <QDateTime>
#include <QString>

class ChargingCheck {
public:
    enum Result { NotDischarged = 0, Discharged = 1, NotPossible = 3 };

    // Discharged gives the charging system's discharge time. NotPossible means the reason
    // was shown (unreachable database, unsupported connection kind, failed statement).
    static int Run(const QString& zhuYuanNo, const QString& ruYuanCount, QDateTime* dischargedAt);
};
