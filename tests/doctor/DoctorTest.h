#pragma once
// A workstation test on either engine (the doctor's unless moduleOptions says otherwise): a scratch program folder with the look
// library, a data module connected to a fresh demo database (users 1001 … 9001, password
// = card), the box hook, and helpers that answer the modal forms the login opens.

#include "core/TDMod.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/ModalAnswer.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QWidget;

namespace doctortest {

class DoctorTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool pg() const { return GetParam() == db::Engine::Postgres; }
    // The data module's options (the station fixture of the other workstations sets its own).
    virtual TDMod::Options moduleOptions() const { return TDMod::Options::Doctor(); }
    // The demo as emr-dbtool makes it (with its files in the program folder) instead of the
    // demo seeds alone.
    virtual bool toolDemo() const { return false; }
    // Runs statements on the test database; a failure fails the test.
    void run(const QStringList& statements, const QVariantList& values = {});
    // The first column of the first row of a select (null or "" when none).
    QVariant first(const QString& sql, const QVariantList& values = {});
    QString value(const QString& sql, const QVariantList& values = {});
    int count(const QString& sql, const QVariantList& values = {});
    QDateTime dateTime(const QString& sql, const QVariantList& values = {});
    // Texts of the boxes shown so far.
    QStringList boxTexts() const;
    // Types into a widget as a desk would: Latin text by keys, Chinese through the input method.
    static void type(QWidget* widget, const QString& text);
    // Another connection to the test database, as another workstation has.
    bool openAgain(db::Connection& connection) const { return connection.open(params_); }

    std::unique_ptr<TDMod> dmod;
    std::unique_ptr<ui::MessageBoxHook> boxes;
    QString folder;

private:
    db::ConnectionParams params_;
};

using ModalAnswer = fixtures::ModalAnswer;

std::string engineName(const ::testing::TestParamInfo<db::Engine>& info);

}  // namespace doctortest

#define EMR_DOCTOR_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, \
                             ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), doctortest::engineName)
