// The record page on a fixture stay: a record started from a template, the element choice
// panel and the typing rules, storing a new record, reopening and saving it, on both
// engines; on PostgreSQL a second workstation writing a record of the same stay while a
// page stores its own.
#include "core/EmrMessages.h"
#include "platform/ui/Tfm_Input.h"
#include "shell/TEmrRz.h"
#include "editor/ShowSelTab.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/WindowMessage.h"
#include "tests/document/DocTestBase.h"

#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <QToolButton>
#include <QTreeWidget>
#include <QMenu>

namespace {

using namespace doctest;

// The main window as far as the page is concerned: it notes the messages it receives.
class MessageSink : public QObject {
public:
    // Messages are kept in arrival order, repeats included. Tests compare the whole list, so a
    // message sent twice or an unexpected one fails them just as a missing one does.
    QList<int> received;

protected:
    // The type is compared before the cast, because the static_cast is valid just for window
    // messages. Other events go on to QObject, and true reports the message as handled.
    bool event(QEvent* e) override {
        if (e->type() != ui::WindowMessage::eventType()) return QObject::event(e);
        received << static_cast<ui::WindowMessage*>(e)->message();
        return true;
    }
};

// Builds the key of a choice element. The options and the separator decide how the chosen text is
// joined and read back: options A, B, C with "," give "A,√B,C" for a fixed choice. The preset is
// the text written when nothing is ticked, which the K-ALT element uses. With several set, the
// panel opens its Mut list, otherwise Sing.
TDocKey choiceKey(const QString& guid, const QString& kind, bool several, const QStringList& options,
                  const QString& split, const QString& preset = {}) {
    TDocKey k;
    k.GUID = guid;
    k.kind = kind;
    k.IsMutile = several;
    k.datevalue = options;
    k.SplitStr = split;
    k.DefineStr = preset;
    return k;
}

// Gives each test a stay, a signed-in user, one template and the controls that a page normally
// shares with the main window. Tests build pages through newPage or templatePage, drive them with
// simulated clicks and keys, and then read the rows back from the database and the messages from
// the sink.
class RecordPage : public EngineDocTest {
protected:
    // The base fixture comes first because mod and the database helpers belong to it. If it is not
    // ready, the rest is skipped so that no row is written through a database that is not there.
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        // The signed-in user. Tests later look for this name in CJR, ZHXGR, xgr and docname, and
        // one of them changes it halfway to act as a second user.
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        mod->ZhuYuanNo = QStringLiteral("ZY001");
        mod->RuYuanCount = QStringLiteral("1");
        // The fixture owns the log object, and the global EmrRz merely points to it while the test
        // runs. Storing a record writes its log row to EMR_RZ, so the object has to be in place
        // before a page is used.
        rz = std::make_unique<TEmrRz>();
        rz->SetWorkstation(QStringLiteral("医生工作站"));
        EmrRz = rz.get();
        // The patient row uses the same stay number and count as mod above. Its name, 张三, is what
        // the patient element of the template must turn into when a page is filled.
        putRow(QStringLiteral("EMR_DOC_EMR_INFO"),
               {{"ZhuYuanNo", "ZY001"}, {"RuYuanCount", 1}, {"PeopleName", QStringLiteral("张三")}});
        gsbh = putTemplate(QStringLiteral("入院记录"), QStringLiteral("0101"), true);
        // The positions matter as much as the texts: tests choose by index, where 1 is "50", 2 is
        // "75", 7 is page width and 8 is full page. Inserting an entry shifts those cases.
        zoom.addItems({"25", "50", "75", "100", "150", "200", "500", QStringLiteral("页宽"), QStringLiteral("满屏")});
        zoom.setCurrentIndex(3);
        // An editable box accepts texts that are not in its list. The size list stays empty here,
        // so both the "16" taken from the caret's style and the typed "大" depend on this.
        fontSize.setEditable(true);
        fontName.addItems({QStringLiteral("宋体"), QStringLiteral("黑体")});
    }

    // The order is the reverse of the set-up. The dialog runner goes first because it captures
    // this fixture, then the pages while EmrRz is still valid, then the global pointer before its
    // object is destroyed, and the base last.
    void TearDown() override {
        richtext::CommandDialogs::setDialogRunner(nullptr);
        pages.clear();
        EmrRz = nullptr;
        rz.reset();
        EngineDocTest::TearDown();
    }

    // A template: "姓名：" with a patient-field element, three choice elements, a
    // data-group element and a time element, each between plain texts.
    QString putTemplate(const QString& name, const QString& category, bool several) {
        // The body and the sidecar are built side by side: the body holds the visible text and the
        // sidecar holds the key describing each element. Both end up in the same template row.
        richtext::Document body;
        QTextCursor c(body.part(richtext::Part::Body));
        TDoc sidecar;
        sidecar.GUID = QStringLiteral("TPL");
        // Writes one label and one element. The label is plain text in style 0 and the element's
        // text is in style 1 with the key's GUID as its tag. That tag is what ties the piece of
        // text to its key, so both must be written with the same GUID.
        auto element = [&](const QString& label, const TDocKey& key, const QString& text) {
            body.insertText(c, label, 0);
            body.insertText(c, text, 1, key.GUID);
            sidecar.AddKey(key);
        };
        TDocKey patient;
        patient.GUID = QStringLiteral("K-NAME");
        patient.kind = QStringLiteral("数据字段");
        // Names the patient field whose value replaces the placeholder 某某 on filling.
        patient.DateFiled = QStringLiteral("姓名");
        element(QStringLiteral("姓名："), patient, QStringLiteral("某某"));
        // A fixed choice with several answers. It keeps the whole list in the text and marks the
        // chosen options, in contrast to K-ALT below, which writes just the chosen ones and falls
        // back on its preset.
        element(QStringLiteral(" 咳嗽："),
                choiceKey("K-FIX", QStringLiteral("固定选项"), true, {"A", "B", "C"}, ","), QStringLiteral("选择"));
        element(QStringLiteral(" 伴随："),
                choiceKey("K-ALT", QStringLiteral("有备选项"), true, {"A", "B", "C"}, QStringLiteral("、"),
                          QStringLiteral("无")),
                QStringLiteral("选择"));
        element(QStringLiteral(" 程度："),
                choiceKey("K-SING", QStringLiteral("固定选项"), false, {QStringLiteral("甲"), QStringLiteral("乙")}, ","),
                QStringLiteral("选择"));
        TDocKey group;
        group.GUID = QStringLiteral("K-GRP");
        group.kind = QStringLiteral("数据组");
        // The number S.01 is used again by the data-group menu test, where the tree node 主诉
        // carries it to fetch the stored text.
        group.DateGroupNo = QStringLiteral("S.01");
        element(QStringLiteral(" 主诉："), group, QStringLiteral("主诉内容"));
        TDocKey time;
        time.GUID = QStringLiteral("K-TIME");
        time.kind = QStringLiteral("时间数据");
        // In this format "mm" next to "yyyy" and "dd" comes out as the month. The tests therefore
        // compare with Qt's "yyyy-MM-dd", where a lower-case "mm" would mean minutes.
        time.TimeFormate = QStringLiteral("yyyy-mm-dd");
        element(QStringLiteral(" 日期："), time, QStringLiteral("时间"));
        // Plain text after the last element keeps that element from being the end of the document,
        // so text that a test appends there does not touch it.
        body.insertText(c, QStringLiteral(" 完。"), 0);
        // EXPECT is used because an ASSERT cannot return from a function with a result. The XML
        // has to be built before SidecarBytes is read for the row below.
        EXPECT_TRUE(sidecar.BuildXml()) << qPrintable(sidecar.LastError());
        // The result is the new row's number as a string, which tests pass on as the template
        // number. Note that IsSingle is written as 1 when several is true.
        return putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", name},
                                                      {"YWHDNO", category},
                                                      {"IsSingle", several ? 1 : 0},
                                                      {"kind", 0},
                                                      {"GsRL", richtext::StoredForm::save(body)},
                                                      {"XML", sidecar.SidecarBytes()}});
    }

    // The kind goes together with the number: tests pass 1 with a template's number and 0 with a
    // stored record's number. The page is not loaded or shown yet. The returned pointer stays good
    // until TearDown, since a growing vector moves the unique_ptrs and not the pages they own.
    Tfm_EditSub* newPage(int kind, const QString& category, const QString& number) {
        auto page = std::make_unique<Tfm_EditSub>(nullptr, &zoom, &fontSize, &fontName, kind, category, number, &sink);
        page->resize(900, 700);
        // The stay is set before anything is loaded, because filling a template and opening a
        // record both look up data of this patient and stay.
        page->Doc()->SetPatient(mod->ZhuYuanNo, mod->RuYuanCount);
        pages.push_back(std::move(page));
        return pages.back().get();
    }

    // Loads the fixture's template into a new page and brings it on screen. Showing it and running
    // the pending events gives the view its layout, without which the caret rectangles used for
    // clicking would mean nothing.
    Tfm_EditSub* templatePage() {
        Tfm_EditSub* page = newPage(1, QStringLiteral("0101"), gsbh);
        EXPECT_TRUE(page->LoadTemplate(gsbh));
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    // Walks the body and keeps the first item with this tag. The walk goes on after a match, and
    // the isValid test is what stops later items from replacing it. The result is invalid if the
    // tag is absent. It holds positions, so it must be fetched again after the text has changed.
    static richtext::Item itemOf(Tfm_EditSub* page, const QString& tag) {
        richtext::Item found;
        page->SRichViewEdit1->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
            if (!found.isValid() && it.tag == tag) found = it;
        });
        return found;
    }
    static QString textOf(Tfm_EditSub* page, const QString& tag) {
        const richtext::Item it = itemOf(page, tag);
        return it.isValid() ? page->SRichViewEdit1->document()->itemText(it) : QStringLiteral("<none>");
    }

    // Puts the caret `offset` characters into the element's item and clicks there.
    static void clickInto(Tfm_EditSub* page, const QString& tag, int offset, Qt::MouseButton button = Qt::LeftButton) {
        // The caret is placed first just to learn where that character lies on screen. The real
        // click then goes to that point, so the page sees the same events as from a user. An
        // offset equal to the item's length means the caret right behind its last character.
        const richtext::Item it = itemOf(page, tag);
        // In a helper, ASSERT leaves the helper and not the calling test. The test goes on without
        // the click, and its next expectations will usually fail too.
        ASSERT_TRUE(it.isValid()) << qPrintable(tag);
        QTextCursor c(page->SRichViewEdit1->document()->part(richtext::Part::Body));
        c.setPosition(it.start + offset);
        page->SRichViewEdit1->setTextCursor(c);
        const QPoint at = page->SRichViewEdit1->caretRect().center();
        QTest::mouseClick(page->SRichViewEdit1->viewport(), button, {}, at);
    }

    // Chinese comes through the input method, not as keys.
    static void typeThroughInputMethod(Tfm_EditSub* page, const QString& text) {
        // sendEvent delivers the text at once, so the body is changed when this returns and the
        // caller can check it without running the event loop.
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(page->SRichViewEdit1, &e);
    }

    // Answers the name dialog with `name`; nullopt cancels it.
    void answerName(std::optional<QString> name) {
        // The runner is called later, when the page opens its dialog, so the name is captured by
        // value. It stays in force for further dialogs until another answer is set or TearDown
        // removes it.
        richtext::CommandDialogs::setDialogRunner([this, name](QDialog& d) {
            auto* input = qobject_cast<Tfm_Input*>(&d);
            // A dialog of another type is turned down, so an unexpected question cannot count as a
            // given name.
            if (!input) return int(QDialog::Rejected);
            // Caption and preset are noted before the answer is applied, so a test can check them
            // for a cancelled dialog too.
            askedCaption = input->windowTitle();
            askedPreset = input->Edit1->text();
            if (!name) return int(QDialog::Rejected);
            input->Edit1->setText(*name);
            // The dialog is closed through its own button handler, and its result is passed on.
            // Any check the handler makes on the name therefore takes part in the test.
            input->suiButton1Click();
            return input->result();
        });
    }

    // Members are destroyed from the last to the first. The pages are declared after the log
    // object, the sink and the lists whose pointers they were given, so those outlive them even
    // without the explicit clearing in TearDown.
    std::unique_ptr<TEmrRz> rz;
    MessageSink sink;
    QComboBox zoom, fontSize, fontName;
    std::vector<std::unique_ptr<Tfm_EditSub>> pages;
    QString gsbh;
    QString askedCaption, askedPreset;
};

