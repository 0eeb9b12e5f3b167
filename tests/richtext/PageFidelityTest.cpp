// Pages as other word processors make them: single line spacing is the font's ascent and
// descent at its size, the office-written record keeps its page count and page breaks, and
// Chinese lines never begin with closing punctuation nor end with opening punctuation.

#include "OfficeRecord.h"
#include "SampleDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

std::vector<std::string> texts(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

// Where each page begins: the first characters of its first line.
std::vector<std::string> pageStarts(const Document& doc) {
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) out << sample::lineTexts(doc, p).value(0).left(12);
    return texts(out);
}

// Line pitch of a paragraph of several lines of 11 pt text.
double linePitch(int percent) {
    Document doc;
    ParaStyle spaced;
    spaced.lineSpacingPercent = percent;
    const int paraNo = doc.styles().findOrAppendParaStyle(spaced);
    QTextCursor c(doc.part(Part::Body));
    doc.setParagraphStyle(c, paraNo);
    doc.insertText(c, QString(400, QChar(0x5b57)), 0);
    const QTextLayout* l = doc.part(Part::Body)->begin().layout();
    EXPECT_GT(l->lineCount(), 4);
    return (l->lineAt(4).y() - l->lineAt(0).y()) / 4;
}

}  // namespace

TEST(PageFidelity, SingleSpacingIsTheFontsAscentAndDescentAtItsSize) {
    Document doc;
    const QFont font = doc.styles().font(0);  // 11 pt: Qt sets it at 15 px, not 14.67
    const QFontMetricsF m(font);
    const double single = (m.ascent() + m.descent()) * font.pointSizeF() / QFontInfo(font).pointSizeF();
    ASSERT_LT(single, m.height());
    for (int percent : {100, 150, 200}) {
        SCOPED_TRACE(percent);
        EXPECT_NEAR(linePitch(percent), single * percent / 100, 0.05);
    }
}

namespace {

// Line pitch of the first paragraph of an RTF body of several lines.
double rtfPitch(const Document& doc) {
    const QTextLayout* l = doc.part(Part::Body)->begin().layout();
    EXPECT_GT(l->lineCount(), 4);
    return l->lineCount() > 4 ? (l->lineAt(4).y() - l->lineAt(0).y()) / 4 : 0;
}

// A multiple of a single line in whole twips, the rest dropped, as LibreOffice keeps it (a
// 12 pt line of 345 twips is 396 at 115 %, not 397).
double shareInTwips(double single, double times) { return std::floor(std::round(single * 15) * times + 1e-6) / 15; }

}  // namespace

// \sl alone sets lines at least or exactly that high; \slmult1 makes it a multiple of single
// spacing. The stored form and our own RTF keep the rule.
TEST(PageFidelity, LineSpacingAsRtfSetsIt) {
    Document plain;
    const QFont font = plain.styles().font(0);
    const QFontMetricsF m(font);
    const double single = (m.ascent() + m.descent()) * font.pointSizeF() / QFontInfo(font).pointSizeF();
    const struct {
        const char* spacing;
        double pitch;  // pixels
    } cases[] = {
        {"", single},
        {"\\sl-360\\slmult0", 24},         // exactly 18 pt
        {"\\sl-120\\slmult0", 8},          // exactly 6 pt: lines overlap, as set
        {"\\sl320\\slmult0", 320 / 15.0},  // at least 16 pt, taller than the font
        {"\\sl120\\slmult0", single},      // at least 6 pt: the font's own height
        {"\\sl276\\slmult1", shareInTwips(single, 1.15)},
        {"\\sl480\\slmult1", shareInTwips(single, 2)},
    };
    const QString text(300, QChar(0x5b57));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\pard\\plain" +
                         QByteArray(c.spacing) + "\\f0\\fs22 ";
        for (QChar ch : text) rtf += "\\u" + QByteArray::number(ch.unicode()) + "?";
        rtf += "\\par}";
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, rtf).ok);
        EXPECT_NEAR(rtfPitch(doc), c.pitch, 0.05);
        Document stored;
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
        EXPECT_NEAR(rtfPitch(stored), c.pitch, 0.05) << "stored form";
        Document again;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        EXPECT_NEAR(rtfPitch(again), c.pitch, 0.05) << "our RTF";
    }
}

