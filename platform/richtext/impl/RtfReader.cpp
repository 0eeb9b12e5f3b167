#include "platform/richtext/impl/RtfReader.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/StoredTags.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <charconv>

namespace richtext {

namespace {

double px(int twips) { return twips / 15.0; }
double mm(int twips) { return twips * 25.4 / 1440; }

QByteArray codecFor(int codePage) {
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift-JIS";
    case 65001: return "UTF-8";
    default: return "Windows-" + QByteArray::number(codePage);
    }
}

// The code page of a font's \\fcharset (0: the document's own).
QByteArray codecForCharset(int charset) {
    switch (charset) {
    case 128: return "Shift-JIS";
    case 129: return "EUC-KR";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "Windows-1253";
    case 162: return "Windows-1254";
    case 177: return "Windows-1255";
    case 178: return "Windows-1256";
    case 186: return "Windows-1257";
    case 204: return "Windows-1251";
    case 238: return "Windows-1250";
    default: return {};
    }
}

}  // namespace

RtfReader::RtfReader(Document& doc) : m_doc(doc), m_plain(doc), m_decoder("Windows-1252"), m_setup(doc.pageSetup()) {
    for (auto& c : m_cursors) c = nullptr;
}

RtfReader::~RtfReader() {
    for (auto* c : m_cursors) delete c;
}

int RtfReader::part(Dest d) const { return d == Header ? 1 : d == Footer ? 2 : 0; }

// Groups inherit the part they are in, so this needs no look at the groups around.
RtfReader::Dest RtfReader::outputDest() const { return m_st.part; }

QTextCursor& RtfReader::cursorFor(Dest d) {
    const int p = part(d);
    if (!m_cursors[p]) m_cursors[p] = new QTextCursor(m_doc.part(Part(p)));
    return *m_cursors[p];
}

int RtfReader::currentStyle(int font) const {
    TextStyle t;
    t.fontFamily = m_fonts.value(font, QStringLiteral("宋体"));
    t.pointSize = m_st.halfPoints / 2.0;
    t.bold = m_st.bold;
    t.italic = m_st.italic;
    t.underline = m_st.underline;
    t.strikeOut = m_st.strike;
    t.allCaps = m_st.caps;
    t.position = m_st.position == 1 ? TextStyle::Superscript
                 : m_st.position == 2 ? TextStyle::Subscript
                                      : TextStyle::NormalPosition;
    // Colour 0 of the table is "auto".
    t.color = m_st.color > 0 && m_st.color < m_colors.size() && m_colors[m_st.color].isValid() ? m_colors[m_st.color]
                                                                                                : QColor(0, 0, 0);
    if (m_st.background > 0 && m_st.background < m_colors.size()) t.background = m_colors[m_st.background];
    t.charSpacing = m_st.expand;
    // Equal looks share one style, so a whole file needs only a handful.
    return m_doc.styles().findOrAppendTextStyle(t);
}

namespace {

// Characters other writers give the East Asian font of a run (\dbch with \af).
bool eastAsian(char16_t u) {
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xA000 && u <= 0xA4CF) ||
           (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
}

}  // namespace

namespace {

// Text as a paragraph can hold it: line breaks stay line breaks (a paragraph break inside
// a run would change the structure), other control characters and object marks go.
QString plainText(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\n' || u == 0x0b || u == 0x2029) out += QChar::LineSeparator;
        else if ((u < 0x20 && u != '\t') || u == 0xfffc || u == 0xfffe || u == 0xffff) continue;
        else out += ch;
    }
    return out;
}

}  // namespace

void RtfReader::text(const QString& raw) {
    const QString s = plainText(raw);
    if (s.isEmpty()) return;
    const Dest d = outputDest();
    if (d != m_paraDest && !m_para.runs.isEmpty()) endParagraph(false);
    m_paraDest = d;
    if (m_para.runs.isEmpty()) m_para.style = m_st.para;
    // Chinese text takes the run's East Asian font where the file gives one, the rest \f.
    const int eaFont = m_st.eastAsianFont >= 0 ? m_st.eastAsianFont : m_defaultEastAsianFont;
    const bool split = eaFont >= 0 && eaFont != m_st.font && m_fonts.contains(eaFont);
    qsizetype from = 0;
    while (from < s.size()) {
        qsizetype to = s.size();
        int font = m_st.font;
        if (split) {
            const bool ea = eastAsian(s[from].unicode());
            to = from + 1;
            while (to < s.size() && eastAsian(s[to].unicode()) == ea) ++to;
            if (ea) font = eaFont;
        }
        const QString piece = s.mid(from, to - from);
        const int style = currentStyle(font);
        if (!m_para.runs.isEmpty() && m_para.runs.last().picture.isEmpty() && m_para.runs.last().styleNo == style)
            m_para.runs.last().text += piece;
        else
            m_para.runs.push_back({style, piece, {}, 0, 0});
        from = to;
    }
}