// Opening a template fills the patient and time elements but leaves a choice element at its
// placeholder for the user to answer. The filling must not count as a change, or a page closed
// untouched would look unsaved.
TEST_P(RecordPage, TemplateOpensWithItsElementsFilledAndUnmodified) {
    Tfm_EditSub* page = templatePage();
    EXPECT_EQ(textOf(page, "K-NAME"), QStringLiteral("张三"));
    EXPECT_EQ(textOf(page, "K-TIME"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(textOf(page, "K-FIX"), QStringLiteral("选择"));
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(page->ShowSelTab->isVisible());
    EXPECT_FALSE(mod->RecordRefresh);
    // The new record shows from the top of its first page, the caret at the start.
    EXPECT_EQ(page->SRichViewEdit1->verticalScrollBar()->value(), page->SRichViewEdit1->verticalScrollBar()->minimum());
    EXPECT_EQ(page->SRichViewEdit1->textCursor().position(), 0);
}

// What loading and filling wrote is the starting point: Ctrl+Z right after a template was
// filled (or a record opened) undoes nothing, so the patient's data cannot turn back into
// element names; the user's own typing undoes and redoes (Ctrl+Y) as before.
TEST_P(RecordPage, UndoStartsAfterTheFilling) {
    // Body, header and footer are separate text documents with an undo history each, so the check
    // has to visit the three of them. One leftover step in a header would be enough to bring
    // placeholders back.
    const auto noUndo = [](Tfm_EditSub* page) {
        richtext::Document* doc = page->SRichViewEdit1->document();
        for (richtext::Part part : {richtext::Part::Body, richtext::Part::Header, richtext::Part::Footer})
            if (doc->part(part)->isUndoAvailable()) return false;
        return true;
    };
    Tfm_EditSub* page = templatePage();
    EXPECT_TRUE(noUndo(page));
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textOf(page, "K-NAME"), QStringLiteral("张三"));
    EXPECT_EQ(textOf(page, "K-TIME"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_FALSE(page->IsModified());

    const QString before = page->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText();
    QTest::keyClicks(page->SRichViewEdit1, "x");
    EXPECT_TRUE(page->IsModified());
    // One letter was typed, but Ctrl+Z is pressed twice. The further press must stop at the filled
    // text instead of going on into the filling.
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(), before);
    EXPECT_EQ(textOf(page, "K-NAME"), QStringLiteral("张三"));
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Y, Qt::ControlModifier);
    // The redone letter stands in front of the whole text because a new page puts its caret at
    // position 0.
    EXPECT_EQ(page->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(), QStringLiteral("x") + before);

    // A stored record opens at its starting point too.
    answerName(QStringLiteral("入院记录1"));
    QString no, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    ASSERT_FALSE(no.isEmpty());
    Tfm_EditSub* opened = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(opened->LoadRecord(no, false));
    opened->show();
    EXPECT_TRUE(noUndo(opened));
    QTest::keyClick(opened->SRichViewEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textOf(opened, "K-NAME"), QStringLiteral("张三"));
    EXPECT_FALSE(opened->IsModified());
}

// Who made a record and who changed it last: CJR and CJRQ (the server's time) when its row
// is made, ZHXGR at every save; a record that a new one replaces keeps its own creator.
// "保存成功！" is an information box.
TEST_P(RecordPage, RecordRowsKeepTheirCreatorAndLastModifier) {
    // Three saves are compared: a new record, a later save by another user, and a new record
    // stored over an older one. Each writes the modifier, but just the first writes a creator.
    Tfm_EditSub* page = templatePage();
    QTest::keyClicks(page->SRichViewEdit1, "x");
    answerName(QStringLiteral("入院记录1"));
    boxes->clear();
    QString no, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    ASSERT_FALSE(no.isEmpty());
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(boxes->shown().first().kind, ui::BoxKind::Information);
    EXPECT_EQ(boxes->shown().first().icon, ui::BoxIcon::Information);
    // The page hands out record numbers as strings, while BH is compared as a number, so it is
    // converted once for the queries below.
    const QVariantList key{no.toInt()};
    EXPECT_EQ(value("select CJR from EMR_BGBLB where BH = ?", key).toString(), QStringLiteral("张明"));
    EXPECT_EQ(value("select ZHXGR from EMR_BGBLB where BH = ?", key).toString(), QStringLiteral("张明"));
    const QDateTime created = value("select CJRQ from EMR_BGBLB where BH = ?", key).toDateTime();
    // The time is the server's and is compared with this machine's clock, so a difference of up to
    // two minutes either way is accepted.
    EXPECT_LE(qAbs(created.secsTo(QDateTime::currentDateTime())), 120);
    // At creation both times come out equal. The later save is then recognised by ZHXGRQ moving on
    // while CJRQ stays.
    EXPECT_EQ(created, value("select ZHXGRQ from EMR_BGBLB where BH = ?", key).toDateTime());

    // A second user saves it later: the last modifier changes, the creator stays.
    mod->person.XM = QStringLiteral("李华");
    mod->person.GZKH = QStringLiteral("1002");
    Tfm_EditSub* opened = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(opened->LoadRecord(no, false));
    opened->show();
    QTest::keyClicks(opened->SRichViewEdit1, "y");
    // The check below needs a strictly later time. If the times are kept in whole seconds, two
    // quick saves could get the same one, so the test waits a little over a second.
    QTest::qWait(1100);   // the server's second moves on
    ASSERT_TRUE(opened->SaveRecord(no));
    EXPECT_EQ(value("select CJR from EMR_BGBLB where BH = ?", key).toString(), QStringLiteral("张明"));
    EXPECT_EQ(value("select CJRQ from EMR_BGBLB where BH = ?", key).toDateTime(), created);
    EXPECT_EQ(value("select ZHXGR from EMR_BGBLB where BH = ?", key).toString(), QStringLiteral("李华"));
    EXPECT_GT(value("select ZHXGRQ from EMR_BGBLB where BH = ?", key).toDateTime(), created);

    // Replacing an older record of the same name writes its modifier, not a creator.
    const QString old = putRow("EMR_BGBLB", {{"YwyNo", "0101"}, {"ZYH", "ZY001"}, {"RuYuanCount", 1},
                                             {"BLMC", QStringLiteral("旧记录")}, {"BLNR", QByteArray("old")}});
    Tfm_EditSub* another = templatePage();
    QTest::keyClicks(another->SRichViewEdit1, "z");
    answerName(QStringLiteral("旧记录"));
    // Answers the question whether the record of the same name is to be replaced.
    nextAnswer = ui::Yes;
    QString replaced, replacedName;
    another->SaveNewRecord(gsbh, QStringLiteral("入院记录"), replaced, replacedName);
    ASSERT_EQ(replaced, old);
    // Both null and an empty text count as no creator here, so the check does not depend on which
    // of them an engine returns.
    EXPECT_TRUE(value("select CJR from EMR_BGBLB where BH = ?", {old.toInt()}).isNull() ||
                value("select CJR from EMR_BGBLB where BH = ?", {old.toInt()}).toString().isEmpty());
    EXPECT_EQ(value("select ZHXGR from EMR_BGBLB where BH = ?", {old.toInt()}).toString(), QStringLiteral("李华"));
}

TEST_P(RecordPage, TheBodyHasBothRulersInAHiddenPanel) {
    Tfm_EditSub* page = templatePage();
    ASSERT_NE(page->SclRVRuler1, nullptr);
    ASSERT_NE(page->SclRVRuler2, nullptr);
    EXPECT_EQ(page->SclRVRuler1->orientation(), Qt::Horizontal);
    EXPECT_EQ(page->SclRVRuler2->orientation(), Qt::Vertical);
    EXPECT_EQ(page->SclRVRuler1->view(), page->SRichViewEdit1);
    EXPECT_EQ(page->SclRVRuler2->view(), page->SRichViewEdit1);
    EXPECT_FALSE(page->SclRVRuler1->isVisible());
    // Since the rulers are hidden, the body must start at the page's edge. Its geometry equals the
    // page's full rectangle, with no strip reserved for them.
    EXPECT_FALSE(page->SclRVRuler2->isVisible());
    // The body takes the page's whole room.
    EXPECT_EQ(page->SRichViewEdit1->geometry(), page->rect());
    // Hidden, they still follow the body's page.
    page->SclRVRuler1->setMarginsCm(2, 2);
    // The ruler takes centimetres and the page setup holds millimetres, so 2 becomes 20.
    EXPECT_DOUBLE_EQ(page->SRichViewEdit1->document()->pageSetup().leftMm, 20);
}

TEST_P(RecordPage, ChoicePanelWritesTheTextsOfEachKindAndPage) {
    // The two kinds write differently. K-FIX keeps the whole list and puts √ before what is
    // ticked: ticking row 1 of A, B, C gives "A,√B,C", and ticking nothing gives "A,B,C". K-ALT
    // joins just the ticked options with its own separator, so rows 0 and 2 give "A、C", and no
    // tick gives its preset "无".
    struct Case {
        const char* tag;
        QList<int> checked;
        QString expected;
    } cases[] = {
        {"K-FIX", {1}, QStringLiteral("A,√B,C")},
        {"K-FIX", {}, QStringLiteral("A,B,C")},
        {"K-ALT", {0, 2}, QStringLiteral("A、C")},
        {"K-ALT", {}, QStringLiteral("无")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.expected.toStdString());
        // Each case gets a new page, so it starts from the placeholder and not from the text that
        // the case before has written.
        Tfm_EditSub* page = templatePage();
        clickInto(page, c.tag, 1);
        ASSERT_TRUE(page->ShowSelTab->isVisible());
        EXPECT_EQ(page->ShowSelTab->Notebook1->currentWidget(), page->ShowSelTab->Mut);
        ASSERT_EQ(page->ShowSelTab->Mut->count(), 3);
        // Ticking everything and then clearing it uses both buttons and leaves a known empty
        // state, from which the wanted rows are ticked one by one.
        QTest::mouseClick(page->ShowSelTab->SelAll, Qt::LeftButton);
        QTest::mouseClick(page->ShowSelTab->SelNone, Qt::LeftButton);
        for (int i : c.checked) page->ShowSelTab->Mut->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(page->ShowSelTab->submit, Qt::LeftButton);
        EXPECT_EQ(textOf(page, c.tag), c.expected);
        // The result has to land in two places, the visible text and the element's key. Both are
        // checked because they are stored separately and would otherwise drift apart.
        EXPECT_EQ(page->Doc()->FindKey(c.tag)->resulttext, c.expected);
        EXPECT_FALSE(page->ShowSelTab->isVisible());
        EXPECT_TRUE(page->IsModified());
    }
}

// Opened again, the panel shows what the element holds: the ticks of the options written,
// the single option selected; the element's default text ticks nothing.
TEST_P(RecordPage, ChoicePanelMarksTheCurrentValue) {
    Tfm_EditSub* page = templatePage();
    // Collects the ticked rows in rising order, which lets them be compared directly with the
    // lists in the cases.
    const auto ticks = [page] {
        QList<int> t;
        for (int i = 0; i < page->ShowSelTab->Mut->count(); ++i)
            if (page->ShowSelTab->Mut->item(i)->checkState() == Qt::Checked) t << i;
        return t;
    };
    // These cases share one page, so each starts from what the one before has left. The last one
    // opens K-ALT with "B、C" written in it and must end with nothing ticked after the default text
    // is written back.
    struct Case {
        const char* tag;
        QList<int> checked;
    } cases[] = {{"K-FIX", {0, 2}}, {"K-ALT", {1, 2}}, {"K-ALT", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        clickInto(page, c.tag, 1);
        ASSERT_TRUE(page->ShowSelTab->isVisible());
        QTest::mouseClick(page->ShowSelTab->SelNone, Qt::LeftButton);
        for (int i : c.checked) page->ShowSelTab->Mut->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(page->ShowSelTab->submit, Qt::LeftButton);
        clickInto(page, c.tag, 1);
        ASSERT_TRUE(page->ShowSelTab->isVisible());
        EXPECT_EQ(ticks(), c.checked) << qPrintable(textOf(page, c.tag));
        QTest::mouseClick(page->ShowSelTab->cancel, Qt::LeftButton);
    }
    // A text put there otherwise: a template's preset that is one of the options (the demo's
    // 神志 "清楚", a 固定选项 without the mark) marks it; the whole list unmarked, as 提交
    // writes none chosen, and a preset that is no option mark nothing.
    struct Preset {
        // The texts are put into the body without the panel. "B" alone ticks row 1 even without a
        // √, and "A,C" ticks rows 0 and 2. "A,B,C" is just what the panel writes for no choice, so
        // it must tick nothing, although each part is an option.
        const char* tag;
        QString text;
        QList<int> checked;
    } presets[] = {
        {"K-ALT", QStringLiteral("B"), {1}},   {"K-FIX", QStringLiteral("B"), {1}},
        {"K-FIX", QStringLiteral("A,C"), {0, 2}}, {"K-FIX", QStringLiteral("A,B,C"), {}},
        {"K-FIX", QStringLiteral("选择"), {}},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(qPrintable(QString::fromLatin1(p.tag) + QLatin1Char(' ') + p.text));
        // The item is looked up anew in each round, because the texts differ in length and the
        // positions from the round before no longer fit.
        ASSERT_TRUE(page->SRichViewEdit1->document()->setItemText(itemOf(page, p.tag), p.text));
        clickInto(page, p.tag, 1);
        EXPECT_EQ(ticks(), p.checked);
        QTest::mouseClick(page->ShowSelTab->cancel, Qt::LeftButton);
    }

    QListWidget* sing = page->ShowSelTab->Sing;
    ASSERT_TRUE(page->SRichViewEdit1->document()->setItemText(itemOf(page, "K-SING"), QStringLiteral("乙")));
    clickInto(page, "K-SING", 1);
    EXPECT_EQ(sing->currentRow(), 1) << "a preset that is an option";
    QTest::mouseClick(page->ShowSelTab->cancel, Qt::LeftButton);
    ASSERT_TRUE(page->SRichViewEdit1->document()->setItemText(itemOf(page, "K-SING"), QStringLiteral("选择")));
    // Offset 2 is the end of the two characters of 选择. A click there still counts as being in the
    // element and opens the panel.
    clickInto(page, "K-SING", 2);
    EXPECT_EQ(sing->currentRow(), -1) << "nothing chosen yet";
    // Clicking a row writes "甲,√乙" and closes the panel. On reopening, the marked option 乙 has to
    // be found again as row 1, although both options stand in the text.
    QTest::mouseClick(sing->viewport(), Qt::LeftButton, {}, sing->visualItemRect(sing->item(1)).center());
    clickInto(page, "K-SING", 2);
    ASSERT_TRUE(page->ShowSelTab->isVisible());
    EXPECT_EQ(sing->currentRow(), 1);
}

// A single choice needs no submit button: the click on the row writes the text and hides the panel
// in one go. The unchosen option stays in the text, as with the fixed choice that allows several.
TEST_P(RecordPage, SingleChoiceIsWrittenWithOneClick) {
    Tfm_EditSub* page = templatePage();
    clickInto(page, "K-SING", 2);
    ASSERT_TRUE(page->ShowSelTab->isVisible());
    QListWidget* sing = page->ShowSelTab->Sing;
    EXPECT_EQ(page->ShowSelTab->Notebook1->currentWidget(), sing);
    ASSERT_EQ(sing->count(), 2);
    // The row's rectangle is in viewport coordinates, so the click is sent to the list's viewport
    // and not to the list itself.
    QTest::mouseClick(sing->viewport(), Qt::LeftButton, {}, sing->visualItemRect(sing->item(1)).center());
    EXPECT_EQ(textOf(page, "K-SING"), QStringLiteral("甲,√乙"));
    EXPECT_FALSE(page->ShowSelTab->isVisible());
}

// Each step first opens the panel on a choice element and confirms that it shows. Without that, a
// panel left hidden by the step before would make the next check pass for nothing.
TEST_P(RecordPage, PanelHidesForOtherElementsOtherButtonsAndReadOnlyBodies) {
    Tfm_EditSub* page = templatePage();
    clickInto(page, "K-FIX", 1);
    ASSERT_TRUE(page->ShowSelTab->isVisible());
    clickInto(page, "K-NAME", 1);  // a patient field
    EXPECT_FALSE(page->ShowSelTab->isVisible());

    clickInto(page, "K-FIX", 1);
    ASSERT_TRUE(page->ShowSelTab->isVisible());
    clickInto(page, "K-TIME", 1);  // a time element
    EXPECT_FALSE(page->ShowSelTab->isVisible());

    clickInto(page, "K-ALT", 1);
    ASSERT_TRUE(page->ShowSelTab->isVisible());
    // The right button is pressed on the same choice element that has just opened the panel, so
    // the button alone is the reason for hiding.
    QTest::mouseClick(page->SRichViewEdit1->viewport(), Qt::RightButton, {},
                      page->SRichViewEdit1->caretRect().center());
    EXPECT_FALSE(page->ShowSelTab->isVisible());

    clickInto(page, "K-ALT", 1);
    QTest::mouseClick(page->ShowSelTab->cancel, Qt::LeftButton);
    EXPECT_FALSE(page->ShowSelTab->isVisible());
    // Cancel leaves the placeholder as it was, with neither the preset nor the option list
    // written.
    EXPECT_EQ(textOf(page, "K-ALT"), QStringLiteral("选择"));

    page->SRichViewEdit1->setReadOnly(true);
    // The same click opened the panel at the start of this test, so the read-only state is what
    // keeps it closed now.
    clickInto(page, "K-FIX", 1);
    EXPECT_FALSE(page->ShowSelTab->isVisible());
}

TEST_P(RecordPage, PanelFollowsItsTitleBarAndStartsBelowTheClick) {
    Tfm_EditSub* page = templatePage();
    clickInto(page, "K-FIX", 1);
    ::ShowSelTab* panel = page->ShowSelTab;
    ASSERT_TRUE(panel->isVisible());
    // The caret rectangle is in viewport coordinates, while the panel's position is compared in
    // those of the view around it. The point is mapped first, since the two differ by any frame or
    // margin.
    const QPoint click = page->SRichViewEdit1->viewport()->mapTo(page->SRichViewEdit1,
                                                                 page->SRichViewEdit1->caretRect().center());
    // The panel starts 20 pixels below the click and so does not cover the clicked line's middle.
    EXPECT_EQ(panel->pos(), click + QPoint(0, 20));

    const QPoint start = panel->pos();
    QWidget* bar = panel->AdvPanel1;
    // Builds the mouse events by hand, so that the exact points are known. For a move, Qt expects
    // no causing button, just the set of buttons still held down; the release in turn reports none
    // held.
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton);
    send(QEvent::MouseMove, {43, 23}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {43, 23}, Qt::NoButton);
    // The panel moves by the distance from the point where it was gripped: from (3,3) to (43,23)
    // is 40 to the right and 20 down. It must not jump so that its corner sits under the mouse.
    EXPECT_EQ(panel->pos(), start + QPoint(40, 20));
}

TEST_P(RecordPage, KeysAtTheEndOfAnElementStartPlainTextButADataGroupKeepsItsLook) {
    Tfm_EditSub* page = templatePage();
    const richtext::StyleSheet& styles = page->SRichViewEdit1->document()->styles();

    // The item's length is used as the offset, which puts the caret right behind the last
    // character of the element. Text typed there could join the element or start a new item, and
    // that is what this test settles.
    const richtext::Item fix = itemOf(page, "K-FIX");
    clickInto(page, "K-FIX", fix.length);
    QTest::keyClicks(page->SRichViewEdit1, "xy");
    EXPECT_EQ(textOf(page, "K-FIX"), QStringLiteral("选择"));
    const richtext::Item typed = page->SRichViewEdit1->caretItem();
    EXPECT_EQ(page->SRichViewEdit1->document()->itemText(typed), QStringLiteral("xy"));
    // The letters form an item of their own without a tag. If they kept the tag, they would become
    // part of the element's answer and be overwritten by the next choice.
    EXPECT_TRUE(typed.tag.isEmpty());
    // Neither the element's background nor its hover colour may carry over, since the text would
    // then look like an element without being one.
    EXPECT_FALSE(styles.textStyle(typed.styleNo).background.isValid());
    EXPECT_FALSE(styles.textStyle(typed.styleNo).hoverBackground.isValid());

    const richtext::Item group = itemOf(page, "K-GRP");
    clickInto(page, "K-GRP", group.length);
    QTest::keyClicks(page->SRichViewEdit1, "z");
    // A data group is meant for free text, so typing at its end extends it: the z becomes part of
    // the element and keeps its background.
    EXPECT_EQ(textOf(page, "K-GRP"), QStringLiteral("主诉内容z"));
    EXPECT_TRUE(styles.textStyle(itemOf(page, "K-GRP").styleNo).background.isValid());
}

TEST_P(RecordPage, StoringAsksTheNameWritesOneRowAndTheLogAndReloadsTheTree) {
    Tfm_EditSub* page = templatePage();
    clickInto(page, "K-FIX", 1);
    QTest::keyClicks(page->SRichViewEdit1, "x");
    answerName(QStringLiteral("入院记录1"));
    boxes->clear();
    // The tree is told before the box says the record was saved, so it shows it then.
    int toldBeforeBox = -1;
    // Runs at the moment the box would show and notes how many messages have arrived by then.
    // Checking the sink after the call could not tell which came first.
    boxes->setAnswerer([&](ui::BoxRequest&) {
        toldBeforeBox = int(sink.received.size());
        return int(ui::Ok);
    });
    QString no, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    EXPECT_EQ(toldBeforeBox, 1);
    // The answerer refers to a local variable of this test, so it is taken away once the store is
    // done.
    boxes->setAnswerer(nullptr);
    EXPECT_EQ(askedCaption, QStringLiteral("病历名称"));
    EXPECT_EQ(askedPreset, QStringLiteral("入院记录"));
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(name, QStringLiteral("入院记录1"));
    EXPECT_EQ(count("EMR_BGBLB"), 1);
    // Finds the row by name, stay and category together and compares its number with the one
    // returned. This shows that the caller got the number of the row that was really written.
    EXPECT_EQ(value("select BH from EMR_BGBLB where blmc = ? and zyh = 'ZY001' and ruyuancount = 1 and ywyno = '0101'",
                    {name}).toString(),
              no);
    EXPECT_EQ(value("select showPageNo from EMR_BGBLB").toInt(), 0);
    EXPECT_EQ(value("select RZRL from EMR_RZ where CZLX = ?", {QStringLiteral("新增")}).toString(),
              QStringLiteral("住院号:ZY001 住院次数:1 的 入院记录1"));
    EXPECT_EQ(value("select EJFL from EMR_RZ").toString(), QStringLiteral("病历编辑"));
    // The whole list is compared, so storing a new record sends the reload message once and
    // nothing else.
    EXPECT_EQ(sink.received, QList<int>{WM_EMR_RELOADRECORDTREE});
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_FALSE(page->IsModified());
    // Storing does not turn the page into an opened record: its kind is still 1, as it was
    // created.
    EXPECT_EQ(page->RecordKind, 1);

    // Reopened, the record shows the same document.
    Tfm_EditSub* again = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(again->LoadRecord(no, false));
    // Compares descriptions of the two documents and not just their plain text, so a difference in
    // anything describe lists would show after the trip through the database.
    EXPECT_EQ(describe(*again->SRichViewEdit1->document()), describe(*page->SRichViewEdit1->document()));
    EXPECT_FALSE(again->IsModified());
}

// Cancelling the dialog must leave no trace: no record, no log row, no message, and both returned
// strings empty. The page stays modified, so the typed text still counts as unsaved.
TEST_P(RecordPage, CancellingTheNameStoresNothing) {
    Tfm_EditSub* page = templatePage();
    QTest::keyClicks(page->SRichViewEdit1, "x");
    answerName(std::nullopt);
    QString no, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    EXPECT_TRUE(no.isEmpty());
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(count("EMR_BGBLB"), 0);
    EXPECT_EQ(count("EMR_RZ"), 0);
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(page->IsModified());
}

TEST_P(RecordPage, ReplacingBindsToTheReplacedRowDecliningWritesNothing) {
    const QString old = putRow("EMR_BGBLB", {{"YwyNo", "0101"}, {"ZYH", "ZY001"}, {"RuYuanCount", 1},
                                             {"BLMC", QStringLiteral("入院记录")}, {"BLNR", QByteArray("old")}});
    // A second record of the same stay is added after the one to be replaced, so it has the higher
    // number. If the page picked the newest row instead of the one with the same name, this is the
    // row it would damage.
    const QString newer = putRow("EMR_BGBLB", {{"YwyNo", "0101"}, {"ZYH", "ZY001"}, {"RuYuanCount", 1},
                                               {"BLMC", QStringLiteral("其他")}, {"BLNR", QByteArray("newer")}});
    ASSERT_GT(newer.toInt(), old.toInt());
    Tfm_EditSub* page = templatePage();
    QTest::keyClicks(page->SRichViewEdit1, "x");
    answerName(QStringLiteral("入院记录"));

    // Declining the replacement is tried first. The old content must stay and no number may be
    // returned, which leaves the page ready for another try.
    nextAnswer = ui::No;
    QString no, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    EXPECT_TRUE(no.isEmpty());
    EXPECT_EQ(value("select BLNR from EMR_BGBLB where BH = ?", {old.toInt()}).toByteArray(), QByteArray("old"));
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(sink.received.isEmpty());

    nextAnswer = ui::Yes;
    // The same page is stored again with the same name, this time confirmed. It shows that the
    // declined try left nothing behind that blocks the next one.
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    EXPECT_EQ(no, old);
    EXPECT_NE(value("select BLNR from EMR_BGBLB where BH = ?", {old.toInt()}).toByteArray(), QByteArray("old"));
    EXPECT_EQ(value("select BLNR from EMR_BGBLB where BH = ?", {newer.toInt()}).toByteArray(), QByteArray("newer"));
    // The two rows from the start are still the only ones, so the content went into the old row
    // and no third was added.
    EXPECT_EQ(count("EMR_BGBLB"), 2);
}

TEST_P(RecordPage, SavingAnOpenedRecordUpdatesThatRowOnly) {
    Tfm_EditSub* first = templatePage();
    answerName(QStringLiteral("入院记录1"));
    QString no, name, other, otherName;
    first->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    Tfm_EditSub* second = templatePage();
    answerName(QStringLiteral("入院记录2"));
    second->SaveNewRecord(gsbh, QStringLiteral("入院记录"), other, otherName);
    ASSERT_FALSE(no.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QByteArray otherBody = value("select BLNR from EMR_BGBLB where BH = ?", {other.toInt()}).toByteArray();
    const QByteArray before = value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray();
    // The two new records have already written log rows, so the save is measured as one more than
    // this count and not as a fixed number.
    const int logs = count("EMR_RZ");

    Tfm_EditSub* page = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(page->LoadRecord(no, false));
    page->show();
    // Offset 0 is just before the name, where the text from the input method is then entered. It
    // is enough to change the stored body and set the modified state.
    clickInto(page, "K-NAME", 0);
    typeThroughInputMethod(page, QStringLiteral("患者"));
    ASSERT_TRUE(page->IsModified());
    boxes->clear();
    EXPECT_TRUE(page->SaveRecord(no));
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_NE(value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray(), before);
    // The other record is of the same stay and category. Its bytes are compared unchanged, which
    // would catch an update that selects its rows by stay instead of by record number.
    EXPECT_EQ(value("select BLNR from EMR_BGBLB where BH = ?", {other.toInt()}).toByteArray(), otherBody);
    EXPECT_EQ(count("EMR_RZ"), logs + 1);
    EXPECT_EQ(value("select RZRL from EMR_RZ where CZLX = ?", {QStringLiteral("修改")}).toString(),
              QStringLiteral("住院号:ZY001 住院次数:1 的 入院记录1"));

    Tfm_EditSub* reopened = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(reopened->LoadRecord(no, false));
    EXPECT_EQ(describe(*reopened->SRichViewEdit1->document()), describe(*page->SRichViewEdit1->document()));
}

// Each save of an opened record notes the elements whose text changed since it was opened
// (or last saved): old and new text, who and when; an element taken out is noted as deleted.
TEST_P(RecordPage, SavingAnOpenedRecordNotesItsChangedElements) {
    // This name comes from mod and is expected in the history's xm column further down.
    mod->PeopleName = QStringLiteral("张三");
    Tfm_EditSub* first = templatePage();
    answerName(QStringLiteral("入院记录1"));
    QString no, name;
    first->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    ASSERT_FALSE(no.isEmpty());
    // A new record has no earlier texts.
    EXPECT_EQ(count("EMR_KeyHistory"), 0);

    Tfm_EditSub* page = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(page->LoadRecord(no, false));
    page->show();
    const QString oldName = textOf(page, "K-NAME");
    // Saving without a changed element must write no history row, even though the record itself is
    // saved again.
    EXPECT_TRUE(page->SaveRecord(no));
    EXPECT_EQ(count("EMR_KeyHistory"), 0);

    ASSERT_TRUE(page->SRichViewEdit1->document()->setItemText(itemOf(page, "K-NAME"), QStringLiteral("李四")));
    // Not saved yet: nothing noted.
    EXPECT_EQ(count("EMR_KeyHistory"), 0);
    ASSERT_TRUE(page->SaveRecord(no));
    ASSERT_EQ(count("EMR_KeyHistory"), 1);
    // The placeholder is filled with one column name per query. The highest recordid is the row
    // written last, so the same text serves after each save.
    const QString select = QStringLiteral("select %1 from EMR_KeyHistory where recordid = (select max(recordid) from EMR_KeyHistory)");
    EXPECT_EQ(value(select.arg("oldkey")).toString(), oldName);
    EXPECT_EQ(value(select.arg("newkey")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(value(select.arg("blid")).toString(), no);
    EXPECT_EQ(value(select.arg("blname")).toString(), QStringLiteral("入院记录1"));
    EXPECT_EQ(value(select.arg("zhuyuanno")).toString(), QStringLiteral("ZY001"));
    EXPECT_EQ(value(select.arg("ruyuancount")).toInt(), 1);
    EXPECT_EQ(value(select.arg("xm")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(value(select.arg("xgr")).toString(), QStringLiteral("张明"));
    // The value goes through DbValue before it is compared, so the check does not rely on how an
    // engine hands back a date.
    EXPECT_LE(qAbs(db::DbValue::toDateTime(value(select.arg("xgrq"))).secsTo(QDateTime::currentDateTime())), 120);

    // The element taken out of the body.
    const QString oldTime = textOf(page, "K-TIME");
    // The item's start and end are selected and removed directly in the body, which takes out the
    // text of the element together with its tag.
    const richtext::Item time = itemOf(page, "K-TIME");
    QTextCursor c(page->SRichViewEdit1->document()->part(richtext::Part::Body));
    c.setPosition(time.start);
    c.setPosition(time.end(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    ASSERT_TRUE(page->SaveRecord(no));
    // The count rises by one and not by two. The changed name was noted by the save before, and
    // its new text is now the basis for comparison, so just the removed element is new.
    ASSERT_EQ(count("EMR_KeyHistory"), 2);
    EXPECT_EQ(value(select.arg("oldkey")).toString(), oldTime);
    // A removed element has no new text, so this fixed wording takes its place, while the old text
    // is kept in oldkey.
    EXPECT_EQ(value(select.arg("newkey")).toString(), QStringLiteral("关键字已被删除"));
}

TEST_P(RecordPage, AHistoryThatCannotBeWrittenIsShownAndTheRecordStaysSaved) {
    Tfm_EditSub* first = templatePage();
    answerName(QStringLiteral("入院记录1"));
    QString no, name;
    first->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    ASSERT_FALSE(no.isEmpty());
    Tfm_EditSub* page = newPage(0, QStringLiteral("0101"), no);
    ASSERT_TRUE(page->LoadRecord(no, false));
    page->show();
    const QByteArray before = value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray();
    {
        // Without the table the history cannot be written. The extra block ends the query before
        // the save begins.
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("drop table EMR_KeyHistory"));
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }
    // An element has to change here, because an unchanged record would have no history to write
    // and the missing table would go unnoticed.
    ASSERT_TRUE(page->SRichViewEdit1->document()->setItemText(itemOf(page, "K-NAME"), QStringLiteral("李四")));
    boxes->clear();
    // The save still reports success: the record counts more than its history. The user sees both
    // the success box and the database error.
    EXPECT_TRUE(page->SaveRecord(no));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("保存成功！"))) << qPrintable(shownTexts().join('|'));
    bool shownError = false;
    for (const ui::BoxRequest& b : boxes->shown()) shownError = shownError || b.caption == QStringLiteral("数据库错误");
    EXPECT_TRUE(shownError) << qPrintable(shownTexts().join('|'));
    EXPECT_NE(value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray(), before);
    // The failed history must not leave a transaction open, or later work on this connection would
    // hang on it without being committed.
    EXPECT_FALSE(mod->db->MainConnection.inTransaction());
}

TEST_P(RecordPage, BasicInformationRecordWithAPictureInACellIsNotSaved) {
    const QString no = putRow("EMR_BGBLB", {{"YwyNo", "62"}, {"ZYH", "ZY001"}, {"RuYuanCount", 1},
                                            {"BLMC", QStringLiteral("基础信息")}, {"BLNR", QByteArray("old")}});
    Tfm_EditSub* page = newPage(0, QStringLiteral("62"), no);
    // The body is built by hand without loading the record, because the refusal depends on what
    // the page holds and not on the stored "old".
    richtext::Document& doc = *page->SRichViewEdit1->document();
    QTextCursor c(doc.part(richtext::Part::Body));
    QTextTable* table = doc.insertTable(c, 1, 2);
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QImage image(4, 4, QImage::Format_RGB32);
    // A tiny picture of one colour is enough, since its being in the cell is what counts. It goes
    // into the second cell, so a check of the first cell alone would miss it.
    image.fill(Qt::blue);
    doc.insertPicture(cell, image, QStringLiteral(".BMP"));
    boxes->clear();
    EXPECT_FALSE(page->SaveRecord(no));
    // One message is shown and nothing is written: the row keeps its old bytes, the page stays
    // modified and the main window hears nothing.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("基础信息数据组内暂不支持插入表格或图片")});
    EXPECT_EQ(value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray(), QByteArray("old"));
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(sink.received.isEmpty());

    // Without the picture it saves and has the data groups rebuilt.
    QTextCursor pic = table->cellAt(0, 1).firstCursorPosition();
    // A picture takes up one character in the text, so selecting one character and removing it
    // leaves the cell empty.
    pic.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    pic.removeSelectedText();
    EXPECT_TRUE(page->SaveRecord(no));
    EXPECT_NE(value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray(), QByteArray("old"));
    // The sink holds one message from two save attempts, so the refused one sent none. Category 62
    // asks for a refresh of the data groups here.
    EXPECT_EQ(sink.received, QList<int>{WM_EMR_REFRESHDATAGROUPS});
}

TEST_P(RecordPage, LineWrapModeFollowsTheSettings) {
    // No setting and 0 both let lines break anywhere. The value 1 turns this off, and so does 7,
    // which stands for an arbitrary value other than 0.
    struct Case {
        std::optional<int> mode;
        bool anywhere;
    } cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode.value() : -1);
        db::Query q(&mod->db->MainConnection);
        // The table is emptied before each case, so the row of the case before cannot decide this
        // one and the case without a setting really has none.
        q.setSql(QStringLiteral("delete from Emr_GConfig"));
        ASSERT_TRUE(q.exec());
        if (c.mode) putRow("Emr_GConfig", {{"ID", 1}, {"LINEWRAPMODE", *c.mode}});
        // The page is created after the setting is written, as each case needs one that starts
        // under its own mode.
        Tfm_EditSub* page = newPage(1, QStringLiteral("0101"), gsbh);
        ASSERT_TRUE(page->LoadTemplate(gsbh));  // a loaded body keeps the mode
        EXPECT_EQ(page->SRichViewEdit1->document()->wrapsAnywhere(), c.anywhere);
    }
}

TEST_P(RecordPage, ZoomAndFontListsApplyTheirItems) {
    Tfm_EditSub* page = templatePage();
    // The fit modes carry -1 as their percentage because the real one depends on the size of the
    // window. The check below leaves it out for them.
    struct Case {
        int index;
        richtext::PageView::ZoomMode mode;
        double percent;
    } cases[] = {{1, richtext::PageView::CustomZoom, 50}, {7, richtext::PageView::PageWidth, -1},
                 {8, richtext::PageView::FullPage, -1}};
    for (const Case& c : cases) {
        zoom.setCurrentIndex(c.index);
        // ZoomChange takes the zoom from the list's present entry, so the entry has to be chosen
        // before the call.
        page->ZoomChange();
        EXPECT_EQ(page->SRichViewEdit1->zoomMode(), c.mode);
        if (c.percent > 0) {
            EXPECT_EQ(page->SRichViewEdit1->zoomPercent(), c.percent);
        }
    }
    // A text that is no number is zoom 0, the view's smallest.
    zoom.setItemText(2, QStringLiteral("很大"));
    zoom.setCurrentIndex(2);
    page->ZoomChange();
    EXPECT_EQ(page->SRichViewEdit1->zoomMode(), richtext::PageView::CustomZoom);
    EXPECT_EQ(page->SRichViewEdit1->zoomPercent(), 10);

    // A size that is no number is 10 pt; a font of the list is applied to the text typed next.
    fontSize.setEditText(QStringLiteral("大"));
    page->FontSizeChange();
    fontName.setCurrentIndex(1);
    page->FontNameChange();
    // The fonts are set without a selection, so they have nothing to change yet. A letter is
    // typed, and the style of the item at the caret shows what was applied.
    QTest::keyClicks(page->SRichViewEdit1, "w");
    const richtext::TextStyle& typed =
        page->SRichViewEdit1->document()->styles().textStyle(page->SRichViewEdit1->caretItem().styleNo);
    EXPECT_EQ(typed.pointSize, 10);
    EXPECT_EQ(typed.fontFamily, QStringLiteral("黑体"));
}

// A basic-information record whose one-cell table is tagged with a data group: saving
// collects the cell into the stay's data groups, opening another such record fills them in.
TEST_P(RecordPage, BasicInformationTablesCarryTheStaysDataGroups) {
    // The UID is the link between the table and its group: a table tagged ZU01 holds the content
    // of the data group Z.01.
    putRow("Emr_DataGroup", {{"EMR_DataGroupID", "Z.01"}, {"EMR_DataGroup", QStringLiteral("测试组")}, {"UID", "ZU01"}});
    // Stores such a record directly in the database. Each text becomes an item of its own in the
    // single cell, tagged P0, P1 and so on, so the number of texts is also the number of items.
    auto record = [&](const QStringList& texts) {
        richtext::Document body;
        QTextCursor c(body.part(richtext::Part::Body));
        body.insertText(c, QStringLiteral("基本信息"), 0);
        c.insertBlock();
        QTextTable* table = body.insertTable(c, 1, 1, {}, QStringLiteral("ZU01"));
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        for (int i = 0; i < texts.size(); ++i) body.insertText(cell, texts[i], 0, QStringLiteral("P%1").arg(i));
        TDoc sidecar;
        EXPECT_TRUE(sidecar.BuildXml());
        return putRow("EMR_BGBLB", {{"YwyNo", "62"}, {"ZYH", "ZY001"}, {"RuYuanCount", 1},
                                    {"BLMC", QStringLiteral("基础信息")}, {"BLNR", richtext::StoredForm::save(body)},
                                    {"ZSK", sidecar.SidecarBytes()}});
    };
    // Depth 1 means an item inside a table cell, which leaves out the heading above the table.
    // Items of length 0 are skipped, so an empty cell gives an empty list.
    auto cellTexts = [](Tfm_EditSub* page) {
        QStringList out;
        page->SRichViewEdit1->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
            if (it.depth == 1 && it.length > 0) out << page->SRichViewEdit1->document()->itemText(it);
        });
        return out;
    };
    const QString first = record({"old"});
    Tfm_EditSub* page = newPage(0, QStringLiteral("62"), first);
    ASSERT_TRUE(page->LoadRecord(first, false));
    // The stay has no data groups yet, so opening emptied the cell.
    EXPECT_EQ(cellTexts(page), QStringList{});
    richtext::Document& doc = *page->SRichViewEdit1->document();
    richtext::Item table;
    doc.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Table) table = it;
    });
    ASSERT_TRUE(table.isValid());
    QTextCursor cell = doc.table(table)->cellAt(0, 0).firstCursorPosition();
    // Two separate items are written instead of one text "ab", because the pieces are collected
    // one by one.
    doc.insertText(cell, "a", 0, "P0");
    doc.insertText(cell, "b", 0, "P1");
    ASSERT_TRUE(page->SaveRecord(first));
    // Each item is followed by a comma, including the last, so "a" and "b" are stored as "a,b,".
    // Opening splits them again at these places.
    EXPECT_TRUE(value("select DataGroupXML from EMR_DataGroupInfo where ZhuYuanNo = 'ZY001'")
                    .toString()
                    .contains(QStringLiteral("a,b,")));

    // The second record has three texts of its own, but the stay's group holds two. The cell must
    // then show just a and b, so the group's content replaces the old one and is not mixed with
    // it.
    const QString second = record({"x", "y", "z"});
    Tfm_EditSub* other = newPage(0, QStringLiteral("62"), second);
    ASSERT_TRUE(other->LoadRecord(second, false));
    EXPECT_EQ(cellTexts(other), (QStringList{"a", "b"}));
    // The cell was changed while opening, but by the program and not by the user, so the record
    // counts as unmodified.
    EXPECT_FALSE(other->IsModified());
}

