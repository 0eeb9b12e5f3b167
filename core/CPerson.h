#pragma once
// The logged-in user: work card number, name, department, web user name, the departments
// whose patients the user may see, and the three power flags of the user's power group.

#include <QString>
#include <QStringList>

class TDataBase;

class CPerson {
public:
    // Where the user row is read from: the doctor workstation joins EMR_YHB with emr_kb;
    // the other workstations read the view VIEW_EMR_YHB (no web user, no view list).
    enum class Source { UserTable, UserView };

    explicit CPerson(Source source = Source::UserTable);

    // The database object the person works on; the data module's by default.
    void SetDataBase(TDataBase* db) { db_ = db; }

    bool CheckPassword(const QString& gzkh, const QString& password) const;
    // Fills the person from the database; an unknown user empties every member.
    bool Load(const QString& gzkh);
    // The stored list: every department followed by ",", the last one included; a last
    // department without its comma is kept too.
    void SetViewDepartments(const QString& text);
    void Clear();

    QString GZKH, XM, KBBH, ksmc, webusername;
    QStringList viewkb;
    bool power_show = false;
    bool power_edt = false;
    bool power_del = false;

private:
    TDataBase* database() const;

    Source source_;
    TDataBase* db_ = nullptr;
};
