#pragma once
// A program folder for the updater on a scratch PostgreSQL database: "ConfigEMR.ini" with
// the SQL_LINK keys, no rows in table ver, a key pair of the test's own whose public key the
// updater takes for the release key, and helpers that install fake programs and publish rows of table ver.

#include "platform/db/DbConnection.h"
#include "platform/ui/MessageBoxHook.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace updatetest {

class UpdateTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings that point at a server nobody listens on, or at another database.
    void useUnreachableServer();
    void useDatabase(const db::ConnectionParams& params);

    QString path(const QString& program) const { return folder + QLatin1Char('/') + program; }
    // Installs a fake program with that version mark; answers its bytes.
    QByteArray install(const QString& program, const QString& version, const QByteArray& body = "installed");
    // Publishes a row; a null signature is left null.
    qint64 publish(const QVariant& product, const QString& version, const QByteArray& image,
                   const QVariant& signature);
    // Sets the row's image and signature (a null one: null), as a publisher might since the check.
    void changeRow(qint64 id, const QVariant& image, const QVariant& signature);
    // A row with the release's statement of that program, version and image.
    qint64 publishSigned(int product, const QString& version, const QByteArray& image) {
        return publish(product, version, image, sign(product, version, image));
    }
    // The signed statement, with the test key, of the program of that product number.
    QByteArray sign(int product, const QString& version, const QByteArray& image) const;
    QByteArray fileBytes(const QString& file) const;
    // Files in the folder other than the ones the test made: leftovers of a failed write.
    QStringList strayFiles() const;

    bool havePg = false;
    QString folder;
    std::unique_ptr<db::Connection> db;
    QByteArray publicKey, secretKey;
    ui::MessageBoxHook boxes;
};

}  // namespace updatetest