TEST_P(RecordPage, RevisionKeepsTheOldTextMarkedAndTracesWhoChangedIt) {
    Tfm_EditSub* page = templatePage();
    int asked = 0;
    // Plays the user in the revision box. The new text is written into the request itself, and
    // that is how the page receives it. Other boxes are just confirmed and not counted.
    boxes->setAnswerer([&](ui::BoxRequest& r) {
        if (r.kind != ui::BoxKind::Input) return int(ui::Ok);
        ++asked;
        // The box must offer the selected text as its starting value. With anything else it is
        // cancelled, so no revision is made and the checks below fail.
        if (r.value1 != QStringLiteral("选择")) return int(ui::Cancel);
        r.value1 = QStringLiteral("新值");
        return int(ui::Ok);
    });
    // Without a selection there is nothing to revise, so the user must not be asked at all.
    page->ReviseRecord();  // nothing selected
    EXPECT_EQ(asked, 0);

    const richtext::Item fix = itemOf(page, "K-FIX");
    page->SRichViewEdit1->select(fix, 0, fix, fix.length);
    page->ReviseRecord();
    EXPECT_EQ(asked, 1);
    // After the revision the caret stands in the new text. That is how the test gets at its item,
    // and at the hint that links it to the trace row.
    const richtext::Item inserted = page->SRichViewEdit1->caretItem();
    richtext::Document& doc = *page->SRichViewEdit1->document();
    EXPECT_EQ(doc.itemText(inserted), QStringLiteral("新值"));
    // The old text stays in the body under its own tag. It is marked by a special font name and
    // red colour, so the tag still finds the old text and not the new one.
    EXPECT_EQ(doc.styles().textStyle(itemOf(page, "K-FIX").styleNo).fontFamily, QStringLiteral("OLDTRACE"));
    EXPECT_EQ(doc.styles().textStyle(itemOf(page, "K-FIX").styleNo).color, QColor(255, 0, 0));
    // The hint of the new text is the key of its trace row, so the row can be looked up from the
    // body alone. It holds both the doctor's and the patient's name.
    EXPECT_EQ(value("select docname from EMR_Trace where gdui = ?", {inserted.hint}).toString(), QStringLiteral("张明"));
    EXPECT_EQ(value("select brname from EMR_Trace where gdui = ?", {inserted.hint}).toString(), QStringLiteral("张三"));
    EXPECT_EQ(count("EMR_Trace"), 1);

    // The hint names who revised the text; a hint that is no revision shows nothing.
    QString shown = inserted.hint;
    // The second argument is filled in by the call. The key goes in as the hint, and a readable
    // text with the name and the date comes out for display.
    page->SRichViewEdit1ItemHint(inserted.hint, &shown);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("张明 ") + QDate::currentDate().toString("yyyy-MM-dd")))
        << qPrintable(shown);
    shown = QStringLiteral("别的提示");
    page->SRichViewEdit1ItemHint(shown, &shown);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(RecordPage, DiagnosisCodeGoesSixCellsRightInTheDiagnosisTablesOnly) {
    // The tables at positions 14, 15 and 16 take the code, and 13 and 17 check the borders on both
    // sides. Within a table the columns 0 and 1 are tried as valid starts and column 2 as a wrong
    // one.
    struct Case {
        int tableIndex;
        int column;
        bool placed;
    } cases[] = {{14, 0, true}, {15, 1, true}, {16, 0, true}, {13, 0, false}, {17, 0, false}, {14, 2, false}};
    for (const Case& c : cases) {
        // Joins both numbers into one for the failure message: table 14 with column 2 reads as
        // 142.
        SCOPED_TRACE(c.tableIndex * 10 + c.column);
        Tfm_EditSub* page = newPage(1, QStringLiteral("0101"), gsbh);
        richtext::Document& doc = *page->SRichViewEdit1->document();
        // Paragraphs before the table until it is the wanted item of the body.
        auto build = [&](int paragraphs) {
            doc.clear();
            QTextCursor cur(doc.part(richtext::Part::Body));
            for (int i = 0; i < paragraphs; ++i) {
                doc.insertText(cur, QStringLiteral("第%1行").arg(i), 0);
                cur.insertBlock();
            }
            // Eight columns fit the largest valid case: from column 1, six to the right is column
            // 7, the last one.
            QTextTable* t = doc.insertTable(cur, 2, 8);
            for (int col = 0; col < 8; ++col) {
                QTextCursor cell = t->cellAt(1, col).firstCursorPosition();
                doc.insertText(cell, QStringLiteral("格%1").arg(col), 0);
            }
            richtext::Item table;
            doc.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
                if (it.kind == richtext::ItemKind::Table) table = it;
            });
            return table;
        };
        // A first build without paragraphs shows which position the table has by itself. The rest
        // is then filled with paragraphs, each moving the table on by one, and the assertion below
        // confirms that the sum is right.
        const int offset = build(0).index;
        const richtext::Item table = build(c.tableIndex - offset);
        ASSERT_EQ(table.index, c.tableIndex);
        QTextCursor caret = doc.table(table)->cellAt(1, c.column).lastCursorPosition();
        page->SRichViewEdit1->setTextCursor(caret);
        page->PlaceDiagnosisCode(QStringLiteral("J18.9"));
        // For the case starting in column 2 the target would be column 8, which does not exist in
        // a table of eight. The check for unplaced codes therefore accepts an empty result, and
        // otherwise expects the cell's own text unchanged.
        const std::vector<richtext::Item> target = doc.cellItems(table, 1, c.column + 6);
        if (c.placed) {
            ASSERT_FALSE(target.empty());
            EXPECT_EQ(doc.itemText(target.front()), QStringLiteral("J18.9"));
        } else if (!target.empty()) {
            EXPECT_EQ(doc.itemText(target.front()), QStringLiteral("格%1").arg(c.column + 6));
        }
    }
}

