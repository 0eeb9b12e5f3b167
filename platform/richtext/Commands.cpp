/*
 * Holds the editor's commands as actions under string ids and serves menus and tool bars from
 * them. build registers each command with add, whose handler runs it on the current view and then
 * calls updateStates. setView links the view's signals to the same updateStates, which enables
 * actions, sets their marks and emits statesUpdated for the font boxes. The layout tables name
 * commands by id, so an id must read the same in build, in the tables and in updateStates. Actions
 * are shared: a menu and a bar show the same object and so the same state.
 */
#include "platform/richtext/Commands.h"

#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageBackground.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/TableEditing.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QMenu>
#include <QToolBar>

namespace richtext {

namespace {

// Offered in the size box after the Chinese names; the box is editable, so other sizes can be
// typed.
const QStringList FontSizes = {"8", "9", "10", "10.5", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};

// The Chinese size names (字号) and their points, as Chinese word processors list them.
const std::pair<const char*, double> ChineseSizes[] = {
    {"初号", 42}, {"小初", 36}, {"一号", 26}, {"小一", 24}, {"二号", 22},  {"小二", 18},  {"三号", 16}, {"小三", 15},
    {"四号", 14}, {"小四", 12}, {"五号", 10.5}, {"小五", 9}, {"六号", 7.5}, {"小六", 6.5}, {"七号", 5.5}, {"八号", 5}};

// The size as the list shows it: its Chinese name where it has one, else its points.
QString sizeText(double points) {
    // Compared with a tolerance, as a point size may carry rounding from a calculation: 12 shows
    // as 小四, while 11 has no name and shows as 11.
    for (const auto& [name, pt] : ChineseSizes)
        if (qFuzzyCompare(pt, points)) return QString::fromUtf8(name);
    return QString::number(points);
}

// The points of a size name or number; 0 when it is neither.
double sizePoints(const QString& text) {
    // Names are tried before numbers: "小四" gives 12 and "10.5" gives 10.5, while "abc" and "-3"
    // both give 0, which callers read as no size.
    for (const auto& [name, pt] : ChineseSizes)
        if (text.trimmed() == QString::fromUtf8(name)) return pt;
    bool ok = false;
    const double pt = text.trimmed().toDouble(&ok);
    return ok && pt > 0 ? pt : 0;
}

// The footnote reference just before or after the caret (-1: none).
int footnoteAtCaret(const PageView& v) {
    // Positions count within the part being edited, so the text document must be that of the
    // active part.
    QTextDocument* td = v.document()->part(v.activePart());
    const int pos = v.textCursor().position();
    // With the caret at 5 this looks at character 4, then at character 5, so the reference before
    // the caret wins.
    for (int at : {pos - 1, pos}) {
        // Skips a place before the start or past the end; the last valid cursor position is
        // characterCount() - 1.
        if (at < 0 || at + 1 >= td->characterCount()) continue;
        QTextCursor c(td);
        // A cursor reports the format of the character before it, so it must stand one past the
        // character in question.
        c.setPosition(at + 1);
        if (fmt::isNoteReference(c.charFormat())) return at;
    }
    return -1;
}

// Menu layouts: "-" a separator, ">title" opens a submenu, "<" closes it.
const QHash<int, QList<const char*>>& menuLayout() {
    // An id that build does not register is left out by menu without a message, so a misspelt one
    // shows only as a missing entry.
    static const QHash<int, QList<const char*>> layout = {
        {Commands::EditMenu,
         {"edit.undo", "edit.redo", "-", "edit.cut", "edit.copy", "edit.paste", "edit.pasteSpecial", "edit.pasteText",
          "-", "edit.find", "edit.findNext", "edit.replace", "-", "char.case", "edit.insertBreak", "edit.removeBreak", "-",
          "edit.footnote", "-", "edit.selectAll"}},
        {Commands::FontMenu,
         {"font.dialog", "font.dialogAdvanced", "insert.hline", "-", ">样式", "char.bold", "char.italic", "char.underline",
          "char.strikeout", "char.allcaps", "char.overline", "char.superscript", "char.subscript", "<", ">大小",
          "font.shrink", "font.grow", "font.shrink1", "font.grow1", "<", "-", "char.color", "char.background"}},
        {Commands::ParagraphMenu,
         {"para.dialog", "para.borders", "-", "para.left", "para.center", "para.right", "para.justify", "para.justifyLines",
          "-", "para.listDialog", "para.bullets", "para.numbering", "para.wrap", "-", "para.indentDec", "para.indentInc",
          "-", "para.spacing100", "para.spacing150", "para.spacing200", "-", "para.color"}},
        {Commands::InsertMenu, {"insert.table", "insert.picture", "insert.hline", "insert.symbol", "insert.checkbox"}},
        {Commands::TableMenu,
         {"insert.table", "-", "table.insertColLeft", "table.insertColRight", "table.insertRowAbove",
          "table.insertRowBelow", "-", "table.deleteRows", "table.deleteColumns", "table.delete", "-", ">选择",
          "table.selectTable", "table.selectColumns", "table.selectRows", "table.selectCell", "<", ">排列单元格内容",
          "table.alignTop", "table.alignMiddle", "table.alignBottom", "table.alignDefault", "<", "-", "table.split",
          "table.merge", "-", "table.grid", "table.properties"}},
    };
    return layout;
}

// The bars' commands, with "-" as a separator. The submenu signs of the menu tables are not
// understood here.
const QHash<int, QList<const char*>>& barLayout() {
    static const QHash<int, QList<const char*>> layout = {
        {Commands::MainBar, {"edit.undo", "edit.redo", "-", "edit.cut", "edit.copy", "edit.paste", "-", "edit.find"}},
        {Commands::FormattingBar,
         {"char.bold", "char.italic", "char.underline", "char.superscript", "char.subscript", "-", "para.left",
          "para.center", "para.right", "para.justify", "-", "para.bullets", "para.numbering", "-", "para.indentDec",
          "para.indentInc"}},
        {Commands::TableBar,
         {"insert.table", "table.insertRowBelow", "table.insertColRight", "table.deleteRows", "table.deleteColumns",
          "table.merge", "table.split", "table.grid"}},
        {Commands::FontBar, {"char.color", "char.background", "para.color"}},
    };
    return layout;
}

// Keyed like the menu layouts; a new menu kind needs an entry in both tables.
const QHash<int, QString>& menuTitles() {
    static const QHash<int, QString> titles = {
        {Commands::EditMenu, QStringLiteral("编辑")},     {Commands::FontMenu, QStringLiteral("字体")},
        {Commands::ParagraphMenu, QStringLiteral("段落")}, {Commands::InsertMenu, QStringLiteral("插入")},
        {Commands::TableMenu, QStringLiteral("表格")}};
    return titles;
}

}  // namespace

// The actions must exist before the first updateStates, which looks them up by id. With no view
// set yet, that call disables them all.
Commands::Commands(QObject* parent) : QObject(parent) {
    build();
    updateStates();
}

Commands::~Commands() = default;

// The window rather than the view itself, so a dialog belongs to the whole window. Without a view
// the dialog has no parent.
QWidget* Commands::dialogParent() const { return m_view ? m_view->window() : nullptr; }

std::optional<QColor> Commands::pickColor(const char* id, const QString& title, const QColor& initial,
                                          bool allowNone) const {
    // Its tool button stays pressed while the picker is open.
    QAction* button = action(QString::fromLatin1(id));
    // An action must be checkable to appear pressed. It stays checkable afterwards, so the mark is
    // taken off explicitly once the picker closes, whether a colour was chosen or not.
    if (button) {
        button->setCheckable(true);
        button->setChecked(true);
    }
    const auto chosen = CommandDialogs::askColor(dialogParent(), title, initial, allowNone);
    if (button) button->setChecked(false);
    return chosen;
}

// Registers a command: the id becomes both the object name and the key for action. The function is
// copied into the handler, so it must not hold references to locals of build.
QAction* Commands::add(const QString& id, const QString& text, const std::function<void(PageView&)>& run,
                       bool checkable) {
    auto* a = new QAction(text, this);
    a->setObjectName(id);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, run] {
        // The view may be gone or not yet set when an action fires; then nothing runs.
        if (!m_view) return;
        run(*m_view);
        // A click flips a checkable action's mark by itself, whatever the command did. Refreshing
        // afterwards puts the mark back in line with the text.
        updateStates();
    });
    m_actions.insert(id, a);
    m_order << id;
    return a;
}

