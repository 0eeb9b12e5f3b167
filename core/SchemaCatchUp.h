#pragma once
// The last part of the schema upgrade, after the version steps: the database is compared
// with the base schema the programs were built with, and every table (with its seed rows),
// column (its default filling the rows there), index, view and function it lacks is added,
// each in a step of its own under the upgrade lock, so a run cut short resumes at the next
// start. Nothing is dropped or narrowed; a piece that cannot be added and a column of
// another type are named, and the run goes on.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}
class UpgradeLock;

class SchemaCatchUp {
public:
    struct Reporter {
        std::function<void(const QString&)> status;   // the window's status text
        std::function<void()> advance;                // one step of its bar
        std::function<void(const QString&)> log;      // one line of the program's log
        // Asked before each step; false ends the run there, as a program killed between
        // two steps would (tests).
        std::function<bool(int step)> beforeStep;
        std::function<void(int steps)> begin;   // how many steps follow
    };

    SchemaCatchUp(db::Connection& connection, UpgradeLock& lock, Reporter reporter);

    // False when the schema or the database cannot be read; pieces refused do not stop it.
    bool Run();
    QString error() const { return error_; }
    // The pieces added, as SchemaAddition::text() names them.
    QStringList Added() const { return added_; }
    // "未能添加…" for a piece refused, then the columns whose type differs.
    QStringList Refused() const { return refused_; }
    QStringList Differences() const { return differences_; }
    // The number of steps Run will take, known after its comparison (for the window's bar).
    int Steps() const { return steps_; }

    // Whether the database lacks anything of the base schema: the quick test of a normal
    // start, a handful of statements.
    static bool Lacks(db::Connection& connection);

private:
    db::Connection& c_;
    UpgradeLock& lock_;
    Reporter reporter_;
    QString error_;
    QStringList added_, refused_, differences_;
    int steps_ = 0;
};