TEST_P(RecordPage, FontListsFollowTheCaretsStyle) {
    Tfm_EditSub* page = templatePage();
    richtext::Document& doc = *page->SRichViewEdit1->document();
    // A copy of the basic style is changed and added as a new one, so the existing text in style 0
    // keeps its look.
    richtext::TextStyle hei = doc.styles().textStyle(0);
    hei.fontFamily = QStringLiteral("黑体");
    hei.pointSize = 16;
    const int style = doc.styles().appendTextStyle(hei);
    QTextCursor c(doc.part(richtext::Part::Body));
    c.movePosition(QTextCursor::End);
    doc.insertText(c, QStringLiteral("黑体字"), style);
    // Inserting the text has marked the page as modified. It is reset here, so that the last check
    // speaks just of moving the caret.
    page->SRichViewEdit1->setModified(false);
    // Moving the caret updates both lists to the style found there. Those lists also apply fonts
    // when changed, so the update must not be taken for a choice by the user, which would change
    // the document.
    page->SRichViewEdit1->setTextCursor(c);
    EXPECT_EQ(fontName.currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(fontSize.currentText(), QStringLiteral("16"));
    // Following the caret applies nothing.
    EXPECT_FALSE(page->IsModified());
}

TEST_P(RecordPage, SelectionStoredAsADataGroupIsInsertedFromTheMenu) {
    Tfm_EditSub* page = templatePage();
    richtext::Document& doc = *page->SRichViewEdit1->document();
    // Finds an entry by its visible text and gives null if there is none, which the tests check
    // before they trigger it.
    auto action = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    };
    QAction* complaint = action(page->SaveDataGroupMenu, QStringLiteral("主诉"));
    ASSERT_NE(complaint, nullptr);
    EXPECT_EQ(page->SaveDataGroupMenu->actions().size(), 9);

    boxes->clear();
    complaint->trigger();  // nothing selected
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("未选中任何内容，不能存为数据组")});
    EXPECT_EQ(count("EMR_DataGroupInfo"), 0);

    QTextCursor c(doc.part(richtext::Part::Body));
    c.movePosition(QTextCursor::End);
    doc.insertText(c, QStringLiteral("咳嗽"), 0);
    // Selects the two characters just inserted by going back from the end with the anchor left in
    // place.
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
    page->SRichViewEdit1->setTextCursor(c);
    boxes->clear();
    complaint->trigger();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("存为数据组成功！")});
    EXPECT_EQ(sink.received, QList<int>{WM_EMR_REFRESHDATAGROUPS});
    // The stored text has a comma after the piece, the same form that saving a table's cell
    // produces.
    EXPECT_TRUE(value("select DataGroupXML from EMR_DataGroupInfo where ZhuYuanNo = 'ZY001'")
                    .toString()
                    .contains(QStringLiteral("咳嗽,")));

    // "引用数据组" lists the main window's data-group tree and inserts the text without its comma.
    QTreeWidget groups;
    auto* node = new QTreeWidgetItem(&groups, {QStringLiteral("主诉")});
    node->setData(0, Qt::UserRole, QStringLiteral("S.01"));
    page->SetDataGroupTree(&groups);
    // The submenus are filled when the menu is about to open, so this handler has to run before an
    // entry can be looked up.
    page->AdvPopupMenu1Popup();
    QAction* insert = action(page->InsertDataGroupMenu, QStringLiteral("主诉"));
    ASSERT_NE(insert, nullptr);
    // Moving without keeping the anchor clears the selection. Otherwise the insertion would
    // replace the selected text and the doubled ending below could not arise.
    c.movePosition(QTextCursor::End);
    page->SRichViewEdit1->setTextCursor(c);
    insert->trigger();
    // The first 咳嗽 was typed in by the test and the second comes from the menu. They stand side by
    // side, so the comma from the stored form was removed.
    EXPECT_TRUE(doc.part(richtext::Part::Body)->toPlainText().endsWith(QStringLiteral("咳嗽咳嗽")));
    // No typical case chosen in the main window: its submenu stays empty.
    QTreeWidget cases;
    page->SetTypicalCaseTree(&cases);
    page->AdvPopupMenu1Popup();
    EXPECT_TRUE(page->InsertTypicalCaseMenu->actions().isEmpty());
}

