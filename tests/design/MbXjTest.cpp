// The template designer on both engines: the page-number style read from and saved to
// Sort and painted on paper, the close question, the zoom list, binding a table to a data
// group, header and footer marks, the stored form as a file, and the rulers.
#include "design/TFm_MbXj.h"

#include "document/Tfm_datagroupset.h"
#include "editor/CEmr.h"
#include "editor/Tfm_EditSub.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageBackground.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TableEditing.h"
#include "tests/document/DocTestBase.h"
#include "tests/print/PdfText.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <QToolButton>

namespace {

using namespace doctest;

// The tests open the designer TFm_MbXj on templates written to the database beforehand, work it
// through its actions, keys and view, and check the stored result by reopening the template or
// making a record from it. putTemplate builds and saves a body without the designer, and open then
// loads it into the one window the fixture owns. Dialogs are answered by replaceable runners and
// choosers that outlive a single test, so TearDown destroys the window and puts the hooks back
// before the base class cleans up.
class MbXj : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        mod->person.XM = QStringLiteral("张明");
        mod->person.GZKH = QStringLiteral("1001");
        // Print dialogs are accepted without being shown, so printing never waits for a user.
        printing::DocumentPrinter::setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    }
    void TearDown() override {
        form.reset();
        // The runners set by tests capture local variables by reference; left in place, they would
        // refer to variables that ended with the test body.
        richtext::CommandDialogs::setDialogRunner(nullptr);
        richtext::CommandDialogs::setFileChooser(nullptr);
        printing::DocumentPrinter::setDialogRunner({});
        EngineDocTest::TearDown();
    }

    // A template of `pages` pages ("甲", "乙", ...), each on a page of its own.
    QString putTemplate(const QVariant& sort, int pages = 1, const QString& category = QStringLiteral("0101")) {
        const QString no = putRow("Emr_BlGSNew", {{"GsMc", QStringLiteral("入院记录")}, {"Sort", sort},
                                                  {"YWHDNO", category}});
        richtext::PageView designer;
        richtext::Document& d = *designer.document();
        QTextCursor c(d.part(richtext::Part::Body));
        const QString names = QStringLiteral("甲乙丙丁戊");
        for (int i = 0; i < pages; ++i) {
            // A break goes before each page except the first: three pages take two breaks.
            if (i > 0) d.insertBreak(c);
            d.insertText(c, names.mid(i, 1), 0);
        }
        TDoc doc;
        // A function that returns a value cannot use ASSERT, so a failed save is recorded here and
        // the number is returned all the same.
        EXPECT_TRUE(doc.SaveTemplate(designer, no));
        return no;
    }

    // Opening again builds the new window and then destroys the old one, so a pointer from an
    // earlier call is dead afterwards. Events are processed once so that showing and layout are
    // done before a test looks at the window.
    TFm_MbXj* open(const QString& key, int mode = TFm_MbXj::Template) {
        form = std::make_unique<TFm_MbXj>(nullptr, key, mode);
        form->resize(1000, 700);
        form->show();
        QCoreApplication::processEvents();
        return form.get();
    }

    // The key is bound as a number, so its text form plays no part in the comparison.
    QVariant sortOf(const QString& no) { return value("select Sort from Emr_BlGSNew where GSBH = ?", {no.toInt()}); }

    // The first page printed to PDF, without white space.
    QString firstPrintedPage() {
        const QString pdf = folder + QStringLiteral("/design.pdf");
        printing::PrintRequest where;
        where.pdfFile = pdf;
        const printing::PrintResult r = form->PrintDesign(where);
        EXPECT_TRUE(r.ok) << qPrintable(r.message);
        const QStringList pages = pdftext::pages(pdf);
        // No pages gives an empty text, which fails the caller's comparison instead of reading
        // past the list.
        return pages.isEmpty() ? QString() : pdftext::squeezed(pages.first());
    }

    std::unique_ptr<TFm_MbXj> form;
};

