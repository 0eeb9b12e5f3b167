#pragma once
// The updater object: asks table ver of the shared PostgreSQL database for newer versions
// of the installed programs and installs a newer program file only when the release's
// signed statement opens with the installation's public key "data/update.pub" and speaks
// of this program, of the row's version, newer than the installed one, and of these bytes.
// A row it refused is not offered again until the row changes (RefusedReleases). A program
// that runs from the file is asked to end and is started again after the installation.

#include "update/TUpdateInterface.h"

class QByteArray;

class TUpdate_Base : public TUpdateInterface {
public:
    TUpdate_Base() = default;

    // Connects with the SQL_LINK keys of "ConfigEMR.ini" beside the updater and fills
    // Updates, leaving out the rows refused here before; true when it is not empty.
    // Nothing is shown on any failure.
    bool CheckUpdates() override;
    // Installs the program's newer file; false, with the installed file as it was and the
    // reason in LastFailure, when the user gives up on a running program or the row, image,
    // signature or write fails.
    bool UpdateProgram(const TExeDate& program) override;

    // The public key file of the installation.
    static QString PublicKeyFile();

    // Why a row's image may not replace the installed program.
    enum class Refusal { None, NoSignature, NoPublicKey, BadSignature, OtherProgram, OtherVersion, NotNewer, OtherImage };
    static Refusal CheckRelease(const TExeDate& installed, const QString& rowVersion, const QByteArray& image,
                                const QByteArray& signedStatement, const QByteArray& publicKey);
    // What the memo says of a refusal.
    static QString RefusalText(Refusal refusal);

    // How long a running program has to end when asked (ms).
    static void SetCloseWaitForTesting(int ms);

private:
    // Asks the program running from the file to end and waits until the file is free.
    bool closeRunningProgram(const TExeDate& program);
    // Remembers the row as refused on this installation.
    void rememberRefusal(const TExeDate& program, qint64 id, const QString& version, const QByteArray& image,
                         bool noImage, const QByteArray& signature);
};
