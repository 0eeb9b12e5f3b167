#include "platform/richtext/impl/RtfWriter.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/FieldHandler.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/SectionPage.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace richtext {

namespace {

int twips(double pixels) { return int(std::lround(pixels * 15)); }  // 96 dpi
int twipsMm(double mm) { return int(std::lround(mm * 1440 / 25.4)); }

QByteArray num(const char* word, double v) { return QByteArray(word) + QByteArray::number(qint64(std::lround(v))); }

}  // namespace

int RtfWriter::fontIndex(const QString& family) {
    int i = int(m_fonts.indexOf(family));
    if (i < 0) {
        m_fonts << family;
        i = int(m_fonts.size()) - 1;
    }
    return i;
}

int RtfWriter::colorIndex(const QColor& c) {
    const unsigned v = c.rgb() & 0xffffff;
    int i = int(m_colors.indexOf(v));
    if (i < 0) {
        m_colors << v;
        i = int(m_colors.size()) - 1;
    }
    return i + 1;
}

QByteArray RtfWriter::runFormat(const TextStyle& s) {
    // The font for every kind of character, so other word processors give Chinese text the
    // same font as the rest (\\dbch\\af is their East Asian font).
    const int font = fontIndex(s.fontFamily);
    QByteArray f = "\\plain" + num("\\hich\\af", font) + num("\\dbch\\af", font) + num("\\loch\\f", font) +
                   num("\\fs", s.pointSize * 2);
    if (s.bold) f += "\\b";
    if (s.italic) f += "\\i";
    if (s.underline) f += "\\ul";
    if (s.strikeOut) f += "\\strike";
    if (s.allCaps) f += "\\caps";
    if (s.position == TextStyle::Superscript) f += "\\super";
    if (s.position == TextStyle::Subscript) f += "\\sub";
    if (s.charSpacing != 0) f += num("\\expndtw", twips(s.charSpacing));
    f += num("\\cf", colorIndex(s.color));
    if (s.background.isValid()) {
        const int bg = colorIndex(s.background);
        f += num("\\highlight", bg) + num("\\cb", bg);
    }
    return f + ' ';
}

void RtfWriter::writeText(const QString& text, QByteArray& out) {
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') out += '\\' + QByteArray(1, char(u));
        else if (u == '\t') out += "\\tab ";
        else if (u == 0x2028 || u == '\n') out += "\\line ";
        else if (u >= 32 && u < 128) out += char(u);
        else if (u >= 128) out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
}

