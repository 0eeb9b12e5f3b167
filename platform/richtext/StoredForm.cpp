/*
 * Writes a document as bytes and reads it back: a prefix, a version byte, the page set-up, the
 * text and paragraph styles, one flow for each part and an end mark. The writer first walks parts
 * and styles and picks the version from what it finds. That byte alone tells the reader which
 * optional fields follow, so writeHead and readHead must change together, field for field.
 * Loading, checking and inserting share readHead and FlowReader. They tell two failures apart: an
 * unknown prefix or version is refused before the document is touched, while damaged bytes leave
 * what could be read.
 */
#include "platform/richtext/StoredForm.h"

#include "platform/richtext/PageBackground.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/impl/ByteReader.h"
#include "platform/richtext/impl/ByteWriter.h"
#include "platform/richtext/impl/FlowReader.h"
#include "platform/richtext/impl/FlowWriter.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/LongRuns.h"
#include "platform/richtext/impl/SectionPage.h"
#include "platform/richtext/impl/StoredTags.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace richtext {

namespace {

const QString DamagedMessage = QStringLiteral("文档已损坏，只读出了其中的部分内容。");
const QString ForeignMessage = QStringLiteral("不是可以读取的病历文档格式。");

// The values are bits of a stored byte, so changing one would misread what is already saved.
// Overlined subscript is 1 | 8 = 9.
enum MoreFlag { Overline = 1, AllCaps = 2, Super = 4, Sub = 8 };

int moreFlags(const TextStyle& t) {
    return (t.overline ? Overline : 0) | (t.allCaps ? AllCaps : 0) |
           (t.position == TextStyle::Superscript ? Super : 0) | (t.position == TextStyle::Subscript ? Sub : 0);
}

bool needsExtended(const StyleSheet& sheet) {
    for (const TextStyle& t : sheet.textStyles())
        if (moreFlags(t)) return true;
    for (const ParaStyle& p : sheet.paraStyles())
        if (p.background.isValid() || p.noWrap) return true;
    return false;
}

int keepRules(const ParaStyle& p) {
    return (p.keepWithNext ? fmt::KeepWithNext : 0) | (p.keepTogether ? fmt::KeepTogether : 0) |
           (p.widowControl ? fmt::WidowControl : 0);
}

bool needsKeeps(const StyleSheet& sheet) {
    for (const ParaStyle& p : sheet.paraStyles())
        if (keepRules(p)) return true;
    return false;
}

bool needsLineRules(const StyleSheet& sheet) {
    for (const ParaStyle& p : sheet.paraStyles())
        if (p.lineRule != ParaStyle::Proportional) return true;
    return false;
}

enum StyleFlag { Bold = 1, Italic = 2, Underline = 4, Strike = 8, Hyper = 16, NoModify = 32, NoDelete = 64,
                 Standard = 128 };

// The kinds of objects the parts hold that need a later version: found in one walk.
struct HeldObjects {
    bool notes = false, boxes = false, fields = false;
};

HeldObjects heldObjects(const QList<QTextDocument*>& parts) {
    HeldObjects held;
    for (const QTextDocument* part : parts)
        for (QTextBlock b = part->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const int type = it.fragment().charFormat().objectType();
                held.notes = held.notes || type == fmt::NoteObject;
                held.boxes = held.boxes || type == fmt::BoxObject;
                held.fields = held.fields || type == fmt::FieldObject;
                if (held.notes && held.boxes && held.fields) return held;
            }
    return held;
}

// What writeHead decided and the flows must keep to: FlowWriter gets borders, paddings, indents
// and sections from here, and a flow carrying other data than the version byte announces could not
// be read back.
struct CellData {
    bool borders = false, paddings = false, indents = false, keeps = false, firstBands = false, sections = false;
};

// Walks the top level of the part only: a table appears here as a frame and is passed over, so
// blocks in its cells are not asked.
bool holdsSectionPages(const QTextDocument* part) {
    for (auto it = part->rootFrame()->begin(); !it.atEnd(); ++it)
        if (!it.currentFrame() && SectionPage::begins(it.currentBlock().blockFormat())) return true;
    return false;
}

// Answers what the flows carry of each cell: its own borders, the padding of its sides.
CellData writeHead(ByteWriter& w, const Document& doc, const QList<QTextDocument*>& parts) {
    for (const char* p = stored::Prefix; *p; ++p) w.u8(*p);
    const PageBackground background = PageBackground::of(doc);
    CellData cells;
    // Expects three parts or five. With three the test ends at the size, and parts[3] and parts[4]
    // are not touched; with five, content in either first-page band is enough.
    cells.firstBands = parts.size() > 3 && !(parts[3]->isEmpty() && parts[4]->isEmpty());
    const HeldObjects held = heldObjects(parts);
    const bool notes = held.notes, boxes = held.boxes;
    for (const QTextDocument* part : parts) cells.sections = cells.sections || holdsSectionPages(part);
    // Version 13 holds what 12 holds: the first page's bands, empty or not.
    cells.firstBands = cells.firstBands || cells.sections;
    // From here each flag takes in the one before it, because a reader expects the fields of the
    // lower versions too. A body whose only special content is a note sets keeps, and through it
    // indents, pageFlags, lineRules, paddings, withBackground, borders and extended: the version
    // is NoteVersion, and the fields of all of these are written, used or not.
    cells.keeps = cells.firstBands || notes || boxes || needsKeeps(doc.styles());
    cells.indents = cells.keeps;
    for (const QTextDocument* part : parts) cells.indents = cells.indents || fmt::hasTableIndents(part);
    bool pageFlags = cells.indents || doc.pageSetup().titlePage;
    pageFlags = pageFlags || held.fields;
    const bool lineRules = pageFlags || needsLineRules(doc.styles());
    cells.paddings = lineRules;
    for (const QTextDocument* part : parts) cells.paddings = cells.paddings || fmt::hasCellPaddings(part);
    // Each version holds what the ones before it hold.
    const bool withBackground = cells.paddings || !background.isEmpty();
    cells.borders = withBackground;
    for (const QTextDocument* part : parts) cells.borders = cells.borders || fmt::hasCellBorders(part);
    const bool extended = cells.borders || needsExtended(doc.styles());
    // The first flag found set decides, so the tests must run from the highest version down: with
    // lineRules asked before boxes, a document with boxes would be marked LineRuleVersion.
    w.u8(cells.sections   ? stored::SectionVersion
         : cells.firstBands ? stored::FirstPageVersion
         : boxes          ? stored::BoxVersion
         : notes          ? stored::NoteVersion
         : cells.keeps    ? stored::KeepVersion
         : cells.indents  ? stored::TableIndentVersion
         : pageFlags      ? stored::PageFlagsVersion
         : lineRules      ? stored::LineRuleVersion
         : cells.paddings ? stored::CellPaddingVersion
         : withBackground ? stored::BackgroundVersion
         : cells.borders  ? stored::CellBorderVersion
         : extended       ? stored::ExtendedVersion
                          : stored::Version);
    const PageSetup& s = doc.pageSetup();
    w.str(s.paperName);
    w.dbl(s.paperWidthMm);
    w.dbl(s.paperHeightMm);
    w.u8(s.orientation);
    for (double v : {s.leftMm, s.topMm, s.rightMm, s.bottomMm, s.headerMm, s.footerMm}) w.dbl(v);
    // Written as 0 too, since the reader expects the byte by the version alone.
    if (pageFlags) w.u8(s.titlePage ? stored::TitlePageFlag : 0);
    if (withBackground) {
        w.color(background.color);
        w.bytes(background.picture);
    }

    const StyleSheet& sheet = doc.styles();
    w.count(quint32(sheet.textStyleCount()));
    for (const TextStyle& t : sheet.textStyles()) {
        w.str(t.name);
        w.str(t.fontFamily);
        w.dbl(t.pointSize);
        w.u8((t.bold ? Bold : 0) | (t.italic ? Italic : 0) | (t.underline ? Underline : 0) |
             (t.strikeOut ? Strike : 0) | (t.hypertext ? Hyper : 0) | (t.protectModify ? NoModify : 0) |
             (t.protectDelete ? NoDelete : 0) | (t.standard ? Standard : 0));
        w.color(t.color);
        w.color(t.background);
        w.color(t.hoverColor);
        w.color(t.hoverBackground);
        w.dbl(t.charSpacing);
        if (extended) w.u8(moreFlags(t));
    }
    w.count(quint32(sheet.paraStyleCount()));
    for (const ParaStyle& p : sheet.paraStyles()) {
        w.str(p.name);
        w.count(quint32(p.alignment));
        w.dbl(p.leftIndent);
        w.dbl(p.rightIndent);
        w.dbl(p.firstIndent);
        w.sint(p.lineSpacingPercent);
        w.dbl(p.spaceBefore);
        w.dbl(p.spaceAfter);
        w.u8(p.standard ? 1 : 0);
        if (extended) {
            w.color(p.background);
            w.u8(p.noWrap ? 1 : 0);
        }
        if (lineRules) {
            w.u8(p.lineRule);
            w.dbl(p.lineHeight);
        }
        if (cells.keeps) w.u8(keepRules(p));
    }
    return cells;
}

// What readHead found, held apart from any document so that a caller can refuse the bytes before
// changing one. The flags come from the version and tell how the flows are to be read.
struct Head {
    bool sections = false;
    bool firstBands = false;  // the first page's header and footer follow the footer
    bool tableIndents = false;
    bool cellBorders = false;
    bool cellPaddings = false;
    bool lineRules = false;
    bool keeps = false;
    PageSetup setup;
    PageBackground background;
    QList<TextStyle> text;
    QList<ParaStyle> para;
};

// A version above the last one known is refused whole, since fields it might add could not be told
// from those that follow.
bool knownVersion(int version) { return version >= stored::Version && version <= stored::SectionVersion; }

// Reads prefix, page set-up and styles; false when the bytes are not ours at all.
bool readHead(ByteReader& r, Head& h) {
    for (const char* p = stored::Prefix; *p; ++p)
        if (r.u8() != *p) return false;
    const int version = r.u8();
    if (!knownVersion(version)) return false;
    h.sections = version >= stored::SectionVersion;
    h.firstBands = version >= stored::FirstPageVersion;
    h.keeps = version >= stored::KeepVersion;
    h.tableIndents = version >= stored::TableIndentVersion;
    const bool extended = version >= stored::ExtendedVersion;
    h.cellBorders = version >= stored::CellBorderVersion;
    h.cellPaddings = version >= stored::CellPaddingVersion;
    h.lineRules = version >= stored::LineRuleVersion;
    PageSetup& s = h.setup;
    s.paperName = r.str();
    s.paperWidthMm = r.dbl();
    s.paperHeightMm = r.dbl();
    s.orientation = r.u8() ? PageSetup::Landscape : PageSetup::Portrait;
    for (double* v : {&s.leftMm, &s.topMm, &s.rightMm, &s.bottomMm, &s.headerMm, &s.footerMm}) *v = r.dbl();
    if (version >= stored::PageFlagsVersion) s.titlePage = r.u8() & stored::TitlePageFlag;
    if (version >= stored::BackgroundVersion) {
        h.background.color = r.color();
        h.background.picture = r.bytes();
    }
    // Too small a paper counts as damage, not as foreign bytes: readHead still answers true, and
    // with r bad the style loops below do not run.
    if (s.paperWidthMm < PageSetup::MinPaperMm || s.paperHeightMm < PageSetup::MinPaperMm) r.fail();

    const quint32 nText = r.count();
    // The count comes from the bytes and may be wrong; the loop ends as soon as r is bad, and the
    // style being read at that moment is dropped.
    for (quint32 i = 0; i < nText && !r.bad(); ++i) {
        TextStyle t;
        t.name = r.str();
        t.fontFamily = r.str();
        t.pointSize = r.dbl();
        const int f = r.u8();
        t.bold = f & Bold;
        t.italic = f & Italic;
        t.underline = f & Underline;
        t.strikeOut = f & Strike;
        t.hypertext = f & Hyper;
        t.protectModify = f & NoModify;
        t.protectDelete = f & NoDelete;
        t.standard = f & Standard;
        t.color = r.color();
        t.background = r.color();
        t.hoverColor = r.color();
        t.hoverBackground = r.color();
        t.charSpacing = r.dbl();
        if (extended) {
            const int m = r.u8();
            t.overline = m & Overline;
            t.allCaps = m & AllCaps;
            // With both bits set, superscript wins.
            t.position = (m & Super) ? TextStyle::Superscript : (m & Sub) ? TextStyle::Subscript
                                                                          : TextStyle::NormalPosition;
        }
        if (!r.bad()) h.text << t;
    }
    const quint32 nPara = r.count();
    for (quint32 i = 0; i < nPara && !r.bad(); ++i) {
        ParaStyle p;
        p.name = r.str();
        p.alignment = Qt::Alignment(int(r.flags(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
        p.leftIndent = r.dbl();
        p.rightIndent = r.dbl();
        p.firstIndent = r.dbl();
        // A stored 0 becomes 10 and 5000 becomes 1000, so the spacing is never zero or negative.
        p.lineSpacingPercent = std::clamp(r.sint(), 10, 1000);
        p.spaceBefore = r.dbl();
        p.spaceAfter = r.dbl();
        p.standard = r.u8() != 0;
        if (extended) {
            p.background = r.color();
            p.noWrap = r.u8() != 0;
        }
        if (h.lineRules) {
            // Both values are read whatever the rule is, or the next field would start at the
            // wrong byte. An unknown rule leaves the style's default, and a height of 0 with a
            // known one becomes 1.
            const int rule = r.u8();
            const double height = r.dbl();
            if (rule == ParaStyle::Exact || rule == ParaStyle::AtLeast) {
                p.lineRule = ParaStyle::LineRule(rule);
                p.lineHeight = std::clamp(height, 1.0, 2000.0);
            }
        }
        if (h.keeps) {
            const int keep = r.u8();
            p.keepWithNext = keep & fmt::KeepWithNext;
            p.keepTogether = keep & fmt::KeepTogether;
            p.widowControl = keep & fmt::WidowControl;
        }
        if (!r.bad()) h.para << p;
    }
    return true;
}

// Body, header, footer and, where they hold anything, the first page's header and footer.
void writeDocument(ByteWriter& w, const Document& doc, QList<QTextDocument*> parts) {
    const CellData cells = writeHead(w, doc, parts);
    QTextDocument empty;  // a selection's first-page bands, when its version holds them
    // Three flows or five, to match what the head announced. A selection comes with three parts;
    // if it holds section pages, firstBands is set and the one empty document fills both places.
    if (!cells.firstBands) parts.resize(3);
    else while (parts.size() < 5) parts << &empty;
    FlowWriter fw(doc, w, cells.borders, cells.paddings, cells.indents, cells.sections);
    for (QTextDocument* td : parts) fw.writeFlow(td->rootFrame()->begin());
    w.u8(stored::EndMark);
}

// The reader takes what the stored version's flows carry.
void readsAsStored(FlowReader& fr, const Head& h) {
    fr.setCellBorders(h.cellBorders);
    fr.setCellPaddings(h.cellPaddings);
    fr.setTableIndents(h.tableIndents);
    fr.setSections(h.sections);
}

// Skips one stored flow (header or footer of an inserted document): its styles are
// checked against the stored sheet and all read as style 0.
void skipFlow(Document& doc, ByteReader& r, const Head& h) {
    // The flow is read into a document thrown away on return; what counts is that r ends up at the
    // next flow or the end mark.
    QTextDocument scratch;
    QTextCursor c(&scratch);
    FlowReader fr(doc, r, std::vector<int>(std::max<qsizetype>(1, h.text.size()), 0),
                  std::vector<int>(std::max<qsizetype>(1, h.para.size()), 0), false);
    readsAsStored(fr, h);
    fr.readFlow(c);
}

// A part with a run no word wrap can break in linear time is wrapped anywhere (see LongRuns.h).
bool holdsOverlongWord(const QTextDocument* part) {
    for (QTextBlock b = part->begin(); b.isValid(); b = b.next())
        if (richtext::holdsOverlongWord(b.text())) return true;
    return false;
}

LoadResult result(bool damaged) {
    return damaged ? LoadResult{false, DamagedMessage} : LoadResult{};
}

}  // namespace

QByteArray StoredForm::save(const Document& doc) {
    QByteArray out;
    ByteWriter w(out);
    // readParts fills the parts in a fixed order without asking which flow it has, so this order
    // belongs to the form.
    writeDocument(w, doc, {doc.part(Part::Body), doc.part(Part::Header), doc.part(Part::Footer),
                           doc.part(Part::FirstHeader), doc.part(Part::FirstFooter)});
    return out;
}

// The page set-up and the whole style sheet come from doc, though only the selection is in the
// body; header and footer are written as empty flows.
QByteArray StoredForm::saveSelection(const Document& doc, const QTextCursor& selection) {
    QTextDocument body, empty1, empty2;
    QTextCursor c(&body);
    c.insertFragment(selection.selection());
    QByteArray out;
    ByteWriter w(out);
    writeDocument(w, doc, {&body, &empty1, &empty2});
    return out;
}

bool StoredForm::looksStored(const QByteArray& bytes) { return bytes.startsWith(stored::Prefix); }

bool StoredForm::mayBegin(const QByteArray& head) {
    // sizeof counts the closing zero, hence the minus one. The version byte stands right after the
    // prefix, and a head that ends before it is answered with false.
    const qsizetype prefix = qsizetype(sizeof stored::Prefix - 1);
    if (head.size() <= prefix || !looksStored(head)) return false;
    const int version = quint8(head[prefix]);
    return knownVersion(version);
}

namespace {

// Reads the parts the form holds into `doc`, its parts held without a page size meanwhile, so Qt
// lays nothing out while they fill; whether anything was damaged or missing.
bool readParts(Document& doc, ByteReader& r, const Head& h) {
    bool damaged = false;
    for (Part p : AllParts) doc.part(p)->setPageSize(QSizeF(0, 0));
    for (Part p : AllParts) {
        if (!h.firstBands && (p == Part::FirstHeader || p == Part::FirstFooter)) continue;
        QTextDocument* td = doc.part(p);
        td->setUndoRedoEnabled(false);
        QTextCursor c(td);
        // No style maps are passed: when the head was whole, load and check have already given doc
        // the stored sheets, so the style numbers in the flow fit them. insert passes maps
        // instead.
        FlowReader fr(doc, r, {}, {}, false);
        readsAsStored(fr, h);
        // One edit: Qt otherwise goes over the whole part again after every table.
        c.beginEditBlock();
        fr.readFlow(c);
        c.endEditBlock();
        damaged = damaged || fr.damaged();
        // Switching undo off emptied the part's undo stack, so neither this reading nor earlier
        // edits can be undone.
        td->setUndoRedoEnabled(true);
        td->setModified(false);
    }
    // Once a part is damaged the place of the end mark is unknown, and it is not looked for.
    // Without earlier damage, a missing mark shows that the bytes were cut short or misread.
    return damaged || r.u8() != stored::EndMark;
}

}  // namespace

LoadResult StoredForm::load(Document& doc, const QByteArray& bytes) {
    ByteReader r(bytes);
    Head h;
    // Foreign bytes are refused before clear(), so doc keeps its content then. Past this point the
    // old content is gone, even when the form turns out to be damaged.
    if (!readHead(r, h)) return {false, ForeignMessage};
    doc.clear();
    if (!r.bad()) {
        doc.styles().setTextStyles(h.text);
        doc.styles().setParaStyles(h.para);
        doc.setPageSetup(h.setup);
        PageBackground::restore(doc, h.background);
    }
    const bool headDamaged = r.bad();
    // readParts stands first so that it runs after a damaged head too; behind headDamaged || it
    // would be skipped.
    const bool damaged = readParts(doc, r, h) || headDamaged;
    if (!doc.wrapsAnywhere())
        for (Part p : AllParts)
            if (holdsOverlongWord(doc.part(p))) {
                doc.setWrapAnywhere(true);
                break;
            }
    // Gives the parts back the page size readParts took away. It follows the choice of wrapping,
    // or an overlong word would first be laid out with word wrap.
    doc.setPageSetup(doc.pageSetup());
    return result(damaged);
}

// Finds damage by the same reading as load, into scratch, whose content is lost. Page set-up and
// background are not applied, and scratch is left without a page size.
LoadResult StoredForm::check(Document& scratch, const QByteArray& bytes) {
    ByteReader r(bytes);
    Head h;
    if (!readHead(r, h)) return {false, ForeignMessage};
    // Emptied without a page size, so neither the clearing nor the reading lays anything out.
    for (Part p : AllParts) scratch.part(p)->setPageSize(QSizeF(0, 0));
    scratch.clear();
    if (!r.bad()) {
        scratch.styles().setTextStyles(h.text);
        scratch.styles().setParaStyles(h.para);
    }
    const bool headDamaged = r.bad();
    return result(readParts(scratch, r, h) || headDamaged);
}

LoadResult StoredForm::insert(Document& doc, QTextCursor& at, const QByteArray& bytes) {
    ByteReader r(bytes);
    Head h;
    if (!readHead(r, h)) return {false, ForeignMessage};
    // Maps stored style numbers to doc's: if stored styles 0 and 1 match doc's 0 and 4, styles is
    // {0, 4}. Styles that doc lacks are appended to its sheet.
    std::vector<int> styles, paras;
    for (const TextStyle& t : h.text) styles.push_back(doc.styles().findOrAppendTextStyle(t));
    for (const ParaStyle& p : h.para) paras.push_back(doc.styles().findOrAppendParaStyle(p));
    if (styles.empty()) styles.push_back(0);
    if (paras.empty()) paras.push_back(0);
    // Qt lays a paginated part out again at every edit; fill first, lay out once.
    QTextDocument* td = at.document();
    const QSizeF pageSize = td->pageSize();
    td->setPageSize(QSizeF(0, 0));
    at.beginEditBlock();
    if (at.hasSelection()) at.removeSelectedText();
    FlowReader fr(doc, r, styles, paras, true);
    readsAsStored(fr, h);
    fr.readFlow(at);
    at.endEditBlock();
    td->setPageSize(pageSize);
    bool damaged = r.bad() || fr.damaged();
    if (!damaged) {
        // The bands of the inserted form are not used but have to be passed over to reach the end
        // mark: four flows or two, as the version tells. After damage r's place is unknown, so
        // this is left out.
        for (int band = 0; band < (h.firstBands ? 4 : 2); ++band) skipFlow(doc, r, h);
        damaged = r.bad() || r.u8() != stored::EndMark;
    }
    return result(damaged);
}

LoadResult StoredForm::append(Document& doc, Part part, const QByteArray& bytes) {
    QTextCursor c(doc.part(part));
    c.movePosition(QTextCursor::End);
    // A block's length counts its separator, so an empty one has length 1 and "ab" has 3. After
    // text a new block is begun, and the outer edit block joins it with the insertion into one
    // undo step; an empty last block is filled directly.
    if (c.block().length() > 1) {
        c.beginEditBlock();
        c.insertBlock();
        LoadResult res = insert(doc, c, bytes);
        c.endEditBlock();
        return res;
    }
    return insert(doc, c, bytes);
}

}  // namespace richtext
