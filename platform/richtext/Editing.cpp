/*
 * Carries out the commands of an editor on the active part of a page view: character and paragraph
 * looks, lists, find and replace, breaks, tables and pictures. A command takes a copy of the
 * view's cursor, edits the document and hands a cursor back to the view. Text looks go through the
 * view's convertSelection and paragraph looks through convertParagraphs; both map an old style to
 * a new one, because text refers to shared styles by number. Only the preview switch rewrites the
 * styles of the sheet in place. Nothing is remembered here between calls: the preview's saved
 * colours are kept on the document.
 */
#include "platform/richtext/Editing.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/LineSegments.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QVariant>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

namespace richtext {

namespace {

// Must stay in ascending order: growFont and shrinkFont search it by halves.
const QList<double> SizeSteps = {5, 5.5, 6.5, 7.5, 8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// A list is plain text at the start of a paragraph, with no list object behind it. listKind
// recognises this prefix and setList removes it by its length, so both must use the same string.
const QString BulletPrefix = QStringLiteral("● ");
// The space after the full stop is part of the match: "12. abc" matches with length 4, "1.5 mg"
// does not match.
const QRegularExpression NumberPrefix(QStringLiteral("^\\d+\\. "));

// Tells pictures and check boxes from text, so that changeCase passes them over and setList does
// not give a prefix their format.
bool isObjectFormat(const QTextCharFormat& f) {
    return f.isImageFormat() || f.objectType() == fmt::CheckBoxObject;
}

// Returns a reference into `s`, so one switch serves both reading and setting. Effects not listed
// end at allCaps, so superscript and subscript, which are values of `position`, must be dealt with
// before calling this.
bool& effectOf(TextStyle& s, Editing::Effect e) {
    switch (e) {
    case Editing::Bold: return s.bold;
    case Editing::Italic: return s.italic;
    case Editing::Underline: return s.underline;
    case Editing::StrikeOut: return s.strikeOut;
    case Editing::Overline: return s.overline;
    default: return s.allCaps;
    }
}

QTextDocument* activeDoc(const PageView& view) { return view.document()->part(view.activePart()); }

QTextDocument::FindFlags findFlags(const FindOptions& o) {
    QTextDocument::FindFlags f;
    if (o.caseSensitive) f |= QTextDocument::FindCaseSensitively;
    if (o.wholeWords) f |= QTextDocument::FindWholeWords;
    if (o.backward) f |= QTextDocument::FindBackward;
    return f;
}

// Compares the selection as a whole: a selection that merely contains the text is no match, nor is
// an empty one.
bool selectionMatches(const PageView& view, const QString& text, const FindOptions& o) {
    const QString sel = view.textCursor().selectedText();
    return !sel.isEmpty() && sel.compare(text, o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// The normal paragraphs the cursor's selection touches (lines and breaks are not text).
QList<QTextBlock> selectedParagraphs(const QTextCursor& c) {
    QList<QTextBlock> blocks;
    QTextDocument* td = c.document();
    const int from = c.selectionStart(), to = c.selectionEnd();
    // With `<=` a bare caret (from equals to) still yields its paragraph, and a selection that
    // ends at the very start of a paragraph includes that one too.
    for (QTextBlock b = td->findBlock(from); b.isValid() && b.position() <= to; b = b.next())
        if (fmt::blockKind(b.blockFormat()) == fmt::NormalBlock) blocks << b;
    return blocks;
}

}  // namespace

// --- style conversion ---

int Editing::convertedStyle(PageView& view, int styleNo, int code, const ConversionHandler& handler) {
    StyleSheet& sheet = view.document()->styles();
    const TextStyle& s = sheet.textStyle(styleNo);
    // Without a handler the style counts as unchanged.
    const TextStyle changed = handler ? handler(s, code) : s;
    // An unchanged look keeps its number even if the sheet holds an equal style elsewhere; a
    // number outside the sheet becomes 0.
    if (changed.sameLook(s)) return styleNo >= 0 && styleNo < sheet.textStyleCount() ? styleNo : 0;
    return sheet.findOrAppendTextStyle(changed);
}

// Works on whatever the view has selected, which is why justifyLines selects each span before
// calling it.
void Editing::convertStyle(PageView& view, int code, const ConversionHandler& handler) {
    view.convertSelection([&](const TextStyle& s) { return handler ? handler(s, code) : s; });
}

// Fills the lines of the caret's paragraph by giving characters from each line's start the
// handler's wider style until the free space is used up. All lines are measured first and
// converted afterwards, so the measurements all belong to one layout. The handler must be set, as
// it is called directly to measure the wide font.
void Editing::justifyLines(PageView& view, int code, const ConversionHandler& handler) {
    if (view.isReadOnly()) return;
    Document& doc = *view.document();
    const Part part = view.activePart();
    const QTextCursor caret = view.textCursor();
    QTextDocument* td = doc.part(part);
    const std::vector<LineSegment> pieces = LineSegments::ofParagraph(doc, part, caret.position());
    if (pieces.empty()) return;
    // Taken in the same state as the pieces, whose itemNo is an index into this list.
    const std::vector<Item> items = doc.items(part);
    // The last line of the part's last paragraph has nothing after it to fill towards.
    const bool lastParagraph = !td->findBlock(caret.position()).next().isValid();
    struct Span {
        int from, to;
    };
    // Ranges to convert, at most one per line, `to` being the position after the last character.
    std::vector<Span> spans;
    // Each round takes one line: the pieces from `first` up to the next one that starts a line.
    for (size_t first = 0; first < pieces.size();) {
        size_t end = first + 1;
        while (end < pieces.size() && !pieces[end].startsLine) ++end;
        const bool lastLine = end == pieces.size();
        // Measured as the layout breaks lines: from the drawn end (a glyph reaching past
        // its advance included) to the line's own width, not to the page's margin. Each
        // widened character adds what widening it adds (about a pixel), so the line then
        // still holds what it held, and ends less than a pixel short of its limit.
        double gap = pieces[first].lineLimit - pieces[first].lineEnd;
        // The last line of a paragraph is filled too if another paragraph follows. Less than a
        // pixel of free space counts as full.
        if (!(lastLine && lastParagraph) && gap >= 1) {
            int to = pieces[first].position;
            for (size_t m = first; m < end && gap > 0; ++m) {
                const LineSegment& piece = pieces[m];
                const Item& it = items[piece.itemNo];
                const TextStyle& style = doc.styles().textStyle(it.styleNo);
                // Objects and text whose spacing is already 1 use up none of the gap; the span
                // simply runs on across them.
                if (it.kind != ItemKind::Text || style.charSpacing == 1) {
                    to = piece.position + piece.length;
                    continue;
                }
                const QFontMetricsF plain(StyleSheet::fontOf(style)), wide(StyleSheet::fontOf(handler(style, code)));
                const QTextBlock block = td->findBlock(piece.position);
                const QString text = block.text().mid(piece.position - block.position(), piece.length);
                int k = 0;
                // With a gap of 3.5 and a gain of 1 per character, three characters are taken and
                // 0.5 is left; the fourth would need more than that, so k stays 3.
                for (; k < text.size(); ++k) {
                    const double gain = wide.horizontalAdvance(QString(text[k])) - plain.horizontalAdvance(QString(text[k]));
                    // The small allowance keeps rounding in the repeated subtraction from refusing
                    // a character that fits exactly.
                    if (gain > gap + 1e-6) break;
                    gap -= gain;
                }
                to = piece.position + k;
                // Stopping inside a piece means the line is full; otherwise the rest of the gap
                // goes to the next piece.
                if (k < text.size()) break;
            }
            if (to > pieces[first].position) spans.push_back({pieces[first].position, to});
        }
        first = end;
    }
    // The edit block belongs to the document, so the conversions made through the view below join
    // into one undo step.
    QTextCursor edit(td);
    edit.beginEditBlock();
    // Working backwards leaves the positions of the spans still to be done untouched.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        QTextCursor sel(td);
        sel.setPosition(it->from);
        sel.setPosition(it->to, QTextCursor::KeepAnchor);
        view.setTextCursor(sel);
        convertStyle(view, code, handler);
    }
    edit.endEditBlock();
    QTextCursor back(td);
    // The last valid position is characterCount() - 1, since the count includes the closing
    // paragraph separator. Only the caret comes back, not a selection.
    back.setPosition(std::min(caret.position(), td->characterCount() - 1));
    view.setTextCursor(back);
}

// --- character ---

bool Editing::hasEffect(const PageView& view, Effect e) {
    // A copy, because effectOf needs a style it may write to.
    TextStyle s = view.document()->styles().textStyle(view.currentTextStyle());
    if (e == Superscript) return s.position == TextStyle::Superscript;
    if (e == Subscript) return s.position == TextStyle::Subscript;
    return effectOf(s, e);
}

// The new state is decided once, from the view's current style, so a mixed selection ends up
// uniform instead of each run flipping. Switching superscript off returns every selected run to
// the normal position, subscript runs included.
void Editing::toggleEffect(PageView& view, Effect e) {
    const bool on = !hasEffect(view, e);
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        if (e == Superscript || e == Subscript) {
            const auto pos = e == Superscript ? TextStyle::Superscript : TextStyle::Subscript;
            t.position = on ? pos : TextStyle::NormalPosition;
        } else {
            effectOf(t, e) = on;
        }
        return t;
    });
}

void Editing::setFontFamily(PageView& view, const QString& family) {
    if (family.trimmed().isEmpty()) return;
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        t.fontFamily = family.trimmed();
        return t;
    });
}