void RtfWriter::writeBlock(const QTextBlock& block, QByteArray& out, int depth) {
    const QTextBlockFormat bf = block.blockFormat();
    const ParaStyle& p = m_doc.styles().paraStyle(bf.intProperty(fmt::ParaNo));
    out += "\\pard";
    if (depth > 0) out += "\\intbl";
    if (depth > 1) out += num("\\itap", depth);
    const Qt::Alignment h = p.alignment & Qt::AlignHorizontal_Mask;
    out += h == Qt::AlignHCenter ? "\\qc" : h == Qt::AlignRight ? "\\qr" : h == Qt::AlignJustify ? "\\qj" : "\\ql";
    if (p.leftIndent) out += num("\\li", twips(p.leftIndent));
    if (p.rightIndent) out += num("\\ri", twips(p.rightIndent));
    if (p.firstIndent) out += num("\\fi", twips(p.firstIndent));
    if (p.spaceBefore) out += num("\\sb", twips(p.spaceBefore));
    if (p.spaceAfter) out += num("\\sa", twips(p.spaceAfter));
    if (p.lineRule == ParaStyle::Exact) out += num("\\sl", -twips(p.lineHeight)) + "\\slmult0";
    else if (p.lineRule == ParaStyle::AtLeast) out += num("\\sl", twips(p.lineHeight)) + "\\slmult0";
    else if (p.lineSpacingPercent != 100) out += num("\\sl", 240.0 * p.lineSpacingPercent / 100) + "\\slmult1";
    if (p.background.isValid()) out += num("\\cbpat", colorIndex(p.background));
    if (p.keepWithNext) out += "\\keepn";
    if (p.keepTogether) out += "\\keep";
    if (p.widowControl) out += "\\widctlpar";
    const int kind = fmt::blockKind(bf);
    if (kind == fmt::LineBlock) out += "\\brdrb\\brdrs\\brdrw15";
    out += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat cf = f.charFormat();
        const TextStyle& s = m_doc.styles().textStyle(cf.intProperty(fmt::StyleNo));
        if (cf.objectType() == fmt::NoteObject) {
            for (int i = 0; i < f.length(); ++i) writeNote(cf, s, out);
            continue;
        }
        if (cf.objectType() == fmt::BoxObject) {
            // In its anchor's font, which is as high as its line takes it.
            out += '{' + runFormat(s);
            for (int i = 0; i < f.length(); ++i) writeBox(cf, out);
            out += '}';
            continue;
        }
        out += '{' + runFormat(s);
        if (cf.isImageFormat()) {
            QByteArray bytes = m_doc.storedPicture(cf.intProperty(fmt::PictureKey));
            const bool jpeg = bytes.startsWith("\xff\xd8");
            if (!jpeg && !bytes.startsWith("\x89PNG")) {
                QBuffer buf;
                buf.open(QIODevice::WriteOnly);
                QImage::fromData(bytes).save(&buf, "PNG");
                bytes = buf.data();
            }
            const QImage img = QImage::fromData(bytes);
            const QTextImageFormat im = cf.toImageFormat();
            const double w = im.width() > 0 ? im.width() : img.width();
            const double hgt = im.height() > 0 ? im.height() : img.height();
            out += "{\\pict" + QByteArray(jpeg ? "\\jpegblip" : "\\pngblip") + num("\\picw", img.width()) +
                   num("\\pich", img.height()) + num("\\picwgoal", twips(w)) + num("\\pichgoal", twips(hgt)) +
                   ' ' + bytes.toHex() + '}';
        } else if (cf.objectType() == fmt::CheckBoxObject) {
            writeText(cf.boolProperty(fmt::Checked) ? QStringLiteral("☑") : QStringLiteral("☐"), out);
        } else if (cf.objectType() == fmt::FieldObject) {
            // Fields as word processors write them: the result is what a reader that does
            // not compute the field shows.
            const int kind = cf.intProperty(fmt::FieldKind);
            const char* name = kind == fmt::PageNumberField ? "PAGE" : kind == fmt::PageCountField ? "NUMPAGES" : "DATE";
            for (int i = 0; i < f.length(); ++i) {
                out += QByteArray("{\\field{\\*\\fldinst ") + name + "}{\\fldrslt ";
                writeText(FieldHandler::text(kind, 0, m_doc.pageCount()), out);
                out += "}}";
            }
        } else {
            writeText(f.text(), out);
        }
        out += '}';
    }
    // An empty paragraph is as high as the font its end is in: that font stands before its end.
    if (block.length() == 1 && kind != fmt::BreakBlock && kind != fmt::LineBlock)
        out += runFormat(m_doc.styles().textStyle(block.charFormat().intProperty(fmt::StyleNo)));
    // The page break ends its own paragraph, so reading it back gives that paragraph again;
    // one beginning a section of its own page set-up is that section's break.
    if (kind != fmt::BreakBlock) out += "\\par\n";
    else if (const std::optional<PageSetup> section = SectionPage::of(block.blockFormat()))
        out += "\\sect\\sectd\\sbkpage" + sectionWords(*section) + '\n';
    else out += "\\page\\par\n";
}

