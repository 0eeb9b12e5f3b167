#include "platform/richtext/impl/RtfReader.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/RtfCharsets.h"
#include "platform/richtext/impl/SectionPage.h"
#include "platform/richtext/impl/StoredTags.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace richtext {

using W = RtfWords;

namespace {

double px(int twips) { return twips / 15.0; }
double mm(int twips) { return twips * 25.4 / 1440; }

}  // namespace

RtfReader::RtfReader(Document& doc, const PictureBudget& pictures)
    : m_doc(doc), m_plain(doc), m_decoder("Windows-1252"), m_setup(doc.pageSetup()) {
    m_pictures = pictures;
    for (auto& c : m_cursors) c = nullptr;
    // The page RTF has where a file gives none (US Letter, upright).
    m_setup.paperName = QStringLiteral("Custom");
    m_setup.paperWidthMm = mm(12240);
    m_setup.paperHeightMm = mm(15840);
    m_setup.orientation = PageSetup::Portrait;
    m_setup.titlePage = false;
}

RtfReader::~RtfReader() {
    for (auto* c : m_cursors) delete c;
}

int RtfReader::part(Dest d) const {
    switch (d) {
    case Header: return int(Part::Header);
    case Footer: return int(Part::Footer);
    case FirstHeader: return int(Part::FirstHeader);
    case FirstFooter: return int(Part::FirstFooter);
    default: return int(Part::Body);
    }
}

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
    // Equal looks share one style, so a whole file needs only a handful. The sheet only grows
    // while a file is read, so a look found stays at its number: the last few are kept.
    for (const auto& [look, no] : m_recentStyles)
        if (no >= 0 && look.sameLook(t)) return no;
    const int no = m_doc.styles().findOrAppendTextStyle(t);
    m_recentStyles[m_nextRecent] = {t, no};
    m_nextRecent = (m_nextRecent + 1) % int(m_recentStyles.size());
    return no;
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
    if (std::all_of(s.begin(), s.end(), [](QChar ch) {
            const char16_t u = ch.unicode();
            return u >= 0x20 ? u != 0x2029 && u != 0xfffc && u != 0xfffe && u != 0xffff : u == '\t';
        }))
        return s;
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

bool symbolRange(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF; });
}

}  // namespace

void RtfReader::text(const QString& raw) {
    if (m_st.hidden) return;
    QString s = plainText(raw);
    if (s.isEmpty()) return;
    if (symbolRange(s)) s = RtfCharsets::withoutSymbolRange(s, m_fonts.value(m_st.font));
    beginRun();
    // A paragraph's format is the one of its first text; its number (\listtext) may come
    // before the words that set it.
    if (m_st.listText) m_para.listText = true;
    else if (!m_para.styleTaken) m_para.style = m_st.para, m_para.styleTaken = true;
    if (m_para.markLook) {
        m_para.markLook = false;
        const int position = std::exchange(m_st.position, m_para.markPosition);
        m_para.runs[0].styleNo = currentStyle(m_st.font);
        m_st.position = position;
    }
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
        if (!m_para.runs.isEmpty() && m_para.runs.last().picture.isEmpty() && !m_para.runs.last().field &&
            !m_para.runs.last().note && m_para.runs.last().boxPlace.isEmpty() &&
            m_para.runs.last().styleNo == style && m_para.runs.last().number == m_st.listText)
            m_para.runs.last().text += piece;
        else
            m_para.runs.push_back({style, piece, {}, 0, 0, {}, 0, m_st.listText});
        from = to;
    }
}

// Text of consecutive \u words reads as one: nothing between them changes what text() does.
void RtfReader::flushText() {
    if (m_pendingText.isEmpty()) return;
    text(m_pendingText);
    m_pendingText.resize(0);
}

void RtfReader::beginRun() {
    const Dest d = outputDest();
    if (d != m_paraDest && !m_para.runs.isEmpty()) endParagraph(false);
    m_paraDest = d;
    if (m_para.pageBreak && m_para.runs.isEmpty()) {
        // A page break before the paragraph's first text is a paragraph of its own before it.
        Paragraph pageBreak;
        pageBreak.pageBreak = true;
        pageBreak.style = m_st.para;
        pageBreak.styleTaken = true;
        deliver(std::move(pageBreak), inSide() ? 0 : depth());
        m_para.pageBreak = false;
    }
}

RtfReader::Run& RtfReader::putObjectRun(bool plainParagraph) {
    beginRun();
    if (plainParagraph) m_para.style = {}, m_para.styleTaken = true;
    if (!m_para.styleTaken) m_para.style = m_st.para, m_para.styleTaken = true;
    Run r;
    r.styleNo = currentStyle(m_st.font);
    m_para.runs << r;
    return m_para.runs.last();
}

void RtfReader::putField(int kind) {
    if (m_st.hidden) return;
    putObjectRun().field = kind;
}

// The picture of the \pict group being left, at the size its shape gives it if any.
void RtfReader::putPicture() {
    const QSizeF shape = m_stack.isEmpty() || m_stack.last().dest != ShapePicture ? QSizeF() : m_shapeTwips;
    if (m_st.hidden) {   // neither shown nor printed: not read either
        m_pict = {};
        return;
    }
    const RtfPicture::Result p = m_pict.decode(shape, m_pictures);
    m_pict = {};
    if (p.encoded.isEmpty()) return;
    Run r;
    r.picture = p.encoded;
    r.pictureName = p.name;
    r.pictureW = p.size.width();
    r.pictureH = p.size.height();
    // A picture shape placed in a floating box's text, with the text running under or beside
    // it, floats there at its place as a box of its own, taking no room in the box's lines.
    if (!shape.isEmpty() && inSide() && floatsHere() && m_shapeWrap >= 2 && m_shapeWrap <= 5) {
        Paragraph holder;
        holder.runs << r;
        Run anchor;
        anchor.styleNo = currentStyle(m_st.font);
        anchor.boxPlace = {m_shapeBox[0], m_shapeBox[1], m_shapeBox[2], m_shapeBox[3], m_shapeFromX, m_shapeFromY,
                           m_shapeWrap, 0, 0, 0, 0};
        anchor.noteBody = noteBody({holder});
        beginRun();
        if (!m_para.styleTaken) m_para.style = m_st.para, m_para.styleTaken = true;
        m_para.runs << anchor;
        return;
    }
    beginRun();
    if (!m_para.styleTaken) m_para.style = m_st.para, m_para.styleTaken = true;
    m_para.runs << r;
}

// Out of notes and in-flow boxes: in the body or in floating boxes' text, as deep as the
// stored form keeps boxes.
bool RtfReader::floatsHere() const {
    return m_sides.size() < stored::MaxBoxDepth && std::all_of(m_sides.cbegin(), m_sides.cend(), [](const Side& d) { return d.kind == Box && !d.place.isEmpty(); });
}