// Sort 2 ticks N47 and prints total and page, Sort 1 ticks N48 and prints the page alone; 0, null
// and an unknown 7 tick and print nothing.
TEST_P(MbXj, SortSetsTheCheckMarksAndThePrintedPageNumbers) {
    if (!pdftext::available()) GTEST_SKIP() << "pdftotext is not installed";
    struct Case {
        QVariant sort;
        bool total, page;
        QString foot;  // at the foot of page 1
    };
    const Case cases[] = {
        {2, true, false, QStringLiteral("共3页第1页")},
        {1, false, true, QStringLiteral("第1页")},
        {0, false, false, QString()},
        {QVariant(QMetaType::fromType<int>()), false, false, QString()},
        {7, false, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort.toString().toStdString());
        TFm_MbXj* f = open(putTemplate(c.sort, 3));
        EXPECT_EQ(f->N47->isChecked(), c.total);
        EXPECT_EQ(f->N48->isChecked(), c.page);
        // The total in the foot comes from the real page count, so the body must have been laid
        // out as three pages first.
        ASSERT_EQ(f->SRichViewEdit1->document()->pageCount(), 3);
        const QString printed = firstPrintedPage();
        EXPECT_TRUE(printed.startsWith(QStringLiteral("甲"))) << qPrintable(printed);
        // With the page's own letter taken off, the rest is the foot: "甲共3页第1页" leaves "共3页第1页",
        // and a page without numbers leaves nothing.
        EXPECT_EQ(printed.mid(1), c.foot);
        // Neither loading nor printing may count as a change, or closing would ask about saving.
        EXPECT_FALSE(f->SRichViewEdit1->isModified());
    }
    // The three spaces between the two parts.
    EXPECT_EQ(CEmr::PageNumberText(2, 1, 3), QStringLiteral("共 3 页   第 1 页"));
}

// The two style entries exclude each other: triggering N48 on a template with Sort 2 unticks N47
// and sets the style to 1. The database follows only when the design is saved.
TEST_P(MbXj, ThePageNumberStyleIsSavedOnlyWithTheBody) {
    const QString no = putTemplate(2);
    TFm_MbXj* f = open(no);
    ASSERT_TRUE(f->N48->isEnabled());
    f->N48->trigger();
    EXPECT_FALSE(f->N47->isChecked());
    EXPECT_TRUE(f->N48->isChecked());
    EXPECT_EQ(f->PageNumberStyle, 1);
    ASSERT_TRUE(f->SaveDesign());
    EXPECT_EQ(sortOf(no).toInt(), 1);

    // A body that cannot be saved leaves Sort and the modified window as they were.
    f->N47->trigger();
    QTest::keyClicks(f->SRichViewEdit1, "x");
    // Without the codec library the body cannot be stored, which makes SaveDesign fail.
    f->Doc()->CodecLibrary.reset();
    boxes->clear();
    EXPECT_FALSE(f->SaveDesign());
    EXPECT_FALSE(shownTexts().isEmpty());
    EXPECT_EQ(sortOf(no).toInt(), 1);
    EXPECT_TRUE(f->SRichViewEdit1->isModified());
}

TEST_P(MbXj, ClosingAsksOnlyAfterAChange) {
    TFm_MbXj* f = open(putTemplate(0));
    f->reject();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(f->isVisible());

    f = open(putTemplate(0));
    QTest::keyClicks(f->SRichViewEdit1, "x");
    // The answer No must keep the window open with its change; Yes then lets it go.
    nextAnswer = ui::No;
    f->reject();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板没有保存，确定退出?")});
    EXPECT_TRUE(f->isVisible());
    nextAnswer = ui::Yes;
    // This time the window is closed by close() instead of reject(), so both ways out are used.
    f->close();
    EXPECT_FALSE(f->isVisible());
}

