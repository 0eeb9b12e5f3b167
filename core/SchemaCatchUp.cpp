/*
 * Compares the database with the built-in schema catalogue and adds the missing pieces one at a
 * time, each between BeginStep and CommitStep or RollbackStep of the upgrade lock. The results
 * gather in three lists that Run empties first; the reporter's callbacks may each be left unset.
 */
#include "core/SchemaCatchUp.h"

#include "core/UpgradeLock.h"
#include "platform/db/DbConnection.h"
#include "schema/SchemaCatalog.h"
#include "schema/SchemaComparison.h"

#include <QCoreApplication>

SchemaCatchUp::SchemaCatchUp(db::Connection& connection, UpgradeLock& lock, Reporter reporter)
    : c_(connection), lock_(lock), reporter_(std::move(reporter)) {}

bool SchemaCatchUp::Lacks(db::Connection& connection) {
    const schema::SchemaCatalog& catalog = schema::SchemaCatalog::builtIn();
    // A catalogue or database that cannot be read also gives false, so false does not prove the
    // schema complete.
    if (!catalog.error().isEmpty()) return false;
    schema::SchemaComparison comparison(connection, catalog);
    return comparison.compare() && !comparison.additions().isEmpty();
}

bool SchemaCatchUp::Run() {
    added_.clear();
    refused_.clear();
    differences_.clear();
    const auto log = [this](const QString& line) {
        if (reporter_.log) reporter_.log(QStringLiteral("数据库升级：") + line);
    };
    const schema::SchemaCatalog& catalog = schema::SchemaCatalog::builtIn();
    if (!catalog.error().isEmpty()) {
        error_ = catalog.error();
        log(error_);
        return false;
    }
    schema::SchemaComparison comparison(c_, catalog);
    if (!comparison.compare()) {
        error_ = comparison.error();
        log(error_);
        return false;
    }
    const QList<schema::SchemaAddition> additions = comparison.additions();
    steps_ = int(additions.size());
    if (reporter_.begin) reporter_.begin(steps_);
    for (int i = 0; i < additions.size(); ++i) {
        const schema::SchemaAddition& a = additions[i];
        // Ending here still returns true, but differences_ stays empty because it is filled only
        // after the loop.
        if (reporter_.beforeStep && !reporter_.beforeStep(i)) return true;
        // Lets the window repaint and answer between steps, as the loop runs without returning to
        // the event loop.
        QCoreApplication::processEvents();
        if (reporter_.status) reporter_.status(a.status());
        if (reporter_.advance) reporter_.advance();
        QString why;
        bool done = false;
        // The comparison was made before this step began, so missing asks again inside it; a piece
        // found there by now is listed neither as added nor as refused.
        if (!lock_.BeginStep()) {
            why = lock_.error();
        } else if (!comparison.missing(a)) {
            // Another program added it meanwhile.
            lock_.CommitStep();
            continue;
        } else if (comparison.add(a, &why) && lock_.CommitStep()) {
            done = true;
        } else {
            // An empty reason means that add gave none or that the commit failed, so the lock's
            // error is taken.
            if (why.isEmpty()) why = lock_.error();
            lock_.RollbackStep();
        }
        if (done) {
            added_ << a.text();
            log(QStringLiteral("已添加") + a.text());
            continue;
        }
        const QString line = QStringLiteral("未能添加%1：%2").arg(a.text(), why.trimmed());
        refused_ << line;
        log(line);
        if (reporter_.status) reporter_.status(line);
    }
    differences_ = comparison.differences();
    for (const QString& d : differences_) {
        log(d);
        if (reporter_.status) reporter_.status(d);
    }
    return true;
}
