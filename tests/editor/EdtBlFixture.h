/*
 * Sets up what the record page's tests share: a host object that logs messages, seeded patient and
 * item rows, and helpers that store a template or a record, open the page and read the result
 * back. A test stores its rows first, then calls open, because the helpers that look at the body
 * or the tool bar go through the pointer open sets. Templates and records get the same tagged
 * elements from templateBody, so one tag finds an element in either. The dialog answers are static
 * state, which is why TearDown clears them.
 */
#pragma once
// The record page of the nurse and records office workstations on a fixture stay
// (ZY001 / 1, 张三) of the nurse 赵丽 (2001): a nursing template of the item 一般护理记录
// (id 950) with a patient-field, a time and two choice elements; records stored in
// EMR_NURSEHULI and EMR_BGBLB; the host's messages noted.

#include "core/EmrMessages.h"
#include "platform/ui/Tfm_Input.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "editor/Tfm_Edt_Bl.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/WindowMessage.h"
#include "tests/document/DocTestBase.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <optional>

namespace edtbltest {

using namespace doctest;

// The host window as far as the page is concerned: it notes the messages it receives.
class Host : public QObject {
public:
    // Message numbers in order of arrival, repeats included. Nothing here empties the list, so a
    // test that opens two pages sees the messages of both.
    QList<int> received;

protected:
    bool event(QEvent* e) override {
        // The type is checked first because the static_cast below checks nothing itself. Other
        // events go on to QObject, which still needs them for timers and deferred deletes.
        if (e->type() != ui::WindowMessage::eventType()) return QObject::event(e);
        received << static_cast<ui::WindowMessage*>(e)->message();
        return true;
    }
};

// Must stay equal to the numeric id that SetUp writes into Emr_ywhdMx; templates and records refer
// to the item by this text.
inline const QString Item = QStringLiteral("950");
inline const QString ItemName = QStringLiteral("一般护理记录");

class EdtBlTest : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        // Returning here does not end the test, so each test body has to ask ready() again before
        // it touches the database.
        if (!ready()) return;
        // The revision test reads this name and number back from the trace rows.
        mod->person.XM = QStringLiteral("赵丽");
        mod->person.GZKH = QStringLiteral("2001");
        mod->ZhuYuanNo = QStringLiteral("ZY001");
        mod->RuYuanCount = QStringLiteral("1");
        mod->GuiDang = false;
        // The stay number and count match those set on mod above.
        putRow(QStringLiteral("EMR_DOC_EMR_INFO"), {{"ZhuYuanNo", "ZY001"},
                                                     {"RuYuanCount", 1},
                                                     {"PeopleName", QStringLiteral("张三")},
                                                     {"BingAnHao", "BA001"}});
        putRow(QStringLiteral("Emr_ywhdMx"), {{"id", 950}, {"bh", "EMR060199"}, {"mc", ItemName}});
    }

    void TearDown() override {
        // The runner from answerName captures this fixture, so it goes first. The page follows
        // while the module and database it works on still exist.
        richtext::CommandDialogs::setDialogRunner(nullptr);
        page.reset();
        EngineDocTest::TearDown();
    }

    // The template's body: "姓名：" name " 时间：" time " 神志：" A，B，C (several) " 饮食："
    // A、B、C or "无" " 完。"
    static QByteArray templateBody(TDoc& sidecar) {
        richtext::Document body;
        QTextCursor c(body.part(richtext::Part::Body));
        // Writes the label in style 0 and the element in style 1, tagged with the key's GUID. The
        // same GUID goes into the sidecar with the key, and it is what ties the text to its
        // description.
        auto element = [&](const QString& label, TDocKey key, const QString& text) {
            body.insertText(c, label, 0);
            body.insertText(c, text, 1, key.GUID);
            sidecar.AddKey(key);
        };
        TDocKey name;
        name.GUID = QStringLiteral("K-NAME");
        name.kind = QStringLiteral("数据字段");
        name.DateFiled = QStringLiteral("姓名");
        // The placeholder stays in the stored body, so a test can tell whether opening the record
        // filled the name in or left it alone.
        element(QStringLiteral("姓名："), name, QStringLiteral("某某"));
        TDocKey time;
        time.GUID = QStringLiteral("K-TIME");
        time.kind = QStringLiteral("时间数据");
        time.TimeFormate = QStringLiteral("yyyy-mm-dd");
        element(QStringLiteral(" 时间："), time, QStringLiteral("时间"));
        TDocKey fixed;
        fixed.GUID = QStringLiteral("K-FIX");
        fixed.kind = QStringLiteral("固定选项");
        fixed.IsMutile = true;
        fixed.datevalue = QStringList{"A", "B", "C"};
        // The two choice elements use different separators, so a joined text shows which element's
        // setting was applied.
        fixed.SplitStr = QStringLiteral("，");
        element(QStringLiteral(" 神志："), fixed, QStringLiteral("选择"));
        TDocKey offered;
        offered.GUID = QStringLiteral("K-ALT");
        offered.kind = QStringLiteral("有备选项");
        offered.IsMutile = true;
        offered.datevalue = QStringList{"A", "B", "C"};
        offered.SplitStr = QStringLiteral("、");
        offered.DefineStr = QStringLiteral("无");
        element(QStringLiteral(" 饮食："), offered, QStringLiteral("选择"));
        body.insertText(c, QStringLiteral(" 完。"), 0);
        // Comes after the last AddKey and before the callers take SidecarBytes. It is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(sidecar.BuildXml()) << qPrintable(sidecar.LastError());
        return richtext::StoredForm::save(body);
    }

    // Note the sense of the flag: several = true stores IsSingle = 1, and false stores 0.
    QString putTemplate(bool several, int sort, bool showPageNo) {
        TDoc sidecar;
        sidecar.GUID = QStringLiteral("TPL");
        // Has to run before the row is put together, since it also fills the sidecar whose bytes
        // are stored beside the body.
        const QByteArray body = templateBody(sidecar);
        return putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", ItemName},
                                                      {"YWHDNO", Item},
                                                      {"IsSingle", several ? 1 : 0},
                                                      {"kind", 0},
                                                      {"Sort", sort},
                                                      {"showpageno", showPageNo ? 1 : 0},
                                                      {"GsRL", body},
                                                      {"XML", sidecar.SidecarBytes()}});
    }

    // A stored record of the stay with the template's body.
    QString putRecord(const QString& table, const QString& item, const QString& name, int gkbz = 0,
                      bool showPageNo = false) {
        TDoc sidecar;
        sidecar.GUID = QStringLiteral("REC");
        const QByteArray body = templateBody(sidecar);
        // The returned string is the number of the new row, which the tests hand to OpenRecord.
        return putRow(table, {{"BLNR", body},
                              {"ZSK", sidecar.SidecarBytes()},
                              {"YwyNo", item},
                              {"ZYH", "ZY001"},
                              {"RuYuanCount", 1},
                              {"BLMC", name},
                              {"GKBZ", gkbz},
                              {"showPageNo", showPageNo ? 1 : 0}});
    }

    Tfm_Edt_Bl* open(Tfm_Edt_Bl::Station station = Tfm_Edt_Bl::Station::Nurse) {
        // The new page is built before the assignment deletes the old one, so two exist for a
        // moment unless the test resets page first. The fixture keeps ownership; the returned
        // pointer dies with the next open or with TearDown.
        page = std::make_unique<Tfm_Edt_Bl>(nullptr, &host, station);
        page->resize(1000, 760);
        page->show();
        QCoreApplication::processEvents();
        return page.get();
    }

    richtext::PageView& body() const { return *page->Page->SRichViewEdit1; }

    richtext::Item itemOf(const QString& tag) const {
        richtext::Item found;
        body().document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
            // Keeps the first match; a later element with the same tag is passed over. With no
            // match the item stays invalid.
            if (!found.isValid() && it.tag == tag) found = it;
        });
        return found;
    }
    QString textOf(const QString& tag) const {
        const richtext::Item it = itemOf(tag);
        // The marker keeps a missing element apart from one whose text is empty.
        return it.isValid() ? body().document()->itemText(it) : QStringLiteral("<none>");
    }
    QString plainText() const { return body().document()->part(richtext::Part::Body)->toPlainText(); }

    // Types at the end of the body as a user would (the page counts as modified).
    void typeAtEnd(const QString& text) {
        QTextCursor c(body().document()->part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        body().setTextCursor(c);
        body().insertText(text);
    }

    void exec(const QString& sql, const QVariantList& values) {
        db::Query q;
        bool ok = false;
        // A failed statement is reported with its SQL, but the test goes on.
        mod->db->Query(q, sql, false, values, &ok);
        EXPECT_TRUE(ok) << qPrintable(sql);
    }

    QByteArray storedBody(const QString& table, const QString& bh) {
        // A table name cannot be a bound value, so it is put into the text; the record number is
        // bound as an integer.
        return value(QStringLiteral("select BLNR from %1 where BH = ?").arg(table), {bh.toInt()}).toByteArray();
    }

    // Answers the name dialog with `name`; nullopt cancels it. Notes the preset.
    void answerName(std::optional<QString> name) {
        // The name is captured by value because the runner outlives this call. Dialogs of another
        // kind are refused and not counted.
        richtext::CommandDialogs::setDialogRunner([this, name](QDialog& d) {
            auto* input = qobject_cast<Tfm_Input*>(&d);
            if (!input) return int(QDialog::Rejected);
            ++nameDialogs;
            askedCaption = input->windowTitle();
            askedPreset = input->Edit1->text();
            askedButtons = input->suiButton1->text() + QLatin1Char('/') + input->suiButton2->text();
            // Cancelling comes after the notes are taken, so a cancelled dialog is counted and its
            // preset is known too.
            if (!name) return int(QDialog::Rejected);
            input->Edit1->setText(*name);
            // Goes through the dialog's own button handler, so the handler decides the result.
            input->suiButton1Click();
            return input->result();
        });
    }

    // The enabled buttons of the tool bar, by caption.
    QStringList enabledButtons() const {
        QStringList out;
        // The captions come out in this order, with button 3 before button 2, and expected lists
        // must follow it. A hidden button that is enabled is listed as well.
        for (QToolButton* b : {page->RzToolButton1, page->RzToolButton3, page->RzToolButton2, page->RzToolButton4,
                               page->RzToolButton5, page->RzToolButton6, page->RzToolButton7, page->RzToolButton8,
                               page->RzToolButton9, page->RzToolButton10, page->RzToolButton11, page->RzToolButton12,
                               page->RzToolButton13})
            if (b->isEnabled()) out << b->text();
        return out;
    }

    // Declared before page and so destroyed after it; the page is given a pointer to this object.
    Host host;
    std::unique_ptr<Tfm_Edt_Bl> page;
    int nameDialogs = 0;
    QString askedCaption, askedPreset;
    QString askedButtons;   // the name dialog's two buttons, "确定/取消"
};

}  // namespace edtbltest