// The link works both ways: a zoom set on the view selects its entry, and an entry chosen in the
// list sets the view.
TEST_P(MbXj, TheZoomListFollowsTheView) {
    TFm_MbXj* f = open(putTemplate(0));
    EXPECT_EQ(f->cmbZoom->currentText(), QStringLiteral("100"));
    f->SRichViewEdit1->setZoomPercent(150);
    EXPECT_EQ(f->cmbZoom->currentText(), QStringLiteral("150"));
    f->SRichViewEdit1->setZoomPercent(120);
    // 120 is not in the list, so nothing is selected, and clearing the selection must not change
    // the view's zoom in turn.
    EXPECT_EQ(f->cmbZoom->currentIndex(), -1);
    EXPECT_EQ(f->SRichViewEdit1->zoomPercent(), 120);
    f->cmbZoom->setCurrentIndex(f->cmbZoom->findText(QStringLiteral("页宽")));
    EXPECT_EQ(f->SRichViewEdit1->zoomMode(), richtext::PageView::PageWidth);
    f->cmbZoom->setCurrentIndex(f->cmbZoom->findText(QStringLiteral("满屏")));
    EXPECT_EQ(f->SRichViewEdit1->zoomMode(), richtext::PageView::FullPage);
    f->cmbZoom->setCurrentIndex(f->cmbZoom->findText(QStringLiteral("50")));
    EXPECT_EQ(f->SRichViewEdit1->zoomPercent(), 50);
    // The administration form has none.
    TFm_MbXj admin(nullptr, f->DesignKey, TFm_MbXj::Template, TFm_MbXj::Options::Administration());
    // With the administration options the pointer is null, so code that uses cmbZoom has to allow
    // for that.
    EXPECT_EQ(admin.cmbZoom, nullptr);
}

// The table's tag is the group's UID, which a basic-information record made from the
// template fills from the stay's data groups.
TEST_P(MbXj, ATableBoundToADataGroupIsFilledInARecord) {
    // The group has three identities here: the picker finds it by its name, the table is tagged
    // with its UID ZU01, and the stay's text is stored under Z.01.
    putRow("Emr_DataGroup", {{"EMR_DataGroupID", "Z.01"}, {"EMR_DataGroup", QStringLiteral("测试组")}, {"UID", "ZU01"},
                             {"IsUse", 1}});
    // The category is the same 62 that the record page is opened with below.
    const QString no = putTemplate(0, 1, QStringLiteral("62"));
    TFm_MbXj* f = open(no);
    int pickers = 0;
    // Stands in for the user: it searches by name, takes the first row and confirms, in that
    // order. Any other dialog is rejected, and the count shows whether the picker came up at all.
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        auto* picker = qobject_cast<Tfm_datagroupset*>(&d);
        if (!picker) return int(QDialog::Rejected);
        ++pickers;
        picker->AdvEdit1->setText(QStringLiteral("测试组"));
        picker->suiButton7Click();
        picker->DBGridEh->setCurrentCell(0, 0);
        picker->btn_okClick();
        return picker->result();
    });
    // In plain text nothing happens.
    f->SaveAsDataGroup();
    EXPECT_EQ(pickers, 0);
    EXPECT_TRUE(shownTexts().isEmpty());

    richtext::Document& d = *f->SRichViewEdit1->document();
    QTextCursor c(d.part(richtext::Part::Body));
    c.movePosition(QTextCursor::End);
    // The table gets a paragraph of its own after the template's letter.
    c.insertBlock();
    QTextTable* table = d.insertTable(c, 1, 1);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    d.insertText(cell, QStringLiteral("旧"), 0, QStringLiteral("P0"));
    // The command takes the table from the caret, so the caret has to be inside the cell before it
    // runs.
    f->SRichViewEdit1->setTextCursor(cell);
    f->SaveAsDataGroup();
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("设置成功")});
    richtext::Item tagged;
    // The body holds a single table, so the item kept by the walk is the one just bound.
    d.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Table) tagged = it;
    });
    EXPECT_EQ(tagged.tag, QStringLiteral("ZU01"));
    ASSERT_TRUE(f->SaveDesign());

    mod->ZhuYuanNo = QStringLiteral("ZY001");
    mod->RuYuanCount = QStringLiteral("1");
    TDoc stay;
    stay.SetPatient(mod->ZhuYuanNo, mod->RuYuanCount);
    stay.SetDataGroupText(QStringLiteral("Z.01"), QStringLiteral("新,"));
    // The record page has a TDoc of its own, so the stay's text must be stored before the page
    // loads the template.
    ASSERT_TRUE(stay.StorePatientDataGroups());
    // The lists and the sink are declared before the page, so they are destroyed after it and stay
    // valid for its whole life.
    QComboBox zoom, size, name;
    QObject sink;
    Tfm_EditSub page(nullptr, &zoom, &size, &name, 1, QStringLiteral("62"), no, &sink);
    page.Doc()->SetPatient(mod->ZhuYuanNo, mod->RuYuanCount);
    ASSERT_TRUE(page.LoadTemplate(no));
    QStringList cells;
    page.SRichViewEdit1->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        // Depth 1 selects what lies inside the table. The old text must be gone, and the stored
        // "新," appears without its comma.
        if (it.depth == 1 && it.length > 0) cells << page.SRichViewEdit1->document()->itemText(it);
    });
    EXPECT_EQ(cells, QStringList{QStringLiteral("新")});
}