void RtfReader::emitParagraph(const Paragraph& p, QTextCursor& c) {
    const int pi = part(m_paraDest);
    // Breaks and lines are paragraphs of their own; an empty paragraph before stays one.
    auto ownParagraph = [&] {
        if (!m_fresh[pi]) c.insertBlock(fmt::blockFormat(m_doc.styles(), 0), m_plain.of(0));
    };
    if (p.rule && p.runs.isEmpty() && !p.pageBreak) {
        ownParagraph();
        m_doc.insertHLine(c);
        m_fresh[pi] = true;
        return;
    }
    if (p.breakBefore && !m_fresh[pi]) {
        ownParagraph();
        m_doc.insertBreak(c);
        m_fresh[pi] = true;
    }
    const int paraNo = m_doc.styles().findOrAppendParaStyle(p.style);
    if (!m_fresh[pi]) c.insertBlock(fmt::blockFormat(m_doc.styles(), paraNo), m_plain.of(0));
    else m_doc.setParagraphStyle(c, paraNo);
    m_fresh[pi] = false;
    // The runs as one edit: Qt otherwise works out a caret place after every insert.
    c.beginEditBlock();
    for (const Run& r : p.runs) {
        if (!r.picture.isEmpty()) {
            m_doc.insertPicture(c, r.picture, r.picture.startsWith("\xff\xd8") ? QStringLiteral(".JPG") : QStringLiteral(".PNG"),
                                VAlign::Baseline, {}, {}, r.pictureW > 0 ? QSizeF(r.pictureW, r.pictureH) : QSizeF());
        } else {
            c.insertText(r.text, m_plain.of(r.styleNo));
        }
    }
    c.endEditBlock();
    if (p.pageBreak) {
        m_doc.insertBreak(c);
        m_fresh[pi] = true;
    }
}

int RtfReader::depth() const { return m_st.itap >= 0 ? m_st.itap : m_st.inTable ? 1 : 0; }

int RtfReader::rowLevel() const { return m_st.nestProps ? std::max(2, depth()) : 1; }

RtfReader::Level& RtfReader::level(int d) {
    d = std::clamp(d, 1, stored::MaxDepth);
    while (m_levels.size() < d) m_levels.push_back({});
    return m_levels[d - 1];
}

void RtfReader::closeDeeper(int d) {
    while (m_levels.size() > std::max(d, 1)) {
        Level inner = m_levels.takeLast();
        if (inner.rows.empty()) continue;  // rows never ended are dropped
        Paragraph p;
        p.table = std::move(inner.rows);
        m_levels.last().cell.paragraphs << p;
    }
}

void RtfReader::endParagraph(bool cellEnd) {
    // An empty paragraph belongs to the part it ends in (a paragraph with text to its text's).
    if (m_para.runs.isEmpty()) m_paraDest = outputDest();
    int d = depth();
    if (cellEnd) d = std::max(d, 1);
    if (d > 0) {
        closeDeeper(d);
        Level& l = level(d);
        if (m_para.runs.isEmpty()) m_para.style = m_st.para;
        l.cell.paragraphs << m_para;
        m_para = {};
        if (cellEnd) {
            // Cells gather in the open row until \row (\nestrow in a nested table).
            l.openCells << l.cell;
            l.cell = {};
        }
        return;
    }
    if (!m_levels.isEmpty()) flushTable();
    m_para.breakBefore = m_st.pageBefore;
    m_para.rule = m_st.bottomRule;
    QTextCursor& c = cursorFor(m_paraDest);
    emitParagraph(m_para, c);
    m_para = {};
}

void RtfReader::endRow(int d) {
    closeDeeper(d);
    Level& l = level(d);
    l.rows.push_back(Row{{}, l.rowDef});
    std::swap(l.rows.back().cells, l.openCells);
    l.openCells.clear();
}

void RtfReader::flushTable() {
    closeDeeper(1);
    std::vector<Row> rows = m_levels.isEmpty() ? std::vector<Row>{} : std::move(m_levels.first().rows);
    m_levels.clear();
    if (rows.empty()) return;
    // The table goes in after the paragraph before it, as it was written; a paragraph of
    // its own there would grow the document at every load.
    QTextCursor& c = cursorFor(m_paraDest);
    const int pi = part(m_paraDest);
    QTextTable* t = putTable(c, rows);
    c.setPosition(t->lastPosition() + 1);
    m_fresh[pi] = true;
}

