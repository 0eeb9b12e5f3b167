/*
 * Builds a whole RTF document in memory as one byte string. officeRecordRtf writes fonts, page
 * setup, header and footer, then loops over the notes; each text goes through paragraph(), which
 * has runs() split it by script and rtfText() escape it. All variation comes from the note's
 * number, so the same count gives the same bytes, and tests can hold its page breaks against a
 * fixed list. Changing a sentence, a look or a length formula can move those breaks.
 */
#include "OfficeRecord.h"

#include <QString>
#include <QStringList>

namespace sample {

namespace {

// Text as RTF carries it: ASCII as it is, the rest as \uN with a "?" for older readers.
QByteArray rtfText(const QString& s) {
    QByteArray out;
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') out += '\\' + QByteArray(1, char(u));
        else if (u >= 32 && u < 128) out += char(u);
        else out += "\\u" + QByteArray::number(qint16(u)) + "\\'3f";
    }
    return out;
}

// Runs of Chinese text in the East Asian font, the rest in the Latin one.
QByteArray runs(const QString& s, const QByteArray& look) {
    // A run ends where the test against 0x2e80 changes its answer. "36.8℃，P" gives three groups: ℃
    // is U+2103 and stays with the digits, the comma U+FF0C is wide, then P. Empty text gives no
    // group.
    QByteArray out;
    qsizetype from = 0;
    while (from < s.size()) {
        const bool wide = s[from].unicode() >= 0x2e80;
        qsizetype to = from + 1;
        while (to < s.size() && (s[to].unicode() >= 0x2e80) == wide) ++to;
        out += "{" + look + (wide ? "\\dbch " : "\\loch ") + rtfText(s.mid(from, to - from)) + "}";
        from = to;
    }
    return out;
}

const char* const Sentences[] = {
    "患者神志清楚，精神可，诉咳嗽较前减轻，咳少量白色黏痰，无胸闷、气促，饮食睡眠可，大小便正常。",
    "查体：T 36.8℃，P 82次/分，R 19次/分，BP 126/78 mmHg，双肺呼吸音粗，右下肺可闻及少许湿性啰音。",
    "今日复查血常规：WBC 9.6×10^9/L，N 72.3%，Hb 128 g/L，PLT 215×10^9/L；CRP 18.5 mg/L，较前明显下降。",
    "胸部CT提示右肺下叶斑片状渗出影，较入院时吸收，考虑抗感染治疗有效，继续目前方案。",
    "主任医师查房后指出：患者社区获得性肺炎诊断明确，目前病情平稳，可于三天后复查胸片评估疗效。",
    "继续予头孢曲松钠2.0 g ivgtt qd抗感染，氨溴索30 mg ivgtt bid化痰，注意监测肝肾功能及电解质。",
    "向患者及家属交代病情及注意事项，嘱其注意休息，避免受凉，加强营养，家属表示理解并同意。",
    "患者既往有高血压病史10年，规律服用氨氯地平5 mg qd，血压控制可；否认糖尿病、冠心病病史。",
    "夜间体温最高37.6℃，予物理降温后降至正常，无寒战，今晨复测体温36.9℃，心率78次/分。",
    "心电图示窦性心律，大致正常心电图；腹部B超未见明显异常；尿常规、便常规均正常。",
    "患者诉偶有乏力，活动后明显，休息后可缓解，无头晕、头痛，无恶心、呕吐，无腹痛、腹泻。",
    "根据指南（《中国成人社区获得性肺炎诊断和治疗指南》2016年版），疗程一般为7～10天。",
};
constexpr int SentenceCount = int(sizeof(Sentences) / sizeof(Sentences[0]));


// Sizes are in half points and lengths in twips: \fs22 is 11 pt and \fi440 is 22 pt, two
// characters of that size. \pard\plain comes first so that nothing carries over from the paragraph
// before.
const QByteArray Body = "\\pard\\plain \\s0\\qj\\fi440\\ltrpar\\loch\\f3\\fs22\\dbch\\af5\\afs22 ";
const QByteArray Title = "\\pard\\plain \\s1\\ql\\sb156\\sa78\\keepn\\ltrpar\\loch\\f3\\fs24\\b\\dbch\\af6\\afs24\\ab ";
const QByteArray Signature = "\\pard\\plain \\s0\\qr\\sa156\\ltrpar\\loch\\f3\\fs22\\dbch\\af5\\afs22 ";
const QByteArray Cell = "\\pard\\plain \\s2\\intbl\\ql\\ltrpar\\loch\\f3\\fs21\\dbch\\af5\\afs21 ";

QByteArray paragraph(const QByteArray& look, const QString& text) {
    return look + runs(text, {}) + "\n\\par ";
}

// One row definition of the results table: half-point lines, 0.1 cm to the text left and
// right. LibreOffice, as Word, writes a cell's left padding as \clpadt and its top as \clpadl.
QByteArray rowDefinition() {
    QByteArray out = "\\trowd\\trql\\trleft0\\ltrrow\\trpaddft3\\trpaddt0\\trpaddfl3\\trpaddl0\\trpaddfb3\\trpaddb0"
                     "\\trpaddfr3\\trpaddr0";
    // Right edges in twips, not widths. The last, 9638, is the page's 11906 less two margins of
    // 1134, so the table fills the text width; a change of the margins must be followed here.
    const int edges[] = {2410, 4820, 7230, 9638};
    for (int e : edges) {
        for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"})
            out += QByteArray(side) + "\\brdrs\\brdrw10\\brdrcf1";
        // \cellx closes the cell's definition, so borders and padding have to stand before it.
        out += "\\clpadfl3\\clpadl0\\clpadft3\\clpadt57\\clpadfb3\\clpadb0\\clpadfr3\\clpadr57\\clvertalc\\cellx" +
               QByteArray::number(e);
    }
    return out + "\n";
}

QByteArray resultsTable(int n) {
    const char* const items[][4] = {{"项目", "结果", "单位", "参考范围"},
                                    {"白细胞计数WBC", "9.6", "×10^9/L", "3.5～9.5"},
                                    {"中性粒细胞百分比", "72.3", "%", "40～75"},
                                    {"血红蛋白Hb", "128", "g/L", "130～175"},
                                    {"C反应蛋白CRP", "18.5", "mg/L", "0～10"}};
    QByteArray out;
    for (int r = 0; r < 5; ++r) {
        out += rowDefinition();
        for (int c = 0; c < 4; ++c) {
            QString text = QString::fromUtf8(items[r][c]);
            // Results shift with the note: for n = 8, 8 % 7 adds 1 and 9.6 becomes 10.6. The
            // heading row is left out, as its text is no number.
            if (r > 0 && c == 1) text = QString::number(text.toDouble() + n % 7, 'f', 1);
            out += Cell + runs(text, r == 0 ? QByteArray("\\b") : QByteArray()) + "\\cell";
        }
        out += "\\row\n";
    }
    return out;
}

}  // namespace

