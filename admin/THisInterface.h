#pragma once
// The administration workstation's side of the HIS interface database: its tables and
// views, the columns of one of them, the field mapping Emr_HisInterfaceSet that the
// interface settings edit, and the import of wards, departments, users and patients by
// that mapping. The HIS is the database of the SQL_LINK *_s settings, opened through
// OutsideConnection; the connection made here lives as long as the object.

#include "platform/db/DbConnection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <future>

namespace ui {
class StringGrid;
}

namespace admin {

class THisInterface {
public:
    // One mapped column: ours and the HIS column that fills it, as both catalogues spell them.
    struct Mapped {
        QString field;
        QString hisColumn;
    };

    THisInterface();
    ~THisInterface();
    THisInterface(const THisInterface&) = delete;
    THisInterface& operator=(const THisInterface&) = delete;

    // The system table of an import kind (the tab index): EMR_BQ, EMR_KB, EMR_YHB,
    // EMR_DOC_EMR_INFO; empty for any other.
    static QString SystemTable(int kind);

    // The HIS tables and views that have a column.
    void LoadTableNames();
    // The columns of one of them; a name that is not among them gives none, silently.
    void LoadFieldNames(const QString& table);
    void SetGridHeaders(ui::StringGrid* grid);
    // The mapping rows of the system table into the grid, from row 1, the key first.
    void LoadMapping(const QString& emrTable, ui::StringGrid* grid);
    // Whether row 1 (the key column) has its 接口字段.
    bool HasKeyField(ui::StringGrid* grid);
    // Writes the grid's 接口表名 and 接口字段 in one transaction; false after its message.
    bool SaveMapping(int tab, ui::StringGrid* grid);

    // Copies the HIS rows into the system table of the kind, by its mapping: rows whose
    // key the table holds are updated, the others appended; `clear` empties the table
    // first. Ensures the built-in super-administrator (made, with the password of its
    // setting, only when its card is missing, and refused while that setting is empty; a HIS
    // row of its card is left out), and after users enables the users it wrote for the
    // doctor workstation, except those disabled here before the import. A user this system
    // held before keeps its password, cleared table or not, unless takePasswords: then the
    // HIS row's password replaces it. One transaction: false after its message, nothing
    // changed.
    bool ImportTable(int kind, bool clear, bool takePasswords = false);
    // The rows of the HIS table into the system table, matched by the first mapped field;
    // the keys of the rows written go to *written. A users row whose card is among
    // keptPasswords gets that stored hash instead of the HIS password. False with the reason.
    bool CopyRows(db::Connection& his, const QString& emrTable, const QString& sourceTable,
                  const QList<Mapped>& fields, QVariantList* written, QString* error,
                  const QHash<QString, QVariant>& keptPasswords = {});

    // Called on this thread while the passwords of a users import are hashed.
    std::function<void(int done, int total)> HashProgress;

    QStringList TableNames;
    QStringList FieldNames;
    QStringList Headers;
    db::Connection Connection;

private:
    // The mapped columns of the table, checked against both catalogues; false with the reason.
    bool mappedFields(db::Connection& his, const QString& emrTable, QList<Mapped>* fields, QString* source,
                      QString* error);
    // `hash`, when given, yields the hash of the initial password made ahead (a clear of
    // the users always needs one).
    bool ensureSuperAdministrator(QString* error, std::future<QString>* hash = nullptr);
    bool disabledUsers(QSet<QString>* cards, QString* error);
    // Every user's stored password, by card.
    bool storedPasswords(QHash<QString, QVariant>* passwords, QString* error);
    bool enableUsers(const QVariantList& cards, const QSet<QString>& disabled, QString* error);
    // False when a password could not be hashed; the rows marked kept are left as they are.
    bool hashIncoming(QList<QVariantList>* rows, int column, const QList<bool>& kept);
};

}  // namespace admin