void RtfReader::putRun(QTextCursor& c, const Run& r) {
    if (!r.picture.isEmpty()) {
        c.setCharFormat(m_plain.of(r.styleNo));
        m_doc.insertPicture(c, r.picture, r.pictureName.isEmpty() ? QStringLiteral(".PNG") : r.pictureName,
                            VAlign::Baseline, {}, {}, r.pictureW > 0 ? QSizeF(r.pictureW, r.pictureH) : QSizeF());
    } else if (r.field) {
        m_doc.insertField(c, Field(r.field), r.styleNo);
    } else if (!r.boxPlace.isEmpty()) {
        c.insertText(QString(QChar::ObjectReplacementCharacter), fmt::boxFormat(m_plain.of(r.styleNo), r.noteBody, r.boxPlace));
    } else if (r.note) {
        c.insertText(QString(QChar::ObjectReplacementCharacter), fmt::noteFormat(m_plain.of(r.styleNo), r.noteMark, r.noteBody));
    } else {
        c.insertText(r.text, m_plain.of(r.styleNo));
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
        m_lastAfter[pi] = -1;
        return;
    }
    ParaStyle look = p.style;
    if (m_spacingMax && m_lastAfter[pi] >= 0 && !m_afterTable[pi])
        look.spaceBefore = std::max(0.0, look.spaceBefore - m_lastAfter[pi]);
    m_lastAfter[pi] = p.style.spaceAfter;
    // A break before the first paragraph is none; after a table it is one.
    if (p.breakBefore && (!m_fresh[pi] || m_afterTable[pi])) {
        ownParagraph();
        m_doc.insertBreak(c);
        markSectionBreak(c);
        m_fresh[pi] = true;
    }
    m_afterTable[pi] = false;
    const int paraNo = m_doc.styles().findOrAppendParaStyle(look);
    if (!m_fresh[pi]) c.insertBlock(fmt::blockFormat(m_doc.styles(), paraNo), m_plain.of(0));
    else m_doc.setParagraphStyle(c, paraNo);
    m_fresh[pi] = false;
    // The runs as one edit: Qt otherwise works out a caret place after every insert.
    c.beginEditBlock();
    for (const Run& r : p.runs) putRun(c, r);
    if (p.markStyle != 0) fmt::setParagraphCaretFormat(c, m_plain.of(p.markStyle));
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

void RtfReader::finishParagraph(Paragraph& p) {
    if (!p.styleTaken) p.style = m_st.para, p.styleTaken = true;
    // A number of nothing but a tab (a heading without its outline number) is none.
    if (p.listText && std::all_of(p.runs.cbegin(), p.runs.cend(), [](const Run& r) {
            return !r.number || r.text.trimmed().isEmpty();
        })) {
        p.runs.removeIf([](const Run& r) { return r.number; });
    }
    p.breakBefore = m_st.pageBefore;
    p.rule = m_st.bottomRule;
    if (m_st.ls <= 0) return;
    // Numbered by the list table where the file writes no number of its own; counted anyway.
    const RtfLists::Number n = m_lists.next(m_st.ls, std::clamp(m_st.ilvl, 0, RtfLists::Levels - 1));
    if (p.listText || n.text.isEmpty() || m_st.hidden) return;
    Run r;
    r.styleNo = currentStyle(m_st.font);
    r.text = RtfCharsets::withoutSymbolRange(n.text, {});
    p.runs.prepend(r);
    if (n.leftTwips >= 0 && p.style.leftIndent == 0 && p.style.firstIndent == 0) {
        p.style.leftIndent = std::max(0.0, px(n.leftTwips));
        p.style.firstIndent = px(n.firstTwips);
    }
}

void RtfReader::endParagraph(bool cellEnd) {
    // An empty paragraph belongs to the part it ends in (a paragraph with text to its text's).
    if (m_para.runs.isEmpty()) m_paraDest = outputDest();
    Paragraph p = std::move(m_para);
    m_para = {};
    // The paragraph's end is in the font in force where it stands, as a word processor keeps
    // it: an empty paragraph is as high as that font, not as our default style.
    p.markStyle = currentStyle(m_st.font);
    finishParagraph(p);
    int d = depth();
    if (cellEnd) d = std::max(d, 1);
    if (inSide()) d = 0;
    deliver(std::move(p), d);
    // Text boxes standing in it follow it, in its cell.
    for (Paragraph& box : std::exchange(m_after, {})) deliver(std::move(box), d);
    if (cellEnd && d > 0) {
        // Cells gather in the open row until \row (\nestrow in a nested table).
        closeDeeper(d);
        Level& l = level(d);
        l.openCells << l.cell;
        l.cell = {};
    }
}

void RtfReader::deliver(Paragraph p, int d) {
    if (inSide()) {
        m_sides.last().paragraphs << std::move(p);
        return;
    }
    if (d > 0) {
        closeDeeper(d);
        level(d).cell.paragraphs << std::move(p);
        return;
    }
    if (!m_levels.isEmpty()) flushTable();
    if (m_paraDest == Normal && m_sectionPending) {
        m_sectionPending = false;
        p.breakBefore = p.breakBefore || m_sectionBreaks;
        if (m_sectionBreaks) beginSectionPage();
    }
    emitParagraph(p, cursorFor(m_paraDest));
    m_pendingSectionPage.reset();
}

void RtfReader::beginSide(SideKind kind) {
    Side side{kind, m_stack.size(), std::move(m_para), m_paraDest, std::exchange(m_after, {}), {}, false, {}};
    m_para = {};
    if (kind == Note) {
        side.endnote = m_markEndnote;
        side.number = m_markNumber.isEmpty() ? noteNumber(false) : m_markNumber;
        m_markNumber.clear();
        m_markEndnote = false;
    }
    m_sides << side;
    // Its paragraphs are its own, whatever table the text around it stands in.
    m_st.inTable = false;
    m_st.itap = 0;
    m_st.nestProps = false;
}

// Called with the state of the group around the note or box.
void RtfReader::endSide() {
    Side side = m_sides.takeLast();
    m_para = std::move(side.outer);
    m_paraDest = side.outerDest;
    m_after = std::move(side.outerAfter);
    if (side.kind == Note) {
        if (side.endnote) {
            m_endnotes << side.paragraphs;
            return;
        }
        // A note in a note has no mark of its own to go with: its text follows the paragraph.
        if (inSide() && m_sides.last().kind == Note) {
            m_after << side.paragraphs;
            return;
        }
        // The note goes with the mark before it, else with a mark of its own that shows
        // nothing (the file wrote the mark as text).
        const QByteArray body = noteBody(side.paragraphs);
        for (qsizetype i = m_para.runs.size() - 1; i >= 0; --i) {
            Run& r = m_para.runs[i];
            if (r.note && r.noteBody.isEmpty()) {
                r.noteBody = body;
                return;
            }
        }
        putNoteMark({});
        m_para.runs.last().noteBody = body;
        return;
    }
    // A floating box rides on an anchor where its shape stands, unless it holds notes (a
    // box's flow has none of its own): then it goes into the flow.
    const bool notes = std::any_of(side.paragraphs.cbegin(), side.paragraphs.cend(), [](const Paragraph& p) {
        return std::any_of(p.runs.cbegin(), p.runs.cend(), [](const Run& r) { return r.note; });
    });
    if (!side.place.isEmpty() && !notes) {
        const QByteArray body = noteBody(side.paragraphs);
        // LibreOffice gives the paragraph a floating box spoils the look of a plain paragraph
        // (alignment, indents and spacing as \pard sets them).
        Run& r = putObjectRun(side.spoilsOuter);
        r.boxPlace = side.place;
        r.noteBody = body;
        return;
    }
    // A box before any text of its paragraph goes before it, else after it.
    if (!m_para.runs.isEmpty()) {
        m_after << side.paragraphs;
        return;
    }
    for (Paragraph& p : side.paragraphs) deliver(std::move(p), depth());
}

void RtfReader::putNoteMark(const QString& mark) {
    Run& r = putObjectRun();
    r.note = true;
    r.noteMark = mark;
}

QByteArray RtfReader::noteBody(const QList<Paragraph>& paragraphs) {
    QTextDocument note;
    QTextCursor c(&note);
    const Dest dest = std::exchange(m_paraDest, Normal);
    const bool fresh = std::exchange(m_fresh[0], true);
    const double lastAfter = std::exchange(m_lastAfter[0], -1);
    for (const Paragraph& p : paragraphs) emitParagraph(p, c);
    m_paraDest = dest;
    m_fresh[0] = fresh;
    m_lastAfter[0] = lastAfter;
    return NoteBook::flowBytes(m_doc, &note);
}

// Endnotes at the end of the body below a line: the document has no place of its own for them.
void RtfReader::putNotes() {
    if (m_endnotes.isEmpty()) return;
    m_st = State{};
    m_paraDest = Normal;
    m_sectionPending = false;
    Paragraph line;
    line.rule = true;
    deliver(line, 0);
    for (Paragraph& p : m_endnotes) deliver(std::move(p), 0);
}

QString RtfReader::noteNumber(bool endnote) {
    const int n = endnote ? ++m_endnoteCount : ++m_footnoteCount;
    const int format = endnote ? m_endnoteFormat : m_footnoteFormat;
    if (format >= 0) return RtfLists::format(n, format);
    static const QString chicago = QStringLiteral("*†‡§");
    return QString((n - 1) / 4 + 1, chicago[(n - 1) % 4]);
}

// Whether the note after a mark (\chftn) is an endnote (\ftnalt): the mark comes first.
bool RtfReader::endnoteAhead() const {
    const QByteArrayView rest = QByteArrayView(*m_in).sliced(std::min(m_pos, m_in->size()));
    const QByteArrayView near = rest.first(std::min<qsizetype>(rest.size(), 200));
    const qsizetype note = near.indexOf("\\footnote");
    if (note < 0) return false;
    const qsizetype alt = near.sliced(note).indexOf("\\ftnalt");
    return alt >= 0 && alt < 40;
}

void RtfReader::fieldInstructionRead() {
    const QString name = m_fieldInstruction.section(FormEntryMark, 0, 0)
                             .section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty)
                             .toUpper();
    if (name == QLatin1String("FORMDROPDOWN")) {
        // The chosen entry is the field's text; what the file gives as its result may be blank.
        const QStringList entries = m_fieldInstruction.split(FormEntryMark).mid(1);
        const int chosen = m_formResult >= 0 && m_formResult < entries.size() ? m_formResult : m_formDefault;
        m_fieldInstruction.clear();
        if (chosen < 0 || chosen >= entries.size()) return;
        text(entries[chosen]);
        m_st.fieldComputed = true;
        return;
    }
    if (name == QLatin1String("MACROBUTTON")) {
        // Word shows the words after the macro's name as the field's text (a template's
        // "click here" prompt); it writes no result of its own.
        const QStringList words = m_fieldInstruction.simplified().split(QLatin1Char(' '));
        m_fieldInstruction.clear();
        if (words.size() < 3) return;
        text(words.mid(2).join(QLatin1Char(' ')));
        m_st.fieldComputed = true;
        return;
    }
    m_fieldInstruction.clear();
    // A locked field shows the result the file gives, as word processors keep it.
    if (m_st.fieldLocked) return;
    const int kind = name == QLatin1String("PAGE")       ? fmt::PageNumberField
                     : name == QLatin1String("NUMPAGES") ? fmt::PageCountField
                     : name == QLatin1String("DATE")     ? fmt::DateField
                                                         : 0;
    if (!kind) return;
    putField(kind);
    m_st.fieldComputed = true;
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
    if (m_paraDest == Normal && m_sectionPending) {
        m_sectionPending = false;
        if (m_sectionBreaks && !m_fresh[pi]) {
            beginSectionPage();
            c.insertBlock(fmt::blockFormat(m_doc.styles(), 0), m_plain.of(0));
            m_doc.insertBreak(c);
            markSectionBreak(c);
        }
    }
    QTextTable* t = putTable(c, rows);
    c.setPosition(t->lastPosition() + 1);
    m_fresh[pi] = true;
    m_afterTable[pi] = true;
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

int RtfReader::rowShift(const RowDef& def) {
    if (def.rowPaddingUnit[0] != 0 && def.rowPadding[0] >= 0) return def.rowPadding[0];
    return std::max(0, def.gap);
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

bool RtfReader::showsBorders(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        if (r.def.rowBorders > 0) return true;
        for (int b : r.def.borders)
            if (b & fmt::AllSides) return true;
    }
    return false;
}

// A cell's background: its pattern colour over its background by the shading it gives
// (in hundredths of a percent), else its background; none where colour 0 ("auto") is all.
QColor RtfReader::cellShade(int back, int fore, int shading) const {
    auto colour = [&](int i) { return i > 0 && i < m_colors.size() ? m_colors[i] : QColor(); };
    const QColor b = colour(back), f = colour(fore);
    if (shading <= 0) return b;
    const double a = std::min(shading, 10000) / 10000.0;
    const QColor under = b.isValid() ? b : QColor(Qt::white), over = f.isValid() ? f : QColor(Qt::black);
    auto mix = [&](int u, int o) { return int(std::lround(u * (1 - a) + o * a)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

QTextTable* RtfReader::putTable(QTextCursor& c, const std::vector<Row>& rows) {
    // The grid: every right edge of every row; a cell spans the grid columns up to its edge.
    // The edges stand where LibreOffice draws them: the first row's left padding left of
    // where the file puts them, so that its first cell's text stands at \trleft.
    const int shift = rowShift(rows.front().def);
    QList<int> edges;
    for (const Row& r : rows)
        for (int e : r.def.edges) edges << e - shift;
    std::sort(edges.begin(), edges.end());
    QList<int> grid;
    for (int e : edges)
        if (grid.isEmpty() || e - grid.last() > 20) grid << e;
    int columns = int(grid.size());
    for (const Row& r : rows) columns = std::max(columns, int(r.cells.size()) - int(r.def.edges.size()) + int(grid.size()));
    columns = std::max(1, columns);

    const bool paddings = givesPadding(rows);
    TableLook look = tableLook(rows, paddings);
    // The columns as wide as the file's cell edges make them, from the first row's left edge
    // (\trleft less that padding: tables then hang by it into the left margin); a table
    // that fits its columns to their contents keeps that.
    const int left = rows.front().def.left - shift;
    if (!rows.front().def.autofit) look.columnPercents = fmt::columnPercents(grid, columns, left);
    // A table whose file gives it no lines has none.
    const bool lines = showsBorders(rows);
    if (!lines) look.border = 0;
    const bool nested = c.currentTable() != nullptr;
    QTextTable* t = m_doc.insertTable(c, int(rows.size()), columns, look);
    if (grid.size() == columns) {
        // The edges themselves, for our RTF to write them again as they were: a share of a
        // table wider than the page can be too thin for a twip of ours.
        QTextTableFormat tf = t->format();
        tf.setProperty(fmt::ColumnEdges, QVariant::fromValue(grid));
        // A table off the margins, or narrower or wider than the text, stands where its edges
        // put it: its width counts from the margin, so a left edge in the margin widens it.
        const int text = textWidthTwips();
        if (!nested && text > 0 && (std::abs(left) > 20 || std::abs(grid.last() - text) > 20)) {
            tf.setLeftMargin(px(left));
            tf.setWidth(QTextLength(QTextLength::PercentageLength, 100.0 * grid.last() / text));
        }
        t->setFormat(tf);
    }
    struct Span {
        int row, col, rows, cols, borders;
        std::array<double, 4> padding;
        QColor shade;
    };
    QList<Span> spans;
    bool ownBorders = false;
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[r];
        int col = 0, left = -shift;
        for (int i = 0; i < row.cells.size() && col < columns; ++i) {
            int span = 1;
            if (i < row.def.edges.size()) {
                const int right = row.def.edges[i] - shift;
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
            if (lines && (borders >> 4) && (borders & fmt::AllSides) != fmt::AllSides) ownBorders = true;
            if ((merge & 2) && !spans.isEmpty() && spans.last().row == r) {
                spans.last().cols += span;
            } else if (merge & 8) {
                for (Span& s : spans)
                    if (s.col == col && s.row + s.rows == r) s.rows += 1;
            } else {
                spans << Span{r, col, 1, span, borders, cellPadding(row.def, i),
                              i < row.def.shades.size() ? row.def.shades[i] : QColor()};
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
                    for (const Run& run : p.runs) putRun(cc, run);
                    if (p.markStyle != 0) fmt::setParagraphCaretFormat(cc, m_plain.of(p.markStyle));
                }
            }
            col += span;
        }
    }
    for (const Span& s : spans)
        if (s.rows > 1 || s.cols > 1) t->mergeCells(s.row, s.col, s.rows, s.cols);
    for (const Span& s : spans) {
        if (!s.shade.isValid()) continue;
        QTextTableCell cell = t->cellAt(s.row, s.col);
        QTextCharFormat f = cell.format();
        f.setBackground(s.shade);
        cell.setFormat(f);
    }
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

namespace {

constexpr int NoFormat = -2;

// The numbering a note word names (\ftnnrlc, \saftnnar, ...) as a list format; Chicago's
// marks -1.
int noteFormat(std::string_view w) {
    for (std::string_view prefix : {"ftnn", "sftnn", "aftnn", "saftnn"}) {
        if (!w.starts_with(prefix)) continue;
        const std::string_view rest = w.substr(prefix.size());
        return rest == "ar" ? 0 : rest == "alc" ? 4 : rest == "auc" ? 3 : rest == "rlc" ? 2 : rest == "ruc" ? 1
             : rest == "chi" ? -1 : NoFormat;
    }
    return NoFormat;
}

}  // namespace

void RtfReader::listControl(RtfWords::Word id, bool has, int n) {
    State& s = m_st;
    if (s.dest == LevelText) {
        if (id == W::u && has) {
            m_levelText += QChar(ushort(qint16(n)));
            m_skipChars = s.uc;
        }
        return;
    }
    switch (id) {
    case W::list: m_lists.beginList(); break;
    case W::listoverride: s.listOverride = true; m_lists.beginOverride(); break;
    case W::listid: if (has) s.listOverride ? m_lists.setOverrideList(n) : m_lists.setListId(n); break;
    case W::ls: if (has && s.listOverride) m_lists.setOverrideNumber(n); break;
    case W::listlevel: m_lists.beginLevel(); break;
    case W::levelnfc: case W::levelnfcn: if (has) m_lists.setLevelFormat(n); break;
    case W::levelstartat: if (has) m_lists.setLevelStart(n); break;
    case W::levelfollow: if (has) m_lists.setLevelFollow(n); break;
    case W::li: if (has) m_lists.setLevelLeft(n); break;
    case W::fi: if (has) m_lists.setLevelFirst(n); break;
    case W::leveltext: s.dest = LevelText; m_levelText.clear(); break;
    case W::levelnumbers: case W::listname: case W::lfolevel: s.dest = Skip; break;
    default: break;
    }
}

void RtfReader::shapeControl(RtfWords::Word id, bool has, int n) {
    State& s = m_st;
    if (s.dest == ShapePicture) {
        if (id == W::pict) s.dest = Picture, s.inPicture = true, m_pict = {};
        return;
    }
    const RtfWords::Word box[] = {W::shpleft, W::shptop, W::shpright, W::shpbottom};
    for (int i = 0; i < 4; ++i)
        if (id == box[i] && has) {
            m_shapeBox[i] = n;
            const int width = m_shapeBox[2] - m_shapeBox[0], height = m_shapeBox[3] - m_shapeBox[1];
            m_shapeTwips = width > 0 && height > 0 ? QSizeF(width, height) : QSizeF();
            return;
        }
    switch (id) {
    case W::shp:
        m_shapeTwips = {}, std::fill(std::begin(m_shapeBox), std::end(m_shapeBox), 0);
        m_shapeWrap = -1, m_shapeFromX = fmt::FromMargin, m_shapeFromY = fmt::FromParagraph;
        // Word's room around a box's text unless the shape gives its own: 0.1 by 0.05 inch.
        m_shapeInset[0] = m_shapeInset[2] = 144, m_shapeInset[1] = m_shapeInset[3] = 72;
        break;
    case W::shpwr: if (has) m_shapeWrap = n; break;
    case W::shpbxpage: m_shapeFromX = fmt::FromPage; break;
    case W::shpbxmargin: case W::shpbxcolumn: m_shapeFromX = fmt::FromMargin; break;
    case W::shpbypage: m_shapeFromY = fmt::FromPage; break;
    case W::shpbymargin: m_shapeFromY = fmt::FromMargin; break;
    case W::shpbypara: m_shapeFromY = fmt::FromParagraph; break;
    case W::sp: m_shapeName.clear(); break;
    case W::sn: s.dest = ShapeName; m_shapeName.clear(); break;
    case W::sv:
        // posrelh: 0 margin, 1 page, 2 column, 3 character; posrelv: 0 margin, 1 page,
        // 2 paragraph, 3 line.
        if (m_shapeName == QLatin1String("posrelh")) m_shapeFromX = shapeValue() == 1 ? fmt::FromPage : fmt::FromMargin;
        if (m_shapeName == QLatin1String("posrelv")) {
            const int v = shapeValue();
            m_shapeFromY = v == 1 ? fmt::FromPage : v == 0 ? fmt::FromMargin : fmt::FromParagraph;
        }
        for (int i = 0; i < 4; ++i)  // in EMU, 635 a twip
            if (m_shapeName == QLatin1String(std::array{"dxTextLeft", "dyTextTop", "dxTextRight", "dyTextBottom"}[i]))
                m_shapeInset[i] = std::clamp(shapeValue() / 635, 0, 14400);
        s.dest = m_shapeName == QLatin1String("pib") ? ShapePicture : Skip;
        break;
    case W::shprslt: s.dest = Skip; break;  // what a reader without shapes shows: we read the shape
    case W::result: s.dest = s.part; break;  // the picture of an embedded object
    case W::shptxt: case W::dptxbxtext:
        if (s.hidden) break;
        {
            // A body's text box out of tables that lets the text run under or beside it
            // (\shpwr 2 to 5) floats at its place, taking no room in the flow; square and
            // tight wrapping are read as none. Any other box's text goes into the flow where
            // its shape stands.
            const bool floats = id == W::shptxt && s.part == Normal && depth() == 0 && m_shapeWrap >= 2 &&
                                floatsHere() && m_shapeWrap <= 5 && m_shapeBox[2] > m_shapeBox[0];
            const QList<int> place{m_shapeBox[0],   m_shapeBox[1],   m_shapeBox[2],   m_shapeBox[3],
                                   m_shapeFromX,    m_shapeFromY,    m_shapeWrap,     m_shapeInset[0],
                                   m_shapeInset[1], m_shapeInset[2], m_shapeInset[3]};
            s.dest = s.part;
            s.para = {};
            s.ls = s.ilvl = 0;
            beginSide(Box);
            if (floats) m_sides.last().place = place;
        }
        break;
    default: break;
    }
}

int RtfReader::shapeValue() const {
    const QByteArrayView rest = QByteArrayView(*m_in).sliced(std::min(m_pos, m_in->size()));
    const QByteArrayView near = rest.first(std::min<qsizetype>(rest.size(), 12)).trimmed();
    qsizetype end = 0;
    while (end < near.size() && (std::isdigit(uchar(near[end])) || (end == 0 && near[end] == '-'))) ++end;
    return near.first(end).toInt();
}

bool RtfReader::tableWordInSide(RtfWords::Word id) {
    switch (id) {
    case W::cell: case W::nestcell:
        endParagraph(false);
        return true;
    case W::intbl: case W::itap: case W::row: case W::nestrow: case W::cellx: case W::nesttableprops:
        return true;
    default:
        return RtfWords::rowOrCell(id);
    }
}

bool RtfReader::sectionWordInSide(RtfWords::Word id) {
    switch (id) {
    case W::sect:
        if (!m_para.runs.isEmpty()) endParagraph(false);
        m_sides.last().spoilsOuter = true;
        return true;
    case W::sectd: case W::sbknone: case W::sbkcol: case W::sbkpage: case W::sbkeven: case W::sbkodd:
    case W::titlepg: case W::pgwsxn: case W::pghsxn: case W::marglsxn: case W::margrsxn: case W::margtsxn:
    case W::margbsxn: case W::headery: case W::footery: case W::lndscpsxn:
        return true;
    default:
        return false;
    }
}

void RtfReader::control(RtfWords::Word id, std::string_view w, bool has, int n) {
    State& s = m_st;
    if (s.dest == Skip) return;
    if (s.dest == FontTable) {
        if (id == W::f && has) m_fontNo = n, m_fontCharset = 0, m_fontCodePage = 0;
        if (id == W::fcharset && has) m_fontCharset = n;
        if (id == W::cpg && has) m_fontCodePage = n;
        if (id == W::u && has) {
            m_fontName += QString(QChar(ushort(qint16(n)))).toUtf8();
            m_skipChars = s.uc;
        }
        return;
    }
    if (s.dest == ColorTable) {
        if (id == W::red) m_colorBuild.setRed(n), m_colorSet = true;
        else if (id == W::green) m_colorBuild.setGreen(n), m_colorSet = true;
        else if (id == W::blue) m_colorBuild.setBlue(n), m_colorSet = true;
        return;
    }
    if (s.dest == Picture) {
        m_pict.control(w, has, n);
        return;
    }
    if (s.dest == ListTable || s.dest == LevelText) return listControl(id, has, n);
    if (s.dest == Shape || s.dest == ShapePicture) return shapeControl(id, has, n);
    if (s.dest == FieldInstruction || s.dest == ShapeName) {
        // A drop-down form field: its entries and the one chosen (see fieldInstructionRead).
        if (s.dest == FieldInstruction && id == W::ffl) m_fieldInstruction += FormEntryMark;
        else if (s.dest == FieldInstruction && id == W::ffres && has) m_formResult = n;
        else if (s.dest == FieldInstruction && id == W::ffdefres && has) m_formDefault = n;
        if (id == W::u && has) {
            (s.dest == ShapeName ? m_shapeName : m_fieldInstruction) += QChar(ushort(qint16(n)));
            m_skipChars = s.uc;
        }
        return;
    }
    if (inSide() && (tableWordInSide(id) || sectionWordInSide(id))) return;
    switch (id) {
    case W::fonttbl: s.dest = FontTable; break;
    case W::colortbl: s.dest = ColorTable; m_colors.clear(); m_colorBuild = QColor(0, 0, 0); m_colorSet = false; break;
    case W::stylesheet: case W::info: case W::themedata: case W::colorschememapping: case W::latentstyles:
    case W::datastore: case W::xmlnstbl: case W::rsidtbl: case W::generator: case W::headerl: case W::footerl:
    case W::nonshppict: case W::nonesttables:
        s.dest = Skip;
        break;
    case W::listtable: case W::listoverridetable: s.dest = ListTable; break;
    case W::listtext: case W::pntext: s.listText = true; break;
    case W::shp: case W::shpgrp: case W::object: case W::do_:
        s.dest = Shape;
        m_shapeTwips = {};
        std::fill(std::begin(m_shapeBox), std::end(m_shapeBox), 0);
        break;
    case W::header: case W::footer: case W::headerr: case W::footerr: case W::headerf: case W::footerf: {
        // One header and one footer: the first the file gives (right-hand pages' where it
        // has left and right ones); a title page's own ones only from the first section, the
        // one whose \titlepg counts.
        const Dest dest = id == W::header || id == W::headerr ? Header
                          : id == W::footer || id == W::footerr ? Footer
                          : id == W::headerf                    ? FirstHeader
                                                                : FirstFooter;
        const bool first = dest == FirstHeader || dest == FirstFooter;
        if (m_partRead[part(dest)] || inSide() || (first && m_section > 0)) {
            s.dest = Skip;
        } else {
            if (!m_para.runs.isEmpty()) endParagraph(false);
            s.dest = dest;
            s.part = s.dest;
            s.para = {};
            s.ls = s.ilvl = 0;
        }
        break;
    }
    case W::footnote:
        s.para = {};
        s.ls = s.ilvl = 0;
        beginSide(Note);
        break;
    case W::ftnalt: if (inSide() && m_sides.last().kind == Note) m_sides.last().endnote = true; break;
    case W::chftn:
        if (inSide() && m_sides.last().kind == Note) {
            if (m_sides.last().endnote || m_st.hidden) text(m_sides.last().number);
            else putNoteMark(m_sides.last().number);
        } else {
            m_markEndnote = endnoteAhead();
            m_markNumber = noteNumber(m_markEndnote);
            if (m_markEndnote || m_st.hidden) text(m_markNumber);
            else putNoteMark(m_markNumber);
        }
        break;
    case W::noteNumbering:
        if (noteFormat(w) != NoFormat) {
            const bool endnote = w.starts_with("aftnn") || w.starts_with("saftnn");
            (endnote ? m_endnoteFormat : m_footnoteFormat) = noteFormat(w);
        }
        break;
    case W::fldinst: s.dest = FieldInstruction; m_fieldInstruction.clear(); m_formResult = m_formDefault = -1; break;
    case W::fldrslt: if (s.fieldComputed) s.dest = Skip; break;
    case W::fldlock: s.fieldLocked = true; break;
    case W::chpgn: putField(fmt::PageNumberField); break;
    case W::chdate: putField(fmt::DateField); break;
    case W::v: s.hidden = !has || n != 0; break;
    case W::pict: s.dest = Picture; s.inPicture = true; m_pict = {}; break;
    case W::ansicpg:
        if (has) {
            QStringDecoder d(RtfCharsets::codecForCodePage(n).constData());
            // A code page Qt does not know keeps the Latin default rather than lose the text.
            if (d.isValid()) m_decoder = std::move(d);
        }
        break;
    case W::deff: if (has) m_defaultFont = s.font = n; break;
    case W::uc: s.uc = n; break;
    case W::u:
        if (has) {
            m_pendingText += QChar(ushort(qint16(n)));  // read as one text by flushText()
            m_skipChars = s.uc;
        }
        break;
    case W::par: endParagraph(false); break;
    case W::cell: endParagraph(true); break;
    case W::nestcell: endParagraph(true); break;
    case W::sect:
        if (!m_para.runs.isEmpty()) endParagraph(false);
        if (m_section == 0) m_firstSection = m_lastSectionPage = sectionSetup();
        ++m_section;
        m_sectionPending = true;
        // The next section keeps this one's kind of break until \sectd resets it.
        break;
    case W::sectd:
        m_sectionBreaks = true;
        std::fill(std::begin(m_sectionMargins), std::end(m_sectionMargins), -1);
        std::fill(std::begin(m_sectionPaper), std::end(m_sectionPaper), -1);
        std::fill(std::begin(m_sectionBands), std::end(m_sectionBands), -1);
        m_sectionLandscape = false;
        break;
    case W::sbknone: case W::sbkcol: m_sectionBreaks = false; break;
    case W::sbkpage: case W::sbkeven: case W::sbkodd: m_sectionBreaks = true; break;
    case W::titlepg: if (m_section == 0) m_setup.titlePage = true; break;
    case W::htmautsp: m_spacingMax = true; break;
    case W::line: text(QString(QChar::LineSeparator)); break;
    case W::tab: text(QStringLiteral("\t")); break;
    case W::page:
        // A page break in the middle of a paragraph ends it there; at its start it comes before it.
        m_para.pageBreak = true;
        if (!m_para.runs.isEmpty()) endParagraph(false);
        break;
    case W::endash: text(QString(QChar(0x2013))); break;
    case W::emdash: text(QString(QChar(0x2014))); break;
    case W::bullet: text(QString(QChar(0x2022))); break;
    case W::lquote: text(QString(QChar(0x2018))); break;
    case W::rquote: text(QString(QChar(0x2019))); break;
    case W::ldblquote: text(QString(QChar(0x201C))); break;
    case W::rdblquote: text(QString(QChar(0x201D))); break;
    case W::enspace: text(QString(QChar(0x2002))); break;
    case W::emspace: text(QString(QChar(0x2003))); break;
    case W::qmspace: text(QString(QChar(0x2005))); break;
    case W::plain:
        // Character formatting only: the paragraph's stays.
        s.font = m_defaultFont;
        s.halfPoints = 24;
        s.eastAsianFont = -1;
        s.bold = s.italic = s.underline = s.strike = s.caps = s.hidden = false;
        s.position = s.color = s.background = 0;
        s.expand = 0;
        break;
    case W::pard:
        // After text (a note's mark, as LibreOffice writes it) the paragraph takes its
        // format from the text that follows, and so does a note's own number.
        if (!m_para.runs.isEmpty()) m_para.styleTaken = false;
        if (m_para.runs.size() == 1 && m_para.runs[0].note && m_para.runs[0].noteBody.isEmpty() && inSide() &&
            m_sides.last().kind == Note) {
            m_para.markLook = true;
            m_para.markPosition = s.position;
        }
        s.para = ParaStyle{};
        s.inTable = false;
        s.itap = -1;
        s.pageBefore = s.bottomRule = false;
        s.ls = s.ilvl = 0;
        break;
    case W::ls: if (has) s.ls = n; break;
    case W::ilvl: if (has) s.ilvl = n; break;
    case W::pagebb: s.pageBefore = true; break;
    case W::brdrb: s.bottomRule = true; break;
    case W::intbl: s.inTable = true; break;
    case W::itap: if (has) s.itap = std::clamp(n, 0, stored::MaxDepth); break;
    case W::nesttableprops: s.nestProps = true; break;
    case W::trowd: {
        Level& l = level(rowLevel());
        l.rowDef = {};
        l.pendingMerge = 0;
        l.pendingBorders = 0;
        l.pendingPadding = {-1, -1, -1, -1};
        l.paddingUnit = {3, 3, 3, 3};
        l.borderSide = 0;
        l.rowBorder = false;
        l.shadeBack = l.shadeFore = l.shading = 0;
        break;
    }
    case W::trgaph: if (has && !m_levels.isEmpty()) level(rowLevel()).rowDef.gap = std::max(0, n); break;
    case W::trleft: if (has && !m_levels.isEmpty()) level(rowLevel()).rowDef.left = n; break;
    case W::trautofit: if (!m_levels.isEmpty()) level(rowLevel()).rowDef.autofit = !has || n != 0; break;
    case W::trpaddAny: case W::clpadAny:
        if (has && !m_levels.isEmpty()) {
            // The row's words name their sides; of the cells' words, Word and LibreOffice write
            // \clpadl for the top and \clpadt for the left, and read them so.
            const bool cell = id == W::clpadAny;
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
        break;
    case W::clmgf: level(rowLevel()).pendingMerge |= 1; break;
    case W::clmrg: level(rowLevel()).pendingMerge |= 2; break;
    case W::clvmgf: level(rowLevel()).pendingMerge |= 4; break;
    case W::clvmrg: level(rowLevel()).pendingMerge |= 8; break;
    case W::clbrdrl: case W::clbrdrt: case W::clbrdrr: case W::clbrdrb: {
        // A side named is shown unless its border says none.
        Level& l = level(rowLevel());
        l.borderSide = id == W::clbrdrl   ? fmt::LeftSide
                       : id == W::clbrdrt ? fmt::TopSide
                       : id == W::clbrdrr ? fmt::RightSide
                                          : fmt::BottomSide;
        l.pendingBorders |= l.borderSide | (l.borderSide << 4);
        l.rowBorder = false;
        break;
    }
    case W::trbrdrAny:
        if (!m_levels.isEmpty()) {
            // The row's own lines: shown unless their border says none.
            Level& l = level(rowLevel());
            l.borderSide = 0;
            l.rowBorder = true;
            ++l.rowDef.rowBorders;
        }
        break;
    case W::brdrnone: case W::brdrtbl: case W::brdrw:
        if (!m_levels.isEmpty() && (level(rowLevel()).borderSide || level(rowLevel()).rowBorder)) {
            if (id != W::brdrw || n <= 0) {
                Level& l = level(rowLevel());
                if (l.rowBorder) --l.rowDef.rowBorders, l.rowBorder = false;
                else l.pendingBorders &= ~l.borderSide;
            } else {
                RowDef& def = level(rowLevel()).rowDef;
                def.borderWidth = std::max(def.borderWidth, n);
            }
        }
        break;
    case W::clcbpat: case W::clcfpat: case W::clshdng:
        if (has && !m_levels.isEmpty()) {
            Level& l = level(rowLevel());
            (id == W::clcbpat ? l.shadeBack : id == W::clcfpat ? l.shadeFore : l.shading) = n;
        }
        break;
    case W::cellx: {
        Level& l = level(rowLevel());
        l.rowDef.edges << n;
        l.rowDef.merge << l.pendingMerge;
        l.rowDef.borders << l.pendingBorders;
        Sides padding = l.pendingPadding;
        for (int i = 0; i < 4; ++i)
            if (l.paddingUnit[i] == 0) padding[i] = -1;
        l.rowDef.paddings << padding;
        l.rowDef.shades << cellShade(l.shadeBack, l.shadeFore, l.shading);
        l.pendingMerge = 0;
        l.pendingBorders = 0;
        l.pendingPadding = {-1, -1, -1, -1};
        l.paddingUnit = {3, 3, 3, 3};
        l.borderSide = 0;
        l.rowBorder = false;
        l.shadeBack = l.shadeFore = l.shading = 0;
        break;
    }
    case W::row: case W::nestrow: {
        const int d = id == W::row ? 1 : std::max(2, depth());
        if (!m_para.runs.isEmpty()) endParagraph(true);
        endRow(d);
        break;
    }
    case W::f: if (has) s.font = n; break;
    case W::fs: if (has) s.halfPoints = std::clamp(n, 2, 3276); break;
    case W::dbch: s.charSet = DoubleByte; break;
    case W::hich: s.charSet = HighAnsi; break;
    case W::loch: case W::ltrch: s.charSet = LowAnsi; break;
    case W::rtlch: s.charSet = RightToLeft; break;
    // The associated font of double-byte text is the font of its Chinese characters.
    case W::af: if (has && s.charSet == DoubleByte) s.eastAsianFont = n; break;
    case W::stshfdbch: if (has) m_defaultEastAsianFont = n; break;
    // Other writers give Chinese text its bold and italic as the associated font's.
    case W::ab: if (s.charSet == DoubleByte) s.bold = !has || n != 0; break;
    case W::ai: if (s.charSet == DoubleByte) s.italic = !has || n != 0; break;
    case W::b: s.bold = !has || n != 0; break;
    case W::i: s.italic = !has || n != 0; break;
    case W::ul: s.underline = !has || n != 0; break;
    case W::ulnone: s.underline = false; break;
    case W::strike: s.strike = !has || n != 0; break;
    case W::caps: s.caps = !has || n != 0; break;
    case W::super: s.position = 1; break;
    case W::sub: s.position = 2; break;
    case W::nosupersub: s.position = 0; break;
    case W::cf: s.color = n; break;
    case W::cb: case W::highlight: case W::chcbpat: s.background = n; break;
    case W::expnd: s.expand = px(n * 5); break;  // quarter points
    case W::expndtw: s.expand = px(n); break;
    case W::ql: s.para.alignment = Qt::AlignLeft; break;
    case W::qc: s.para.alignment = Qt::AlignHCenter; break;
    case W::qr: s.para.alignment = Qt::AlignRight; break;
    case W::qj: s.para.alignment = Qt::AlignJustify; break;
    case W::li: s.para.leftIndent = std::max(0.0, px(n)); break;
    case W::ri: s.para.rightIndent = std::max(0.0, px(n)); break;
    case W::fi: s.para.firstIndent = px(n); break;
    case W::sb: s.para.spaceBefore = std::max(0.0, px(n)); break;
    case W::sa: s.para.spaceAfter = std::max(0.0, px(n)); break;
    // Page keeping: with the next paragraph, in one piece, no first or last line alone.
    case W::keepn: s.para.keepWithNext = true; break;
    case W::keep: s.para.keepTogether = true; break;
    case W::widctlpar: s.para.widowControl = true; break;
    case W::nowidctlpar: s.para.widowControl = false; break;
    // \sl alone is "at least" (positive) or "exactly" (negative); \slmult1 after it makes it
    // a multiple of single spacing.
    case W::sl:
        s.para.lineRule = n > 0 ? ParaStyle::AtLeast : n < 0 ? ParaStyle::Exact : ParaStyle::Proportional;
        s.para.lineHeight = n != 0 ? std::min(px(std::abs(n)), 2000.0) : 0;
        s.para.lineSpacingPercent = 100;
        break;
    case W::slmult:
        if (n == 1 && s.para.lineRule == ParaStyle::AtLeast) {
            s.para.lineSpacingPercent = std::clamp(int(std::lround(s.para.lineHeight * 100.0 / px(240))), 10, 1000);
            s.para.lineRule = ParaStyle::Proportional;
            s.para.lineHeight = 0;
        }
        break;
    case W::cbpat: if (n > 0 && n < m_colors.size()) s.para.background = m_colors[n]; break;
    case W::paperw: if (n > 0) { m_setup.paperWidthMm = mm(n); m_setup.paperName = QStringLiteral("Custom"); } break;
    case W::paperh: if (n > 0) { m_setup.paperHeightMm = mm(n); m_setup.paperName = QStringLiteral("Custom"); } break;
    // Of the sections' pages, the first one's is the document's; later ones' go with the
    // page breaks that begin them.
    case W::pgwsxn: if (n > 0) m_sectionPaper[0] = mm(n); break;
    case W::pghsxn: if (n > 0) m_sectionPaper[1] = mm(n); break;
    case W::margl: m_setup.leftMm = mm(n); break;
    case W::margr: m_setup.rightMm = mm(n); break;
    case W::margt: m_setup.topMm = mm(n); break;
    case W::margb: m_setup.bottomMm = mm(n); break;
    // A section's margins stand over the document's.
    case W::marglsxn: m_sectionMargins[0] = mm(std::max(0, n)); break;
    case W::margrsxn: m_sectionMargins[1] = mm(std::max(0, n)); break;
    case W::margtsxn: m_sectionMargins[2] = mm(std::max(0, n)); break;
    case W::margbsxn: m_sectionMargins[3] = mm(std::max(0, n)); break;
    // Written before the first section too (as the document's), which later sections keep.
    case W::headery: m_sectionBands[0] = mm(n); if (m_section == 0) m_setup.headerMm = mm(n); break;
    case W::footery: m_sectionBands[1] = mm(n); if (m_section == 0) m_setup.footerMm = mm(n); break;
    case W::landscape: m_setup.orientation = PageSetup::Landscape; break;
    case W::lndscpsxn: m_sectionLandscape = true; break;
    default: break;
    }
}

// The width between the section's margins as the file has read so far, the paper as it lies.
int RtfReader::textWidthTwips() const {
    const double paper = m_sectionPaper[0] > 0 ? m_sectionPaper[0] : m_setup.paperWidthMm;
    const double left = m_sectionMargins[0] >= 0 ? m_sectionMargins[0] : m_setup.leftMm;
    const double right = m_sectionMargins[1] >= 0 ? m_sectionMargins[1] : m_setup.rightMm;
    return int(std::lround((paper - left - right) * 1440 / 25.4));
}

PageSetup RtfReader::sectionSetup() const {
    PageSetup s = m_setup;
    double* margins[] = {&s.leftMm, &s.rightMm, &s.topMm, &s.bottomMm};
    for (int i = 0; i < 4; ++i)
        if (m_sectionMargins[i] >= 0) *margins[i] = m_sectionMargins[i];
    if (m_sectionPaper[0] > 0) s.paperWidthMm = m_sectionPaper[0], s.paperName = QStringLiteral("Custom");
    if (m_sectionPaper[1] > 0) s.paperHeightMm = m_sectionPaper[1], s.paperName = QStringLiteral("Custom");
    if (m_sectionBands[0] >= 0) s.headerMm = m_sectionBands[0];
    if (m_sectionBands[1] >= 0) s.footerMm = m_sectionBands[1];
    if (m_sectionLandscape) s.orientation = PageSetup::Landscape;
    // RTF gives the paper as it lies; the page set-up keeps it upright with an orientation.
    if (s.orientation == PageSetup::Landscape && s.paperWidthMm > s.paperHeightMm)
        std::swap(s.paperWidthMm, s.paperHeightMm);
    // Paper the stored form cannot keep is made the smallest it keeps, so a record saved
    // from this file opens again.
    s.paperWidthMm = std::max(s.paperWidthMm, MinPaperMm);
    s.paperHeightMm = std::max(s.paperHeightMm, MinPaperMm);
    // Margins leave the body some room: what a file asks beyond that is shared out as asked.
    const QSizeF page = s.pageSizeMm();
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
    fit(s.leftMm, s.rightMm, page.width());
    fit(s.topMm, s.bottomMm, page.height());
    return s;
}

void RtfReader::beginSectionPage() {
    // Continuous sections keep the page they begin on and its margins, as LibreOffice
    // lays them out; so only a section beginning a page brings its own.
    const PageSetup page = sectionSetup();
    if (m_section == 0 || page == m_lastSectionPage) return;
    m_pendingSectionPage = page;
    m_lastSectionPage = page;
}

void RtfReader::markSectionBreak(QTextCursor& c) {
    if (!m_pendingSectionPage) return;
    // The break is the paragraph before the cursor's.
    QTextCursor b(c);
    if (!b.movePosition(QTextCursor::PreviousBlock)) return;
    QTextBlockFormat f = b.blockFormat();
    SectionPage::set(f, *m_pendingSectionPage);
    b.setBlockFormat(f);
    m_pendingSectionPage.reset();
}

void RtfReader::finishPageSetup() { m_setup = m_section > 0 ? m_firstSection : sectionSetup(); }

QString RtfReader::decode(const QByteArray& bytes) {
    QByteArray codec;
    if (m_st.dest == FontTable) {
        // Font names are in their own character set (Chinese names of other writers too).
        codec = RtfCharsets::codecForCharset(m_fontCharset);
        if (codec.isEmpty() && m_fontCodePage) codec = RtfCharsets::codecForCodePage(m_fontCodePage);
    } else {
        // Text is in its font's character set; the file's code page decodes the rest.
        if (m_symbolFonts.contains(m_st.font)) return RtfCharsets::symbolText(bytes, m_fonts.value(m_st.font));
        codec = m_fontCodecs.value(m_st.font);
        if (codec.isEmpty() && m_st.charSet == DoubleByte) {
            const int ea = m_st.eastAsianFont >= 0 ? m_st.eastAsianFont : m_defaultEastAsianFont;
            codec = m_fontCodecs.value(ea);
        }
    }
    if (codec.isEmpty()) return m_decoder.decode(bytes);
    auto it = m_decoders.find(codec);
    if (it == m_decoders.end()) it = m_decoders.emplace(codec, QStringDecoder(codec.constData())).first;
    return it->second.isValid() ? it->second.decode(bytes) : m_decoder.decode(bytes);
}

void RtfReader::finish() {
    // A note or text box the file leaves open ends where the file does.
    while (inSide()) {
        if (!m_para.runs.isEmpty()) endParagraph(false);
        for (Paragraph& box : std::exchange(m_after, {})) deliver(std::move(box), 0);
        endSide();
    }
    if (!m_para.runs.isEmpty() || m_st.inTable || !m_after.isEmpty()) endParagraph(false);
    if (!m_levels.isEmpty()) flushTable();
    m_bodyEnd = cursorFor(Normal).position();
    putNotes();
    finishPageSetup();
}

namespace {

int hexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Destinations of {\* groups that are read; every other one is skipped.
bool readStarred(RtfWords::Word id) {
    switch (id) {
    case W::nesttableprops: case W::shppict: case W::shpinst: case W::footnote: case W::listtable:
    case W::listoverridetable: case W::fldinst: case W::shpgrp: case W::do_: case W::formfield: case W::ffl:
        return true;
    default:
        return false;
    }
}

}  // namespace

LoadResult RtfReader::read(const QByteArray& in) {
    if (!in.startsWith("{\\rtf")) return {false, QStringLiteral("不是可以读取的 RTF 文件。")};
    m_in = &in;
    int depth = 0;
    auto emitting = [&] {
        return m_st.dest == Normal || m_st.dest == Header || m_st.dest == Footer || m_st.dest == FirstHeader ||
               m_st.dest == FirstFooter;
    };
    auto flushBytes = [&] {
        if (m_pendingBytes.isEmpty()) return;
        flushText();  // what came before the bytes
        if (m_st.dest == FontTable) m_fontName += decode(m_pendingBytes).toUtf8();
        else if (emitting()) text(decode(m_pendingBytes));
        m_pendingBytes.clear();
    };
    // Destinations whose text is kept as it stands, character by character.
    auto literal = [&](QChar c) {
        switch (m_st.dest) {
        case LevelText: m_levelText += c; return true;
        case FieldInstruction: m_fieldInstruction += c; return true;
        case ShapeName: m_shapeName += c; return true;
        default: return false;
        }
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char ch = in[i];
        if (ch == '{' || ch == '}') {
            flushBytes();
            flushText();
            if (ch == '{') {
                if (depth >= MaxGroupDepth) {
                    // What was read goes in whole, its page set up, before the refusal.
                    finish();
                    return {false, QStringLiteral("RTF 文件的分组嵌套超过 %1 层，不能读取。").arg(MaxGroupDepth)};
                }
                m_stack.push_back(m_st);
                ++depth;
                // Unknown {\* groups are skipped; the destinations we read are not.
                if (i + 2 < in.size() && in[i + 1] == '\\' && in[i + 2] == '*') {
                    i += 2;
                    qsizetype j = i + 1;
                    while (j < in.size() && std::isspace(uchar(in[j]))) ++j;
                    qsizetype end = j + 1;
                    while (end < in.size() && std::isalpha(uchar(in[end]))) ++end;
                    const bool word = j < in.size() && in[j] == '\\';
                    if (!word || !readStarred(RtfWords::of(std::string_view(in.constData() + j + 1, size_t(end - j - 1)))))
                        m_st.dest = Skip;
                }
                continue;
            }
            const Dest parent = m_stack.isEmpty() ? Skip : m_stack.last().dest;
            if (m_st.dest == FontTable && m_fontNo >= 0 && !m_fontName.isEmpty()) {
                // A font name is one line of plain text, without tabs: a tab written as \tab
                // would not read back into it.
                QString name = plainText(QString::fromUtf8(m_fontName))
                                   .remove(QChar::LineSeparator)
                                   .remove(QLatin1Char('\t'))
                                   .trimmed();
                if (name.endsWith(QLatin1Char(';'))) name.chop(1);
                m_fonts.insert(m_fontNo, name.trimmed());
                QByteArray codec = RtfCharsets::codecForCharset(m_fontCharset);
                if (codec.isEmpty() && m_fontCodePage && m_fontCharset != RtfCharsets::SymbolCharset)
                    codec = RtfCharsets::codecForCodePage(m_fontCodePage);
                if (!codec.isEmpty()) m_fontCodecs.insert(m_fontNo, codec);
                if (m_fontCharset == RtfCharsets::SymbolCharset) m_symbolFonts.insert(m_fontNo);
                m_fontName.clear();
                m_fontNo = -1;
                m_fontCharset = 0;
                m_fontCodePage = 0;
            }
            if (m_st.dest == LevelText && parent != LevelText) m_lists.setLevelText(m_levelText);
            const bool instructionEnds = m_st.dest == FieldInstruction && parent != FieldInstruction;
            if (m_st.dest == Picture && parent != Picture) putPicture();
            const bool sideEnds = inSide() && m_stack.size() == m_sides.last().groupDepth;
            if (sideEnds) {
                if (!m_para.runs.isEmpty()) {
                    m_sides.last().spoilsOuter = true;
                    // LibreOffice sets a box's last paragraph the file leaves open as a plain one.
                    if (m_sides.last().kind == Box) m_para.style = {}, m_para.styleTaken = true;
                    endParagraph(false);
                }
                for (Paragraph& box : std::exchange(m_after, {})) deliver(std::move(box), 0);
            }
            const bool leavingPart = (m_st.dest == Header || m_st.dest == Footer || m_st.dest == FirstHeader ||
                                      m_st.dest == FirstFooter) && parent != m_st.dest;
            if (leavingPart && !m_para.runs.isEmpty()) endParagraph(false);
            if (leavingPart && !m_levels.isEmpty()) flushTable();
            if (leavingPart) m_partRead[part(m_st.dest)] = true;
            if (m_stack.isEmpty()) break;
            m_st = m_stack.takeLast();
            if (leavingPart) m_paraDest = outputDest();
            if (sideEnds) endSide();
            if (instructionEnds) fieldInstructionRead();
            if (--depth == 0) break;
            continue;
        }
        if (ch == '\\') {
            if (i + 1 >= in.size()) break;
            const char n = in[i + 1];
            if (n == '\'') {
                if (i + 3 < in.size()) {
                    if (m_skipChars > 0) {
                        --m_skipChars;
                    } else {
                        const int high = hexDigit(in[i + 2]), low = hexDigit(in[i + 3]);
                        const char byte = high >= 0 && low >= 0 ? char(high * 16 + low)
                                                                : char(in.mid(i + 2, 2).toInt(nullptr, 16));
                        if (!literal(QChar(uchar(byte)))) m_pendingBytes += byte;
                    }
                }
                i += 3;
                continue;
            }
            if (n == '\\' || n == '{' || n == '}') {
                // Kept with the bytes around: a trail byte of Shift-JIS may be one of these.
                ++i;
                if (m_skipChars > 0) --m_skipChars;
                else if (!literal(QLatin1Char(n))) m_pendingBytes += n;
                continue;
            }
            flushBytes();
            if (!std::isalpha(uchar(n))) {
                flushText();
                ++i;
                if (m_skipChars > 0) { --m_skipChars; continue; }
                if (!emitting()) continue;
                if (n == '~') text(QString(QChar(0xa0)));
                else if (n == '-') text(QString(QChar(0xad)));    // optional hyphen
                else if (n == '_') text(QString(QChar(0x2011)));  // non-breaking hyphen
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
            const RtfWords::Word id = RtfWords::of(word);
            if (id == W::bin && has) {
                // Data, not RTF: a picture's bytes, or bytes skipped with their group.
                const qsizetype count = std::clamp<qsizetype>(param, 0, in.size() - k);
                if (m_st.dest == Picture && m_skipChars == 0) m_pict.binary += in.mid(k, count);
                if (m_skipChars > 0) --m_skipChars;
                i = k + count - 1;
                continue;
            }
            if (m_skipChars > 0 && id != W::u) {
                --m_skipChars;
                continue;
            }
            m_pos = k;
            if (id != W::u) flushText();  // characters of \u gather until another word
            control(id, word, has, param);
            continue;
        }
        if (ch == '\r' || ch == '\n') continue;
        // Plain characters up to the next word, group or line end go on at once.
        auto plainEnd = [&] {
            qsizetype end = i + 1;
            while (end < in.size() && in[end] != '\\' && in[end] != '{' && in[end] != '}' && in[end] != '\r' &&
                   in[end] != '\n')
                ++end;
            return end;
        };
        if (m_st.dest == Picture) {
            const qsizetype end = plainEnd();
            m_pict.hex.append(in.constData() + i, end - i);
            i = end - 1;
            continue;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            continue;
        }
        if (literal(QChar(uchar(ch)))) continue;
        if (m_st.dest == ColorTable) {
            if (ch == ';') {
                m_colors << (m_colorSet ? m_colorBuild : QColor());
                m_colorBuild = QColor(0, 0, 0);
                m_colorSet = false;
            }
            continue;
        }
        if (m_st.dest == FontTable || emitting()) {
            const qsizetype end = plainEnd();
            m_pendingBytes.append(in.constData() + i, end - i);
            i = end - 1;
        }
    }
    flushBytes();
    flushText();
    finish();
    // The file ends before its groups do: cut short.
    if (depth > 0) return {false, QStringLiteral("RTF 文件不完整，已损坏：只读出了其中的一部分。")};
    return {};
}

}  // namespace richtext
