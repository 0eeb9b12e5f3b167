/*
 * Builds a small set of sample documents in memory, six as flat ODT and one as HTML, and rewrites
 * RTF so that its East Asian text is held as code page bytes. Each builder joins XML fragments
 * from a few helpers and passes them to one wrapper that adds namespaces, styles and master pages;
 * sources() returns the results with their file names. The fragments are joined as they are,
 * without escaping, so texts must not hold markup characters. The rewriting step finds its
 * paragraphs by the bracketed tags that cjk() writes, so those two must be changed together.
 */
#include "RtfCorpus.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringEncoder>

namespace corpus {

namespace {

// A coloured rectangle inside a white border of 2 px: for 120 by 80 it is 116 by 76, starting at
// (2, 2). The painter is ended before the image is encoded, and the file is returned as base64,
// the form in which flat ODT holds binary data.
QByteArray picture(int w, int h, QColor colour, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(2, 2, w - 4, h - 4, colour);
    p.end();
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return buf.data().toBase64();
}

// `size` is a ready string of attributes and may also hold svg:x and svg:y for a frame that is not
// in the line. The style name "fr" is one that fodt() defines, so the fragment works only inside
// that wrapper.
QByteArray frame(const QByteArray& anchor, const QByteArray& size, const QByteArray& data) {
    return "<draw:frame draw:style-name=\"fr\" text:anchor-type=\"" + anchor + "\" " + size + "><draw:image><office:binary-data>" +
           data + "</office:binary-data></draw:image></draw:frame>";
}

// The size is part of `place`, as are the position and, for a box anchored to a page, the page
// number. The style "box" from fodt() gives it a border and padding.
QByteArray textBox(const QByteArray& anchor, const QByteArray& place, const QByteArray& text) {
    return "<draw:frame draw:style-name=\"box\" text:anchor-type=\"" + anchor + "\" " + place +
           "><draw:text-box><text:p>" + text + "</text:p></draw:text-box></draw:frame>";
}

// A flat ODT of `body`, with its automatic styles and master pages.
QByteArray fodt(const QByteArray& styles, const QByteArray& masters, const QByteArray& body) {
    // `styles` is added to the styles every document gets. `masters` on the other hand replaces
    // the default, so a caller that passes any must define "Standard" itself if its text uses it.
    // The page layout "portrait" is there in both cases.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
           "<office:automatic-styles>\n"
           "<style:style style:name=\"fr\" style:family=\"graphic\"><style:graphic-properties style:wrap=\"none\"/></style:style>\n"
           "<style:style style:name=\"box\" style:family=\"graphic\"><style:graphic-properties style:wrap=\"none\" "
           "fo:border=\"0.5pt solid #000000\" fo:padding=\"0.1cm\"/></style:style>\n"
           "<style:page-layout style:name=\"portrait\"><style:page-layout-properties fo:page-width=\"21cm\" "
           "fo:page-height=\"29.7cm\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" "
           "fo:margin-right=\"2cm\"/></style:page-layout>\n" +
           styles + "</office:automatic-styles>\n<office:master-styles>\n" +
           (masters.isEmpty() ? QByteArray("<style:master-page style:name=\"Standard\" style:page-layout-name=\"portrait\"/>")
                              : masters) +
           "\n</office:master-styles>\n<office:body><office:text>\n" + body +
           "\n</office:text></office:body></office:document>\n";
}

// The number at the start of each paragraph is plain text and not a list, so the paragraphs can be
// told apart without bringing list numbering into documents that are about something else.
QByteArray paragraphs(const char* text, int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) out += "<text:p>" + QByteArray::number(i) + ". " + text + "</text:p>\n";
    return out;
}

const char* Record = "患者神志清楚，精神可，饮食睡眠尚可，大小便正常。查体：体温 36.5℃，脉搏 80 次/分，"
                     "呼吸 20 次/分，血压 120/80 mmHg。";

// Three pictures in three settings: a PNG in the line of text, a JPEG anchored to its paragraph,
// and a PNG in a table cell. The sizes in centimetres keep the proportions of the pixels, for
// example 120 by 80 at 3 by 2 cm, so a reader that mixes up width and height gives a visibly
// different shape.
Source pictures() {
    const QByteArray png = picture(120, 80, QColor(200, 40, 40), "PNG"), jpeg = picture(160, 120, QColor(40, 90, 200), "JPEG"),
                     small = picture(60, 30, QColor(30, 160, 60), "PNG");
    const QByteArray body =
        "<text:h text:outline-level=\"1\">检查图片</text:h>\n"
        "<text:p>心电图如下" + frame("as-char", "svg:width=\"3cm\" svg:height=\"2cm\"", png) + "所示，窦性心律。</text:p>\n"
        "<text:p>" + frame("paragraph", "svg:x=\"0cm\" svg:y=\"0cm\" svg:width=\"4cm\" svg:height=\"3cm\"", jpeg) +
        "胸片：双肺纹理清晰，心影不大。</text:p>\n" +
        paragraphs(Record, 3) +
        "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>超声" +
        frame("as-char", "svg:width=\"2cm\" svg:height=\"1cm\"", small) +
        "</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>肝胆脾未见异常</text:p>"
        "</table:table-cell></table:table-row></table:table>\n"
        "<text:p>以上图片共三幅。</text:p>";
    return {"pictures.fodt", fodt({}, {}, body)};
}

Source lists() {
    // The label hangs in front of the text: the margin grows by 0.635 cm a level, to 1.27 cm at
    // level 1 and 1.905 cm at level 2, and the first line starts 0.635 cm before it. `display`
    // says how many levels the number shows, so "2" at level 2 gives "1.1." where "1" would give
    // "1.".
    auto level = [](int n, const char* format, const char* display = "1") {
        const QByteArray indent = QByteArray::number(0.635 * (n + 1)) + "cm";
        return "<text:list-level-style-number text:level=\"" + QByteArray::number(n) + "\" style:num-suffix=\".\" "
               "style:num-format=\"" + format + "\" text:display-levels=\"" + display + "\"><style:list-level-properties "
               "text:list-level-position-and-space-mode=\"label-alignment\"><style:list-level-label-alignment "
               "text:label-followed-by=\"listtab\" text:list-tab-stop-position=\"" + indent + "\" fo:text-indent=\"-0.635cm\" "
               "fo:margin-left=\"" + indent + "\"/></style:list-level-properties></text:list-level-style-number>";
    };
    const QByteArray styles =
        "<text:list-style style:name=\"numbers\">" + level(1, "1") + level(2, "1", "2") + level(3, "a") + "</text:list-style>\n"
        "<text:list-style style:name=\"chinese\">" + level(1, "一, 二, 三, ...") + level(2, "イ, ロ, ハ, ...") + "</text:list-style>\n"
        "<text:list-style style:name=\"bullets\"><text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"•\">"
        "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
        "<style:list-level-label-alignment text:label-followed-by=\"listtab\" text:list-tab-stop-position=\"1.27cm\" "
        "fo:text-indent=\"-0.635cm\" fo:margin-left=\"1.27cm\"/></style:list-level-properties>"
        "</text:list-level-style-bullet></text:list-style>\n"
        "<style:style style:name=\"P1\" style:family=\"paragraph\" style:list-style-name=\"numbers\"/>\n"
        "<style:style style:name=\"P2\" style:family=\"paragraph\" style:list-style-name=\"chinese\"/>\n"
        "<style:style style:name=\"P3\" style:family=\"paragraph\" style:list-style-name=\"bullets\"/>\n";
    // A nested list goes inside its item, after the item's paragraph. Placed beside the item, it
    // would not belong to it.
    auto item = [](const char* style, const char* text, const QByteArray& inner = {}) {
        return "<text:list-item><text:p text:style-name=\"" + QByteArray(style) + "\">" + text + "</text:p>" + inner +
               "</text:list-item>";
    };
    auto list = [](const char* style, const QByteArray& items) {
        return "<text:list text:style-name=\"" + QByteArray(style) + "\">" + items + "</text:list>\n";
    };
    // With the style "numbers" the first list should read 1., then 1.1. and 1.2. below it, a. and
    // b. below 1.2., and then 2. and 3. It shows whether a reader goes on counting at the outer
    // level after coming back from two inner ones.
    const QByteArray body =
        "<text:h text:outline-level=\"1\">诊断</text:h>\n" +
        list("numbers", item("P1", "高血压病 3 级",
                             list("numbers", item("P1", "极高危") + item("P1", "左心室肥厚",
                                                                          list("numbers", item("P1", "轻度") + item("P1", "中度"))))) +
                            item("P1", "2 型糖尿病") + item("P1", "高脂血症")) +
        "<text:p>诊疗计划：</text:p>\n" +
        list("chinese", item("P2", "完善检查", list("chinese", item("P2", "血常规") + item("P2", "肝肾功能"))) +
                            item("P2", "控制血压") + item("P2", "健康宣教")) +
        "<text:p>注意事项：</text:p>\n" +
        list("bullets", item("P3", "低盐低脂饮食") + item("P3", "监测血压、血糖") + item("P3", "按时服药"));
    return {"lists.fodt", fodt(styles, {}, body)};
}

Source notes() {
    // The id joins the kind and the number, so footnote 1 and endnote 1 do not clash though each
    // kind counts from 1. The citation is written out from `n`, so the calls below have to number
    // the notes in the order in which they stand in the text.
    auto note = [](const char* kind, int n, const char* text) {
        return "<text:note text:id=\"" + QByteArray(kind) + QByteArray::number(n) + "\" text:note-class=\"" + kind +
               "\"><text:note-citation>" + QByteArray::number(n) + "</text:note-citation><text:note-body><text:p>" + text +
               "</text:p></text:note-body></text:note>";
    };
    // Footnotes and endnotes are mixed in one paragraph, and the third footnote is in a table
    // cell, where a reader has to keep its count going from the text outside.
    const QByteArray body =
        "<text:h text:outline-level=\"1\">病例讨论</text:h>\n"
        "<text:p>患者入院后给予降压治疗" + note("footnote", 1, "氨氯地平 5 mg，每日一次。") + "，血压控制可。</text:p>\n" +
        paragraphs(Record, 2) +
        "<text:p>复查心脏超声" + note("footnote", 2, "2024 年 3 月复查，射血分数 62%。") + "提示左室舒张功能减退" +
        note("endnote", 1, "参见《中国高血压防治指南》。") + "。</text:p>\n"
        "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>血钾" +
        note("footnote", 3, "治疗前。") + "</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
        "<text:p>3.2 mmol/L</text:p></table:table-cell></table:table-row></table:table>\n"
        "<text:p>讨论结论见尾注" + note("endnote", 2, "经科室讨论，同意目前治疗方案。") + "。</text:p>";
    return {"notes.fodt", fodt({}, {}, body)};
}

// One box for each kind of anchor: paragraph, character and page. The last is written inside a
// paragraph near the end but is placed from the page's corner: 24 cm down and 2 cm high, it ends
// at 26 cm, above the bottom margin that begins at 27.7 cm.
Source textBoxes() {
    const QByteArray body =
        "<text:h text:outline-level=\"1\">手术记录</text:h>\n"
        "<text:p>" + textBox("paragraph", "svg:x=\"9cm\" svg:y=\"0cm\" svg:width=\"6cm\" svg:height=\"2cm\"", "术中出血约 50 ml") +
        "手术经过顺利，麻醉满意。</text:p>\n" +
        paragraphs(Record, 2) +
        "<text:p>标本送病理" +
        textBox("as-char", "svg:width=\"4cm\" svg:height=\"1cm\"", "病理号 2024-0123") + "，家属已知情。</text:p>\n"
        "<text:p>" + textBox("page", "text:anchor-page-number=\"1\" svg:x=\"2cm\" svg:y=\"24cm\" svg:width=\"8cm\" svg:height=\"2cm\"",
                             "主刀：张明 助手：李华") +
        "术后安返病房。</text:p>";
    return {"textboxes.fodt", fodt({}, {}, body)};
}

Source sections() {
    // A paragraph style that names a master page starts a new page with that master. These three
    // styles are therefore the section breaks of the document, and only the first paragraph of
    // each section uses one.
    const QByteArray styles =
        "<style:page-layout style:name=\"landscape\"><style:page-layout-properties fo:page-width=\"29.7cm\" "
        "fo:page-height=\"21cm\" style:print-orientation=\"landscape\" fo:margin-top=\"1.5cm\" fo:margin-bottom=\"1.5cm\" "
        "fo:margin-left=\"1.5cm\" fo:margin-right=\"1.5cm\"/></style:page-layout>\n"
        "<style:style style:name=\"Wide\" style:family=\"paragraph\" style:master-page-name=\"Wide\"/>\n"
        "<style:style style:name=\"Back\" style:family=\"paragraph\" style:master-page-name=\"Standard\"/>\n"
        "<style:style style:name=\"Title\" style:family=\"paragraph\" style:master-page-name=\"Cover\"/>\n";
    const QByteArray header = "<style:header><text:p>某某医院 住院病历</text:p></style:header>";
    const QByteArray footer =
        "<style:footer><text:p>第 <text:page-number>1</text:page-number> 页</text:p></style:footer>";
    // "Cover" has neither header nor footer and hands over to "Standard" if its text runs past one
    // page. "Standard" is defined here with a header and footer, because passing any masters drops
    // the plain one of the wrapper.
    const QByteArray masters =
        "<style:master-page style:name=\"Cover\" style:page-layout-name=\"portrait\" style:next-style-name=\"Standard\"/>\n"
        "<style:master-page style:name=\"Standard\" style:page-layout-name=\"portrait\">" + header + footer +
        "</style:master-page>\n<style:master-page style:name=\"Wide\" style:page-layout-name=\"landscape\">" + header + footer +
        "</style:master-page>";
    // The order is cover, portrait, landscape, portrait. The return to "Back" after the wide
    // section checks that the paper is turned back and does not stay as the last section left it.
    const QByteArray body = "<text:p text:style-name=\"Title\">住院病历首页</text:p>\n" + paragraphs(Record, 2) +
                            "<text:p text:style-name=\"Back\">第二节：病程记录</text:p>\n" + paragraphs(Record, 3) +
                            "<text:p text:style-name=\"Wide\">第三节：体温单（横向）</text:p>\n" + paragraphs(Record, 2) +
                            "<text:p text:style-name=\"Back\">第四节：出院小结</text:p>\n" + paragraphs(Record, 2);
    return {"sections.fodt", fodt(styles, masters, body)};
}

Source cjk() {
    // The styles differ in nothing but the Asian language and country, so Chinese, Japanese and
    // Korean text is marked as such without any font being named.
    const QByteArray styles =
        "<style:style style:name=\"cn\" style:family=\"text\"><style:text-properties style:language-asian=\"zh\" "
        "style:country-asian=\"CN\"/></style:style>\n"
        "<style:style style:name=\"tw\" style:family=\"text\"><style:text-properties style:language-asian=\"zh\" "
        "style:country-asian=\"TW\"/></style:style>\n"
        "<style:style style:name=\"jp\" style:family=\"text\"><style:text-properties style:language-asian=\"ja\" "
        "style:country-asian=\"JP\"/></style:style>\n"
        "<style:style style:name=\"kr\" style:family=\"text\"><style:text-properties style:language-asian=\"ko\" "
        "style:country-asian=\"KR\"/></style:style>\n";
    auto para = [](const char* tag, const char* style, const char* text) {
        return "<text:p>" + QByteArray(tag) + " <text:span text:style-name=\"" + style + "\">" + text + "</text:span></text:p>\n";
    };
    // Each tag is plain ASCII, so it can still be found as it stands after the text has become
    // RTF. The last paragraph has no tag and is left as it is by inCodePages(); it holds accented
    // Latin, Greek and Cyrillic letters.
    const QByteArray body = para("[GBK]", "cn", "患者神志清楚，双肺呼吸音清，未闻及干湿性啰音。") +
                            para("[Big5]", "tw", "患者神誌清楚，雙肺呼吸音清，未聞及乾濕性囉音。") +
                            para("[Shift-JIS]", "jp", "患者の意識は清明で、両肺の呼吸音は清。") +
                            para("[UHC]", "kr", "환자는 의식이 명료하며 양측 폐 호흡음은 깨끗하다.") +
                            "<text:p>Café, Größe, Ελληνικά, Больной.</text:p>";
    return {"cjk.fodt", fodt(styles, {}, body)};
}

// Two kinds of table follow each other here: one with borders and shaded cells, and one without
// borders that only sets two texts side by side. Superscript, bold, italic and a highlighted span
// are in the text around them.
Source record() {
    const QByteArray html =
        "<html><head><meta charset=\"utf-8\"><title>出院记录</title></head><body>\n"
        "<h1>出院记录</h1>\n"
        "<p><b>姓名：</b>张三 <b>性别：</b>男 <b>年龄：</b>56 岁</p>\n"
        "<table border=\"1\" cellpadding=\"4\"><tr><td bgcolor=\"#ffe0a0\">项目</td><td bgcolor=\"#ffe0a0\">结果</td>"
        "<td bgcolor=\"#ffe0a0\">参考值</td></tr>\n"
        "<tr><td>白细胞</td><td bgcolor=\"#ff9090\">12.3×10<sup>9</sup>/L</td><td>4-10</td></tr>\n"
        "<tr><td>血红蛋白</td><td>135 g/L</td><td>130-175</td></tr></table>\n"
        "<p>入院情况：<span style=\"background:#ffff00\">胸痛 3 小时</span>，伴大汗。</p>\n"
        "<table border=\"0\"><tr><td>医师签名：张明</td><td>日期：2024-05-01</td></tr></table>\n"
        "<p>出院医嘱：<i>继续口服阿司匹林 100 mg qd</i>。</p>\n"
        "</body></html>\n";
    return {"record.html", html};
}

}  // namespace

