// The nurse's and records office's chart on paper, on both engines: A4 and 16K, through the
// print preview and "打印", into a PDF file where no printer is installed; the paper kept
// for the next start; a week with gaps on paper as on screen; and every desk's PDF with its
// text as text.

#include "chart/TTWD.h"
#include "chart/Tfm_twd.h"
#include "core/ConfigManage.h"
#include "platform/print/PagePrinter.h"
#include "platform/print/PreviewDialog.h"
#include "tests/chart/PageFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace charttest;

// Prints the chart either through the desk's window, as a user would, or straight from a renderer,
// with the dialogs answered in code. The PDF written is then read back as a sheet size, an image
// or text.
class PaperTest : public PageFixture {
protected:
    struct Desk {
        const char* name;
        ChartOptions options;
    };
    // The two desks with a choice of paper; tests that compare with the doctor's page add that
    // desk themselves.
    static std::vector<Desk> desks() {
        return {{"caredesk", ChartOptions::Nurse()}, {"archivedesk", ChartOptions::RecordsOffice()}};
    }
    static std::unique_ptr<Tfm_twd> window(const ChartOptions& options) {
        return std::make_unique<Tfm_twd>(nullptr, nullptr, kStay, QStringLiteral("1"), options);
    }
    static void choosePaper(Tfm_twd& w, const QString& paper) {
        w.cb_Paper->setCurrentText(paper);
        // QComboBox emits activated only when a user picks an entry, not for setCurrentText, so it
        // is emitted by hand for the window to react to the choice.
        emit w.cb_Paper->activated(w.cb_Paper->currentIndex());
    }
    // Answers the preview by printing from it, and the file dialog with `file`; counts both.
    void answerDialogs(const QString& file) {
        previews = files = 0;
        // The runner outlives this call, so it holds its own copy of the file name; the counters
        // it raises belong to the fixture.
        printing::PagePrinter::setDialogRunner([this, file](QDialog& d) {
            if (auto* preview = dynamic_cast<printing::PreviewDialog*>(&d)) {
                ++previews;
                // Triggers the action without running the dialog, so no event loop waits for a
                // user; the result returned is the one the dialog then holds.
                preview->printAction()->trigger();
                return preview->result();
            }
            if (auto* chooser = qobject_cast<QFileDialog*>(&d)) {
                ++files;
                chooser->selectFile(file);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);   // no print dialog in a test: nothing on a real printer
        });
    }
    int previews = 0, files = 0;
    // Page 1 of the desk's chart printed into `file` as the desk prints: on its paper
    // (here `paper`, A4 or 16K at its first size) or, the doctor's, on A4.
    void printPage(const ChartOptions& options, const QString& file, const QString& paper = QStringLiteral("A4")) {
        auto twd = renderer(options);
        twd->ShowPage(1, 100, false);
        printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
        printing::PrintRequest where;
        where.pdfFile = file;
        // Without this a PDF left by an earlier desk could pass for the new one.
        QFile::remove(file);
        const bool a4 = paper == QStringLiteral("A4");
        // Only desks with a paper choice pass a paper and its size in millimetres; the doctor's
        // call has neither, so `paper` has no effect there.
        if (options.paperChoice)
            twd->Print(nullptr, paper, a4 ? 210 : 184, a4 ? 297 : 260, where);
        else
            twd->Print(nullptr, where);
    }
};