void RtfWriter::writeBox(const QTextCharFormat& f, QByteArray& out) {
    const auto* body = qobject_cast<const BodyLayout*>(m_doc.part(Part::Body)->documentLayout());
    const QTextDocument* box = body && body->notes() ? body->notes()->box(f) : nullptr;
    if (!box) return;
    const QList<int> place = f.property(fmt::BoxPlace).value<QList<int>>();
    // posrelh/posrelv: 0 margin, 1 page, 2 column (across) or paragraph (down).
    const int across = place[fmt::BoxFromX] == fmt::FromPage ? 1 : 0;
    const int down = place[fmt::BoxFromY];
    out += "{\\shp{\\*\\shpinst" + num("\\shpwr", place[fmt::BoxWrap]) + num("\\shpleft", place[fmt::BoxLeft]) +
           num("\\shptop", place[fmt::BoxTop]) + num("\\shpright", place[fmt::BoxRight]) +
           num("\\shpbottom", place[fmt::BoxBottom]) + "\\shpbxignore\\shpbyignore" +
           "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn posrelh}{\\sv " + QByteArray::number(across) + "}}" +
           "{\\sp{\\sn posrelv}{\\sv " + QByteArray::number(down) + "}}";
    // The room around its text in EMU (635 a twip).
    const char* insets[] = {"dxTextLeft", "dyTextTop", "dxTextRight", "dyTextBottom"};
    for (int i = 0; i < 4; ++i)
        out += QByteArray("{\\sp{\\sn ") + insets[i] + "}{\\sv " + QByteArray::number(place[fmt::BoxInsetLeft + i] * 635) + "}}";
    out += "{\\shptxt ";
    writeFrame(box->rootFrame(), out);
    out += "}}}";
}

void RtfWriter::writeNote(const QTextCharFormat& f, const TextStyle& style, QByteArray& out) {
    // A mark the file wrote as text of its own shows nothing here: the text stays before.
    if (!f.stringProperty(fmt::NoteMark).isEmpty()) out += '{' + runFormat(style) + "\\chftn}";
    const auto* body = qobject_cast<const BodyLayout*>(m_doc.part(Part::Body)->documentLayout());
    const QTextDocument* note = body && body->notes() ? body->notes()->document(f) : nullptr;
    if (!note) return;
    out += "{\\footnote";
    writeFrame(note->rootFrame(), out);
    out += "}";
}

// The body's width as the page written gives it (whole twips), so a file read back and
// written again has the same cell edges.
double RtfWriter::writtenBodyWidth(const PageSetup& s) {
    return std::max(15, twipsMm(s.pageSizeMm().width()) - twipsMm(s.leftMm) - twipsMm(s.rightMm)) / 15.0;
}

void RtfWriter::writeFrame(QTextFrame* frame, QByteArray& out) {
    // Tables are as wide as the section they stand in.
    PageSetup section = m_doc.pageSetup();
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(child)) writeTable(t, out, 1, writtenBodyWidth(section));
            continue;
        }
        writeBlock(it.currentBlock(), out, 0);
        if (const std::optional<PageSetup> own = SectionPage::of(it.currentBlock().blockFormat())) section = *own;
    }
}

