#pragma once
// A record window on a demo database (both engines): the logged-in doctor 1001 张明 with
// the current stay 2024000101/1 of his patient, a main window that records the messages
// it receives, stored records made from plain text bodies, and answers for the boxes and
// the name dialog.

#include "shell/TEmrRz.h"
#include "editor/Tfm_Edit.h"
#include "tests/doctor/DoctorTest.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace windowtest {

// Receives the window messages of the record window.
class MainWindowSpy : public QObject {
public:
    struct Message {
        int number = 0;
        QString text;   // the text sent by address (4008, 4009)
    };
    QList<Message> messages;
    QList<int> numbers() const;
    int count(int number) const;
    QStringList texts(int number) const;
    void clear() { messages.clear(); }

protected:
    bool event(QEvent* e) override;
};

class WindowTest : public doctortest::DoctorTest {
protected:
    void SetUp() override;
    void TearDown() override;
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // A stored record of the current stay whose body is `text` (zlib-compressed unless
    // plain); answers its BH.
    QString storeRecord(const QString& name, const QString& text, const QString& category = QStringLiteral("101"),
                        bool nursing = false, bool plain = false);
    // The same with a stored form and side-car of the caller's.
    QString storeRecordBody(const QString& name, const QByteArray& storedForm, const QByteArray& sidecar,
                            const QString& category = QStringLiteral("101"), bool nursing = false, bool plain = false);
    static QByteArray storedBody(const QString& text);
    // A template whose body is `text`; answers its GSBH.
    QString storeTemplate(const QString& name, const QString& text, bool several, int sort = 0,
                          const QString& category = QStringLiteral("101"), bool web = false);
    // Appends a row and answers its key.
    QString putRow(const QString& table, const QList<QPair<QString, QVariant>>& values);
    // The body text of a stored record (empty when there is no row).
    QString storedText(const QString& bh, const QString& table = QStringLiteral("EMR_BGBLB"));
    static QString bodyText(const Tfm_EditSub& page);
    // Types at the end of a page's body.
    void typeInto(Tfm_EditSub& page, const QString& text);
    // The boxes shown, caption and text.
    QStringList shownBoxes() const;

    // Answers of the questions, in turn (the yes/no/cancel and yes/no boxes); other boxes
    // answer OK. An empty queue answers "是".
    QList<int> answers;
    // Texts typed into the input boxes, in turn; with none left they are cancelled.
    QStringList inputs;
    // Answers of the name dialogs, in turn; nullopt cancels.
    QList<std::optional<QString>> names;
    QStringList nameCaptions;   // captions of the name dialogs run
    // Answers the other dialogs (rejected when empty).
    std::function<int(QDialog&)> onDialog;

    MainWindowSpy spy;
    std::unique_ptr<TEmrRz> rz;
    std::unique_ptr<Tfm_Edit> window;
};

}  // namespace windowtest