// What the designer types after a data-field element stays the template's own text: a
// record made from the template fills the element and keeps the label.
TEST_P(MbXj, TextTypedAfterADataFieldStaysOutsideIt) {
    // putTemplate writes plain letters only, so this body, with a label and a data-field element,
    // is put together by hand.
    const QString no = putRow("Emr_BlGSNew", {{"GsMc", QStringLiteral("入院记录")}, {"YWHDNO", QStringLiteral("0101")}});
    {
        richtext::PageView designer;
        richtext::Document& d = *designer.document();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, QStringLiteral("姓名："), 0);
        d.insertText(c, QStringLiteral("病人姓名"), 1, QStringLiteral("K-NAME"));
        TDoc doc;
        TDocKey name;
        // The GUID equals the tag on the text inserted above; that is what ties the visible
        // element to its key. The key has to be added before the template is saved.
        name.GUID = QStringLiteral("K-NAME");
        name.kind = QStringLiteral("数据字段");
        name.DateFiled = QStringLiteral("姓名");
        doc.AddKey(name);
        ASSERT_TRUE(doc.SaveTemplate(designer, no));
    }
    TFm_MbXj* f = open(no);
    richtext::PageView& body = *f->SRichViewEdit1;
    richtext::Document& d = *body.document();
    auto caretAt = [&](int position) {
        QTextCursor c(d.part(richtext::Part::Body));
        c.setPosition(position);
        body.setTextCursor(c);
    };
    // Delivers text as an input method commits it, the usual way for Chinese, which reaches the
    // view by another event than key presses do.
    auto commit = [&](const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(&body, &e);
    };
    body.setFocus();
    // Inside the element (between two of its characters) the caption is edited.
    caretAt(4);
    commit(QStringLiteral("的"));
    // At its end, on the same line and on a new paragraph, the text is the template's.
    caretAt(int(QStringLiteral("姓名：病的人姓名").size()));
    QTest::keyClicks(&body, QStringLiteral(" "));
    QTest::keyClick(&body, Qt::Key_Return);
    commit(QStringLiteral("咳嗽："));
    QStringList items;
    // Each piece is listed as text, tag and style number, so text that had slipped into the
    // element would show K-NAME and 1 instead of an empty tag and 0.
    d.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Text && it.length > 0)
            items << d.itemText(it) + QStringLiteral("|") + it.tag + QStringLiteral("|") + QString::number(it.styleNo);
    });
    EXPECT_EQ(items, (QStringList{QStringLiteral("姓名：||0"), QStringLiteral("病的人姓名|K-NAME|1"), QStringLiteral(" ||0"),
                                  QStringLiteral("咳嗽：||0")}));
    ASSERT_TRUE(f->SaveDesign());

    // The patient's name in this row is what replaces the element's caption when the template is
    // loaded into a record.
    putRow("EMR_DOC_EMR_INFO", {{"ZhuYuanNo", "ZY001"}, {"RuYuanCount", 1}, {"PeopleName", QStringLiteral("刘桂英")},
                                {"GuiDang", 0}});
    mod->ZhuYuanNo = QStringLiteral("ZY001");
    mod->RuYuanCount = QStringLiteral("1");
    QComboBox zoom, size, fontName;
    QObject sink;
    Tfm_EditSub page(nullptr, &zoom, &size, &fontName, 1, QStringLiteral("0101"), no, &sink);
    page.Doc()->SetPatient(mod->ZhuYuanNo, mod->RuYuanCount);
    ASSERT_TRUE(page.LoadTemplate(no));
    // The typed space and the second label survive the filling, since they are not part of the
    // element.
    EXPECT_EQ(page.SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(),
              QStringLiteral("姓名：刘桂英 \n咳嗽："));
}