TEST_P(RecordPage, TypingAfterProtectedTextIsUnprotected) {
    Tfm_EditSub* page = templatePage();
    richtext::Document& doc = *page->SRichViewEdit1->document();
    richtext::TextStyle locked = doc.styles().textStyle(0);
    locked.protectModify = true;
    locked.protectDelete = true;
    const int style = doc.styles().appendTextStyle(locked);
    QTextCursor c(doc.part(richtext::Part::Body));
    c.movePosition(QTextCursor::End);
    doc.insertText(c, QStringLiteral("签名"), style);
    // The caret stands right behind the protected text, where typing would normally carry on in
    // the same style. The new letter would then be locked against its own author.
    page->SRichViewEdit1->setTextCursor(c);
    QTest::keyClicks(page->SRichViewEdit1, "q");
    const richtext::TextStyle& typed = doc.styles().textStyle(page->SRichViewEdit1->caretItem().styleNo);
    // The letter is an item of its own, so the protected text in front of it has been neither
    // extended nor changed.
    EXPECT_EQ(doc.itemText(page->SRichViewEdit1->caretItem()), QStringLiteral("q"));
    EXPECT_FALSE(typed.protectModify);
    EXPECT_FALSE(typed.protectDelete);
}

// Runs the cases of this fixture on both engines. The two fixtures below are classes of their own
// so that each can be tied to a single engine.
EMR_DOC_BOTH_ENGINES(RecordPage);

