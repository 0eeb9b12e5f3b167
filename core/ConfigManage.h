#pragma once
// The settings record of a program: the connection settings and switches read once per
// run from "ConfigEMR.ini" beside the program, and the shared ini-file object through
// which forms read and write their own keys.

#include "core/TIniFile.h"

#include <QString>

class ConfigManage {
public:
    // The shared ini-file object on "ConfigEMR.ini" in the program folder (made once).
    static TIniFile* IniFile();
    // The single settings record, read on first use.
    static ConfigManage* Instance();
    // Tests: forget the record and the shared object, so the next use reads again.
    static void ResetForTesting();

    ConfigManage();
    explicit ConfigManage(const TIniFile& file);   // a record read from any file
    ~ConfigManage();

    void Load(const TIniFile& file);
    // Replaces the database passwords of [SQL_LINK] (Password, Password_s) that the file
    // holds in the clear by their sealed form, in place; true when nothing is left in the
    // clear. A program calls it at start, before it reads them.
    static bool SealClearPasswords(TIniFile& file);

    // Why `file` gives no database to connect to (missing, empty, no [SQL_LINK] ConKind,
    // or one that is neither 1 nor 2), in words for the user; empty when it gives one.
    static QString ConKindProblem(const TIniFile& file);

    QString Server, Database, User, Password;
    QString Server_s, Database_s, User_s, Password_s;
    bool IsAuto = true;
    int ConKind = 0;
    bool HisInterface = false;
    int HisDatabaseType = 0;
};
