#pragma once
// Documents of varied look as a word processor holds them (flat ODT, which LibreOffice
// Writer then saves as RTF): body fonts and sizes, single, 1.5, double, exact and at-least
// line spacing, space before and after paragraphs, tables with cell padding and merged
// cells, headers and footers, page breaks, A4 and 16K, widow and orphan control, footnotes and
// continuous sections. Neither layout was tuned on them.

#include <QByteArray>
#include <QList>
#include <QString>

namespace sample {

struct OfficeLook {
    QString name;
    QString latinFont, chineseFont;
    double pointSize = 11;
    QString spacing;  // "single", "1.5", "double", "115%", "exact 18pt", "at least 16pt"
    double beforeCm = 0, afterCm = 0;
    bool a4 = true;   // else 16K
    bool tables = false, headerFooter = false, pageBreaks = false;
    int paragraphs = 60;
    // Word's own look: margins of 2.54 and 3.18 cm, body paragraphs justified with a first
    // line indent of two characters, tables hanging by their cells' padding (0.19 cm) into
    // the left margin (else 1.5 and 2 cm, plain paragraphs, tables on the margins, 0.1 cm).
    bool wordLook = false;
    // Widow and orphan control (lines kept together at a page's top and foot; 0: none), a
    // footnote on every fifth paragraph, continuous sections around every seventh.
    int widows = 0;
    bool footnotes = false, sections = false;
    // LibreOffice does not set its own RTF of the document as the file says (see
    // officeLooks): its pages of the document it wrote the RTF from are the ones to match.
    bool sourcePages = false;
};

QList<OfficeLook> officeLooks();
QByteArray flatOdt(const OfficeLook& look);

}  // namespace sample