std::array<double, 4> RtfReader::cellPadding(const RowDef& def, int cell) {
    std::array<double, 4> out;
    for (int side = 0; side < 4; ++side) {
        int twips = cell < def.paddings.size() ? def.paddings[cell][side] : -1;
        if (twips < 0 && def.rowPaddingUnit[side] != 0) twips = def.rowPadding[side];
        if (twips < 0 && side % 2 == 0) twips = def.gap;
        out[side] = twips < 0 ? -1 : px(twips);
    }
    return out;
}

bool RtfReader::givesPadding(const std::vector<Row>& rows) {
    for (const Row& r : rows)
        for (int c = 0; c < std::max(1, int(r.def.edges.size())); ++c)
            for (double side : cellPadding(r.def, c))
                if (side >= 0) return true;
    return false;
}

// The grid's line width as the file gives it (the widest line of its cells), else our own
// table's; the padding of the first cell's left, which the cells keep where theirs differ.
TableLook RtfReader::tableLook(const std::vector<Row>& rows, bool givesPadding) {
    TableLook look;
    int widest = 0;
    for (const Row& r : rows) widest = std::max(widest, r.def.borderWidth);
    if (widest > 0) look.border = px(widest);
    const double left = cellPadding(rows.front().def, 0)[0];
    if (left >= 0) look.cellPadding = left;
    else if (givesPadding) look.cellPadding = 0;
    return look;
}

// The columns as wide as the file's cell edges make them; columns of one width (within
// 20 twips) stay the table's default of equal columns.
QList<double> RtfReader::columnPercents(const QList<int>& grid, int columns) {
    if (columns < 2 || grid.size() != columns || grid.first() <= 0) return {};
    QList<double> percents;
    bool equal = true;
    for (int i = 0, left = 0; i < columns; left = grid[i++]) {
        percents << 100.0 * (grid[i] - left) / grid.last();
        if (std::abs((grid[i] - left) - grid.last() / columns) > 20) equal = false;
    }
    return equal ? QList<double>() : percents;
}

