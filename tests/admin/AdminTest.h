#pragma once
// An administration workstation test on either engine: the shared workstation fixture with
// the administration data module (product 2, version "5.9.0"), whose runner start is only
// noted.

#include "tests/doctor/DoctorTest.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;

namespace admin {
class RightsPanel;
}

namespace admintest {

class AdminTest : public doctortest::DoctorTest {
protected:
    void SetUp() override;
    TDMod::Options moduleOptions() const override;
    // A user of the administration workstation: enabled unless zt says otherwise,
    // password = card, rights group as given.
    void addAdministrator(const QString& card, const QString& name, const QVariant& zt = 1,
                          const QString& group = QStringLiteral("1"));
    // The first-level buttons' bitmaps, beside the program as shipped.
    void shipBitmaps();
    // The box of the right of that name; the entry of that text (null when none).
    static QCheckBox* right(admin::RightsPanel* panel, const QString& name);
    static QListWidgetItem* entry(QListWidget* list, const QString& text);
};

}  // namespace admintest
