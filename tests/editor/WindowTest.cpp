/*
 * Builds the surroundings of a record window test and answers its dialogs from queues. SetUp
 * prepares the data folder, the logged-in person and the stay, then the two dialog hooks, and
 * creates the window last, so that what it may use is in place; TearDown destroys the window
 * first. Records and templates are written straight to the tables in stored form, the page is
 * edited with real key presses, and results are read back from the row or from the page. The spy
 * given to the window gathers its messages in the order they arrive.
 */
#include "tests/editor/WindowTest.h"

#include "core/TDMod.h"
#include "platform/ui/Tfm_Input.h"
#include "shell/TEmrRz.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/WindowMessage.h"
#include "tests/fixtures/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace windowtest {

QByteArray WindowTest::storedBody(const QString& text) {
    richtext::Document doc;
    QTextCursor c(doc.part(richtext::Part::Body));
    doc.insertText(c, text, 0);
    return richtext::StoredForm::save(doc);
}

// Takes over window messages alone and passes other events on. The text is copied out here because
// the message carries just an address, which need not outlive the delivery; for numbers other than
// 4008 and 4009 the parameter is not treated as text.
bool MainWindowSpy::event(QEvent* e) {
    if (e->type() != ui::WindowMessage::eventType()) return QObject::event(e);
    const auto* m = static_cast<ui::WindowMessage*>(e);
    Message got;
    got.number = m->message();
    if ((got.number == 4008 || got.number == 4009) && m->lParam())
        got.text = *reinterpret_cast<const QString*>(m->lParam());
    messages << got;
    return true;
}

QList<int> MainWindowSpy::numbers() const {
    QList<int> out;
    for (const Message& m : messages) out << m.number;
    return out;
}

int MainWindowSpy::count(int number) const { return int(numbers().count(number)); }

QStringList MainWindowSpy::texts(int number) const {
    QStringList out;
    for (const Message& m : messages)
        if (m.number == number) out << m.text;
    return out;
}

void WindowTest::SetUp() {
    DoctorTest::SetUp();
    // A fatal failure or a skip in the base SetUp returns only from there, so it is tested again
    // before dmod and the folder are used.
    if (!ready()) return;
    QDir(folder).mkpath(QStringLiteral("data"));
    ASSERT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/doc.xml"),
                            folder + QStringLiteral("/data/doc.xml")));
    ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libPlexcodec.so"),
                            folder + QStringLiteral("/libPlexcodec.so")));
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    dmod->ZhuYuanNo = QStringLiteral("2024000101");
    dmod->RuYuanCount = QStringLiteral("1");
    rz = std::make_unique<TEmrRz>();
    EmrRz = rz.get();

    boxes->setAnswerer([this](ui::BoxRequest& r) {
        if (r.kind == ui::BoxKind::Input) {
            // An input box without a queued text is cancelled, while a question without a queued
            // answer gets Yes, so a test about refusing must queue its answer.
            if (inputs.isEmpty()) return int(ui::Cancel);
            r.value1 = inputs.takeFirst();
            return int(ui::Ok);
        }
        if (r.kind != ui::BoxKind::YesNoCancel && r.kind != ui::BoxKind::YesNo) return int(ui::Ok);
        return answers.isEmpty() ? int(ui::Yes) : answers.takeFirst();
    });
    richtext::CommandDialogs::setDialogRunner([this](QDialog& dialog) {
        auto* input = qobject_cast<Tfm_Input*>(&dialog);
        // Only the name dialog is answered from the queue, and its title is recorded even when it
        // is cancelled.
        if (!input) return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        nameCaptions << dialog.windowTitle();
        const std::optional<QString> name = names.isEmpty() ? std::nullopt : names.takeFirst();
        if (!name) return int(QDialog::Rejected);
        input->Edit1->setText(*name);
        return int(QDialog::Accepted);
    });

    window = std::make_unique<Tfm_Edit>(nullptr, &spy);
    window->resize(1000, 700);
    window->show();
}