// Sizes outside the range are ignored, not clamped.
void Editing::setPointSize(PageView& view, double points) {
    if (points <= 0 || points > 1638) return;
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        t.pointSize = points;
        return t;
    });
}

void Editing::growFont(PageView& view) {
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        // The first step above the size: 10 becomes 10.5 and 13 becomes 14. From 72 on there is no
        // such step and 12 points are added, so 72 becomes 84.
        auto it = std::upper_bound(SizeSteps.begin(), SizeSteps.end(), s.pointSize);
        t.pointSize = it == SizeSteps.end() ? s.pointSize + 12 : *it;
        return t;
    });
}

void Editing::shrinkFont(PageView& view) {
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        // The step before the first one that is not smaller: 12 becomes 11, 13 becomes 12 and 84
        // becomes 72. Sizes of 5 and below stay as they are.
        auto it = std::lower_bound(SizeSteps.begin(), SizeSteps.end(), s.pointSize);
        t.pointSize = it == SizeSteps.begin() ? s.pointSize : *(it - 1);
        return t;
    });
}

void Editing::changePointSize(PageView& view, double delta) {
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        // Never falls below one point: 3 with a delta of -5 gives 1.
        t.pointSize = std::max(1.0, s.pointSize + delta);
        return t;
    });
}

void Editing::setTextColor(PageView& view, const QColor& color) {
    if (!color.isValid()) return;
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        t.color = color;
        return t;
    });
}