QTextTable* RtfReader::putTable(QTextCursor& c, const std::vector<Row>& rows) {
    // The grid: every right edge of every row; a cell spans the grid columns up to its edge.
    QList<int> edges;
    for (const Row& r : rows)
        for (int e : r.def.edges) edges << e;
    std::sort(edges.begin(), edges.end());
    QList<int> grid;
    for (int e : edges)
        if (grid.isEmpty() || e - grid.last() > 20) grid << e;
    int columns = int(grid.size());
    for (const Row& r : rows) columns = std::max(columns, int(r.cells.size()) - int(r.def.edges.size()) + int(grid.size()));
    columns = std::max(1, columns);

    const bool paddings = givesPadding(rows);
    TableLook look = tableLook(rows, paddings);
    look.columnPercents = columnPercents(grid, columns);
    QTextTable* t = m_doc.insertTable(c, int(rows.size()), columns, look);
    struct Span {
        int row, col, rows, cols, borders;
        std::array<double, 4> padding;
    };
    QList<Span> spans;
    bool ownBorders = false;
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[r];
        int col = 0, left = 0;
        for (int i = 0; i < row.cells.size() && col < columns; ++i) {
            int span = 1;
            if (i < row.def.edges.size()) {
                const int right = row.def.edges[i];
                span = 0;
                for (int g : grid)
                    if (g > left + 20 && g <= right + 20) ++span;
                span = std::max(1, span);
                left = right;
            }
            span = std::min(span, columns - col);
            const int merge = i < row.def.merge.size() ? row.def.merge[i] : 0;
            const int borders = i < row.def.borders.size() ? row.def.borders[i] : 0;
            // Borders the file gives, except all four shown everywhere, become the cells' own.
            if ((borders >> 4) && (borders & fmt::AllSides) != fmt::AllSides) ownBorders = true;
            if ((merge & 2) && !spans.isEmpty() && spans.last().row == r) {
                spans.last().cols += span;
            } else if (merge & 8) {
                for (Span& s : spans)
                    if (s.col == col && s.row + s.rows == r) s.rows += 1;
            } else {
                spans << Span{r, col, 1, span, borders, cellPadding(row.def, i)};
                QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
                bool reuse = true;  // the cell's first paragraph, and the one after a nested table
                for (const Paragraph& p : row.cells[i].paragraphs) {
                    if (!p.table.empty()) {
                        QTextTable* inner = putTable(cc, p.table);
                        cc.setPosition(inner->lastPosition() + 1);
                        reuse = true;
                        continue;
                    }
                    if (!reuse) cc.insertBlock(fmt::blockFormat(m_doc.styles(), 0), m_plain.of(0));
                    reuse = false;
                    m_doc.setParagraphStyle(cc, m_doc.styles().findOrAppendParaStyle(p.style));
                    for (const Run& run : p.runs)
                        if (run.picture.isEmpty()) cc.insertText(run.text, m_plain.of(run.styleNo));
                        else m_doc.insertPicture(cc, run.picture, QStringLiteral(".PNG"));
                }
            }
            col += span;
        }
    }
    for (const Span& s : spans)
        if (s.rows > 1 || s.cols > 1) t->mergeCells(s.row, s.col, s.rows, s.cols);
    // Sides a file gives no padding have none; cells padded other than the table keep theirs.
    if (paddings)
        for (const Span& s : spans) {
            bool own = false;
            for (double side : s.padding) own = own || std::max(0.0, side) != look.cellPadding;
            if (!own) continue;
            QTextTableCell cell = t->cellAt(s.row, s.col);
            QTextCharFormat f = cell.format();
            for (int side = 0; side < 4; ++side) fmt::setCellPadding(f, 1 << side, std::max(0.0, s.padding[side]));
            cell.setFormat(f);
        }
    if (ownBorders) {
        // Every cell keeps sides of its own (a cell the file says nothing of, the grid's), and
        // an edge one of its cells hides is hidden for the cells across it too, until nothing
        // changes: the sides are then the lines drawn, written and read again the same.
        const int grid = t->format().border() > 0 ? fmt::AllSides : 0;
        QHash<QPair<int, int>, int> sides;
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() == r && cell.column() == c) sides.insert({r, c}, grid);
            }
        for (const Span& s : spans)
            if (s.borders >> 4) sides.insert({s.row, s.col}, s.borders & fmt::AllSides);
        struct Edge {
            int side, opposite;
            bool vertical;
        };
        const Edge edges[] = {{fmt::LeftSide, fmt::RightSide, true}, {fmt::RightSide, fmt::LeftSide, true},
                              {fmt::TopSide, fmt::BottomSide, false}, {fmt::BottomSide, fmt::TopSide, false}};
        for (bool changed = true; changed;) {
            changed = false;
            for (auto it = sides.begin(); it != sides.end(); ++it) {
                const QTextTableCell cell = t->cellAt(it.key().first, it.key().second);
                for (const Edge& e : edges) {
                    if (!(*it & e.side)) continue;
                    const int count = e.vertical ? cell.rowSpan() : cell.columnSpan();
                    for (int i = 0; i < count; ++i) {
                        const int r = e.vertical ? cell.row() + i
                                                 : e.side == fmt::TopSide ? cell.row() - 1 : cell.row() + cell.rowSpan();
                        const int c = e.vertical ? (e.side == fmt::LeftSide ? cell.column() - 1
                                                                            : cell.column() + cell.columnSpan())
                                                 : cell.column() + i;
                        if (r < 0 || c < 0 || r >= t->rows() || c >= t->columns()) continue;
                        const QTextTableCell across = t->cellAt(r, c);
                        if (!(sides.value({across.row(), across.column()}) & e.opposite)) {
                            *it &= ~e.side;
                            changed = true;
                            break;
                        }
                    }
                }
            }
        }
        for (auto it = sides.cbegin(); it != sides.cend(); ++it) {
            QTextTableCell cell = t->cellAt(it.key().first, it.key().second);
            QTextCharFormat f = cell.format();
            f.setProperty(fmt::CellBorders, fmt::OwnBorders | it.value());
            cell.setFormat(f);
        }
    }
    fmt::applyCellBorders(t);
    return t;
}