void WindowTest::TearDown() {
    // The window goes first, while EmrRz, dmod and the spy it was given still exist. The dialog
    // runner captures this test object, so it is cleared before the object dies.
    window.reset();
    richtext::CommandDialogs::setDialogRunner({});
    EmrRz = nullptr;
    rz.reset();
    DoctorTest::TearDown();
}

QString WindowTest::storeRecord(const QString& name, const QString& text, const QString& category, bool nursing,
                                bool plain) {
    return storeRecordBody(name, storedBody(text), {}, category, nursing, plain);
}

QString WindowTest::storeRecordBody(const QString& name, const QByteArray& body, const QByteArray& sidecar,
                                    const QString& category, bool nursing, bool plain) {
    return putRow(nursing ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB"),
                  {{"YwyNo", category},
                   {"BLMC", name},
                   {"ZYH", dmod->ZhuYuanNo},
                   {"RuYuanCount", dmod->RuYuanCount.toInt()},
                   {"GSBH", 1},
                   {"BLNR", plain ? body : richtext::Compression::compress(body)},
                   {"ZSK", sidecar},
                   {"GKBZ", 0},
                   {"iszip", plain ? 0 : 1}});
}

QString WindowTest::putRow(const QString& table, const QList<QPair<QString, QVariant>>& values) {
    db::Query q(&dmod->db->MainConnection);
    // The condition is never true, so the query opens with the table's columns and no rows, ready
    // for an append; the key returned is the one the insert gave.
    q.setSql(QStringLiteral("select * from %1 where 1 = 2").arg(table));
    EXPECT_TRUE(q.open() && q.append()) << qPrintable(q.lastError());
    for (const auto& [field, v] : values) q.setValue(field, v);
    EXPECT_TRUE(q.post()) << qPrintable(q.lastError());
    return q.lastInsertKey().toString();
}

QString WindowTest::storeTemplate(const QString& name, const QString& text, bool several, int sort,
                                  const QString& category, bool web) {
    QList<QPair<QString, QVariant>> values = {
        {"GsMc", name}, {"YWHDNO", category}, {"IsSingle", several ? 1 : 0}, {"kind", 0}, {"GsRL", storedBody(text)}};
    // A web template is written without a Sort value, so the argument has no effect for it.
    if (!web) values.append({"Sort", sort});
    return putRow(web ? QStringLiteral("Emr_WebBlGSNew") : QStringLiteral("Emr_BlGSNew"), values);
}

QString WindowTest::storedText(const QString& bh, const QString& table) {
    const QByteArray stored = first(QStringLiteral("select BLNR from %1 where BH = ?").arg(table), {bh.toInt()}).toByteArray();
    if (stored.isEmpty()) return {};
    // Bodies may be stored plain or compressed; the bytes themselves decide, not the iszip column,
    // so both forms read alike.
    const QByteArray body = richtext::StoredForm::looksStored(stored) ? stored : richtext::Compression::inflate(stored);
    richtext::Document doc;
    richtext::StoredForm::load(doc, body);
    return doc.part(richtext::Part::Body)->toPlainText();
}

QString WindowTest::bodyText(const Tfm_EditSub& page) {
    return page.SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText();
}

void WindowTest::typeInto(Tfm_EditSub& page, const QString& text) {
    richtext::PageView& body = *page.SRichViewEdit1;
    body.setFocus();
    QTextCursor c(body.document()->part(richtext::Part::Body));
    // The caret goes to the end first, so typed text follows the body: 甲 with 1 typed gives 甲1.
    c.movePosition(QTextCursor::End);
    body.setTextCursor(c);
    QTest::keyClicks(&body, text);
}

QStringList WindowTest::shownBoxes() const {
    QStringList out;
    for (const ui::BoxRequest& r : boxes->shown()) out << r.caption + QStringLiteral("|") + r.text;
    return out;
}

}  // namespace windowtest