TEST_P(MbXj, MarksLoadAndSave) {
    // No row is made for M-01 beforehand: the designer opens on the new key and the save creates
    // what the footer reads below.
    TFm_MbXj* f = open(QStringLiteral("M-01"), TFm_MbXj::PageHeader);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("页眉设计"));
    QTest::keyClicks(f->SRichViewEdit1, "abc");
    ASSERT_TRUE(f->SaveDesign());
    // Saved, the window closes without asking.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
    EXPECT_TRUE(shownTexts().isEmpty());

    // The footer opened under the same key shows the header's text, so both modes read the same
    // stored body.
    f = open(QStringLiteral("M-01"), TFm_MbXj::PageFooter);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("页脚设计"));
    EXPECT_TRUE(f->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText().contains("abc"));
    EXPECT_FALSE(f->SRichViewEdit1->isModified());
}

TEST_P(MbXj, TheStoredFormGoesToAFileAndBack) {
    TFm_MbXj* f = open(putTemplate(0, 2));
    QTest::keyClicks(f->SRichViewEdit1, "x");
    // The snapshot is taken with the typed x, so it can only match later if the file carries the
    // edited body and not the stored template.
    const QStringList before = describe(*f->SRichViewEdit1->document());
    const QString file = folder + QStringLiteral("/body.rvf");
    QString filter;
    // Saving and opening get the same path, and the filter is noted for opening alone. The
    // chooser's own f is the filter text and hides the form pointer of that name.
    richtext::CommandDialogs::setFileChooser([&](QWidget*, const QString&, const QString& f, bool save) {
        if (!save) filter = f;
        return save ? file : QString(file);
    });
    f->SaveAsRvf();
    ASSERT_TRUE(QFile::exists(file));
    // The whole body is replaced by a y, so that opening the file has something to undo.
    f->SRichViewEdit1->selectAll();
    QTest::keyClicks(f->SRichViewEdit1, "y");
    f->OpenRvf();
    EXPECT_EQ(filter, QStringLiteral("*.rvf (*.rvf);;*.* (*.*)"));
    EXPECT_EQ(describe(*f->SRichViewEdit1->document()), before);
    // Reading a file counts as a change, because the template in the database still holds the old
    // body.
    EXPECT_TRUE(f->SRichViewEdit1->isModified());
    EXPECT_TRUE(shownTexts().isEmpty());

    // A file of another kind is refused and the body kept.
    QFile foreign(file);
    // Opening for writing empties the file, so nothing of the earlier stored form remains in front
    // of the foreign text.
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("{\\rtf1 hello}");
    foreign.close();
    f->OpenRvf();
    EXPECT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(describe(*f->SRichViewEdit1->document()), before);
}