void RtfReader::control(std::string_view w, bool has, int n) {
    State& s = m_st;
    if (s.dest == Skip) return;
    if (s.dest == FontTable) {
        if (w == "f" && has) m_fontNo = n, m_fontCharset = 0;
        if (w == "fcharset" && has) m_fontCharset = n;
        if (w == "u" && has) {
            m_fontName += QString(QChar(ushort(qint16(n)))).toUtf8();
            m_skipChars = s.uc;
        }
        return;
    }
    if (s.dest == ColorTable) {
        if (w == "red") m_colorBuild.setRed(n), m_colorSet = true;
        else if (w == "green") m_colorBuild.setGreen(n), m_colorSet = true;
        else if (w == "blue") m_colorBuild.setBlue(n), m_colorSet = true;
        return;
    }
    if (s.dest == Picture) {
        if (w == "jpegblip") s.picPng = false;
        else if (w == "picwgoal") s.picGoalW = n;
        else if (w == "pichgoal") s.picGoalH = n;
        else if (w == "wmetafile" || w == "emfblip" || w == "dibitmap" || w == "wbitmap") s.dest = Skip;
        return;
    }
    if (w == "fonttbl") s.dest = FontTable;
    else if (w == "colortbl") { s.dest = ColorTable; m_colors.clear(); m_colorBuild = QColor(0, 0, 0); m_colorSet = false; }
    else if (w == "stylesheet" || w == "info" || w == "listtable" || w == "listoverridetable" || w == "footnote" ||
             w == "fldinst" || w == "themedata" || w == "colorschememapping" || w == "latentstyles" ||
             w == "datastore" || w == "xmlnstbl" || w == "rsidtbl" || w == "generator" || w == "pntext" ||
             w == "listtext" || w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr" ||
             w == "headerf" || w == "footerf" || w == "object" || w == "shp" || w == "nonshppict" ||
             w == "nonesttables")
        s.dest = Skip;
    else if (w == "header" || w == "footer") {
        if (!m_para.runs.isEmpty()) endParagraph(false);
        s.dest = w == "header" ? Header : Footer;
        s.part = s.dest;
        s.para = {};
    }
    else if (w == "pict") { s.dest = Picture; m_hex.clear(); s.picPng = true; }
    else if (w == "ansicpg" && has) {
        QStringDecoder d(codecFor(n).constData());
        // A code page Qt does not know keeps the Latin default rather than lose the text.
        if (d.isValid()) m_decoder = std::move(d);
    }
    else if (w == "uc") s.uc = n;
    else if (w == "u" && has) {
        text(QString(QChar(ushort(qint16(n)))));
        m_skipChars = s.uc;
    }
    else if (w == "par") endParagraph(false);
    else if (w == "cell") endParagraph(true);
    else if (w == "nestcell") endParagraph(true);
    else if (w == "line") text(QString(QChar::LineSeparator));
    else if (w == "tab") text(QStringLiteral("\t"));
    else if (w == "page") m_para.pageBreak = true;
    else if (w == "plain") {
        const bool t = s.inTable;
        const ParaStyle p = s.para;
        const Dest d = s.dest, part = s.part;
        const int uc = s.uc;
        const CharSet set = s.charSet;
        s = State{};
        s.inTable = t, s.para = p, s.dest = d, s.part = part, s.uc = uc, s.charSet = set;
    }
    else if (w == "pard") { s.para = ParaStyle{}; s.inTable = false; s.itap = -1; s.pageBefore = s.bottomRule = false; }
    else if (w == "pagebb") s.pageBefore = true;
    else if (w == "brdrb") s.bottomRule = true;
    else if (w == "intbl") s.inTable = true;
    else if (w == "itap" && has) s.itap = std::clamp(n, 0, stored::MaxDepth);
    else if (w == "nesttableprops") s.nestProps = true;
    else if (w == "trowd") {
        Level& l = level(rowLevel());
        l.rowDef = {};
        l.pendingMerge = 0;
        l.pendingBorders = 0;
        l.pendingPadding = {-1, -1, -1, -1};
        l.paddingUnit = {3, 3, 3, 3};
        l.borderSide = 0;
    }
    else if (w == "trgaph" && has && !m_levels.isEmpty()) level(rowLevel()).rowDef.gap = std::max(0, n);
    else if ((w.starts_with("trpadd") || w.starts_with("clpad")) && has && !m_levels.isEmpty()) {
        // The row's words name their sides; of the cells' words, Word and LibreOffice write
        // \clpadl for the top and \clpadt for the left, and read them so.
        const bool cell = w.starts_with("clpad");
        std::string_view rest = w.substr(cell ? 5 : 6);
        const bool unit = rest.starts_with('f');
        if (unit) rest = rest.substr(1);
        const int side = rest == "l"   ? (cell ? 1 : 0)
                         : rest == "t" ? (cell ? 0 : 1)
                         : rest == "r" ? 2
                         : rest == "b" ? 3
                                       : -1;
        if (side >= 0) {
            Level& l = level(rowLevel());
            if (cell && unit) l.paddingUnit[side] = n;
            else if (cell) l.pendingPadding[side] = std::max(0, n);
            else if (unit) l.rowDef.rowPaddingUnit[side] = n;
            else l.rowDef.rowPadding[side] = std::max(0, n);
        }
    }
    else if (w == "clmgf") level(rowLevel()).pendingMerge |= 1;
    else if (w == "clmrg") level(rowLevel()).pendingMerge |= 2;
    else if (w == "clvmgf") level(rowLevel()).pendingMerge |= 4;
    else if (w == "clvmrg") level(rowLevel()).pendingMerge |= 8;
    else if (w == "clbrdrl" || w == "clbrdrt" || w == "clbrdrr" || w == "clbrdrb") {
        // A side named is shown unless its border says none.
        Level& l = level(rowLevel());
        l.borderSide = w == "clbrdrl" ? fmt::LeftSide : w == "clbrdrt" ? fmt::TopSide : w == "clbrdrr" ? fmt::RightSide : fmt::BottomSide;
        l.pendingBorders |= l.borderSide | (l.borderSide << 4);
    }
    else if (w.starts_with("trbrdr") && !m_levels.isEmpty()) level(rowLevel()).borderSide = 0;
    else if ((w == "brdrnone" || w == "brdrtbl" || (w == "brdrw" && n <= 0)) && !m_levels.isEmpty() &&
             level(rowLevel()).borderSide)
        level(rowLevel()).pendingBorders &= ~level(rowLevel()).borderSide;
    else if (w == "brdrw" && n > 0 && !m_levels.isEmpty() && level(rowLevel()).borderSide) {
        RowDef& def = level(rowLevel()).rowDef;
        def.borderWidth = std::max(def.borderWidth, n);
    }
    else if (w == "cellx") {
        Level& l = level(rowLevel());
        l.rowDef.edges << n;
        l.rowDef.merge << l.pendingMerge;
        l.rowDef.borders << l.pendingBorders;
        Sides padding = l.pendingPadding;
        for (int i = 0; i < 4; ++i)
            if (l.paddingUnit[i] == 0) padding[i] = -1;
        l.rowDef.paddings << padding;
        l.pendingMerge = 0;
        l.pendingBorders = 0;
        l.pendingPadding = {-1, -1, -1, -1};
        l.paddingUnit = {3, 3, 3, 3};
        l.borderSide = 0;
    }
    else if (w == "row" || w == "nestrow") {
        const int d = w == "row" ? 1 : std::max(2, depth());
        if (!m_para.runs.isEmpty()) endParagraph(true);
        endRow(d);
    }
    else if (w == "f" && has) s.font = n;
    else if (w == "fs" && has) s.halfPoints = std::clamp(n, 2, 3276);
    else if (w == "dbch") s.charSet = DoubleByte;
    else if (w == "hich") s.charSet = HighAnsi;
    else if (w == "loch" || w == "ltrch") s.charSet = LowAnsi;
    else if (w == "rtlch") s.charSet = RightToLeft;
    // The associated font of double-byte text is the font of its Chinese characters.
    else if (w == "af" && has && s.charSet == DoubleByte) s.eastAsianFont = n;
    else if (w == "stshfdbch" && has) m_defaultEastAsianFont = n;
    // Other writers give Chinese text its bold and italic as the associated font's.
    else if (w == "ab" && s.charSet == DoubleByte) s.bold = !has || n != 0;
    else if (w == "ai" && s.charSet == DoubleByte) s.italic = !has || n != 0;
    else if (w == "b") s.bold = !has || n != 0;
    else if (w == "i") s.italic = !has || n != 0;
    else if (w == "ul") s.underline = !has || n != 0;
    else if (w == "ulnone") s.underline = false;
    else if (w == "strike") s.strike = !has || n != 0;
    else if (w == "caps") s.caps = !has || n != 0;
    else if (w == "super") s.position = 1;
    else if (w == "sub") s.position = 2;
    else if (w == "nosupersub") s.position = 0;
    else if (w == "cf") s.color = n;
    else if (w == "cb" || w == "highlight" || w == "chcbpat") s.background = n;
    else if (w == "expndtw") s.expand = px(n);
    else if (w == "ql") s.para.alignment = Qt::AlignLeft;
    else if (w == "qc") s.para.alignment = Qt::AlignHCenter;
    else if (w == "qr") s.para.alignment = Qt::AlignRight;
    else if (w == "qj") s.para.alignment = Qt::AlignJustify;
    else if (w == "li") s.para.leftIndent = std::max(0.0, px(n));
    else if (w == "ri") s.para.rightIndent = std::max(0.0, px(n));
    else if (w == "fi") s.para.firstIndent = px(n);
    else if (w == "sb") s.para.spaceBefore = std::max(0.0, px(n));
    else if (w == "sa") s.para.spaceAfter = std::max(0.0, px(n));
    // \sl alone is "at least" (positive) or "exactly" (negative); \slmult1 after it makes it
    // a multiple of single spacing.
    else if (w == "sl") {
        s.para.lineRule = n > 0 ? ParaStyle::AtLeast : n < 0 ? ParaStyle::Exact : ParaStyle::Proportional;
        s.para.lineHeight = n != 0 ? std::min(px(std::abs(n)), 2000.0) : 0;
        s.para.lineSpacingPercent = 100;
    } else if (w == "slmult" && n == 1 && s.para.lineRule == ParaStyle::AtLeast) {
        s.para.lineSpacingPercent = std::clamp(int(std::lround(s.para.lineHeight * 100.0 / px(240))), 10, 1000);
        s.para.lineRule = ParaStyle::Proportional;
        s.para.lineHeight = 0;
    }
    else if (w == "cbpat" && n > 0 && n < m_colors.size()) s.para.background = m_colors[n];
    else if (w == "paperw" && n > 0) { m_setup.paperWidthMm = mm(n); m_setup.paperName = QStringLiteral("Custom"); }
    else if (w == "paperh" && n > 0) { m_setup.paperHeightMm = mm(n); m_setup.paperName = QStringLiteral("Custom"); }
    else if (w == "pgwsxn" && n > 0 && m_sectionPaper[0] < 0) m_sectionPaper[0] = mm(n);
    else if (w == "pghsxn" && n > 0 && m_sectionPaper[1] < 0) m_sectionPaper[1] = mm(n);
    else if (w == "margl") m_setup.leftMm = mm(n);
    else if (w == "margr") m_setup.rightMm = mm(n);
    else if (w == "margt") m_setup.topMm = mm(n);
    else if (w == "margb") m_setup.bottomMm = mm(n);
    // A section's margins stand over the document's; the first section's are the page's.
    else if (w == "marglsxn" && m_sectionMargins[0] < 0) m_sectionMargins[0] = mm(std::max(0, n));
    else if (w == "margrsxn" && m_sectionMargins[1] < 0) m_sectionMargins[1] = mm(std::max(0, n));
    else if (w == "margtsxn" && m_sectionMargins[2] < 0) m_sectionMargins[2] = mm(std::max(0, n));
    else if (w == "margbsxn" && m_sectionMargins[3] < 0) m_sectionMargins[3] = mm(std::max(0, n));
    else if (w == "headery") m_setup.headerMm = mm(n);
    else if (w == "footery") m_setup.footerMm = mm(n);
    else if (w == "landscape" || w == "lndscpsxn") m_setup.orientation = PageSetup::Landscape;
}