QByteArray RtfWriter::rowDefinition(QTextTable* t, int r, const QList<double>& edges) {
    const QTextTableFormat tf = t->format();
    const double border = tf.border();
    QByteArray out = "\\trowd" + num("\\trgaph", twips(tf.cellPadding()));
    if (const int left = twips(tf.leftMargin())) out += num("\\trleft", left);
    // Columns without widths of their own follow their contents.
    if (tf.columnWidthConstraints().size() != t->columns()) out += "\\trautofit1";
    const int padding = twips(tf.cellPadding());
    // No left padding of the row: LibreOffice would stand the row that far left of \trleft
    // and the cell edges. Each cell gives its left padding instead.
    for (const char* side : {"t", "l", "b", "r"})
        out += QByteArray("\\trpaddf") + side + "3" +
               num((QByteArray("\\trpadd") + side).constData(), *side == 'l' ? 0 : padding);
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(r, c);
        if (cell.row() != r) out += "\\clvmrg";
        else if (cell.rowSpan() > 1) out += "\\clvmgf";
        if (cell.column() != c) out += "\\clmrg";
        else if (cell.columnSpan() > 1) out += "\\clmgf";
        const QTextCharFormat cf = t->cellAt(cell.row(), cell.column()).format();
        switch (cf.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle: out += "\\clvertalc"; break;
        case QTextCharFormat::AlignBottom: out += "\\clvertalb"; break;
        default: break;
        }
        // Every side is written, shown or not, so a table without lines stays so.
        const QTextTableCellFormat cell4 = cf.toTableCellFormat();
        const std::pair<const char*, double> sides[] = {
            {"\\clbrdrt", tf.borderCollapse() ? cell4.topBorder() : border},
            {"\\clbrdrl", tf.borderCollapse() ? cell4.leftBorder() : border},
            {"\\clbrdrb", tf.borderCollapse() ? cell4.bottomBorder() : border},
            {"\\clbrdrr", tf.borderCollapse() ? cell4.rightBorder() : border}};
        for (const auto& [side, width] : sides)
            out += side + (width > 0 ? "\\brdrs" + num("\\brdrw", twips(width)) : QByteArray("\\brdrnone"));
        if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
            out += num("\\clcbpat", colorIndex(cf.background().color()));
        // A cell's own padding, in the words as Word and LibreOffice take them: \clpadl is
        // the top, \clpadt the left.
        if (fmt::ownPaddingSides(cf)) {
            const std::pair<const char*, int> paddings[] = {
                {"l", fmt::TopSide}, {"t", fmt::LeftSide}, {"b", fmt::BottomSide}, {"r", fmt::RightSide}};
            for (const auto& [word, side] : paddings)
                out += QByteArray("\\clpadf") + word + "3" +
                       num((QByteArray("\\clpad") + word).constData(), twips(fmt::cellPadding(cf, side, tf)));
        } else {
            out += num("\\clpadft3\\clpadt", padding);
        }
        out += num("\\cellx", twips(edges[c]));
    }
    return out;
}

// The right edges of a table's columns in pixels from the margin: the twips its file gave
// while its columns are as that file made them, else its shares of the table's width
// (`width` is the room the table stands in), each edge a twip at least past the one
// before, so that every column is read back as one.
QList<double> RtfWriter::columnEdges(QTextTable* t, double width) {
    const QTextTableFormat tf = t->format();
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    const bool shares = widths.size() == t->columns();
    const int left = twips(tf.leftMargin());
    const QList<int> file = qvariant_cast<QList<int>>(tf.property(fmt::ColumnEdges));
    if (file.size() == t->columns() && std::is_sorted(file.begin(), file.end()) && file.first() > left) {
        const QList<double> percents = fmt::columnPercents(file, t->columns(), left);
        // Columns that follow their contents keep the file's edges too.
        bool same = !shares || percents.size() == widths.size();
        for (int c = 0; shares && same && c < percents.size(); ++c)
            same = widths[c].type() == QTextLength::PercentageLength && std::abs(widths[c].rawValue() - percents[c]) < 1e-9;
        if (same) {
            QList<double> edges;
            for (int e : file) edges << e / 15.0;
            return edges;
        }
    }
    QList<double> edges;
    const QTextLength tableWidth = tf.width();
    const double right = tableWidth.type() == QTextLength::VariableLength ? width : tableWidth.value(width);
    const double x0 = tf.leftMargin();
    width = std::max(1.0, right - x0);
    double x = x0;
    int last = left;
    for (int c = 0; c < t->columns(); ++c) {
        const double w = shares && widths[c].type() == QTextLength::PercentageLength ? width * widths[c].rawValue() / 100
                                                                                      : width / t->columns();
        x += w;
        last = std::max(last + 1, twips(x));
        edges << last / 15.0;
    }
    return edges;
}

