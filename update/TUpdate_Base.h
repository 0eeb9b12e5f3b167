#pragma once
// The updater object: asks table ver of the shared PostgreSQL database for newer versions
// of the installed programs and installs a newer program file only when the release's
// signed statement opens with the installation's public key "data/update.pub" and speaks
// of this program, of the row's version, newer than the installed one, and of these bytes.

#include "update/TUpdateInterface.h"

class TUpdate_Base : public TUpdateInterface {
public:
    TUpdate_Base() = default;

    // Connects with the SQL_LINK keys of "ConfigEMR.ini" beside the updater and fills
    // Updates; true when it is not empty. Nothing is shown on any failure.
    bool CheckUpdates() override;
    // Installs the program's newer file; false, with the installed file as it was, when
    // the user gives up on a running program or the row, image, signature or write fails.
    bool UpdateProgram(const TExeDate& program) override;

    // The public key file of the installation.
    static QString PublicKeyFile();

    // Why a row's image may not replace the installed program.
    enum class Refusal { None, Unsigned, OtherProgram, OtherVersion, NotNewer, OtherImage };
    static Refusal CheckRelease(const TExeDate& installed, const QString& rowVersion, const QByteArray& image,
                                const QByteArray& signedStatement, const QByteArray& publicKey);
};
