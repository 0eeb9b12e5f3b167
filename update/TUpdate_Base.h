#pragma once
// The updater object: asks table ver of the shared PostgreSQL database for newer versions
// of the installed programs and offers, for each, the newest row whose signed statement
// opens with the release key built into the updater and speaks of this program, of the
// row's version, newer than the installed one, and of the row's image; a row that does
// not verify, or that was refused here before (RefusedReleases), keeps no other row from
// being offered. The installation checks the statement again against the bytes it got. A
// program that runs from the file is asked to end and is started again after the
// installation.

#include "update/TUpdateInterface.h"

class QByteArray;
class RefusedReleases;
class ReleaseStatement;

class TUpdate_Base : public TUpdateInterface {
public:
    TUpdate_Base() = default;

    // Connects with the SQL_LINK keys of "ConfigEMR.ini" beside the updater and fills
    // Updates (and PassedOver with the newer rows it did not offer); true when Updates is
    // not empty. Nothing is shown on any failure; each refused newer row goes into the log.
    bool CheckUpdates() override;
    // Installs the program's newer file; false, with the installed file as it was and the
    // reason in LastFailure, when that version is installed already, the user gives up on
    // a running program, or the row, image, signature or write fails.
    bool UpdateProgram(const TExeDate& program) override;

    // Why a row's image may not replace the installed program.
    enum class Refusal { None, NoSignature, NoPublicKey, BadSignature, OtherProgram, OtherVersion, NotNewer, NoImage, OtherImage };
    // Everything but the image: the signed statement and what it speaks of.
    static Refusal CheckStatement(const TExeDate& installed, const QString& rowVersion, const QByteArray& signedStatement,
                                  const QByteArray& publicKey, ReleaseStatement* statement);
    static Refusal CheckRelease(const TExeDate& installed, const QString& rowVersion, const QByteArray& image,
                                const QByteArray& signedStatement, const QByteArray& publicKey);
    // What the memo says of a refusal.
    static QString RefusalText(Refusal refusal);

    // How long a running program has to end when asked (ms).
    static void SetCloseWaitForTesting(int ms);

private:
    // The newest row of the program's rows that verifies; false when none does.
    bool chooseRow(TExeDate& program, const RefusedReleases& refused);
    // Asks the program running from the file to end and waits until the file is free.
    bool closeRunningProgram(const TExeDate& program);
    // Remembers the row as refused on this installation.
    void rememberRefusal(const TExeDate& program, qint64 id, const QString& version, const QByteArray& image,
                         bool noImage, const QByteArray& signature);
};
