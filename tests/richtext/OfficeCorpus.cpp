/*
 * Builds test documents as flat OpenDocument text, a whole document in one XML string. officeLooks
 * lists the combinations of fonts, spacing and page features, and flatOdt turns one of them into
 * XML: first the styles and the page layout, then the paragraphs. A paragraph's index decides its
 * sentences and whether a title, page break, note, section or table goes with it, so a look's
 * layout can be worked out from the loop. The style names written in the first half are used again
 * by the body and the table helper, so a renamed style must change in both places.
 */
#include "OfficeCorpus.h"
#include "OfficeRecord.h"

namespace sample {

namespace {

// The record's sentences, and now and then one in English.
QByteArray corpusSentence(int i) {
    // Sentences 6, 13, 20 and so on are the English ones. Both branches give UTF-8, the encoding
    // that flatOdt declares.
    if (i % 7 == 6)
        return "The patient was admitted with community acquired pneumonia and treated with ceftriaxone 2 g daily.";
    return recordSentence(i).toUtf8();
}

// A paragraph in the style that names the fonts.
const QByteArray Para = "<text:p text:style-name=\"Standard\">";

// Fixed notation with two decimals and a point, whatever the locale: 0.1 gives 0.10cm. Negative
// lengths work too, as the hanging tables need.
QByteArray cm(double v) { return QByteArray::number(v, 'f', 2) + "cm"; }

// Turns a look's spacing into one XML attribute. A percentage goes through as it stands; "exact
// 18pt" loses its first 6 characters and leaves 18pt, "at least 16pt" loses 9 and leaves 16pt
// under the other attribute. Anything else, "single" among it, gives an empty string, so that no
// line height is written.
QByteArray lineHeight(const QString& spacing) {
    if (spacing == QLatin1String("1.5")) return "fo:line-height=\"150%\"";
    if (spacing == QLatin1String("double")) return "fo:line-height=\"200%\"";
    if (spacing.endsWith(QLatin1Char('%'))) return "fo:line-height=\"" + spacing.toUtf8() + "\"";
    if (spacing.startsWith(QLatin1String("exact "))) return "fo:line-height=\"" + spacing.mid(6).toUtf8() + "\"";
    if (spacing.startsWith(QLatin1String("at least ")))
        return "style:line-height-at-least=\"" + spacing.mid(9).toUtf8() + "\"";
    return {};
}

// Four rows of four columns with the same texts, apart from the second row. The styles Tab and
// Cell that it names are defined by flatOdt, which must have written them earlier in the document.
QByteArray table() {
    const char* const cells[] = {"项目", "白细胞WBC", "9.6", "3.5～9.5"};
    QByteArray out = "<table:table table:style-name=\"Tab\"><table:table-column table:number-columns-repeated=\"4\"/>";
    for (int row = 0; row < 4; ++row) {
        out += "<table:table-row>";
        int from = 0;
        if (row == 1) {  // two cells merged
            // The merged cell spans two columns, and the covered cell after it takes the place of
            // the second, so the row still accounts for four. The loop then goes on with the third
            // column.
            out += "<table:table-cell table:style-name=\"Cell\" table:number-columns-spanned=\"2\">" + Para +
                   "合并单元格</text:p></table:table-cell><table:covered-table-cell/>";
            from = 2;
        }
        for (int c = from; c < 4; ++c)
            out += "<table:table-cell table:style-name=\"Cell\">" + Para + cells[c] + "</text:p></table:table-cell>";
        out += "</table:table-row>";
    }
    return out + "</table:table>";
}

}  // namespace

// The values are matched to OfficeLook's fields by position, and those left out at the end take
// the struct's defaults. A look that sets a later field has to spell out the ones before it:
// song11_widows writes false first to reach its 2.
QList<OfficeLook> officeLooks() {
    return {
        {"song11_single", "Times New Roman", "SimSun", 11, "single", 0, 0, true, false, false, false, 90},
        {"song12_onehalf", "Times New Roman", "SimSun", 12, "1.5", 0, 0.1, true, true, true, false, 70},
        {"hei105_double", "Arial", "SimHei", 10.5, "double", 0.1, 0, true, false, true, true, 60},
        {"song11_exact", "Times New Roman", "SimSun", 11, "exact 18pt", 0, 0.2, false, true, false, false, 70},
        {"kai14_single", "Arial", "KaiTi", 14, "single", 0.2, 0.2, false, false, true, true, 60},
        {"fangsong9_115", "Courier New", "FangSong", 9, "115%", 0, 0, true, true, true, false, 120},
        {"yahei12_single", "Times New Roman", "Microsoft YaHei", 12, "single", 0, 0.3, true, true, true, true, 80},
        {"song105_atleast", "Times New Roman", "SimSun", 10.5, "at least 16pt", 0, 0, true, true, false, false, 90},
        // A ward record in Word's look: 115 %, 10 pt after each paragraph, tables hanging.
        {"word_record", "Times New Roman", "SimSun", 11, "115%", 0, 0.35, true, true, true, false, 120, true},
        // Keeping: two lines at least at a page's top and foot, titles with what follows.
        {"song11_widows", "Times New Roman", "SimSun", 11, "single", 0, 0.2, true, false, true, false, 90, false, 2},
        // LibreOffice reads its RTF of this one whole (saved again it holds 14 titles and 44
        // rows), but sets neither the last three rows of the table after paragraph 59 nor the
        // title that follows it in the section: its pages of the RTF lack them.
        {"song11_sections", "Times New Roman", "SimSun", 11, "single", 0, 0.1, true, true, false, false, 80, false, 2,
         false, true, true},
        // Its RTF gives the notes' paragraphs the body's style, 11 pt and 57 twips after; reading
        // it back, LibreOffice sets them in its own Footnote style (10 pt, hanging by 340
        // twips, nothing after): in a note in the default style it drops what that style also
        // gives and sets the rest on its Footnote style.
        {"song11_footnotes", "Times New Roman", "SimSun", 11, "single", 0, 0.1, true, false, false, false, 70, false, 2,
         true, false, true},
    };
}

// Font names and sentences are put into the XML as they are, so they must be valid there without
// escaping.
QByteArray flatOdt(const OfficeLook& look) {
    const QByteArray latin = look.latinFont.toUtf8(), cjk = look.chineseFont.toUtf8();
    const QByteArray size = QByteArray::number(look.pointSize) + "pt", title = QByteArray::number(look.pointSize + 2) + "pt";
    const QByteArray vertical = look.wordLook ? "2.54cm" : "1.5cm", side = look.wordLook ? "3.18cm" : "2cm";
    // Width between the side margins, which must agree with side above: an A4 page leaves 21 - 4 =
    // 17 cm, in Word's look 21 - 6.36 = 14.64 cm. There the table becomes 14.64 + 0.38 = 15.02 cm
    // wide and starts 0.19 cm left of the margin.
    const double textWidth = (look.a4 ? 21 : 18.4) - 2 * (look.wordLook ? 3.18 : 2);
    const double padding = look.wordLook ? 0.19 : 0.1;
    // The leading space parts these attributes from the line height written before them. With
    // widows at 0 nothing is written.
    const QByteArray widows = look.widows > 0 ? " fo:widows=\"" + QByteArray::number(look.widows) + "\" fo:orphans=\"" +
                                                    QByteArray::number(look.widows) + "\""
                                              : QByteArray();
    // Word's tables stand their cells' text on the margins, their lines a padding outside.
    const QByteArray tableLook = look.wordLook ? "style:width=\"" + cm(textWidth + 2 * padding) +
                                                     "\" fo:margin-left=\"" + cm(-padding) + "\" table:align=\"left\""
                                               : "style:width=\"" + cm(textWidth) + "\" table:align=\"margins\"";
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n<office:font-face-decls>";
    // SimHei is declared for each look because the titles use it as their Asian font, whatever the
    // body's font is.
    for (const QByteArray& f : {latin, cjk, QByteArray("SimHei")})
        out += "<style:font-face style:name=\"" + f + "\" svg:font-family=\"" + f + "\"/>";
    // Line height, margins and sizes sit in the default style, so the paragraphs of the body, the
    // cells and the notes share them. Title1 replaces the margins and the size and stays with the
    // paragraph after it.
    out += "</office:font-face-decls>\n<office:styles><style:default-style style:family=\"paragraph\">"
           "<style:paragraph-properties " + lineHeight(look.spacing) + widows + " fo:margin-top=\"" + cm(look.beforeCm) +
           "\" fo:margin-bottom=\"" + cm(look.afterCm) + "\"/><style:text-properties style:font-name=\"" + latin +
           "\" fo:font-size=\"" + size + "\" style:font-name-asian=\"" + cjk + "\" style:font-size-asian=\"" + size +
           "\" fo:language=\"en\" fo:country=\"US\" style:language-asian=\"zh\" style:country-asian=\"CN\"/>"
           "</style:default-style>"
           // LibreOffice leaves the default style's fonts out of its RTF font table: the
           // paragraphs' own style names them again.
           "<style:style style:name=\"Standard\" style:family=\"paragraph\"><style:text-properties "
           "style:font-name=\"" + latin + "\" style:font-name-asian=\"" + cjk + "\"/></style:style>"
           "<style:style style:name=\"Title1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
           "<style:paragraph-properties "
           "fo:margin-top=\"6pt\" fo:margin-bottom=\"3pt\" fo:keep-with-next=\"always\"/><style:text-properties "
           "fo:font-size=\"" + title + "\" fo:font-weight=\"bold\" style:font-name-asian=\"SimHei\" "
           "style:font-size-asian=\"" + title + "\" style:font-weight-asian=\"bold\"/></style:style></office:styles>\n"
           "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
           "fo:page-width=\"" + QByteArray(look.a4 ? "21cm" : "18.4cm") + "\" fo:page-height=\"" +
           QByteArray(look.a4 ? "29.7cm" : "26cm") + "\" fo:margin-top=\"" + vertical + "\" fo:margin-bottom=\"" +
           vertical + "\" fo:margin-left=\"" + side + "\" fo:margin-right=\"" + side + "\"/>";
    // These styles belong inside the page layout, so they have to be written before the closing
    // tag that comes next.
    if (look.headerFooter)
        out += "<style:header-style><style:header-footer-properties fo:min-height=\"0cm\" fo:margin-bottom=\"0.4cm\"/>"
               "</style:header-style><style:footer-style><style:header-footer-properties fo:min-height=\"0cm\" "
               "fo:margin-top=\"0.4cm\"/></style:footer-style>";
    // PB starts a new page. Body, used in Word's look, indents the first line by twice the font
    // size, which is two Chinese characters: 22pt at 11 pt.
    out += "</style:page-layout><style:style style:name=\"PB\" style:family=\"paragraph\" "
           "style:parent-style-name=\"Standard\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>"
           "<style:style style:name=\"Tab\" style:family=\"table\"><style:table-properties " + tableLook +
           "/></style:style><style:style style:name=\"Cell\" style:family=\"table-cell\">"
           "<style:table-cell-properties fo:padding-left=\"" + cm(padding) + "\" fo:padding-right=\"" + cm(padding) +
           "\" fo:padding-top=\"" + cm(look.wordLook ? 0 : padding) + "\" fo:padding-bottom=\"" +
           cm(look.wordLook ? 0 : padding) + "\" fo:border=\"0.5pt solid #000000\"/></style:style>"
           "<style:style style:name=\"Body\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
           "<style:paragraph-properties fo:text-align=\"justify\" fo:text-indent=\"" +
           QByteArray::number(2 * look.pointSize) + "pt\"/></style:style>"
           "</office:automatic-styles>\n<office:master-styles><style:master-page style:name=\"Standard\" "
           "style:page-layout-name=\"pm1\">";
    if (look.headerFooter)
        out += "<style:header>" + Para + "示范市人民医院 住院病历 住院号：2024000101</text:p></style:header><style:footer>" +
               Para + "病程记录 医师签名：张明</text:p></style:footer>";
    out += "</style:master-page></office:master-styles>\n<office:body><office:text>\n";
    for (int i = 0; i < look.paragraphs; ++i) {
        if (i % 6 == 0) {
            // Breaks come at 18, 36, 54 and so on. These are multiples of 6, so a title follows
            // the break; the empty paragraph that carries it is the first on the new page.
            if (look.pageBreaks && i > 0 && i % 18 == 0) out += "<text:p text:style-name=\"PB\"/>";
            // Paragraph 12 gets the date 2024-03-13 and the number 3. The day is taken modulo 28
            // and so stays valid in a long document, though it starts over: paragraph 30 is dated
            // the 3rd.
            out += "<text:p text:style-name=\"Title1\">" +
                   QStringLiteral("2024-03-%1 08:30 日常病程记录（第%2次）")
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i / 6 + 1)
                       .toUtf8() +
                   "</text:p>\n";
        }
        // The count runs 5, 4, 3, 2 and starts again. Sentence numbers begin at i * 3, so
        // neighbours can overlap: paragraph 0 takes 0 to 4, paragraph 1 takes 3 to 6.
        QByteArray text;
        // Two to five sentences, varying from paragraph to paragraph.
        for (int k = 0; k < 2 + (i * 7 + 3) % 4; ++k) text += corpusSentence(i * 3 + k);
        // Notes go to paragraphs 2, 7, 12 and so on, and i / 5 + 1 numbers them 1, 2, 3 without
        // gaps. The note is added to the text itself, so its mark stands at the paragraph's end.
        if (look.footnotes && i % 5 == 2)
            text += "<text:note text:id=\"n" + QByteArray::number(i) + "\" text:note-class=\"footnote\">"
                    "<text:note-citation>" + QByteArray::number(i / 5 + 1) + "</text:note-citation><text:note-body>" +
                    Para + corpusSentence(i + 1) + corpusSentence(i + 2) + "</text:p></text:note-body></text:note>";
        const bool section = look.sections && i % 7 == 4;
        // Opened after the title, so a section holds just its body paragraph: at 18 the title
        // stands outside it. The closing tag below depends on the same flag, which keeps the XML
        // balanced.
        if (section) out += "<text:section text:name=\"S" + QByteArray::number(i) + "\">";
        out += "<text:p text:style-name=\"" + QByteArray(look.wordLook ? "Body" : "Standard") + "\">" + text +
               "</text:p>\n";
        if (section) out += "</text:section>\n";
        // Tables follow paragraphs 3, 10, 17 and so on, outside a section. The paragraph after one
        // is of the kind that gets a section, so a look with both puts the two next to each other.
        if (look.tables && i % 7 == 3) out += table() + "\n";
    }
    return out + "</office:text></office:body></office:document>\n";
}

}  // namespace sample