TEST_P(PaperTest, TheChartPrintsToAPdfFileOnA4And16KWithoutAPrinter) {
    if (printing::PagePrinter::printerAvailable()) GTEST_SKIP() << "a printer is installed: the print dialog would come";
    addDays(3);
    const struct {
        const char* paper;
        const char *width, *height;   // typed for 16K
        // The sheet expected in PDF points, 72 to the inch: 184 mm / 25.4 * 72 is about 521.6, and
        // 190 mm about 538.6.
        QSizeF points;
    } papers[] = {{"A4", "", "", QSizeF(595.3, 841.9)},
                  {"16K", "184", "260", QSizeF(184 / 25.4 * 72, 260 / 25.4 * 72)},
                  {"16K", "190", "270", QSizeF(190 / 25.4 * 72, 270 / 25.4 * 72)}};
    for (const Desk& desk : desks()) {
        for (const auto& p : papers) {
            for (const bool viaPreview : {true, false}) {
                SCOPED_TRACE(std::string(desk.name) + " " + p.paper + " " + p.width + (viaPreview ? " preview" : " print"));
                auto w = window(desk.options);
                ASSERT_NE(w->cb_Paper, nullptr);
                ASSERT_NE(w->btn_Preview, nullptr);
                // Chosen anew in every round, because the paper of the round before is kept in the
                // settings and would otherwise come up again.
                choosePaper(*w, QString::fromLatin1(p.paper));
                if (QString::fromLatin1(p.paper) == QStringLiteral("A4")) {
                    // A4's own size, not to be changed.
                    EXPECT_EQ(w->edt_Width->text(), QStringLiteral("210"));
                    EXPECT_EQ(w->edt_Height->text(), QStringLiteral("297"));
                    EXPECT_TRUE(w->edt_Width->isReadOnly());
                } else {
                    EXPECT_FALSE(w->edt_Width->isReadOnly());
                    w->edt_Width->setText(QString::fromLatin1(p.width));
                    w->edt_Height->setText(QString::fromLatin1(p.height));
                }
                const QString file = fixtures::scratchDir() + QStringLiteral("/体温单.pdf");
                // Removed first, so that the check for its existence speaks of this round alone.
                QFile::remove(file);
                answerDialogs(file);
                boxes->clear();
                QTest::mouseClick(viaPreview ? w->btn_Preview : w->suiButton2, Qt::LeftButton);
                EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
                // Both ways must end in exactly one file dialog; the preview comes before it only
                // when its button was clicked.
                EXPECT_EQ(previews, viaPreview ? 1 : 0);
                EXPECT_EQ(files, 1);
                ASSERT_TRUE(QFile::exists(file));
                EXPECT_EQ(pdftext::pageObjects(file), 1);
                const QSizeF sheet = pdftext::firstMediaBox(file);
                // One point of tolerance takes up rounding, yet is far below the 17 points between
                // the 184 and 190 mm sheets, so a typed size that was ignored would show.
                EXPECT_NEAR(sheet.width(), p.points.width(), 1);
                EXPECT_NEAR(sheet.height(), p.points.height(), 1);
                // The page on it: the chart's frame from the top left, stretched to 16K.
                const QImage paper = pdftext::firstSheet(file, 96);
                ASSERT_FALSE(paper.isNull());
                // At 96 dpi a millimetre is 3.78 pixels, and the page is 793 pixels wide. For 184
                // mm the scale is 695.5 / 793, about 0.877, which puts the right border at 660
                // instead of 753.
                const double scale = QString::fromLatin1(p.paper) == QStringLiteral("A4")
                                         ? 1.0
                                         : QString::fromLatin1(p.width).toDouble() * 3.78 / 793;
                const int border = int((793 - 40) * scale), y = int(600 * scale);   // the frame's right border
                int darkest = 255;
                // Rounding and smoothing can move the thin line by a pixel or so, so the darkest
                // of seven pixels across it is taken.
                for (int x = border - 3; x <= border + 3; ++x) darkest = std::min(darkest, qGray(paper.pixel(x, y)));
                EXPECT_LT(darkest, 100) << border;
                // Just right of the border the sheet must be light again, which a dark area
                // covering the spot would not pass.
                EXPECT_GT(qGray(paper.pixel(border + 8, y)), 200);
            }
        }
    }
    // Cancelled file dialog: nothing written, no message.
    auto w = window(ChartOptions::Nurse());
    printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    boxes->clear();
    QTest::mouseClick(w->suiButton2, Qt::LeftButton);
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Each window is destroyed before the next is made, so the next has only the stored settings to go
// by, as after a restart.
TEST_P(PaperTest, ThePaperChosenIsKeptForTheNextStart) {
    for (const Desk& desk : desks()) {
        SCOPED_TRACE(desk.name);
        // Each desk from a fresh installation.
        for (const char* key : {"Paper", "PaperWidth", "PaperHeight"})
            ConfigManage::IniFile()->DeleteKey(QStringLiteral("Chart"), QString::fromLatin1(key));
        {
            auto w = window(desk.options);
            // With the three keys deleted this is the default, not what the desk before left
            // behind.
            EXPECT_EQ(w->cb_Paper->currentText(), QStringLiteral("16K"));
            // Nothing is printed in this block: choosing the paper must be enough to have it kept.
            choosePaper(*w, QStringLiteral("A4"));
        }
        {
            auto w = window(desk.options);
            EXPECT_EQ(w->cb_Paper->currentText(), QStringLiteral("A4"));
            EXPECT_EQ(w->edt_Width->text(), QStringLiteral("210"));
            EXPECT_EQ(w->edt_Height->text(), QStringLiteral("297"));
            choosePaper(*w, QStringLiteral("16K"));
            EXPECT_EQ(w->edt_Width->text(), QStringLiteral("184"));
            // A size typed is kept with its paper when the page is printed.
            w->edt_Width->setText(QStringLiteral("190"));
            w->edt_Height->setText(QStringLiteral("270"));
            // The dialog is refused, so the typed size has to be stored even when the printing is
            // then cancelled.
            printing::PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
            QTest::mouseClick(w->suiButton2, Qt::LeftButton);
        }
        auto w = window(desk.options);
        EXPECT_EQ(w->cb_Paper->currentText(), QStringLiteral("16K"));
        EXPECT_EQ(w->edt_Width->text(), QStringLiteral("190"));
        EXPECT_EQ(w->edt_Height->text(), QStringLiteral("270"));
        // A detour over A4 must not replace the typed 16K size with 210 x 297 or with the first
        // size of 184 x 260.
        choosePaper(*w, QStringLiteral("A4"));
        choosePaper(*w, QStringLiteral("16K"));
        EXPECT_EQ(w->edt_Width->text(), QStringLiteral("190"));
    }
}

TEST_P(PaperTest, AWeekWithGapsComesOutOnPaperAsOnScreen) {
    // Readings on 03-01 and 03-04, none between: on paper the two empty days stay empty.
    for (const QDate& d : {QDate(2024, 3, 1), QDate(2024, 3, 4)}) {
        // Two equal readings a day give a level stretch of curve. A degree is 55 pixels and 42 °C
        // lies at 240, so 38.0 °C lies at 240 + 4 * 55 = 460.
        SlotRow four, sixteen;
        four.htime = QStringLiteral("4");
        sixteen.htime = QStringLiteral("16");
        four.yb = sixteen.yb = QStringLiteral("38.0");
        addDay(QStringLiteral("G") + d.toString(QStringLiteral("MMdd")), d.toString(QStringLiteral("yyyy-MM-dd")),
               {four, sixteen});
    }
    // Looser than isBlue, since smoothing in the picture made from the PDF pales the thin curve.
    const auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 140 && qGreen(c) < 140; };
    for (const Desk& desk : {Desk{"emr", ChartOptions::Doctor()}, desks()[0], desks()[1]}) {
        SCOPED_TRACE(desk.name);
        const QString file = fixtures::scratchDir() + QStringLiteral("/gaps.pdf");
        printPage(desk.options, file);
        const QImage paper = pdftext::firstSheet(file, 96);
        ASSERT_FALSE(paper.isNull());
        const int top = desk.options.olderPage ? 0 : 15;   // the doctor's page a little lower
        for (int column = 0; column < 7; ++column) {
            int n = 0;
            // Ten rows either side of 460, and within the column, clear of its separators. A curve
            // carried on from 03-01 to 03-04 would run level through here and colour the two empty
            // days.
            for (int y = 450 + top; y <= 470 + top; ++y)
                for (int x = 165 + 84 * column + 2; x < 165 + 84 * column + 82; ++x) n += blue(paper.pixel(x, y)) ? 1 : 0;
            // The page starts on the admission day, 03-01, so the readings fall in columns 0 and 3
            // and the other five must hold no blue.
            EXPECT_EQ(n > 0, column == 0 || column == 3) << column;
        }
    }
}

