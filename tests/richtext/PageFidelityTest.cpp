// Pages as other word processors make them: single line spacing is the font's ascent and
// descent at its size, the office-written record keeps its page count and page breaks,
// documents LibreOffice wrote begin their pages and set their lines and footnotes where it
// does, and Chinese lines never begin with closing punctuation nor end with opening
// punctuation.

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
#include <QTextTable>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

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
        // 12 pt Song, 1.5 spacing (the room a line's spacing adds below it is the next line's
        // share), tables, header and footer
        {"song12_onehalf", {"2024-03-01 0", "时吸收，考虑抗感染治疗有", "冠心病病史。夜间体温最高",
                            "者诉偶有乏力，活动后明显", "右下肺可闻及少许湿性啰音"}},
        // 11 pt Song, lines exactly 18 pt, tables
        {"song11_exact", {"2024-03-01 0", "前方案。主任医师查房后指", "项目", "ivgtt bid化痰，", "吐，无腹痛、腹泻。"}},
        // 12 pt YaHei, single spacing, tables, page breaks (one right after a table); "g/L，PLT"
        // is one word
        {"yahei12_single", {"2024-03-01 0", "2024-03-07 0", "g/L，PLT 215×", ""}},
        // Word's look: 115 % spacing, rows as high as their text, a row split at the page foot
        {"word_record", {"2024-03-01 0", "胸部CT提示右肺下叶斑片", "项目", "医师查房后指出：患者社区", "向患者及家属交代病情及注"}},
        // widow and orphan control
        {"song11_widows", {"2024-03-01 0", "续予头孢曲松钠2.0 g", "患者神志清楚，精神可，诉"}},
        // continuous sections
        {"song11_sections", {"2024-03-01 0", "The patient ", "项目"}},
        // footnotes (30 paragraphs; LibreOffice's pages of the document it wrote this from,
        // its own reading of the RTF sets the notes in its Footnote style)
        {"song11_footnotes", {"2024-03-01 0", "续予头孢曲松钠2.0 g", "患者神志清楚，精神可，诉", "续予头孢曲松钠2.0 g"}},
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

namespace {

struct SetLine {
    int page;         // 0-based
    double baseline;  // points below the page's top
    const char* start;
};

// A short RTF body on A4 with margins of 2 cm, 12 pt Times New Roman and Song.
QByteArray shortRtf(const QByteArray& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
           "{\\f7\\fnil\\fprq0\\fcharset0 SimSun;}}\\paperw11906\\paperh16838\\margl1134\\margr1134"
           "\\margt1134\\margb1134\n" +
           body + "\n}";
}

QByteArray ideographs(int n, int code = 0x6d4b) {
    QByteArray out = "{\\dbch ";
    for (int i = 0; i < n; ++i) out += "\\u" + QByteArray::number(code) + "?";
    return out + "}";
}

QByteArray paragraphs(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += "\\pard\\plain\\f0\\fs24\\dbch\\af7 " + ideographs(2) + "\\par\n";
    return out;
}

QByteArray row(const QByteArray& text) {
    return "\\trowd\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
           "\\clpadl57\\clpadt57\\clpadb57\\clpadr57\\clpadfl3\\clpadft3\\clpadfb3\\clpadfr3\\cellx4819"
           "\\pard\\plain\\intbl\\sl360\\slmult1\\sa57\\f0\\fs24\\dbch\\af7 " +
           text + "\\cell\\row\n";
}

// Every line with text: its page, its baseline in points and its text.
std::vector<std::tuple<int, double, QString>> setLines(const Document& doc) {
    std::vector<std::tuple<int, double, QString>> out;
    QTextDocument* body = doc.part(Part::Body);
    const double h = doc.pageSize().height();
    for (QTextBlock b = body->begin(); b.isValid(); b = b.next()) {
        const QRectF r = body->documentLayout()->blockBoundingRect(b);
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            const QString text = b.text().mid(line.textStart(), line.textLength()).trimmed();
            const double y = r.top() + line.y() + line.ascent();
            if (!text.isEmpty()) out.emplace_back(int(y / h), std::fmod(y, h) * 72 / 96, text);
        }
    }
    return out;
}