// Another workstation stores a record of the same stay and category while this page's
// store is under way: the page keeps the row it wrote, not the newest of the stay.
class RecordPageTwoWriters : public RecordPage {};

TEST_P(RecordPageTwoWriters, EachKeepsItsOwnRow) {
    // A record with the same name must exist, because it makes the page ask whether to replace it.
    // That question is the moment in which the other workstation writes.
    const QString replaced = putRow("EMR_BGBLB", {{"YwyNo", "0101"}, {"ZYH", "ZY001"}, {"RuYuanCount", 1},
                                                  {"BLMC", QStringLiteral("入院记录1")}, {"BLNR", QByteArray("old")}});
    // A connection of its own with the same parameters acts as the second workstation, since the
    // same connection would share the page's transaction.
    db::Connection otherStation;
    ASSERT_TRUE(otherStation.open(mod->db->MainConnection.params())) << qPrintable(otherStation.lastError());
    QString theirs;
    boxes->setAnswerer([&](ui::BoxRequest& r) {
        // The replace question comes while the page's transaction is open.
        if (r.kind == ui::BoxKind::YesNo && theirs.isEmpty()) {
            db::Query q(&otherStation);
            // The condition is never true, so the query returns no rows but still supplies the
            // columns that append and post need for a new row.
            q.setSql(QStringLiteral("select * from EMR_BGBLB where 1 = 2"));
            EXPECT_TRUE(q.open() && q.append());
            q.setValue("YwyNo", "0101");
            q.setValue("ZYH", "ZY001");
            q.setValue("RuYuanCount", 1);
            q.setValue("BLMC", QStringLiteral("病程记录"));
            EXPECT_TRUE(q.post()) << qPrintable(q.lastError());
            theirs = q.lastInsertKey().toString();
            return int(ui::Yes);
        }
        return int(ui::Ok);
    });
    Tfm_EditSub* page = templatePage();
    answerName(QStringLiteral("入院记录1"));
    QString mine, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), mine, name);
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(mine, replaced);
    // The other station's row has the higher number. A page that asked for the newest row of the
    // stay after storing would have picked that one, so this makes sure the test really covers the
    // case.
    EXPECT_GT(theirs.toInt(), mine.toInt());
    EXPECT_EQ(value("select blmc from EMR_BGBLB where BH = ?", {mine.toInt()}).toString(), QStringLiteral("入院记录1"));
    EXPECT_NE(value("select BLNR from EMR_BGBLB where BH = ?", {mine.toInt()}).toByteArray(), QByteArray("old"));
    // The other row keeps its own name, and the count below shows two rows: the replaced one and
    // the one added by the other station.
    EXPECT_EQ(value("select blmc from EMR_BGBLB where BH = ?", {theirs.toInt()}).toString(),
              QStringLiteral("病程记录"));
    EXPECT_EQ(count("EMR_BGBLB"), 2);
}