// Unlike the text colour, an invalid colour is let through: it stands for no background, as in
// setPreviewMode.
void Editing::setTextBackground(PageView& view, const QColor& color) {
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = s;
        t.background = color;
        return t;
    });
}

// Starts from the dialog's look and puts back the run's own values, so runs that differ in them
// remain separate styles. A new TextStyle field that the dialog does not show has to be added to
// this list, or `look` overwrites it in the whole selection.
void Editing::setTextStyleLook(PageView& view, const TextStyle& look) {
    view.convertSelection([&](const TextStyle& s) {
        TextStyle t = look;
        // What the font dialog does not show stays the run's own.
        t.name = s.name;
        t.hoverColor = s.hoverColor;
        t.hoverBackground = s.hoverBackground;
        t.hypertext = s.hypertext;
        t.protectModify = s.protectModify;
        t.protectDelete = s.protectDelete;
        t.charSpacing = s.charSpacing;
        return t;
    });
}

void Editing::changeCase(PageView& view, Case mode) {
    if (view.isReadOnly() || !view.hasSelection()) return;
    QTextCursor c = view.textCursor();
    QTextDocument* td = c.document();
    const int from = c.selectionStart(), to = c.selectionEnd();
    // A stretch of selected text in one format. The pieces are collected before any edit, because
    // rewriting text while walking its fragments would upset the walk.
    struct Piece {
        int start, end;
        QTextCharFormat format;
    };
    QList<Piece> pieces;
    for (QTextBlock b = td->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Cuts the fragment to the selection: a fragment 10 to 20 with a selection 15 to 30
            // gives 15 to 20.
            const int s = std::max(from, f.position()), e = std::min(to, f.position() + f.length());
            if (s < e && !isObjectFormat(f.charFormat())) pieces.push_back({s, e, f.charFormat()});
        }
    c.beginEditBlock();
    // Kept across pieces, so a word that changes style halfway still gets a single capital.
    bool wordStart = true;
    for (const Piece& p : pieces) {
        QTextCursor pc(td);
        pc.setPosition(p.start);
        pc.setPosition(p.end, QTextCursor::KeepAnchor);
        QString text = pc.selectedText();
        // Each QChar is replaced by exactly one other, so the length stays the same and the
        // positions of later pieces remain valid.
        for (QChar& ch : text) {
            switch (mode) {
            case LowerCase: ch = ch.toLower(); break;
            case UpperCase: ch = ch.toUpper(); break;
            case ToggleCase: ch = ch.isUpper() ? ch.toLower() : ch.toUpper(); break;
            case TitleCase: ch = wordStart ? ch.toUpper() : ch.toLower(); break;
            }
            // Digits belong to a word: "3RD LINE" becomes "3rd Line".
            wordStart = !ch.isLetterOrNumber();
        }
        // Text that already has the wanted case is not rewritten.
        if (text != pc.selectedText()) pc.insertText(text, p.format);
    }
    c.endEditBlock();
    // Selects the same range again, which still fits because no piece changed its length.
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
}