// The document's last lines with text stand on those pages, at those baselines (0.3 pt).
void expectLastLines(const Document& doc, const std::vector<SetLine>& last) {
    const auto lines = setLines(doc);
    ASSERT_GE(lines.size(), last.size());
    for (size_t i = 0; i < last.size(); ++i) {
        const auto& [page, baseline, text] = lines[lines.size() - last.size() + i];
        SCOPED_TRACE(last[i].start);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(last[i].start))) << text.toStdString();
        EXPECT_EQ(page, last[i].page);
        EXPECT_NEAR(baseline, last[i].baseline, 0.3);
    }
}

}  // namespace

// Short documents where one of LibreOffice's rules decides where lines stand: each ends with
// the lines LibreOffice Writer 7.4 sets there (its PDF, under the programs' fonts).
TEST(PageFidelity, ShortDocumentsSetTheirLastLinesWhereLibreOfficeSetsThem) {
    const QByteArray spaced = "\\pard\\plain\\sl360\\slmult1\\sa57\\f0\\fs24\\dbch\\af7 ";
    const QByteArray plain = "\\pard\\plain\\f0\\fs24\\dbch\\af7 ";
    const QByteArray eleven = "\\pard\\plain\\f0\\fs22\\dbch\\af7 ";
    const struct {
        const char* name;
        QByteArray body;
        std::vector<SetLine> last;
    } cases[] = {
        // Under 1.5 spacing the room below a line is the next line's share of it (the last
        // line's own), and a font's line gap stands above its text.
        {"spacing shares", spaced + ideographs(2) + "\\line {\\loch Latin}\\line " + ideographs(2) + "\\par\n" +
                               spaced + "{\\loch Latin}\\par\n" + spaced + ideographs(2) + "\\par",
         {{0, 70.50, "测测"}, {0, 92.10, "Latin"}, {0, 117.10, "测测"}, {0, 143.20, "Latin"}, {0, 169.30, "测测"}}},
        // A full-width comma between Latin letters joins them into one word.
        {"one word", plain + ideographs(37) + "{\\loch g/L}{\\dbch \\u65292?}{\\loch PLT 215 mg}\\par",
         {{0, 70.50, "测测测"}, {0, 87.80, "g/L，PLT"}}},
        // The line is as wide as the page less its margins, to the twip: 480.8 pt of 481.9.
        {"margins at their length", plain + ideographs(19) + "{\\loch B}" + ideographs(20) + "\\par",
         {{0, 70.50, "测测测"}}},
        // Collapsed cell edges count once; the last row's text stands on page 1 but not its
        // space after and padding: the row goes on at page 2's top.
        {"row split at the page foot",
         paragraphs(37) + row(ideographs(1, 0x4e00)) + row(ideographs(1, 0x4e8c)) + row(ideographs(1, 0x4e09)) + plain +
             ideographs(2) + "\\par",
         {{0, 712.10, "一"}, {0, 745.30, "二"}, {0, 778.40, "三"}, {1, 100.70, "测测"}}},
        // A page break before the paragraph right after a table.
        {"break after a table", paragraphs(1) + row(ideographs(1, 0x4e00)) + "\\pard\\plain\\pagebb\\f0\\fs24\\dbch\\af7 " +
                                    ideographs(2) + "\\par",
         {{0, 70.50, "测测"}, {0, 91.10, "一"}, {1, 70.50, "测测"}}},
        // What a line needs at a page's foot is in whole twips too: a page of 948 twips holds
        // three lines of 11 pt Song (316.25 twips each).
        {"a page's foot in twips",
         "\\paperh2868\\margt960\\margb960 " + eleven + ideographs(2, 0x4e00) + "\\par " + eleven +
             ideographs(2, 0x4e01) + "\\par " + eleven + ideographs(2, 0x4e02) + "\\par " + eleven + ideographs(2, 0x4e03) +
             "\\par",
         {{0, 60.93, "一一"}, {0, 76.73, "丁丁"}, {0, 92.52, "丂丂"}, {1, 60.93, "七七"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, shortRtf(c.body)).ok);
        expectLastLines(doc, c.last);
    }
}

namespace {

// A paragraph of 12 pt text with 57 twips after it, and a footnote of such paragraphs set as
// LibreOffice writes one.
const QByteArray Spaced = "\\pard\\plain\\sa57\\f0\\fs24\\dbch\\af7 ";
QByteArray footnote(const QList<QByteArray>& paragraphs, const QByteArray& format = Spaced) {
    QByteArray out = "{\\super\\chftn{\\*\\footnote\\chftn";
    for (const QByteArray& p : paragraphs) out += (out.endsWith("\\chftn") ? "" : "\\par") + format + p;
    return out + "}}";
}

}  // namespace

// Footnotes where LibreOffice Writer 7.4 sets them, from its PDF of the document these RTF
// bodies hold (LibreOffice reading such RTF back sets the notes in its own Footnote style
// instead): a note's lines by the body's rules, the space after a note above the next one,
// none below the last, and 124 twips between the body and the notes (57, a rule of 10, 57),
// the reference line's own space after not counted.
TEST(PageFidelity, FootnotesStandWhereLibreOfficeSetsThem) {
    const QByteArray fillers = [] {
        QByteArray out;
        for (int i = 0; i < 33; ++i) out += Spaced + ideographs(2) + "\\par\n";
        return out;
    }();
    const auto referenceLine = [](const QByteArray& note) {
        return Spaced + ideographs(2, 0x56db) + note + "\\par\n" + Spaced + ideographs(2, 0x4e94) + "\\par";
    };
    const struct {
        const char* name;
        QByteArray body;
        std::vector<SetLine> last;  // the body's last lines
        std::vector<std::pair<double, const char*>> notes;  // page 1's note lines: baseline, start
    } cases[] = {
        {"two notes",
         Spaced + ideographs(2) + "\\par\n" +
             referenceLine(footnote({ideographs(3, 0x4e00)}) +
                           footnote({ideographs(60, 0x4e8c), ideographs(2, 0x4e09)})),
         {{0, 90.60, "四四"}, {0, 110.70, "五五"}},
         {{724.30, "1一一一"}, {744.40, "2二二"}, {761.70, "二二"}, {781.80, "三三"}}},
        // 11 pt lines 15.8 pt apart, as in the body (Qt's own layout sets them 16.5 apart).
        {"an 11 pt note",
         Spaced + ideographs(2) + "\\par\n" +
             referenceLine(footnote({ideographs(100, 0x4e8c)}, "\\pard\\plain\\sa57\\f0\\fs22\\dbch\\af7 ")),
         {{0, 90.60, "四四"}, {0, 110.70, "五五"}},
         {{750.73, "1二二"}, {766.53, "二二"}, {782.33, "二二"}}},
        // 85 twips above the first paragraph leave the reference line and the rule room for
        // the note's line; 90 do not, and the line goes to the next page with its note.
        {"room for the rule", "\\pard\\plain\\sb85\\sa57\\f0\\fs24\\dbch\\af7 " + ideographs(2) + "\\par\n" + fillers +
                                  referenceLine(footnote({ideographs(3, 0x4e00)})),
         {{0, 758.20, "四四"}, {1, 70.50, "五五"}},
         {{781.80, "1一一一"}}},
        {"no room for the rule", "\\pard\\plain\\sb90\\sa57\\f0\\fs24\\dbch\\af7 " + ideographs(2) + "\\par\n" + fillers +
                                     referenceLine(footnote({ideographs(3, 0x4e00)})),
         {{1, 70.50, "四四"}, {1, 90.60, "五五"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, shortRtf(c.body)).ok);
        expectLastLines(doc, c.last);
        const std::vector<sample::NoteLine> notes = sample::noteLines(doc, 0);
        ASSERT_EQ(notes.size(), c.notes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(c.notes[i].second);
            EXPECT_TRUE(QString(notes[i].text).remove(QLatin1Char(' ')).startsWith(QString::fromUtf8(c.notes[i].second)))
                << notes[i].text.toStdString();
            EXPECT_NEAR(notes[i].baseline, c.notes[i].first, 0.3);
        }
    }
}

namespace {

struct CellPlaces {
    double text, left, right;  // points from the page's left
};

// The first line of the first cell of the body's first table, and the left and right ends of
// the row's background as drawn.
CellPlaces firstCellPlaces(const Document& doc) {
    QTextDocument* body = doc.part(Part::Body);
    for (QTextFrame* f : body->rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(f);
        if (!t) continue;
        const QTextBlock b = t->cellAt(0, 0).firstCursorPosition().block();
        const QRectF r = body->documentLayout()->blockBoundingRect(b);
        const double text = r.left() + b.layout()->lineAt(0).naturalTextRect().left();
        // One row of pixels at 16 times across the cell's middle, above its text.
        const double scale = 16;
        QImage img(int(doc.pageSize().width() * scale), 1, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(scale, scale);
        p.translate(0, -(r.top() + 1));
        body->documentLayout()->draw(&p, {});
        p.end();
        int from = 0, to = img.width();
        while (from < to && img.pixel(from, 0) == QColor(Qt::white).rgb()) ++from;
        while (to > from && img.pixel(to - 1, 0) == QColor(Qt::white).rgb()) --to;
        const double pt = 72 / 96.0;
        return {text * pt, from / scale * pt, to / scale * pt};
    }
    return {};
}

}  // namespace

// Where LibreOffice Writer 7.4 stands a shaded one-cell table's text and background (its PDF,
// 2 cm margins, the text's box from its origin): a row stands its left padding (\trpaddl,
// else \trgaph) left of \trleft and of its cell edges, so the first cell's text is at
// \trleft unless that cell has padding of its own (\clpadt, the left in Word's words). Our
// RTF and the stored form keep the places.
TEST(PageFidelity, TableCellsStandWhereLibreOfficeSetsThem) {
    const struct {
        const char* row;
        CellPlaces office;
    } cases[] = {
        {"\\trgaph108\\trleft0", {56.80, 51.24, 291.91}},
        {"\\trgaph108\\trleft-108", {51.40, 45.85, 291.81}},
        {"\\trgaph0", {56.80, 56.63, 297.30}},
        {"\\trgaph108\\trleft0\\trpaddl300\\trpaddr300\\trpaddfl3\\trpaddfr3", {56.80, 41.65, 282.32}},
        {"\\trgaph108\\trleft-108\\trpaddl300\\trpaddr300\\trpaddfl3\\trpaddfr3", {51.40, 36.26, 282.32}},
        {"\\trgaph108\\trleft0\\trpaddl300", {56.80, 41.65, 282.32}},
        {"\\trgaph108\\trleft0\\trpaddl0\\trpaddfl3", {56.80, 56.63, 297.30}},
        {"\\trgaph108\\trleft0\\clcbpat1\\clpadt300\\clpadft3", {66.40, 51.24, 291.91}},
        {"\\trgaph108\\trleft-108\\clcbpat1\\clpadt300\\clpadft3", {61.00, 45.85, 291.81}},
        {"\\trgaph108\\trleft0\\clcbpat1\\clpadl300\\clpadfl3", {56.80, 51.24, 291.91}},
        {"\\trgaph108\\trleft500", {81.80, 76.21, 291.91}},
        {"\\trgaph0\\trleft500", {81.80, 81.61, 297.30}},
    };
    // Our layout stands a table on whole pixels (0.75 pt); LibreOffice's text on the margin
    // begins 0.1 pt right of ours.
    const auto expectAt = [](const CellPlaces& got, const CellPlaces& want, double text, double edge) {
        EXPECT_NEAR(got.text, want.text, text);
        EXPECT_NEAR(got.left, want.left, edge);
        EXPECT_NEAR(got.right, want.right, edge);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\colortbl;\\red192\\green192\\blue192;}{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times "
            "New Roman;}}\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n"
            "\\pard\\plain\\f0\\fs24 Before\\par\\trowd" +
            QByteArray(c.row) + "\\clcbpat1\\cellx4819\\pard\\plain\\intbl\\f0\\fs24 X\\cell\\row\\pard\\plain\\f0\\fs24 After\\par}";
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, rtf).ok);
        const CellPlaces ours = firstCellPlaces(doc);
        expectAt(ours, c.office, 0.4, 0.75);
        Document again, stored;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        SCOPED_TRACE("our RTF");
        expectAt(firstCellPlaces(again), ours, 0.05, 0.05);
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
        SCOPED_TRACE("stored form");
        expectAt(firstCellPlaces(stored), ours, 0.05, 0.05);
    }
}