void RtfReader::finishPageSetup() {
    double* margins[] = {&m_setup.leftMm, &m_setup.rightMm, &m_setup.topMm, &m_setup.bottomMm};
    for (int i = 0; i < 4; ++i)
        if (m_sectionMargins[i] >= 0) *margins[i] = m_sectionMargins[i];
    if (m_sectionPaper[0] > 0) m_setup.paperWidthMm = m_sectionPaper[0], m_setup.paperName = QStringLiteral("Custom");
    if (m_sectionPaper[1] > 0) m_setup.paperHeightMm = m_sectionPaper[1], m_setup.paperName = QStringLiteral("Custom");
    // RTF gives the paper as it lies; the page set-up keeps it upright with an orientation.
    if (m_setup.orientation == PageSetup::Landscape && m_setup.paperWidthMm > m_setup.paperHeightMm)
        std::swap(m_setup.paperWidthMm, m_setup.paperHeightMm);
    // Paper the stored form cannot keep is made the smallest it keeps, so a record saved
    // from this file opens again.
    m_setup.paperWidthMm = std::max(m_setup.paperWidthMm, MinPaperMm);
    m_setup.paperHeightMm = std::max(m_setup.paperHeightMm, MinPaperMm);
    // Margins leave the body some room: what a file asks beyond that is shared out as asked.
    const QSizeF page = m_setup.pageSizeMm();
    auto fit = [](double& a, double& b, double length) {
        a = std::max(0.0, a), b = std::max(0.0, b);
        const double room = std::max(0.0, length - MinBodyMm);
        if (a + b > room) {
            // In whole twips, as they are written, so reading what we write leaves them be.
            const double scale = room / (a + b);
            a = mm(int(std::floor(a * scale * 1440 / 25.4)));
            b = mm(int(std::floor(b * scale * 1440 / 25.4)));
        }
    };
    fit(m_setup.leftMm, m_setup.rightMm, page.width());
    fit(m_setup.topMm, m_setup.bottomMm, page.height());
}