// --- paragraph ---

ParaStyle Editing::currentParagraph(const PageView& view) {
    // A paragraph without a style number reads as 0 and so gets the first paragraph style.
    return view.document()->styles().paraStyle(view.textCursor().blockFormat().intProperty(fmt::ParaNo));
}

// The common path of the paragraph commands: `change` gets each selected paragraph's style, and
// the result is looked up in the sheet or added to it. The paragraphs change in one undo step.
void Editing::convertParagraphs(PageView& view, const std::function<ParaStyle(const ParaStyle&)>& change) {
    if (view.isReadOnly()) return;
    Document& doc = *view.document();
    QTextCursor c = view.textCursor();
    c.beginEditBlock();
    for (const QTextBlock& b : selectedParagraphs(c)) {
        const ParaStyle changed = change(doc.styles().paraStyle(b.blockFormat().intProperty(fmt::ParaNo)));
        const int no = doc.styles().findOrAppendParaStyle(changed);
        // A missing number also reads as 0, so the second test makes sure that such a paragraph is
        // given style 0 explicitly.
        if (no == b.blockFormat().intProperty(fmt::ParaNo) && b.blockFormat().hasProperty(fmt::ParaNo)) continue;
        // A cursor of its own for each paragraph leaves the selection in `c` as it was.
        QTextCursor each(c.document());
        each.setPosition(b.position());
        doc.setParagraphStyle(each, no);
    }
    c.endEditBlock();
    view.setTextCursor(c);
}

void Editing::setAlignment(PageView& view, Qt::Alignment alignment) {
    convertParagraphs(view, [&](const ParaStyle& p) {
        ParaStyle q = p;
        q.alignment = alignment;
        return q;
    });
}

void Editing::increaseIndent(PageView& view) {
    convertParagraphs(view, [](const ParaStyle& p) {
        ParaStyle q = p;
        q.leftIndent += IndentStep;
        return q;
    });
}

void Editing::decreaseIndent(PageView& view) {
    convertParagraphs(view, [](const ParaStyle& p) {
        ParaStyle q = p;
        // Stops at the margin when less than a full step is left.
        q.leftIndent = std::max(0.0, p.leftIndent - IndentStep);
        return q;
    });
}