void Commands::build() {
    using E = Editing;
    using T = TableEditing;
    // --- edit ---
    add("edit.undo", QStringLiteral("撤销(&U)"), [](PageView& v) { v.undo(); })->setShortcut(QKeySequence::Undo);
    // Ctrl+Y beside the platform's redo keys.
    add("edit.redo", QStringLiteral("重做(&R)"), [](PageView& v) { v.redo(); })
        ->setShortcuts(QKeySequence::keyBindings(QKeySequence::Redo) << QKeySequence(Qt::CTRL | Qt::Key_Y));
    add("edit.cut", QStringLiteral("剪切(&X)"), [](PageView& v) { v.cut(); });
    add("edit.copy", QStringLiteral("复制(&C)"), [](PageView& v) { v.copy(); });
    add("edit.paste", QStringLiteral("粘贴(&P)"), [](PageView& v) { v.paste(); });
    // Format 0 pastes with its formats and 1 as plain text; a cancelled dialog pastes nothing.
    add("edit.pasteSpecial", QStringLiteral("选择性粘贴(&S)..."), [this](PageView& v) {
        if (const auto f = CommandDialogs::askPasteFormat(dialogParent())) *f == 0 ? v.paste() : v.pasteAsText();
    });
    add("edit.pasteText", QStringLiteral("粘贴为文本"), [](PageView& v) { v.pasteAsText(); });
    add("edit.selectAll", QStringLiteral("全选(&A)"), [](PageView& v) { v.selectAll(); });
    add("edit.find", QStringLiteral("查找(&F)..."), [this](PageView& v) {
        CommandDialogs::findReplace(dialogParent(), v, false);
        // Remembers the text left selected in the view when the dialog closes, not what was typed
        // in the field. After a search that leaves no selection it is empty, and find next falls
        // back below.
        m_lastFind = v.selectedText();
    });
    add("edit.findNext", QStringLiteral("查找下一个(&N)"), [this](PageView& v) {
        // The remembered text comes first, then the present selection; with neither, the find
        // dialog opens instead.
        const QString what = m_lastFind.isEmpty() ? v.selectedText() : m_lastFind;
        if (what.isEmpty()) return CommandDialogs::findReplace(dialogParent(), v, false);
        if (!Editing::find(v, what, m_lastOptions))
            ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("找不到“%1”。").arg(what));
    });
    add("edit.replace", QStringLiteral("替换(&R)..."), [this](PageView& v) {
        CommandDialogs::findReplace(dialogParent(), v, true);
    });
    add("edit.insertBreak", QStringLiteral("插入分页符"), [](PageView& v) { E::insertPageBreak(v); });
    add("edit.removeBreak", QStringLiteral("删除分页符"), [](PageView& v) { E::removePageBreak(v); });
    add("char.case", QStringLiteral("更改大小写"), [](PageView& v) {
        // Cycles as word processors do: lower, upper, then capitalised words.
        const QString s = v.selectedText();
        // "heart rate" equals its lower case and becomes upper, "HEART RATE" goes to title case,
        // and mixed text such as "Heart Rate" matches neither test and goes back to lower.
        E::changeCase(v, s == s.toLower() ? E::UpperCase : s == s.toUpper() ? E::TitleCase : E::LowerCase);
    });

    // --- character ---
    const std::pair<const char*, std::pair<QString, E::Effect>> effects[] = {
        {"char.bold", {QStringLiteral("粗体(&B)"), E::Bold}},
        {"char.italic", {QStringLiteral("斜体(&I)"), E::Italic}},
        {"char.underline", {QStringLiteral("下划线(&U)"), E::Underline}},
        {"char.strikeout", {QStringLiteral("删除线(&K)"), E::StrikeOut}},
        {"char.overline", {QStringLiteral("上划线(&O)"), E::Overline}},
        {"char.allcaps", {QStringLiteral("全部大写(&A)"), E::AllCaps}},
        {"char.superscript", {QStringLiteral("上标(&S)"), E::Superscript}},
        {"char.subscript", {QStringLiteral("下标"), E::Subscript}},
    };
    // Registers the toggles from the table. The effect is copied to a plain local because the
    // handler outlives both the table and the loop's bindings.
    for (const auto& [id, e] : effects) {
        const E::Effect effect = e.second;
        add(id, e.first, [effect](PageView& v) { E::toggleEffect(v, effect); }, true);
    }
    // The loop does not keep what add returns, so the shortcuts are set through a lookup by id.
    action("char.bold")->setShortcut(QKeySequence::Bold);
    action("char.italic")->setShortcut(QKeySequence::Italic);
    action("char.underline")->setShortcut(QKeySequence::Underline);
    // The dialog starts from the style at the caret. Cancelling gives no value and the text stays
    // as it was; the advanced command below differs only in the fields offered.
    add("font.dialog", QStringLiteral("字体(&F)...（标准）"), [this](PageView& v) {
        const TextStyle& s = v.document()->styles().textStyle(v.currentTextStyle());
        if (const auto t = CommandDialogs::askTextStyle(dialogParent(), s, false)) E::setTextStyleLook(v, *t);
    });
    add("font.dialogAdvanced", QStringLiteral("字体(&F)...（高级）"), [this](PageView& v) {
        const TextStyle& s = v.document()->styles().textStyle(v.currentTextStyle());
        if (const auto t = CommandDialogs::askTextStyle(dialogParent(), s, true)) E::setTextStyleLook(v, *t);
    });
    add("font.shrink", QStringLiteral("缩小字体"), [](PageView& v) { E::shrinkFont(v); });
    add("font.grow", QStringLiteral("增大字体"), [](PageView& v) { E::growFont(v); });
    add("font.shrink1", QStringLiteral("缩小一磅"), [](PageView& v) { E::changePointSize(v, -1); });
    add("font.grow1", QStringLiteral("增大一磅"), [](PageView& v) { E::changePointSize(v, 1); });
    // The picker is opened without a "none" button, so the colour passed on is always a valid one.
    add("char.color", QStringLiteral("文本颜色(&C)..."), [this](PageView& v) {
        const TextStyle& s = v.document()->styles().textStyle(v.currentTextStyle());
        if (const auto c = pickColor("char.color", QStringLiteral("文本颜色"), s.color, false))
            E::setTextColor(v, *c);
    });
    // Here "none" is allowed and arrives as an invalid colour, which is handed on to take the
    // place of a background.
    add("char.background", QStringLiteral("文本背景色(&G)..."), [this](PageView& v) {
        const TextStyle& s = v.document()->styles().textStyle(v.currentTextStyle());
        if (const auto c = pickColor("char.background", QStringLiteral("文本背景色"), s.background, true))
            E::setTextBackground(v, *c);
    });

    // --- paragraph ---
    // The paragraphs of the selection take what the dialog says; colour and wrapping stay.
    const auto paragraphDialog = [this](PageView& v, const QString& title) {
        // Filled from one paragraph, the current one, but applied to each that convertParagraphs
        // visits.
        if (const auto p = CommandDialogs::askParagraph(dialogParent(), E::currentParagraph(v), title))
            E::convertParagraphs(v, [&](const ParaStyle& old) {
                // The answer still carries the background and wrapping of the paragraph it started
                // from. Without putting each paragraph's own back, those of the current one would
                // spread over the whole selection.
                ParaStyle q = *p;
                q.background = old.background;
                q.noWrap = old.noWrap;
                return q;
            });
    };
    // The note of the reference beside the caret: its text without its own number.
    add("edit.footnote", QStringLiteral("编辑脚注(&N)..."), [this](PageView& v) {
        // The position is taken once and used for both reading and writing, so the text goes back
        // to the same reference after the dialog.
        const int at = footnoteAtCaret(v);
        if (at < 0) return;
        const std::optional<Document::Footnote> n = v.document()->footnote(v.activePart(), at);
        if (!n) return;
        QString text = n->text;
        // A note with mark "1" and text "1 Dose" is shown as "Dose". Just one space or tab after
        // the mark goes, so further indentation typed by the user is kept.
        if (!n->mark.isEmpty() && text.startsWith(n->mark)) {
            text = text.mid(n->mark.size());
            if (text.startsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char('\t'))) text.remove(0, 1);
        }
        if (const auto t = CommandDialogs::askNoteText(dialogParent(), text)) {
            v.document()->setFootnoteText(v.activePart(), at, *t);
        }
    });
    add("para.dialog", QStringLiteral("段落(&P)..."), [paragraphDialog](PageView& v) { paragraphDialog(v, QString()); });
    // Asks for the colour directly instead of through pickColor, so no tool button is pressed
    // meanwhile.
    add("para.borders", QStringLiteral("边框和底纹(&B)..."), [this](PageView& v) {
        const auto c = CommandDialogs::askColor(dialogParent(), QStringLiteral("边框和底纹"),
                                                E::currentParagraph(v).background, true);
        if (c) E::setParagraphColor(v, *c);
    });
    const std::pair<const char*, std::pair<QString, Qt::Alignment>> aligns[] = {
        {"para.left", {QStringLiteral("左对齐(&L)"), Qt::AlignLeft}},
        {"para.center", {QStringLiteral("居中(&E)"), Qt::AlignHCenter}},
        {"para.right", {QStringLiteral("右对齐(&R)"), Qt::AlignRight}},
        {"para.justify", {QStringLiteral("分散对齐(&J)"), Qt::AlignJustify}},
    };
    // The alignment is copied for the handler as with the effects above. The four act as a group
    // only through updateStates, which marks the one that fits the current paragraph.
    for (const auto& [id, a] : aligns) {
        const Qt::Alignment al = a.second;
        add(id, a.first, [al](PageView& v) { E::setAlignment(v, al); }, true);
    }
    add("para.justifyLines", QStringLiteral("两端对齐"), [this](PageView& v) {
        // Without a handler of the caller's, code 14 means a spacing of 1 pixel.
        const Editing::ConversionHandler spacing = [](const TextStyle& s, int code) {
            TextStyle t = s;
            if (code == 14) t.charSpacing = 1;
            return t;
        };
        // A handler set by the caller replaces the local one entirely; the two are not combined.
        E::justifyLines(v, 14, m_conversion ? m_conversion : spacing);
    });
    // The same kind is passed whether the action is being switched on or off, so setList itself
    // has to take off a list of the kind already there.
    add("para.bullets", QStringLiteral("项目符号"), [](PageView& v) { E::setList(v, E::Bullets); }, true);
    add("para.numbering", QStringLiteral("编号"), [](PageView& v) { E::setList(v, E::Numbers); }, true);
    add("para.listDialog", QStringLiteral("项目符号和编号..."), [this](PageView& v) {
        const E::ListKind now = E::listKind(v);
        // Choosing "none" passes the present kind again, which takes the list off as the toggles
        // do: from bullets to none calls setList with Bullets. An unchanged choice must be
        // skipped, or pressing OK would remove the list.
        if (const auto k = CommandDialogs::askList(dialogParent(), now); k && *k != now)
            E::setList(v, *k == E::NoList ? now : *k);
    });
    add("para.indentInc", QStringLiteral("增加缩进(&I)"), [](PageView& v) { E::increaseIndent(v); });
    add("para.indentDec", QStringLiteral("减少缩进(&D)"), [](PageView& v) { E::decreaseIndent(v); });
    // The spacing commands set a percentage; at 120, say, none of the three is marked.
    add("para.spacing100", QStringLiteral("单倍行距"), [](PageView& v) { E::setLineSpacing(v, 100); }, true);
    add("para.spacing150", QStringLiteral("1.5 倍行距"), [](PageView& v) { E::setLineSpacing(v, 150); }, true);
    add("para.spacing200", QStringLiteral("2 倍行距"), [](PageView& v) { E::setLineSpacing(v, 200); }, true);
    add("para.color", QStringLiteral("段落颜色..."), [this](PageView& v) {
        const auto c = pickColor("para.color", QStringLiteral("段落颜色"), E::currentParagraph(v).background, true);
        if (c) E::setParagraphColor(v, *c);
    });
    add("para.wrap", QStringLiteral("自动换行"), [](PageView& v) { E::toggleWordWrap(v); }, true);

    // --- format ---
    add("format.background", QStringLiteral("背景图片..."), [this](PageView& v) {
        const QString f = CommandDialogs::chooseFile(dialogParent(), QStringLiteral("背景图片"), E::pictureFilter(), false);
        if (f.isEmpty()) return;
        QFile file(f);
        // A file that cannot be opened leaves the bytes empty, and empty bytes give a null image,
        // so one test catches both an unreadable file and one that is no picture.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (QImage::fromData(bytes).isNull()) {
            ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("不能读取图片文件：") + f);
            return;
        }
        // Reads the present background and changes the picture alone, so a background colour set
        // earlier stays. The file's own bytes are stored, not the decoded image.
        PageBackground b = PageBackground::of(*v.document());
        b.picture = bytes;
        PageBackground::set(*v.document(), b);
        // The background is set on the document, so the view is asked for a repaint here.
        v.viewport()->update();
    });
    add("format.backgroundColor", QStringLiteral("背景颜色..."), [this](PageView& v) {
        PageBackground b = PageBackground::of(*v.document());
        const auto c = pickColor("format.backgroundColor", QStringLiteral("背景颜色"), b.color, true);
        // Cancelled leaves the background as it is, while "none" goes on with an invalid colour;
        // the two must not be confused.
        if (!c) return;
        b.color = *c;
        PageBackground::set(*v.document(), b);
        v.viewport()->update();
    });
    // The cells in a table, the paragraph elsewhere.
    add("format.fillColor", QStringLiteral("填充颜色..."), [this](PageView& v) {
        // Decided once before the picker opens, so the colour shown and the colour set concern the
        // same thing, cells or paragraph.
        const bool cells = T::inTable(v);
        const QColor now = cells ? T::cellBackground(v) : E::currentParagraph(v).background;
        const auto c = pickColor("format.fillColor", QStringLiteral("填充颜色"), now, true);
        if (!c) return;
        if (cells) T::setCellBackground(v, *c);
        else E::setParagraphColor(v, *c);
    });
    // The item at the caret: its table, else its paragraph, under the command's own title.
    add("format.itemProperties", QStringLiteral("项目属性..."), [this, paragraphDialog](PageView& v) {
        // In a table this is the same dialog as the table properties command; elsewhere it is the
        // paragraph dialog with another title.
        if (T::inTable(v)) {
            if (const auto l = CommandDialogs::askTableLook(dialogParent(), T::tableLook(v))) T::setTableLook(v, *l);
        } else {
            paragraphDialog(v, QStringLiteral("项目属性"));
        }
    });

    // --- insert ---
    add("insert.table", QStringLiteral("插入表格(&T)..."), [this](PageView& v) {
        if (const auto s = CommandDialogs::askTableSize(dialogParent())) E::insertTable(v, s->rows, s->columns);
    });
    add("insert.hline", QStringLiteral("水平线"), [](PageView& v) { E::insertHLine(v); });
    add("insert.symbol", QStringLiteral("符号(&S)..."), [this](PageView& v) {
        if (const auto s = CommandDialogs::askSymbol(dialogParent())) E::insertSymbol(v, *s);
    });
    add("insert.picture", QStringLiteral("图片..."), [this](PageView& v) {
        // An empty name means that the choice was cancelled.
        const QString f = CommandDialogs::chooseFile(dialogParent(), QStringLiteral("选择医学图片"), E::pictureFilter(), false);
        if (!f.isEmpty()) E::insertPictureFile(v, f);
    });
    add("insert.checkbox", QStringLiteral("选择框"), [](PageView& v) { E::insertCheckBox(v); });

    // --- table ---
    add("table.insertColLeft", QStringLiteral("在左侧插入列"), [](PageView& v) { T::insertColumn(v, false); });
    add("table.insertColRight", QStringLiteral("在右侧插入列"), [](PageView& v) { T::insertColumn(v, true); });
    add("table.insertRowAbove", QStringLiteral("在上方插入行"), [](PageView& v) { T::insertRow(v, false); });
    add("table.insertRowBelow", QStringLiteral("在下方插入行"), [](PageView& v) { T::insertRow(v, true); });
    add("table.deleteRows", QStringLiteral("删除行"), [](PageView& v) { T::deleteRows(v); });
    add("table.deleteColumns", QStringLiteral("删除列"), [](PageView& v) { T::deleteColumns(v); });
    add("table.delete", QStringLiteral("删除表格"), [](PageView& v) { T::deleteTable(v); });
    add("table.selectTable", QStringLiteral("选择表格"), [](PageView& v) { T::selectTable(v); });
    add("table.selectColumns", QStringLiteral("选择列"), [](PageView& v) { T::selectColumns(v); });
    add("table.selectRows", QStringLiteral("选择行"), [](PageView& v) { T::selectRows(v); });
    add("table.selectCell", QStringLiteral("选择单元格"), [](PageView& v) { T::selectCell(v); });
    const std::pair<const char*, std::pair<QString, T::CellAlign>> valigns[] = {
        {"table.alignTop", {QStringLiteral("顶端对齐"), T::AlignTop}},
        {"table.alignMiddle", {QStringLiteral("垂直居中"), T::AlignMiddle}},
        {"table.alignBottom", {QStringLiteral("底端对齐"), T::AlignBottom}},
        {"table.alignDefault", {QStringLiteral("默认对齐"), T::AlignDefault}},
    };
    // Vertical alignment of cells, built like the paragraph alignments; the marks are set only
    // while the caret is in a table.
    for (const auto& [id, a] : valigns) {
        const T::CellAlign al = a.second;
        add(id, a.first, [al](PageView& v) { T::setCellAlignment(v, al); }, true);
    }
    const std::pair<const char*, std::pair<QString, int>> borders[] = {
        {"table.borderLeft", {QStringLiteral("左边框"), T::LeftBorder}},
        {"table.borderTop", {QStringLiteral("上边框"), T::TopBorder}},
        {"table.borderRight", {QStringLiteral("右边框"), T::RightBorder}},
        {"table.borderBottom", {QStringLiteral("下边框"), T::BottomBorder}},
    };
    // Each side is one bit of the border mask, so the four toggle independently and several can be
    // marked at once.
    for (const auto& [id, b] : borders) {
        const int side = b.second;
        add(id, b.first, [side](PageView& v) { T::toggleCellBorders(v, side); }, true);
    }
    // Sets or clears all sides outright instead of toggling, so mixed cells come out alike; hence
    // these two carry no mark.
    add("table.borderAll", QStringLiteral("所有边框"), [](PageView& v) { T::setCellBorders(v, T::AllBorders, true); });
    add("table.borderNone", QStringLiteral("无边框"), [](PageView& v) { T::setCellBorders(v, T::AllBorders, false); });
    add("table.merge", QStringLiteral("合并单元格"), [](PageView& v) { T::mergeCells(v); });
    add("table.split", QStringLiteral("拆分单元格"), [](PageView& v) { T::splitCells(v); });
    add("table.grid", QStringLiteral("显示网格线"), [](PageView& v) { T::setGridVisible(v, !T::gridVisible(v)); }, true);
    add("table.properties", QStringLiteral("表格属性..."), [this](PageView& v) {
        if (const auto l = CommandDialogs::askTableLook(dialogParent(), T::tableLook(v))) T::setTableLook(v, *l);
    });
}