// The record of 60 notes as another word processor writes it (46 pages in LibreOffice
// Writer under the programs' fonts). A change of the layout that moves a page break shows
// here: say why in the change.
TEST(PageFidelity, TheOfficeRecordKeepsItsPages) {
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, sample::officeRecordRtf(60)).ok);
    const std::vector<std::string> expected = {
        "2024-03-1 08",
        "许湿性啰音。今日复查血常",
        "查体：T 36.8℃，P",
        "36.8℃，P 82次/",
        "心电图示窦性心律，大致正",
        "注意监测肝肾功能及电解质",
        "并同意。患者既往有高血压",
        "2024-03-10 0",
        "今日复查血常规：WBC ",
        "白细胞计数WBC",
        "（《中国成人社区获得性肺",
        "根据指南（《中国成人社区",
        "心电图示窦性心律，大致正",
        "次/分。心电图示窦性心律",
        "小便正常。查体：T 36",
        "患者既往有高血压病史10",
        "小便正常。查体：T 36",
        "今日复查血常规：WBC ",
        "白细胞计数WBC",
        "患者神志清楚，精神可，诉",
        "36.8℃，P 82次/",
        "有乏力，活动后明显，休息",
        "电解质。向患者及家属交代",
        "治疗有效，继续目前方案。",
        "电解质。向患者及家属交代",
        "",
        "许湿性啰音。今日复查血常",
        "白细胞计数WBC",
        "（《中国成人社区获得性肺",
        "患者诉偶有乏力，活动后明",
        "心电图示窦性心律，大致正",
        "患者既往有高血压病史10",
        "及少许湿性啰音。今日复查",
        "估疗效。继续予头孢曲松钠",
        "诉偶有乏力，活动后明显，",
        "今日复查血常规：WBC ",
        "血红蛋白Hb",
        "患者神志清楚，精神可，诉",
        "前方案。主任医师查房后指",
        "精神可，诉咳嗽较前减轻，",
        "次/分。心电图示窦性心律",
        "胸部CT提示右肺下叶斑片",
        "病史。夜间体温最高37.",
        "T 36.8℃，P 82",
        "前方案。主任医师查房后指",
        "中性粒细胞百分比",
    };
    EXPECT_EQ(pageStarts(doc), expected);
    // The stored form lays out the same pages.
    Document stored;
    StoredForm::load(stored, StoredForm::save(doc));
    EXPECT_EQ(pageStarts(stored), pageStarts(doc));
}

