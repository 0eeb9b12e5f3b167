#pragma once
// The patient list with its toolbar of actions, the rights check of the doctor workstation
// (A01 of group 10, password "a01", authorises) and the operation log.

#include "shell/TEmrRz.h"
#include "tests/fixtures/ModalAnswer.h"
#include "tests/patients/PatientListTest.h"

#include <QDateTime>
#include <memory>

class PatientActions;

namespace pattest {

class ActionsTest : public PatientListTest {
public:
    void SetUp() override;
    void TearDown() override;

    // The page with the rights check and the toolbar.
    void openActions();
    // Clicks the card of "zyh/count"; false when it is not shown.
    bool select(const QString& key);
    void press(const char* button);
    // Acts as another user of the department from now on.
    void actAs(const QString& gzkh, const QString& xm);
    void grant(const QString& gzkh, const QString& qxid);

    void run(const QStringList& statements, const QVariantList& values = {});
    QVariant first(const QString& sql, const QVariantList& values = {});
    QString value(const QString& sql, const QVariantList& values = {}) { return first(sql, values).toString(); }
    int count(const QString& sql, const QVariantList& values = {}) { return first(sql, values).toInt(); }
    QDateTime dateTime(const QString& sql, const QVariantList& values = {});
    int logRows(const QString& type);
    QStringList boxTexts() const;

    // Yes to every question except those whose text begins with one of these.
    QStringList answerNo;
    // Answers the authorisation dialog with the card and password; nullptr: "退出".
    std::unique_ptr<fixtures::ModalAnswer> authorise(const char* card, const char* password = nullptr);

    PatientActions* actions = nullptr;
    std::unique_ptr<TEmrRz> rz;
};

}  // namespace pattest