void Editing::setLineSpacing(PageView& view, int percent) {
    convertParagraphs(view, [&](const ParaStyle& p) {
        ParaStyle q = p;
        q.lineSpacingPercent = std::clamp(percent, 10, 1000);
        q.lineRule = ParaStyle::Proportional;  // a chosen spacing replaces a set line height
        return q;
    });
}

void Editing::setParagraphColor(PageView& view, const QColor& color) {
    convertParagraphs(view, [&](const ParaStyle& p) {
        ParaStyle q = p;
        q.background = color;
        return q;
    });
}

void Editing::toggleWordWrap(PageView& view) {
    // Read once from the caret's paragraph, so that all selected paragraphs get the same setting.
    const bool noWrap = !currentParagraph(view).noWrap;
    convertParagraphs(view, [&](const ParaStyle& p) {
        ParaStyle q = p;
        q.noWrap = noWrap;
        return q;
    });
}

// Looks only at the text of the caret's paragraph, so a prefix typed by hand counts as well.
Editing::ListKind Editing::listKind(const PageView& view) {
    const QString text = view.textCursor().block().text();
    if (text.startsWith(BulletPrefix)) return Bullets;
    if (NumberPrefix.match(text).hasMatch()) return Numbers;
    return NoList;
}

void Editing::setList(PageView& view, ListKind kind) {
    if (view.isReadOnly()) return;
    const ListKind now = listKind(view);
    // Asking for the kind the caret's paragraph already has removes the list from all selected
    // paragraphs.
    if (kind == now) kind = NoList;
    QTextCursor c = view.textCursor();
    Document& doc = *view.document();
    c.beginEditBlock();
    // Numbering starts at 1 with the first selected paragraph, whatever number a paragraph above
    // it has.
    int number = 0;
    for (const QTextBlock& b : selectedParagraphs(c)) {
        QTextCursor each(c.document());
        each.setPosition(b.position());
        const QString text = b.text();
        int old = text.startsWith(BulletPrefix) ? int(BulletPrefix.size()) : 0;
        if (const auto m = NumberPrefix.match(text); m.hasMatch()) old = int(m.capturedLength());
        // The old prefix goes first, so changing from bullets to numbers does not stack the two.
        // Afterwards `each` stands at the paragraph's start, where the new one is inserted.
        if (old) {
            each.setPosition(b.position() + old, QTextCursor::KeepAnchor);
            each.removeSelectedText();
        }
        if (kind == NoList) continue;
        const QString prefix = kind == Bullets ? BulletPrefix : QString::number(++number) + QStringLiteral(". ");
        QTextCharFormat f = each.charFormat();
        // The length includes the paragraph separator, so more than 1 means there is text. The
        // format is then read from a cursor behind the first character, as charFormat describes
        // the character before the position.
        if (b.length() > 1) {
            QTextCursor first(c.document());
            first.setPosition(b.position());
            first.setPosition(b.position() + 1, QTextCursor::KeepAnchor);
            f = first.charFormat();
        }
        if (isObjectFormat(f)) f = doc.textFormat(f.intProperty(fmt::StyleNo));
        // The prefix is plain text of the paragraph's first style, without the element's tag.
        f = doc.textFormat(f.intProperty(fmt::StyleNo));
        each.insertText(prefix, f);
    }
    c.endEditBlock();
    view.setTextCursor(c);
}

// --- edit ---

bool Editing::find(PageView& view, const QString& text, const FindOptions& o) {
    if (text.isEmpty()) return false;
    QTextDocument* td = activeDoc(view);
    // Starting from the view's cursor, whose selection is the previous hit, makes repeated calls
    // move on from match to match.
    QTextCursor from = view.textCursor();
    QTextCursor hit = td->find(text, from, findFlags(o));
    // Wraps round once, to the start or, when searching backwards, to the end. If that fails too,
    // the view's cursor is left alone.
    if (hit.isNull()) {
        QTextCursor wrap(td);
        if (o.backward) wrap.movePosition(QTextCursor::End);
        hit = td->find(text, wrap, findFlags(o));
    }
    if (hit.isNull()) return false;
    view.setTextCursor(hit);
    return true;
}