// A page put into the PDF as a picture would look the same but yield no words to the text
// extraction.
TEST_P(PaperTest, ThePdfHasTheChartsTextAsText) {
    if (!pdftext::available()) GTEST_SKIP() << "pdftotext missing";
    SlotRow four;
    four.htime = QStringLiteral("4");
    four.yb = QStringLiteral("38.2");
    four.hx = QStringLiteral("21");
    // Intake and weight go into both the doctor's and the older columns, so every desk finds them
    // whichever it reads.
    addDay(QStringLiteral("T1"), QStringLiteral("2024-03-02"), {four}, 1,
           {"xy1", "126/84", "edt_Ryl", "1650", "zryl", "1650", "edt_TZ", "66.5", "tz", "66.5"});
    for (const Desk& desk : {Desk{"emr", ChartOptions::Doctor()}, desks()[0], desks()[1]}) {
        SCOPED_TRACE(desk.name);
        const QString file = fixtures::scratchDir() + QStringLiteral("/text.pdf");
        printPage(desk.options, file, QStringLiteral("16K"));
        const QString text = pdftext::pages(file).join(QLatin1Char('\n'));
        // The temperature 38.2 is not looked for, as it is drawn as a mark, while the respiration
        // 21 is written as a number. 2024-03-01 is the label of the first column; the day entered
        // is shortened to 02.
        for (const char* words : {"刘桂英", "2024000102", "体温单", "126/84", "1650", "66.5", "21", "2024-03-01"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << qPrintable(text);
    }
}

EMR_CHART_ENGINES(PaperTest);

}  // namespace