// Documents LibreOffice Writer wrote (tests/richtext/office): each breaks into pages where
// LibreOffice breaks it under the same fonts, and each page begins with the same line.
TEST(PageFidelity, DocumentsFromLibreOfficeBreakWhereItBreaksThem) {
    const struct {
        const char* file;
        std::vector<std::string> starts;
    } cases[] = {
        // 11 pt Song in Times New Roman, single spacing
        {"song11_single", {"2024-03-01 0", "was admitted", "The patient "}},
        // 10.5 pt Hei, double spacing, space before, header and footer, page breaks (a page
        // that a break begins begins with the empty paragraph holding it, then the title)
        {"hei105_double",
         {"2024-03-01 0", "曲松钠2.0 g ivg", "2024-03-13 0", "曲松钠2.0 g ivg", ""}},
        // 14 pt Kai on 16K, single spacing, space before and after, header, footer, page breaks
        {"kai14_single",
         {"2024-03-01 0", "闷、气促，饮食睡眠可，大", "72.3%，Hb 128", "显下降。胸部CT提示右肺",
          "炎诊断明确，目前病情平稳", "", "强营养，家属表示理解并同"}},
        // 9 pt Fang Song in Courier New, 115 % spacing, tables with padding and merged cells,
        // header and footer
        {"fangsong9_115", {"2024-03-01 0", "正常，无寒战，今晨复测体", "was admitted"}},
        // 10.5 pt Song, lines at least 16 pt high, tables
        {"song105_atleast",
         {"2024-03-01 0", "既往有高血压病史10年，", "患者神志清楚，精神可，诉"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Document doc;
        const QString path = fixtures::sourceDir() + QStringLiteral("/tests/richtext/office/") +
                             QString::fromLatin1(c.file) + QStringLiteral(".rtf");
        ASSERT_TRUE(Rtf::loadFile(doc, path).ok) << path.toStdString();
        EXPECT_EQ(pageStarts(doc), c.starts);
        // Saved as a record and opened again, it keeps its pages.
        Document stored;
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
        EXPECT_EQ(pageStarts(stored), c.starts) << "stored form";
    }
}

namespace {

struct BreakCase {
    const char* name;
    QString text;
    int fits;               // characters of the text's first line that fill it exactly
    QString firstLineEnd;   // how the first line must end
    QString secondLineStart;
};

// A paragraph whose first line holds exactly `fits` ideographs of the text, the body
// breaking anywhere (as records do) or at words.
QStringList linesOf(const BreakCase& c, bool anywhere) {
    Document doc;
    doc.setWrapAnywhere(anywhere);
    const QFontMetricsF m(doc.styles().font(0));
    const double line = m.horizontalAdvance(c.text.left(c.fits)) + m.horizontalAdvance(QChar(0x5b57)) / 2;
    ParaStyle narrow;
    narrow.rightIndent = doc.bodyRect().width() - line;
    QTextCursor cursor(doc.part(Part::Body));
    doc.setParagraphStyle(cursor, doc.styles().findOrAppendParaStyle(narrow));
    doc.insertText(cursor, c.text, 0);
    QStringList lines = sample::lineTexts(doc, 0);
    // The copy a print makes is laid out afresh: it breaks the same.
    Document copy;
    copy.setWrapAnywhere(anywhere);
    StoredForm::load(copy, StoredForm::save(doc));
    EXPECT_EQ(texts(sample::lineTexts(copy, 0)), texts(lines)) << c.name;
    return lines;
}

}  // namespace

TEST(PageFidelity, ChineseLinesKeepThePunctuationRules) {
    const QString w = QString(10, QChar(0x5b57));  // 字 ten times
    const std::vector<BreakCase> cases = {
        // A full-width stop or comma stands past the margin rather than take a character along.
        {"full stop after a full line", w + QStringLiteral("。WBC 12.3"), 10, w + QStringLiteral("。"),
         QStringLiteral("WBC")},
        {"comma after a full line", w + QStringLiteral("，体温"), 10, w + QStringLiteral("，"), QStringLiteral("体温")},
        {"closing quote and stop", w + QStringLiteral("”。之后"), 10, w.left(9), QStringLiteral("字”。之后")},
        {"closing bracket", w + QStringLiteral("）后文"), 10, w.left(9), QStringLiteral("字）后文")},
        {"opening bracket at the line end", w.left(9) + QStringLiteral("（括号）"), 10, w.left(9),
         QStringLiteral("（括号）")},
        {"opening quote at the line end", w.left(9) + QStringLiteral("“引文”"), 10, w.left(9),
         QStringLiteral("“引文”")},
        {"plain ideographs", w + QStringLiteral("字字"), 10, w, QStringLiteral("字字")},
        {"stop that fits", w.left(9) + QStringLiteral("。后文"), 10, w.left(9) + QStringLiteral("。"),
         QStringLiteral("后文")},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool anywhere : {true, false}) {
            SCOPED_TRACE(anywhere ? "anywhere" : "at words");
            const QStringList lines = linesOf(c, anywhere);
            ASSERT_GE(lines.size(), 2);
            EXPECT_FALSE(QStringLiteral("（“《「").contains(lines[0].back())) << lines[0].toStdString();
            EXPECT_FALSE(QStringLiteral("。，”）」》").contains(lines[1].front())) << lines[1].toStdString();
            // Breaking anywhere gives the one character before to the next line; at words
            // Qt's own rules may give more.
            if (!anywhere) continue;
            EXPECT_EQ(lines[0].toStdString(), c.firstLineEnd.toStdString());
            EXPECT_TRUE(lines[1].startsWith(c.secondLineStart)) << lines[1].toStdString();
        }
    }
}
