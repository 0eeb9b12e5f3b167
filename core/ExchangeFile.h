#pragma once
// The exchange files of the programs (templates, sub-templates, patients): SQLite files
// made empty by the outside library Vaultmint and opened on the data module's file
// connection ADO_Acs.

#include <QString>

class QProgressBar;

class ExchangeFile {
public:
    // An empty database at `path`. False after the box "未能找到Vaultmint.dll文件" when the
    // library is missing.
    static bool CreateEmpty(const QString& path);
    // Closes ADO_Acs and opens it on the file; a missing file is refused. An untrusted file
    // (a download) is opened read-only, with none of its views or triggers run and a time
    // limit on each statement.
    static bool Open(const QString& path, bool untrusted = false);
    // The folder beside the program, made (one level) when missing; empty after the box
    // "创建目录失败！" when it cannot be.
    static QString Folder(const QString& name);
    // The bar of a copy: back to 0 (with a new maximum unless it is negative), one step on.
    static void ResetProgress(QProgressBar* progress, int maximum);
    static void Advance(QProgressBar* progress);
};