// Null for an id that is not registered. trigger, menu and toolBar test for it.
QAction* Commands::action(const QString& id) const { return m_actions.value(id); }

bool Commands::trigger(const QString& id) {
    QAction* a = action(id);
    if (!a) return false;
    // States are refreshed first, since the view may have changed without one of the signals that
    // setView listens to. True means that the command was started; a dialog cancelled in it still
    // gives true.
    updateStates();
    if (!a->isEnabled()) return false;
    a->trigger();
    return true;
}

void Commands::setView(PageView* view) {
    // The old view is cut off first; otherwise its caret would go on driving the states, and
    // setting the same view twice would double the updates.
    for (const auto& c : m_viewConnections) disconnect(c);
    m_viewConnections.clear();
    m_view = view;
    if (view) {
        // These are the changes that can alter what is allowed or marked: the caret, the style to
        // type with, the part being edited and the modification state.
        m_viewConnections << connect(view, &PageView::caretMoved, this, &Commands::updateStates)
                          << connect(view, &PageView::currentTextStyleChanged, this, &Commands::updateStates)
                          << connect(view, &PageView::activePartChanged, this, &Commands::updateStates)
                          << connect(view, &PageView::modificationChanged, this, &Commands::updateStates);
    }
    // Brings the actions in line at once; with a null view this disables them all.
    updateStates();
}

