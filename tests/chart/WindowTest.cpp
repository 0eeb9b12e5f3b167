// "体温单": the page list, the first drawing, zoom and wheel, the data entry from the
// window, printing one page to PDF, and the older forms' paper choice and 4008.

#include "chart/TTWD.h"
#include "chart/Tfm_twd.h"
#include "chart/Tfm_twdDateEdt.h"
#include "chart/TwdImage.h"
#include "core/EmrMessages.h"
#include "platform/print/PagePrinter.h"
#include "platform/ui/WindowMessage.h"
#include "tests/chart/ChartFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

// Notes the window messages it is sent.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != ui::WindowMessage::eventType()) return QObject::event(e);
        messages << static_cast<ui::WindowMessage*>(e)->message();
        return true;
    }
    QList<int> messages;
};

class WindowTest : public charttest::ChartFixture {
protected:
    static QStringList pages(const Tfm_twd& w) {
        QStringList out;
        for (int i = 0; i < w.cb_Zhoushu->count(); ++i) out << w.cb_Zhoushu->itemText(i);
        return out;
    }
    static void wheel(QWidget* target, int delta, bool sideways = false) {
        const QPointF at(10, 10);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), sideways ? QPoint(delta, 0) : QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

TEST_P(WindowTest, ItOpensOnTheLastPageAndDrawsAt200Then100) {
    addDays(8);
    Tfm_twd w(nullptr, nullptr, kStay, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("体温单"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("周数:"));   // as the record tree's weeks
    EXPECT_EQ(pages(w), (QStringList{"1", "2"}));
    EXPECT_EQ(w.cb_Zhoushu->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.cb_per->currentText(), QStringLiteral("200"));
    EXPECT_TRUE(w.Renderer()->Days().isEmpty());   // nothing drawn before the timer
    EXPECT_TRUE(w.tmr1->isActive());
    EXPECT_EQ(w.tmr1->interval(), 500);
    EXPECT_TRUE(w.suiButton4->isHidden());
    w.show();
    // The timer's one run, however busy the machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.tmr1->isActive() && !w.Renderer()->Days().isEmpty(); }, 15000));
    EXPECT_EQ(w.cb_per->currentText(), QStringLiteral("100"));
    EXPECT_EQ(w.Renderer()->Page(), 2);
    EXPECT_EQ(w.Renderer()->Days().size(), 1);
    EXPECT_GE(w.Image1->width(), 793);
    EXPECT_LT(w.Image1->width(), 1586);
    EXPECT_TRUE(w.Renderer()->CountFromAdmissionDay());
}

TEST_P(WindowTest, ZoomAndPageAreChosenApartAndTheWheelScrollsTheChart) {
    addDays(8);
    Tfm_twd w(nullptr, nullptr, kStay, 1);
    w.resize(700, 500);
    w.show();
    QApplication::setActiveWindow(&w);
    w.tmr1Timer();
    // The zoom up one step by keyboard: the page stays, the focus goes to the sink.
    w.cb_per->setFocus();
    QTest::keyClick(w.cb_per, Qt::Key_Down);
    EXPECT_EQ(w.cb_per->currentText(), QStringLiteral("125"));
    EXPECT_EQ(w.Image1->width(), 991);
    EXPECT_EQ(w.Renderer()->Page(), 2);
    EXPECT_TRUE(w.Edit1->hasFocus());
    w.cb_Zhoushu->setFocus();
    QTest::keyClick(w.cb_Zhoushu, Qt::Key_Up);
    EXPECT_EQ(w.Renderer()->Page(), 1);
    EXPECT_EQ(w.Image1->width(), 991);
    EXPECT_TRUE(w.Edit1->hasFocus());

    QScrollBar* h = w.ScrollBox1->horizontalScrollBar();
    QScrollBar* v = w.ScrollBox1->verticalScrollBar();
    ASSERT_GT(h->maximum(), 20);
    ASSERT_GT(v->maximum(), 20);
    // A notch scrolls the system's lines a notch, as any other window does: three notches
    // far more than a few pixels.
    const int notch = QApplication::wheelScrollLines() * v->singleStep();
    ASSERT_GE(notch, 20);
    wheel(w.ScrollBox1->viewport(), -120);   // towards the user: towards the end
    EXPECT_EQ(v->value(), notch);
    EXPECT_EQ(h->value(), 0);
    wheel(w.ScrollBox1->viewport(), -240);
    EXPECT_EQ(v->value(), 3 * notch);
    // Over the zoom combo without its focus the wheel scrolls too and the zoom stays.
    wheel(w.cb_per, 120);
    EXPECT_EQ(v->value(), 2 * notch);
    EXPECT_EQ(h->value(), 0);
    // A sideways wheel scrolls sideways.
    wheel(w.ScrollBox1->viewport(), -120, true);
    EXPECT_EQ(h->value(), QApplication::wheelScrollLines() * h->singleStep());
    EXPECT_EQ(v->value(), 2 * notch);
    EXPECT_EQ(w.cb_per->currentText(), QStringLiteral("125"));
}

TEST_P(WindowTest, AfterTheDataEntryTheLastPageIsShown) {
    addDays(7);
    Tfm_twd w(nullptr, nullptr, kStay, 1);
    w.tmr1Timer();
    EXPECT_EQ(pages(w), QStringList{"1"});
    int entries = 0;
    {
        // A day of the second week typed in the data entry, then closed.
        doctortest::ModalAnswer add("Tfm_twdDateEdt", [&](QWidget* widget) {
            auto* form = static_cast<Tfm_twdDateEdt*>(widget);
            ++entries;
            QTest::mouseClick(form->btn_add, Qt::LeftButton);
            form->date_inputtime->setDate(QDate(2024, 3, 10));
            QTest::mouseClick(form->btn_save, Qt::LeftButton);
            form->reject();
        });
        QTest::mouseClick(w.suiButton1, Qt::LeftButton);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(pages(w), (QStringList{"1", "2"}));
    EXPECT_EQ(w.cb_Zhoushu->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.Renderer()->Page(), 2);
    ASSERT_EQ(w.Renderer()->Days().size(), 1);
    EXPECT_EQ(w.Renderer()->Days()[0].date, QStringLiteral("2024-03-10"));
    EXPECT_EQ(w.Renderer()->Days()[0].column, 2);
    // Closed without a change, the last page is chosen again.
    w.SelectPage(1);
    w.cb_ZhoushuChange();
    {
        doctortest::ModalAnswer close("Tfm_twdDateEdt", [](QWidget* widget) { static_cast<QDialog*>(widget)->reject(); });
        QTest::mouseClick(w.suiButton1, Qt::LeftButton);
    }
    EXPECT_EQ(w.cb_Zhoushu->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.Renderer()->Page(), 2);
}

TEST_P(WindowTest, OnePagePrintsToPdfOnA4) {
    addDays(3);
    Tfm_twd w(nullptr, nullptr, kStay, 1);
    w.tmr1Timer();
    w.cb_per->setCurrentText(QStringLiteral("50"));
    w.cb_perChange();   // printed at full size whatever the zoom
    int dialogs = 0;
    printing::PagePrinter::setDialogRunner([&](QDialog& d) {
        dialogs += qobject_cast<QPrintDialog*>(&d) ? 1 : 0;
        return int(QDialog::Accepted);
    });
    printing::PrintRequest pdf;
    pdf.pdfFile = fixtures::scratchDir() + QStringLiteral("/chart.pdf");
    w.Renderer()->Print(&w, pdf);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(pdftext::pageObjects(pdf.pdfFile), 1);
    const QSizeF a4 = pdftext::firstMediaBox(pdf.pdfFile);
    EXPECT_NEAR(a4.width(), 595.3, 1);
    EXPECT_NEAR(a4.height(), 841.9, 1);
    if (pdftext::available()) {
        const QStringList text = pdftext::pages(pdf.pdfFile);
        ASSERT_EQ(text.size(), 1);
        // The page drawn as lines and text, not as a picture.
        EXPECT_TRUE(text[0].contains(QStringLiteral("体温单"))) << qPrintable(text[0]);
    }
    QFile file(pdf.pdfFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("/Width 793"));

    // Cancelled: nothing, no message.
    QFile::remove(pdf.pdfFile);
    printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    w.Renderer()->Print(&w, pdf);
    EXPECT_FALSE(QFile::exists(pdf.pdfFile));
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_P(WindowTest, TheNursesFormChecksItsPaperAndReturnsWith4008) {
    addDays(8);
    Receiver main;
    Tfm_twd w(nullptr, &main, kStay, QStringLiteral("1"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("周数:"));
    EXPECT_FALSE(w.tmr1->isActive());
    EXPECT_EQ(w.Renderer()->Page(), 2);   // drawn at once
    ASSERT_TRUE(w.cb_Paper);
    EXPECT_EQ(w.cb_Paper->currentText(), QStringLiteral("16K"));
    EXPECT_EQ(w.edt_Width->text(), QStringLiteral("184"));
    EXPECT_EQ(w.edt_Height->text(), QStringLiteral("260"));
    EXPECT_FALSE(w.edt_Width->isReadOnly());
    w.cb_Paper->setCurrentText(QStringLiteral("A4"));
    w.cb_PaperChange();
    EXPECT_TRUE(w.edt_Width->isReadOnly());
    EXPECT_TRUE(w.edt_Height->isReadOnly());
    w.cb_Paper->setCurrentText(QStringLiteral("16K"));
    w.cb_PaperChange();
    EXPECT_FALSE(w.edt_Height->isReadOnly());

    printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    for (const char* width : {"", "0"}) {
        SCOPED_TRACE(width);
        boxes->clear();
        w.edt_Width->setText(QString::fromLatin1(width));
        QTest::mouseClick(w.suiButton2, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("打印尺寸宽或高不能为空！")});
        EXPECT_EQ(boxes->shown().value(0).caption, QStringLiteral("错误："));
    }
    boxes->clear();
    w.edt_Width->setText(QStringLiteral("184"));
    QTest::mouseClick(w.suiButton2, Qt::LeftButton);
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("打印尺寸宽或高不能为空！")));

    // Escape leaves the embedded page as it is, Enter opens nothing.
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    {
        doctortest::ModalAnswer entry("Tfm_twdDateEdt", [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        QTest::keyClick(w.cb_per, Qt::Key_Return);
        EXPECT_EQ(entry.handled(), 0);
    }
    w.hide();
    // Every showing draws at 100 %.
    w.cb_per->setCurrentText(QStringLiteral("150"));
    w.show();
    EXPECT_EQ(w.cb_per->currentText(), QStringLiteral("100"));
    // "返回": the page list again, and 4008 to the main window.
    addDays(1, QDate(2024, 3, 14));
    QTest::mouseClick(w.suiButton3, Qt::LeftButton);
    EXPECT_EQ(main.messages, QList<int>{WM_EMR_SELECTRECORD});
    EXPECT_EQ(w.cb_Zhoushu->count(), 2);

    // The 16K page goes on paper of the size typed.
    printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    printing::PrintRequest pdf;
    pdf.pdfFile = fixtures::scratchDir() + QStringLiteral("/16k.pdf");
    w.Renderer()->Print(&w, QStringLiteral("16K"), 184, 260, pdf);
    const QSizeF k16 = pdftext::firstMediaBox(pdf.pdfFile);
    EXPECT_NEAR(k16.width(), 184 / 25.4 * 72, 1);
    EXPECT_NEAR(k16.height(), 260 / 25.4 * 72, 1);
}

TEST_P(WindowTest, TheRecordsOfficesFormShowsEveryDayOfTheAdmissionNumber) {
    addDays(4);
    addDays(4, QDate(2024, 5, 2), 2);
    Receiver main;
    Tfm_twd w(nullptr, &main, kStay, QStringLiteral("1"), ChartOptions::RecordsOffice());
    EXPECT_TRUE(w.CheckBox1->isHidden());
    EXPECT_TRUE(w.cb_Paper);   // the nurse's paper, preview and PDF file too
    EXPECT_EQ(pages(w), (QStringList{"1", "2"}));
    EXPECT_EQ(w.Renderer()->Page(), 2);
    QTest::mouseClick(w.suiButton3, Qt::LeftButton);
    EXPECT_EQ(main.messages, QList<int>{WM_EMR_SELECTRECORD});
}

// By hand, on a display: the data entry with a day loaded and the page as printed
// (EMR_SCREENSHOT names the picture; the PDF goes beside it).
TEST_P(WindowTest, DISABLED_Screenshot) {
    addDays(3);
    const QString file = qEnvironmentVariable("EMR_SCREENSHOT", QStringLiteral("/tmp/twd-entry.png"));
    {
        Tfm_twdDateEdt entry(nullptr, kStay, 1);
        entry.date_1->setDate(QDate(2024, 3, 1));
        entry.btn_QueryClick();
        entry.DBGridEh1->setCurrentCell(1, 1);
        QTest::mouseClick(entry.btn_edt, Qt::LeftButton);
        entry.show();
        QTest::qWait(200);
        EXPECT_TRUE(entry.grab().save(file));
    }
    Tfm_twd w(nullptr, nullptr, kStay, 1);
    w.tmr1Timer();
    printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    printing::PrintRequest pdf;
    pdf.pdfFile = QString(file).replace(QStringLiteral(".png"), QStringLiteral(".pdf"));
    w.Renderer()->Print(&w, pdf);
    EXPECT_TRUE(QFile::exists(pdf.pdfFile));
}

EMR_CHART_ENGINES(WindowTest);

}  // namespace