// Replaces only when the selection already is a match, then looks for the next one; with nothing
// matching selected, the first call just finds. The result says whether another match was found,
// not whether anything was replaced.
bool Editing::replaceNext(PageView& view, const QString& text, const QString& with, const FindOptions& o) {
    if (view.isReadOnly() || text.isEmpty()) return false;
    if (selectionMatches(view, text, o)) {
        QTextCursor c = view.textCursor();
        // The replacement takes the format of the first matched character, even if the match runs
        // over several styles.
        QTextCursor first(c.document());
        first.setPosition(c.selectionStart());
        first.setPosition(c.selectionStart() + 1, QTextCursor::KeepAnchor);
        c.insertText(with, first.charFormat());
        view.setTextCursor(c);
    }
    return find(view, text, o);
}

// Goes through the whole active part from its start, wherever the caret is, and returns the number
// of replacements, all one undo step.
int Editing::replaceAll(PageView& view, const QString& text, const QString& with, const FindOptions& o) {
    if (view.isReadOnly() || text.isEmpty()) return 0;
    QTextDocument* td = activeDoc(view);
    FindOptions forward = o;
    forward.backward = false;
    QTextCursor edit(td);
    edit.beginEditBlock();
    int count = 0;
    QTextCursor at(td);
    for (;;) {
        QTextCursor hit = td->find(text, at, findFlags(forward));
        if (hit.isNull()) break;
        QTextCursor first(td);
        first.setPosition(hit.selectionStart());
        first.setPosition(hit.selectionStart() + 1, QTextCursor::KeepAnchor);
        hit.insertText(with, first.charFormat());
        // Continues behind the inserted text, so replacing "a" with "aa" in "banana" ends after
        // three replacements.
        at = hit;
        ++count;
    }
    edit.endEditBlock();
    if (count) view.setTextCursor(at);
    return count;
}

void Editing::insertPageBreak(PageView& view) {
    if (view.isReadOnly()) return;
    QTextCursor c = view.textCursor();
    // Drops the selection without deleting it: the break is added and the selected text stays.
    c.clearSelection();
    view.document()->insertBreak(c);
    view.setTextCursor(c);
}

bool Editing::removePageBreak(PageView& view) {
    if (view.isReadOnly()) return false;
    QTextCursor c = view.textCursor();
    QTextBlock b = c.block();
    // The caret may be on the break or in the paragraph right after it, which is where insertBreak
    // leaves it.
    if (fmt::blockKind(b.blockFormat()) != fmt::BreakBlock) b = b.previous();
    if (!b.isValid() || fmt::blockKind(b.blockFormat()) != fmt::BreakBlock) return false;
    QTextCursor del(c.document());
    // The break paragraph is empty: removing it is joining it with the next paragraph,
    // which keeps its own format.
    del.setPosition(b.position());
    QTextBlock next = b.next();
    del.beginEditBlock();
    if (next.isValid()) {
        QTextCursor keep(c.document());
        keep.setPosition(next.position());
        // Read before the join, to be put back on the paragraph that remains.
        const QTextBlockFormat nf = next.blockFormat();
        const QTextCharFormat ncf = next.charFormat();
        del.setPosition(next.position(), QTextCursor::KeepAnchor);
        del.removeSelectedText();
        del.setBlockFormat(nf);
        del.setBlockCharFormat(ncf);
    } else {
        // A break at the very end has no paragraph to join with, so it is turned into an ordinary
        // one.
        QTextBlockFormat f = b.blockFormat();
        f.clearProperty(fmt::BlockKind);
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        del.setBlockFormat(f);
    }
    del.endEditBlock();
    view.setTextCursor(del);
    return true;
}

// --- insert ---

bool Editing::insertTable(PageView& view, int rows, int columns) {
    // Sizes outside 1 to 500 rows and 1 to 63 columns are refused without a message.
    if (view.isReadOnly() || rows < 1 || columns < 1 || rows > 500 || columns > 63) return false;
    QTextCursor c = view.textCursor();
    c.clearSelection();
    if (!view.document()->insertTable(c, rows, columns)) return false;
    view.setTextCursor(c);
    return true;
}