void RtfWriter::writeTable(QTextTable* t, QByteArray& out, int depth, double width) {
    const QList<double> edges = columnEdges(t, width);
    const QByteArray itap = depth > 1 ? num("\\itap", depth) : QByteArray();
    const QByteArray cellEnd = depth > 1 ? "\\nestcell\n" : "\\cell\n";
    for (int r = 0; r < t->rows(); ++r) {
        if (depth == 1) out += rowDefinition(t, r, edges) + '\n';
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                out += "\\pard\\intbl" + itap + cellEnd;  // the merged-away cell stays empty
                continue;
            }
            const double cellWidth =
                edges[cell.column() + cell.columnSpan() - 1] - (c > 0 ? edges[c - 1] : t->format().leftMargin());
            QByteArray content;
            // Write the cell's flow, then turn its last paragraph end into the cell end.
            for (QTextFrame::iterator it = cell.begin(); it != cell.end(); ++it) {
                if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame()))
                    writeTable(inner, content, depth + 1, cellWidth);
                else if (!it.currentFrame())
                    writeBlock(it.currentBlock(), content, depth);
            }
            if (content.endsWith("\\par\n")) content.chop(5);
            out += content + cellEnd;
        }
        if (depth == 1) out += "\\row\n";
        else out += "{\\*\\nesttableprops" + rowDefinition(t, r, edges) + "\\nestrow}{\\nonesttables\\par}\n";
    }
}

void RtfWriter::writePart(QTextDocument* part, QByteArray& out) { writeFrame(part->rootFrame(), out); }

QByteArray RtfWriter::sectionWords(const PageSetup& s) {
    const QSizeF mm = s.pageSizeMm();
    QByteArray out = num("\\pgwsxn", twipsMm(mm.width())) + num("\\pghsxn", twipsMm(mm.height())) +
                     num("\\marglsxn", twipsMm(s.leftMm)) + num("\\margrsxn", twipsMm(s.rightMm)) +
                     num("\\margtsxn", twipsMm(s.topMm)) + num("\\margbsxn", twipsMm(s.bottomMm)) +
                     num("\\headery", twipsMm(s.headerMm)) + num("\\footery", twipsMm(s.footerMm));
    if (s.orientation == PageSetup::Landscape) out += "\\lndscpsxn";
    return out;
}

QByteArray RtfWriter::write() {
    QByteArray parts[PartCount];
    for (Part p : AllParts) writePart(m_doc.part(p), parts[int(p)]);
    const PageSetup& s = m_doc.pageSetup();
    const QSizeF mm = s.pageSizeMm();

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        QByteArray name;
        writeText(m_fonts[i], name);
        out += num("{\\f", i) + "\\fnil\\fcharset134 " + name + ";}";
    }
    out += "}\n{\\colortbl;";
    for (unsigned c : m_colors)
        out += num("\\red", (c >> 16) & 0xff) + num("\\green", (c >> 8) & 0xff) + num("\\blue", c & 0xff) + ';';
    out += "}\n";
    out += num("\\paperw", twipsMm(mm.width())) + num("\\paperh", twipsMm(mm.height())) +
           num("\\margl", twipsMm(s.leftMm)) + num("\\margr", twipsMm(s.rightMm)) +
           num("\\margt", twipsMm(s.topMm)) + num("\\margb", twipsMm(s.bottomMm)) +
           num("\\headery", twipsMm(s.headerMm)) + num("\\footery", twipsMm(s.footerMm));
    if (s.orientation == PageSetup::Landscape) out += "\\landscape";
    // The same page as the first section's, which other word processors take over the document's.
    out += "\n\\sectd" + sectionWords(s);
    if (s.titlePage) out += "\\titlepg";
    out += '\n';
    const std::pair<Part, const char*> bands[] = {
        {Part::Header, "header"}, {Part::Footer, "footer"}, {Part::FirstHeader, "headerf"}, {Part::FirstFooter, "footerf"}};
    for (const auto& [part, word] : bands)
        if (!m_doc.part(part)->isEmpty()) out += QByteArray("{\\") + word + ' ' + parts[int(part)] + "}\n";
    out += parts[int(Part::Body)] + "}\n";
    return out;
}

}  // namespace richtext