void Commands::updateStates() {
    PageView* v = m_view;
    const bool has = v != nullptr;
    const bool editable = has && !v->isReadOnly();
    const bool inTable = has && TableEditing::inTable(*v);
    // Starts from "editable" and lets later rules override earlier ones, so their order counts.
    // Copy, for instance, first gets the wider rule of the reading commands and is then narrowed
    // to a selection.
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const QString& id = it.key();
        bool on = editable;
        // These do not change the text, so they work in a read-only view as well.
        if (id == "edit.copy" || id == "edit.find" || id == "edit.findNext" || id.startsWith("table.select"))
            on = has;
        if (id == "edit.undo") on = editable && v->canUndo();
        if (id == "edit.redo") on = editable && v->canRedo();
        if (id == "edit.cut" || id == "char.case") on = editable && v->hasSelection();
        if (id == "edit.copy") on = has && v->hasSelection();
        // Narrows the rule found so far: selecting a row works in a read-only table, deleting one
        // does not. insert.table has another prefix and stays available outside tables.
        if (id.startsWith("table.")) on = on && inTable;
        if (id == "edit.footnote") on = editable && footnoteAtCaret(*v) >= 0;
        it.value()->setEnabled(on);
    }
    // Without a view there is nothing to read, so the marks keep their last state on the disabled
    // actions.
    if (!has) return;
    emit statesUpdated();
    using E = Editing;
    const std::pair<const char*, E::Effect> effects[] = {
        {"char.bold", E::Bold},         {"char.italic", E::Italic},       {"char.underline", E::Underline},
        {"char.strikeout", E::StrikeOut}, {"char.overline", E::Overline}, {"char.allcaps", E::AllCaps},
        {"char.superscript", E::Superscript}, {"char.subscript", E::Subscript}};
    // setChecked sends toggled but not triggered, so marking an action does not run its command.
    // The ids used from here on must be registered, as the result of action is used without a
    // test.
    for (const auto& [id, e] : effects) action(id)->setChecked(E::hasEffect(*v, e));
    const ParaStyle p = E::currentParagraph(*v);
    const Qt::Alignment h = p.alignment & Qt::AlignHorizontal_Mask;
    // A paragraph with no horizontal flag is laid out from the left, so it counts as left.
    action("para.left")->setChecked(h == Qt::AlignLeft || h == 0);
    action("para.center")->setChecked(h == Qt::AlignHCenter);
    action("para.right")->setChecked(h == Qt::AlignRight);
    action("para.justify")->setChecked(h == Qt::AlignJustify);
    action("para.spacing100")->setChecked(p.lineSpacingPercent == 100);
    action("para.spacing150")->setChecked(p.lineSpacingPercent == 150);
    action("para.spacing200")->setChecked(p.lineSpacingPercent == 200);
    // The style stores the opposite, so the mark is on while wrapping is not switched off.
    action("para.wrap")->setChecked(!p.noWrap);
    action("para.bullets")->setChecked(E::listKind(*v) == E::Bullets);
    action("para.numbering")->setChecked(E::listKind(*v) == E::Numbers);
    action("table.grid")->setChecked(TableEditing::gridVisible(*v));
    const auto al = TableEditing::cellAlignment(*v);
    // The alignment and the borders are asked for outside tables as well, so inTable decides
    // whether the answer may show.
    action("table.alignTop")->setChecked(inTable && al == TableEditing::AlignTop);
    action("table.alignMiddle")->setChecked(inTable && al == TableEditing::AlignMiddle);
    action("table.alignBottom")->setChecked(inTable && al == TableEditing::AlignBottom);
    action("table.alignDefault")->setChecked(inTable && al == TableEditing::AlignDefault);
    const int shown = TableEditing::cellBorders(*v);
    // Tests one bit a side: a mask of left and top marks those two actions and clears the others.
    action("table.borderLeft")->setChecked(inTable && (shown & TableEditing::LeftBorder));
    action("table.borderTop")->setChecked(inTable && (shown & TableEditing::TopBorder));
    action("table.borderRight")->setChecked(inTable && (shown & TableEditing::RightBorder));
    action("table.borderBottom")->setChecked(inTable && (shown & TableEditing::BottomBorder));
}