QList<Source> sources() { return {pictures(), lists(), notes(), textBoxes(), sections(), cjk(), record()}; }

QByteArray inCodePages(const QByteArray& rtf) {
    struct Page {
        const char* tag;
        const char* codec;
        int charset;
        const char* font;
    };
    // The charset belongs to the codec: a reader decodes \'xx bytes by the charset of the font in
    // force, so a pair that does not match would turn the text into other characters.
    const Page pages[] = {{"[GBK]", "GBK", 134, "SimSun"},
                          {"[Big5]", "Big5", 136, "MingLiU"},
                          {"[Shift-JIS]", "Shift-JIS", 128, "MS Mincho"},
                          {"[UHC]", "windows-949", 129, "Gulim"}};
    QByteArray out = rtf;
    out.replace("{\\rtf1\\ansi", "{\\rtf1\\ansi\\ansicpg1252");
    // The four fonts get the numbers 90 to 93, by their place in the table above, and go in at the
    // head of the font table. The numbers must not be taken already in the RTF passed in, or the
    // text would have two fonts of one number.
    QByteArray fonts;
    for (int i = 0; i < 4; ++i)
        fonts += "{\\f" + QByteArray::number(90 + i) + "\\fnil\\fcharset" + QByteArray::number(pages[i].charset) + " " +
                 pages[i].font + ";}";
    out.replace("{\\fonttbl", "{\\fonttbl" + fonts);
    static const QRegularExpression run(QStringLiteral("(?:\\\\u(-?\\d+)\\\\'3f)+"));
    static const QRegularExpression one(QStringLiteral("\\\\u(-?\\d+)\\\\'3f"));
    // The look-ahead keeps \pard and other words that begin with \par from counting as the end of
    // a paragraph.
    static const QRegularExpression paragraphEnd(QStringLiteral("\\\\par(?![a-z])"));
    // Latin-1 maps each byte to one character and back, so the RTF can be searched as text and no
    // byte changes on the way.
    const QString text = QString::fromLatin1(out);
    QString result;
    qsizetype from = 0;
    // Paragraph by paragraph: each is in the code page its tag names.
    while (from < text.size()) {
        // A piece runs up to and including its \par, and the first one takes in the whole header
        // as well. After the last \par the piece is whatever remains, so `from` reaches the end
        // and the loop stops.
        const auto end = paragraphEnd.match(text, from);
        const qsizetype to = end.hasMatch() ? end.capturedEnd() : text.size();
        QString para = text.mid(from, to - from);
        for (int i = 0; i < 4; ++i) {
            if (!para.contains(QLatin1String(pages[i].tag))) continue;
            QStringEncoder encoder(pages[i].codec);
            QString coded;
            // The end of the last match copied so far. The text between two runs is taken over
            // unchanged from here, and what follows the last run is added after the loop; with no
            // run at all that is the whole paragraph.
            qsizetype at = 0;
            for (auto m = run.globalMatch(para); m.hasNext();) {
                const auto found = m.next();
                coded += para.mid(at, found.capturedStart() - at);
                QString chars;
                for (auto c = one.globalMatch(found.captured()); c.hasNext();)
                    chars += QChar(ushort(c.next().captured(1).toInt()));
                // Every byte becomes \' and two hex digits, padded with a zero, so 患 in GBK gives
                // \'bb\'bc. The conversion to uchar matters, as a plain char may be negative and
                // would print as a longer number.
                QString bytes;
                for (const char b : QByteArray(encoder.encode(chars)))
                    bytes += QStringLiteral("\\'%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
                // The braces limit the font to this run, so the text after it has its former font
                // again. The space ends the control word \f and is not part of the text.
                coded += QStringLiteral("{\\f%1 %2}").arg(90 + i).arg(bytes);
                at = found.capturedEnd();
            }
            para = coded + para.mid(at);
        }
        result += para;
        from = to;
    }
    return result.toLatin1();
}

}  // namespace corpus
