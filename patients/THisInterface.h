#pragma once
// Brings the user's department up to date with the HIS: inserts the stays that the HIS
// knows and EMR_DOC_EMR_INFO lacks, and refreshes the mapped columns of the department's
// stays still in hospital. Emr_HisInterfaceSet maps HIS columns onto ours; its names are
// checked against both databases before they reach a statement. Runs on the data
// module's HIS connection, one refresh per object.

#include <QString>
#include <QStringList>

class QProgressBar;
namespace db {
class Connection;
}

class THisInterface {
public:
    explicit THisInterface(db::Connection* his = nullptr);   // nullptr: the data module's
    ~THisInterface();

    // The HIS's tables and views.
    void LoadTableNames();
    // "table.column as ourColumn, ..." of the mapping of `emrTable`, and the HIS table it
    // reads from; false after the message when the mapping is empty or names what is not
    // there.
    bool BuildSelectList(const QString& emrTable, QString* list, QString* hisTable);
    // Each ends in a commit, or after its message in a rollback of all it did (false).
    bool ImportNewPatients(const QString& department, QProgressBar* progress);
    bool RefreshPatients(const QString& department, QProgressBar* progress);

    QStringList TableNames;

private:
    bool ready();
    bool fail(const QString& text);

    db::Connection* his_;
};
