#pragma once
// The patient list page on a database of the ward's thirty stays, on both engines.

#include "patients/Tfm_BrList.h"
#include "tests/core/EngineTest.h"
#include "tests/patients/PatientFixture.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace pattest {

// Stands in for the main window: keeps every window message it gets.
class MessageRecorder : public QObject {
public:
    struct Message {
        int number;
        qintptr wParam, lParam;
        QString zyhAtDelivery;   // the data module's current stay when it arrived
    };
    QList<Message> messages;
    bool event(QEvent* e) override;
};

// Members are open to the case tables of the tests.
class PatientListTest : public coretest::EngineTest {
public:
    void SetUp() override;
    void TearDown() override;

    Tfm_BrList* open(BrListOptions options = BrListOptions::Doctor());
    template <class W>
    W* child(const char* name) const {
        W* w = page->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList keys() const;          // the cards as "zyh/count", in view order
    QString countLabel() const;
    static void type(QLineEdit* edit, const QString& text);   // replaces the text by typing
    static bool choose(QComboBox* box, const QString& text);  // by the keyboard, as a user does; false when refused
    void typeInto(const char* name, const QString& text) { type(child<QLineEdit>(name), text); }
    void typeDate(const char* name, const QString& text);
    void click(const char* buttonName);
    void advanced() { click("suiImageButton5"); }

    std::unique_ptr<TDMod> mod;
    std::unique_ptr<Tfm_BrList> page;
    MessageRecorder mainWindow;
};

}  // namespace pattest
