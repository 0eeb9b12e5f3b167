#pragma once
// The exchange files of the programs (templates, sub-templates, patients): SQLite files
// made empty by the outside library Vaultmint and opened on the data module's file
// connection ADO_Acs.

#include <QString>
#include <QStringList>

class QProgressBar;

class ExchangeFile {
public:
    // An empty database at `path`. False after the box "未能找到Vaultmint.dll文件" when the
    // library is missing.
    static bool CreateEmpty(const QString& path);
    // Closes ADO_Acs and opens it on the file; a missing file is refused.
    static bool Open(const QString& path);
    // Closes ADO_Acs and opens it on a downloaded file as untrusted and bounded as the
    // download was: read-only, none of its views, triggers or computed columns, a time
    // limit on each statement, and no value nor all that is read from it larger than
    // `maxBytes`. False after a refusal; DownloadRefused says why.
    static bool OpenDownloaded(const QString& path, qint64 maxBytes);
    // Why the downloaded file was refused at its open or at a read on ADO_Acs (whose error
    // is `error`), naming the file.
    static QString DownloadRefused(const QString& path, const QString& error, qint64 maxBytes);
    // Closes ADO_Acs and opens it on a file picked for reading (listing, import), for
    // reading alone and without trusting its schema. False with the reason in *problem,
    // naming the file: missing, no such file at all (`kind`: "患者导出文件", …), cut short,
    // damaged, or without one of the tables of its kind.
    static bool OpenToRead(const QString& path, const QStringList& tables, const QString& kind, QString* problem);
    // The message for a file that fails while it is being read.
    static QString Damaged(const QString& path);
    // The folder beside the program, made (one level) when missing; empty after the box
    // "创建目录失败！" when it cannot be.
    static QString Folder(const QString& name);
    // The bar of a copy: back to 0 (with a new maximum unless it is negative), one step on.
    static void ResetProgress(QProgressBar* progress, int maximum);
    static void Advance(QProgressBar* progress);
    // The end of a copy: full when it was done, so that the bar agrees with the message
    // that follows, else back to 0.
    static void FinishProgress(QProgressBar* progress, bool done);
};