// The index wraps round the twelve sentences: 12 gives the first again.
QString recordSentence(int i) { return QString::fromUtf8(Sentences[i % SentenceCount]); }

QByteArray officeRecordRtf(int notes) {
    QByteArray out =
        "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f3\\froman\\fprq2\\fcharset0 Times New "
        "Roman;}{\\f5\\fnil\\fprq2\\fcharset134 " +
        rtfText(QStringLiteral("宋体")) + ";}{\\f6\\fnil\\fprq2\\fcharset134 " + rtfText(QStringLiteral("黑体")) +
        ";}}\n{\\colortbl;\\red0\\green0\\blue0;}\n"
        "{\\stylesheet{\\s0\\snext0 Normal;}{\\s1\\sbasedon0\\snext0 Heading;}{\\s2\\sbasedon0\\snext2 Table "
        "Contents;}}\n"
        "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64}\n"
        "\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\sbknone\\pgwsxn11906"
        "\\pghsxn16838\\marglsxn1134\\margrsxn1134\\margtsxn1134\\margbsxn1134\\headery567\\footery567\n";
    out += "{\\header " + paragraph("\\pard\\plain \\s3\\qc\\ltrpar\\loch\\f3\\fs21\\dbch\\af5\\afs21 ",
                                     QStringLiteral("示范市人民医院  住院病历  内科  住院号：2024000101")) +
           "}\n";
    out += "{\\footer " + paragraph("\\pard\\plain \\s4\\qc\\ltrpar\\loch\\f3\\fs18\\dbch\\af5\\afs18 ",
                                     QStringLiteral("病程记录  医师签名：张明  上级医师：王强")) +
           "}\n";
    for (int n = 0; n < notes; ++n) {
        out += paragraph(Title, QStringLiteral("2024-03-%1 08:30  日常病程记录（第%2次）").arg(1 + n % 28).arg(n + 1));
        // Four to six paragraphs of three to six sentences, the lengths varying note by note.
        const int paragraphs = 4 + n % 3 + (n % 4 == 0 ? 1 : 0);
        for (int p = 0; p < paragraphs; ++p) {
            QString text;
            // For n = 8 there are 4 + 2 + 1 = 7 paragraphs; the first takes 3 + 8 % 5 = 6
            // sentences from index 40, which wraps to 4.
            const int count = 3 + (n + p) % 5;
            for (int s = 0; s < count; ++s) text += recordSentence(n * 5 + p * 3 + s);
            out += paragraph(Body, text);
        }
        out += paragraph(Signature, QStringLiteral("医师签名：张明"));
        // The \pard after the table drops \intbl, so the empty paragraph stands outside it and
        // parts it from the next title.
        if (n % 3 == 2) out += resultsTable(n) + "\\pard\\plain \\s0\\ltrpar\\loch\\f3\\fs22\\dbch\\af5\\afs22\\par ";
    }
    return out + "}\n";
}

}  // namespace sample