// Walks the layout with m as the menu being filled. The actions stay the property of this object,
// so deleting the menu leaves them alive for others.
QMenu* Commands::menu(MenuKind kind, QWidget* parent) const {
    auto* top = new QMenu(menuTitles().value(kind), parent);
    QMenu* m = top;
    for (const char* id : menuLayout().value(kind)) {
        const QString s = QString::fromLatin1(id);
        if (s == QLatin1String("-")) m->addSeparator();
        else if (s.startsWith(QLatin1Char('>'))) m = top->addMenu(QString::fromUtf8(id + 1));
        else if (s == QLatin1String("<")) m = top;
        else if (QAction* a = action(s)) m->addAction(a);
    }
    return top;
}

QToolBar* Commands::toolBar(ToolBarKind kind, QWidget* parent) const {
    static const QHash<int, QString> titles = {{MainBar, QStringLiteral("常用")},
                                               {FormattingBar, QStringLiteral("格式")},
                                               {TableBar, QStringLiteral("表格")},
                                               {FontBar, QStringLiteral("字体")}};
    auto* bar = new QToolBar(titles.value(kind), parent);
    // The two boxes are no actions, so they are made here, ahead of the buttons from the layout.
    if (kind == FontBar) {
        auto* name = new QFontComboBox(bar);
        name->setObjectName(QStringLiteral("fontName"));
        name->setEditable(true);
        auto* size = new QComboBox(bar);
        size->setObjectName(QStringLiteral("fontSize"));
        size->setEditable(true);
        for (const auto& [nameText, pt] : ChineseSizes) size->addItem(QString::fromUtf8(nameText));
        size->addItems(FontSizes);
        bar->addWidget(name);
        bar->addWidget(size);
        // Connecting and changing the view need a non-const object, while this method is const.
        auto* self = const_cast<Commands*>(this);
        // textActivated comes from the user's choice, not from setEditText, so showing the caret's
        // font does not set it on the text.
        connect(name, &QComboBox::textActivated, self, [self, name](const QString& f) {
            if (!self->m_view) return;
            // A typed name that is no installed font changes nothing.
            if (!QFontDatabase::families().contains(f, Qt::CaseInsensitive)) {
                // Beeps only while the box is on screen.
                if (name->isVisible()) QApplication::beep();
                // Enter put the typed text into the list; it is no font.
                const int typed = name->findText(f, Qt::MatchFixedString);
                if (typed >= 0) name->removeItem(typed);
                const QSignalBlocker quiet(name);
                // Puts the font at the caret back into the box in place of the rejected name.
                name->setEditText(self->m_view->document()->styles().textStyle(self->m_view->currentTextStyle()).fontFamily);
                return;
            }
            Editing::setFontFamily(*self->m_view, f);
        });
        connect(size, &QComboBox::textActivated, self, [self](const QString& t) {
            const double pt = sizePoints(t);
            // A size that is no number or name gives 10 points, as the record page does.
            if (self->m_view) Editing::setPointSize(*self->m_view, pt > 0 ? pt : 10);
        });
        // Shows the caret's font and size. Without a view the boxes keep what they last showed.
        auto follow = [self, name, size] {
            if (!self->m_view) return;
            const TextStyle& s = self->m_view->document()->styles().textStyle(self->m_view->currentTextStyle());
            // Keeps both boxes from sending signals while their text is set.
            const QSignalBlocker b1(name), b2(size);
            name->setEditText(s.fontFamily);
            size->setEditText(sizeText(s.pointSize));
        };
        // The bar is the receiver, so the connection ends with it and follow is not called on
        // boxes that are gone.
        connect(self, &Commands::statesUpdated, bar, follow);
        // The view's font from the start, not the list's first entries.
        follow();
    }
    for (const char* id : barLayout().value(kind)) {
        // An id that is not registered is passed over, as in the menus.
        if (QLatin1String(id) == QLatin1String("-")) bar->addSeparator();
        else if (QAction* a = action(QString::fromLatin1(id))) bar->addAction(a);
    }
    return bar;
}

}  // namespace richtext