TEST_P(MbXj, TheRulersFollowAMarginChange) {
    TFm_MbXj* f = open(putTemplate(0));
    EXPECT_TRUE(f->SclRVRuler1->isVisible());
    EXPECT_TRUE(f->SclRVRuler2->isVisible());
    EXPECT_NEAR(f->SclRVRuler1->startMarginCm(), 1.5, 0.01);
    EXPECT_NEAR(f->SclRVRuler2->startMarginCm(), 2.0, 0.01);
    // The setup is a copy and takes effect when it is set back. It counts in millimetres and the
    // rulers in centimetres: 30 becomes 3.0 and 25 becomes 2.5.
    richtext::PageSetup setup = f->SRichViewEdit1->document()->pageSetup();
    setup.leftMm = 30;
    setup.bottomMm = 25;
    f->SRichViewEdit1->document()->setPageSetup(setup);
    // Pending events are delivered first, in case the rulers take over the margins with them.
    QCoreApplication::processEvents();
    EXPECT_NEAR(f->SclRVRuler1->startMarginCm(), 3.0, 0.01);
    EXPECT_NEAR(f->SclRVRuler2->endMarginCm(), 2.5, 0.01);
}

// The menu 格式 on a template: page background picture and colour, the fill of a table
// cell and of a paragraph, all kept through save and reload; the colour buttons are pressed
// while their pickers are open; a font name that is no installed font changes nothing.
TEST_P(MbXj, FormatCommandsAreKeptWithTheTemplate) {
    const QString no = putTemplate(0);
    TFm_MbXj* f = open(no);
    richtext::PageView& view = *f->SRichViewEdit1;
    const QString picture = folder + QStringLiteral("/纸.png");
    {
        QImage img(40, 30, QImage::Format_RGB32);
        // One solid colour keeps its value when the picture is scaled, so single pixels can be
        // compared after storing and drawing.
        img.fill(QColor(10, 200, 30));
        ASSERT_TRUE(img.save(picture));
    }
    QMenu* format = f->findChild<QMenu*>(QStringLiteral("mnuFormat"));
    ASSERT_NE(format, nullptr);
    QStringList captions;
    for (QAction* a : format->actions()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("背景图片..."), QStringLiteral("背景颜色..."),
                                     QStringLiteral("填充颜色..."), QStringLiteral("项目属性...")}));
    const auto entry = [&](int i) { return format->actions().at(i); };

    // The runner holds this by reference, so setting it before a trigger decides which colour the
    // next picker returns.
    QColor next;
    QStringList pressed;
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        auto* picker = qobject_cast<QColorDialog*>(&d);
        if (!picker) return int(QDialog::Rejected);
        // Of the five colour actions, the one that opened the picker should be the one ticked
        // while it is open; the names are noted in the order of the triggers.
        for (const char* id : {"char.color", "char.background", "para.color", "format.backgroundColor", "format.fillColor"})
            if (f->findChild<QAction*>(QString::fromLatin1(id))->isChecked()) pressed << QString::fromLatin1(id);
        // On the tool bar the text colour's button shows it pressed.
        for (QToolButton* b : f->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("char.color") && b->isChecked())
                pressed << QStringLiteral("button");
        picker->setCurrentColor(next);
        return int(QDialog::Accepted);
    });
    richtext::CommandDialogs::setFileChooser([&](QWidget*, const QString&, const QString&, bool) { return picture; });

    entry(0)->trigger();
    next = QColor(250, 240, 200);
    entry(1)->trigger();
    // A paragraph, then a cell of a table.
    next = QColor(200, 220, 250);
    // A fresh cursor stands at the start of the body, outside any table, so the fill command works
    // on the paragraph.
    view.setTextCursor(QTextCursor(view.document()->part(richtext::Part::Body)));
    entry(2)->trigger();
    QTextCursor c = view.textCursor();
    c.movePosition(QTextCursor::End);
    QTextTable* made = view.document()->insertTable(c, 1, 2);
    ASSERT_NE(made, nullptr);
    view.setTextCursor(made->cellAt(0, 0).firstCursorPosition());
    // The same command fills a cell when the caret is in a table, so the test makes sure of that
    // before it triggers the entry again.
    ASSERT_TRUE(richtext::TableEditing::inTable(view));
    next = QColor(255, 0, 0);
    entry(2)->trigger();
    next = QColor(1, 2, 3);
    f->findChild<QAction*>(QStringLiteral("char.color"))->trigger();
    // Four colour commands leave five notes, because the text colour is noted for its action and
    // again for its tool button.
    EXPECT_EQ(pressed, (QStringList{QStringLiteral("format.backgroundColor"), QStringLiteral("format.fillColor"),
                                    QStringLiteral("format.fillColor"), QStringLiteral("char.color"),
                                    QStringLiteral("button")}));
    for (const char* id : {"char.color", "char.background", "para.color", "format.backgroundColor", "format.fillColor"})
        EXPECT_FALSE(f->findChild<QAction*>(QString::fromLatin1(id))->isChecked()) << id;

    // A typed font name outside the list: the style stays.
    auto* fonts = f->findChild<QComboBox*>(QStringLiteral("fontName"));
    ASSERT_NE(fonts, nullptr);
    // The font and the number of styles are kept for comparison: a refused name must neither
    // change the current style nor add a new one, and the list must show the old font again.
    const QString family = view.document()->styles().textStyle(view.currentTextStyle()).fontFamily;
    const int styles = view.document()->styles().textStyleCount();
    fonts->lineEdit()->selectAll();
    QTest::keyClicks(fonts->lineEdit(), QStringLiteral("No Such Face 59"));
    QTest::keyClick(fonts->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(view.document()->styles().textStyle(view.currentTextStyle()).fontFamily, family);
    EXPECT_EQ(view.document()->styles().textStyleCount(), styles);
    EXPECT_EQ(fonts->currentText(), family);

    ASSERT_TRUE(f->SaveDesign());
    // The first window is destroyed so that the checks below see what was stored; f, view and
    // format must not be used from here on.
    form.reset();
    TFm_MbXj* again = open(no);
    richtext::Document& d = *again->SRichViewEdit1->document();
    const richtext::PageBackground b = richtext::PageBackground::of(d);
    EXPECT_EQ(b.color, QColor(250, 240, 200));
    EXPECT_EQ(QImage::fromData(b.picture).pixelColor(5, 5), QColor(10, 200, 30));
    QTextTable* table = nullptr;
    // Just the frames directly under the root are searched, and the loop stops at the first table;
    // a frame of another kind sets the pointer back to null.
    for (QTextFrame* fr : d.part(richtext::Part::Body)->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(fr))) break;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(255, 0, 0));
    // The neighbouring cell has no brush at all, which shows that the fill reached the caret's
    // cell alone.
    EXPECT_FALSE(table->cellAt(0, 1).format().hasProperty(QTextFormat::BackgroundBrush));
    richtext::PageView& v2 = *again->SRichViewEdit1;
    v2.setTextCursor(QTextCursor(d.part(richtext::Part::Body)));
    EXPECT_EQ(richtext::Editing::currentParagraph(v2).background, QColor(200, 220, 250));

    // The background is on the printed page too (the picture fitted to the page, centred).
    QImage page(d.pageSize().toSize(), QImage::Format_RGB32);
    // Black appears in none of the expected colours, so a spot the page leaves unpainted fails the
    // checks.
    page.fill(Qt::black);
    {
        QPainter p(&page);
        d.drawPage(&p, 0);
    }
    EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() / 2), QColor(10, 200, 30));
    // The picture is 40 by 30; fitted to the width of a taller page it leaves bands above and
    // below, and five pixels from the bottom lies in one of them.
    EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() - 5), QColor(250, 240, 200)) << "the colour around it";
}

EMR_DOC_BOTH_ENGINES(MbXj);

}  // namespace