LoadResult RtfReader::read(const QByteArray& in) {
    if (!in.startsWith("{\\rtf")) return {false, QStringLiteral("不是可以读取的 RTF 文件。")};
    int depth = 0;
    auto flushBytes = [&] {
        if (m_pendingBytes.isEmpty()) return;
        // Font names are in their own character set (Chinese names of other writers too).
        const QByteArray codec = m_st.dest == FontTable ? codecForCharset(m_fontCharset) : QByteArray();
        QString s;
        if (!codec.isEmpty()) {
            QStringDecoder d(codec.constData());
            s = d.isValid() ? d.decode(m_pendingBytes) : m_decoder.decode(m_pendingBytes);
        } else {
            s = m_decoder.decode(m_pendingBytes);
        }
        m_pendingBytes.clear();
        if (m_st.dest == FontTable) m_fontName += s.toUtf8();
        else if (m_st.dest == Normal || m_st.dest == Header || m_st.dest == Footer) text(s);
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char ch = in[i];
        if (ch == '{' || ch == '}') {
            flushBytes();
            if (ch == '{') {
                if (depth >= MaxGroupDepth)
                    return {false, QStringLiteral("RTF 文件的分组嵌套超过 %1 层，不能读取。").arg(MaxGroupDepth)};
                m_stack.push_back(m_st);
                ++depth;
                // Unknown {\* groups are skipped; the row definitions of nested tables are read.
                if (i + 2 < in.size() && in[i + 1] == '\\' && in[i + 2] == '*') {
                    i += 2;
                    if (in.mid(i + 1, 15) != "\\nesttableprops") m_st.dest = Skip;
                }
                continue;
            }
            if (m_st.dest == FontTable && m_fontNo >= 0 && !m_fontName.isEmpty()) {
                // A font name is one line of plain text.
                QString name = plainText(QString::fromUtf8(m_fontName)).remove(QChar::LineSeparator).trimmed();
                if (name.endsWith(QLatin1Char(';'))) name.chop(1);
                m_fonts.insert(m_fontNo, name.trimmed());
                m_fontName.clear();
                m_fontNo = -1;
                m_fontCharset = 0;
            }
            if (m_st.dest == Picture && (m_stack.isEmpty() || m_stack.last().dest != Picture)) {
                Run r;
                r.picture = QByteArray::fromHex(m_hex);
                r.pictureW = px(m_st.picGoalW);
                r.pictureH = px(m_st.picGoalH);
                m_hex.clear();
                const Dest d = outputDest();
                if (d != m_paraDest && !m_para.runs.isEmpty()) endParagraph(false);
                m_paraDest = d;
                if (m_para.runs.isEmpty()) m_para.style = m_stack.isEmpty() ? m_st.para : m_stack.last().para;
                if (!r.picture.isEmpty()) m_para.runs << r;
            }
            const bool leavingPart = (m_st.dest == Header || m_st.dest == Footer) &&
                                     (m_stack.isEmpty() || m_stack.last().dest != m_st.dest);
            if (leavingPart && !m_para.runs.isEmpty()) endParagraph(false);
            if (leavingPart && !m_levels.isEmpty()) flushTable();
            if (m_stack.isEmpty()) break;
            m_st = m_stack.takeLast();
            if (leavingPart) m_paraDest = outputDest();
            if (--depth == 0) break;
            continue;
        }
        if (ch == '\\') {
            if (i + 1 >= in.size()) break;
            const char n = in[i + 1];
            if (n == '\'') {
                if (i + 3 < in.size()) {
                    const QByteArray hex = in.mid(i + 2, 2);
                    if (m_skipChars > 0) --m_skipChars;
                    else m_pendingBytes += char(hex.toInt(nullptr, 16));
                }
                i += 3;
                continue;
            }
            flushBytes();
            if (!std::isalpha(uchar(n))) {
                ++i;
                if (m_skipChars > 0) { --m_skipChars; continue; }
                if (n == '\\' || n == '{' || n == '}') {
                    if (m_st.dest == FontTable) m_fontName += n;
                    else if (m_st.dest == Normal || m_st.dest == Header || m_st.dest == Footer) text(QString(QChar(n)));
                } else if (n == '~') text(QString(QChar(0xa0)));
                else if (n == '\n' || n == '\r') endParagraph(false);
                continue;
            }
            qsizetype j = i + 1;
            while (j < in.size() && std::isalpha(uchar(in[j]))) ++j;
            // Words and numbers are read in place: a record has hundreds of thousands of them.
            const std::string_view word(in.constData() + i + 1, size_t(j - i - 1));
            bool has = false;
            int param = 0;
            qsizetype k = j;
            if (k < in.size() && (in[k] == '-' || std::isdigit(uchar(in[k])))) {
                ++k;
                while (k < in.size() && std::isdigit(uchar(in[k]))) ++k;
                std::from_chars(in.constData() + j, in.constData() + k, param);  // out of range: 0
                has = true;
            }
            if (k < in.size() && in[k] == ' ') ++k;
            i = k - 1;
            if (m_skipChars > 0 && word != "u") {
                --m_skipChars;
                continue;
            }
            control(word, has, param);
            continue;
        }
        if (ch == '\r' || ch == '\n') continue;
        if (m_st.dest == Picture) {
            m_hex += ch;
            continue;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            continue;
        }
        if (m_st.dest == ColorTable) {
            if (ch == ';') {
                m_colors << (m_colorSet ? m_colorBuild : QColor());
                m_colorBuild = QColor(0, 0, 0);
                m_colorSet = false;
            }
            continue;
        }
        if (m_st.dest == FontTable) {
            m_pendingBytes += ch;
            continue;
        }
        if (m_st.dest == Skip) continue;
        m_pendingBytes += ch;
    }
    flushBytes();
    if (!m_para.runs.isEmpty() || m_st.inTable) endParagraph(false);
    if (!m_levels.isEmpty()) flushTable();
    finishPageSetup();
    // The file ends before its groups do: cut short.
    if (depth > 0) return {false, QStringLiteral("RTF 文件不完整，已损坏：只读出了其中的一部分。")};
    return {};
}

}  // namespace richtext
