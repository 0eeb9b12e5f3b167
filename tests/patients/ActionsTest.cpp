/*
 * Carries out the steps shared by the tests of the patient list's actions. SetUp adds an operation
 * log object and an authorising user to the base fixture and installs the answers to message
 * boxes. A test then opens the page, selects a card and presses buttons as a user would, and reads
 * the outcome from the database or from the boxes shown. EmrRz points at an object owned here, so
 * it is set and cleared with the fixture.
 */
#include "tests/patients/ActionsTest.h"

#include "patients/PatientActions.h"
#include "patients/PatientCardModel.h"
#include "platform/db/DbValue.h"
#include "platform/os/PasswordHash.h"
#include "shell/Mypower.h"
#include "shell/Tfm_checkpower.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace pattest {

void ActionsTest::SetUp() {
    PatientListTest::SetUp();
    // The base may have skipped or failed, and then there is no database to insert into.
    if (IsSkipped() || HasFatalFailure()) return;
    rz = std::make_unique<TEmrRz>();
    rz->SetWorkstation(QStringLiteral("医生工作站"));
    EmrRz = rz.get();
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, zt, DoctorWorkStation, qxzid, MM) values "
                        "('A01', '管理员', '01', 1, 1, '10', ?)")},
        {os::pbkdf2PasswordHash(QStringLiteral("a01"), 1000)});
    boxes->setAnswerer([this](ui::BoxRequest& r) {
        if (r.kind != ui::BoxKind::YesNo) return int(ui::Ok);
        // answerNo is read when a box appears, so a test may change it at any time. A match on the
        // beginning of the text is enough.
        for (const QString& no : answerNo)
            if (r.text.startsWith(no)) return int(ui::No);
        return int(ui::Yes);
    });
}

void ActionsTest::TearDown() {
    // The global pointer is cleared first, and the object itself is freed only after the base has
    // taken down its own part.
    EmrRz = nullptr;
    PatientListTest::TearDown();
    rz.reset();
}

void ActionsTest::openActions() {
    BrListOptions options = BrListOptions::Doctor();
    options.checkPower = CheckPowerOrAuthorise;
    open(options);
    actions = new PatientActions(page.get());
}

// Finds the card by its key and clicks the middle of its rectangle. The result tells whether the
// click really made that stay the current one in DMod, not merely whether the card was found.
bool ActionsTest::select(const QString& k) {
    const auto& cards = page->Cards();
    for (size_t i = 0; i < cards.size(); ++i) {
        if (key(cards[i].ZhuYuanNo, cards[i].RuYuanCount) != k) continue;
        QListView* view = page->CardView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(page->CardModel()->index(int(i), 0)).center());
        return DMod->ZhuYuanNo + QLatin1Char('/') + DMod->RuYuanCount == k;
    }
    ADD_FAILURE() << "no card " << qPrintable(k);
    return false;
}

void ActionsTest::press(const char* button) {
    auto* b = page->findChild<QPushButton*>(QLatin1String(button));
    // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
    // failure.
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

void ActionsTest::actAs(const QString& gzkh, const QString& xm) {
    mod->person.GZKH = gzkh;
    mod->person.XM = xm;
}

void ActionsTest::grant(const QString& gzkh, const QString& qxid) {
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values (?, ?)")}, {gzkh, qxid});
}

void ActionsTest::run(const QStringList& statements, const QVariantList& values) {
    // Every statement gets the same list of values, so statements with different placeholders need
    // calls of their own.
    for (const QString& sql : statements) {
        db::Query q(&mod->db->MainConnection);
        q.setSql(sql);
        q.setValues(values);
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    }
}

QVariant ActionsTest::first(const QString& sql, const QVariantList& values) {
    db::Query q(&mod->db->MainConnection);
    q.setSql(sql);
    q.setValues(values);
    EXPECT_TRUE(q.open()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    // No row gives a null value, which count() turns into 0 and value() into an empty text.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

QDateTime ActionsTest::dateTime(const QString& sql, const QVariantList& values) {
    return db::DbValue::toDateTime(first(sql, values));
}

int ActionsTest::logRows(const QString& type) {
    return count(QStringLiteral("select count(*) from EMR_RZ where CZLX = ? and EJFL = ?"),
                 {type, QStringLiteral("患者管理")});
}

QStringList ActionsTest::boxTexts() const {
    QStringList texts;
    for (const ui::BoxRequest& b : boxes->shown()) texts << b.text;
    return texts;
}

std::unique_ptr<fixtures::ModalAnswer> ActionsTest::authorise(const char* card, const char* password) {
    // Only the pointers are captured, so the texts must live until the dialog has been answered;
    // string literals do. With a card but no password the password field stays empty.
    return std::make_unique<fixtures::ModalAnswer>("Tfm_checkpower", [card, password](QWidget* w) {
        auto* d = static_cast<Tfm_checkpower*>(w);
        if (!card) return QTest::mouseClick(d->suiButton2, Qt::LeftButton);
        QTest::keyClicks(d->AdvEdit1, QString::fromUtf8(card));
        QTest::keyClicks(d->Edit1, QString::fromUtf8(password));
        QTest::mouseClick(d->suiButton1, Qt::LeftButton);
    });
}

}  // namespace pattest
