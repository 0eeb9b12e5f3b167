#include "tests/core/CoreTestDb.h"

#include "core/ConfigManage.h"
#include "core/TUISet.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace coretest {

bool run(db::Connection& connection, const QStringList& statements) {
    return fixtures::runSql(connection, statements);
}

QString programFolderWithIni(const QString& iniText) {
    const QString folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    if (!iniText.isNull()) {
        QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
        if (f.open(QIODevice::WriteOnly)) f.write(iniText.toUtf8());
    }
    ConfigManage::ResetForTesting();
    TUISet::ResetForTesting();
    return folder;
}

}  // namespace coretest