void Editing::insertHLine(PageView& view) {
    if (view.isReadOnly()) return;
    QTextCursor c = view.textCursor();
    c.clearSelection();
    view.document()->insertHLine(c);
    view.setTextCursor(c);
}

void Editing::insertSymbol(PageView& view, const QString& symbol) {
    if (!symbol.isEmpty()) view.insertText(symbol);
}

// Only narrows what the file dialog lists; insertPictureFile goes by the file's bytes.
QString Editing::pictureFilter() {
    return QStringLiteral("图片(*.jpg *.jpeg *.png *.bmp *.dib *.ico);;所有文件(*.*)");
}

bool Editing::insertPictureFile(PageView& view, const QString& path, const QString& name) {
    if (view.isReadOnly() || path.isEmpty()) return false;
    QFile f(path);
    QByteArray bytes;
    // A file that cannot be opened leaves `bytes` empty and ends in the same message as one that
    // is no picture.
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    // The default name comes from the suffix: "photo.jpeg" is stored as ".JPG".
    QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("JPEG")) ext = QStringLiteral("JPG");
    QTextCursor c = view.textCursor();
    // The order matters: the selected text is removed only once the bytes have proved to be a
    // picture, so a bad file does not cost the user the selection.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull() ||
        !(c.removeSelectedText(),
          view.document()->insertPicture(c, bytes, name.isEmpty() ? QLatin1Char('.') + ext : name))) {
        ui::MessageBox::error(QStringLiteral("提示"),
                              QStringLiteral("无法读取图片文件“%1”：文件不存在或不是可识别的图片。")
                                  .arg(QFileInfo(path).fileName()));
        return false;
    }
    view.setTextCursor(c);
    return true;
}

void Editing::insertCheckBox(PageView& view, bool checked) {
    if (view.isReadOnly()) return;
    QTextCursor c = view.textCursor();
    // A check box takes the place of the selected text, whereas a table or line leaves it.
    c.removeSelectedText();
    view.document()->insertCheckBox(c, checked);
    view.setTextCursor(c);
}

// --- preview ---

namespace {
const char* const PreviewProperty = "emrPreviewBackgrounds";
}

// The saved colours double as the flag: preview is on as long as the property exists.
bool Editing::isPreviewMode(const Document& doc) { return doc.property(PreviewProperty).isValid(); }

void Editing::setPreviewMode(Document& doc, bool on) {
    // Switching on twice would otherwise save the cleared colours over the real ones.
    if (on == isPreviewMode(doc)) return;
    StyleSheet& sheet = doc.styles();
    if (on) {
        QVariantList saved;
        for (int i = 0; i < sheet.textStyleCount(); ++i) {
            TextStyle t = sheet.textStyle(i);
            // Two entries per style: those of style 3 are at 6 and 7.
            saved << t.background << t.hoverBackground;
            t.background = t.hoverBackground = QColor();
            sheet.setTextStyle(i, t);
        }
        doc.setProperty(PreviewProperty, saved);
    } else {
        const QVariantList saved = doc.property(PreviewProperty).toList();
        // Styles added during the preview have no saved colours and are left alone: with five
        // styles saved there are ten entries, and the loop stops at i = 5.
        for (int i = 0; i < sheet.textStyleCount() && 2 * i + 1 < saved.size(); ++i) {
            TextStyle t = sheet.textStyle(i);
            t.background = saved[2 * i].value<QColor>();
            t.hoverBackground = saved[2 * i + 1].value<QColor>();
            sheet.setTextStyle(i, t);
        }
        // Setting an invalid QVariant removes the dynamic property, which ends the preview.
        doc.setProperty(PreviewProperty, QVariant());
    }
    // Switching the preview is not an edit, so the modified state is carried over. The undo
    // history is lost all the same, because refreshStyles clears it.
    const bool modified = doc.isModified();
    doc.refreshStyles();
    doc.setModified(modified);
}

}  // namespace richtext
