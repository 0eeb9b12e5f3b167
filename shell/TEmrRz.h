#pragma once
// The operation log writer: one EMR_RZ row per logged action, filed under the workstation
// and the module most recently named by a form, with the database server's time.

#include <QString>

class TDataBase;

class TEmrRz {
public:
    // The database object written to; the data module's by default.
    explicit TEmrRz(TDataBase* db = nullptr);

    void SetWorkstation(const QString& name) { YJFL = name; }
    void SetModule(const QString& name) { EJFL = name; }

    // Appends the row; false (after the database object's box) when it could not be written.
    bool WriteLog(const QString& operationType, const QString& content, const QString& operatorName,
                  const QString& operatorCard);

    QString YJFL;   // the workstation
    QString EJFL;   // the module that logs

private:
    TDataBase* database() const;

    TDataBase* db_;
};

// The program's writer, made by the login form and freed when it closes.
extern TEmrRz* EmrRz;