// SQLite lets one writer at a time in, so the case exists only on the server.
INSTANTIATE_TEST_SUITE_P(Engines, RecordPageTwoWriters, ::testing::Values(db::Engine::Postgres),
                         [](const auto&) { return std::string("Postgres"); });

// The commit of a new record fails (another program reads the file and holds it): no
// success is shown before the commit, the error says why, and the page stays modified.
class RecordPageCommitFails : public RecordPage {};

TEST_P(RecordPageCommitFails, ShowsNoSuccessAndKeepsThePageModified) {
    db::Connection reader;
    ASSERT_TRUE(reader.open(mod->db->MainConnection.params())) << qPrintable(reader.lastError());
    db::Query hold(&reader);
    // In SQLite a plain BEGIN takes no lock yet. The read that follows takes a shared one, and the
    // open transaction holds it, so another connection can prepare its changes but cannot commit
    // them.
    hold.setSql(QStringLiteral("BEGIN"));  // a plain read transaction, as another program's
    ASSERT_TRUE(hold.exec());
    db::Query read(&reader);
    read.setSql(QStringLiteral("select count(*) from EMR_BGBLB"));
    ASSERT_TRUE(read.open());

    Tfm_EditSub* page = templatePage();
    QTest::keyClicks(page->SRichViewEdit1, "x");
    answerName(QStringLiteral("入院记录1"));
    boxes->clear();
    QString no, name;
    page->SaveNewRecord(gsbh, QStringLiteral("入院记录"), no, name);
    EXPECT_TRUE(no.isEmpty());
    // One box in total means that the error is the only thing the user sees. A success box shown
    // before the commit would make it two.
    ASSERT_EQ(shownTexts().size(), 1) << qPrintable(shownTexts().join(QLatin1Char('|')));
    // Just the beginning is compared, because the text after the line break is the detail of the
    // error and may vary.
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("数据库忙，未能保存，请稍后再试。\n")));
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(sink.received.isEmpty());

    // The reader's query is closed and its transaction ended before the table is counted, so the
    // count is taken with the lock gone.
    read.close();
    db::Query end(&reader);
    end.setSql(QStringLiteral("ROLLBACK"));
    ASSERT_TRUE(end.exec());
    // The new row was written inside the failed transaction and must be gone with it. A row left
    // behind would be a record the page knows nothing about.
    EXPECT_EQ(count("EMR_BGBLB"), 0);
}

// Runs on SQLite alone, where a reader's lock on the file can stop another connection's commit. On
// PostgreSQL a plain reader does not block writers, so the failure would not occur this way.
INSTANTIATE_TEST_SUITE_P(Engines, RecordPageCommitFails, ::testing::Values(db::Engine::Sqlite),
                         [](const auto&) { return std::string("Sqlite"); });

}  // namespace
