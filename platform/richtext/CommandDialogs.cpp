/*
 * Builds the small modal dialogs that ask for a command's settings and hands their answers back as
 * optional values. Most are put together with Form, which supplies the field rows and the two
 * closing buttons; the colour and the find dialogs are built directly. All of them end in run, so
 * one replaced runner reaches each dialog, and chooseFile has a replaceable function of its own. A
 * dialog lives on the stack of its call, so field values are read after run returns but before the
 * call ends. The style dialogs start from a copy of the initial value and overwrite only what they
 * offer.
 */
#include "platform/richtext/CommandDialogs.h"

#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace richtext {

namespace {

// The runner sits in a function's static, so it is created on first use and shared by the whole
// process. Until one is set it is an empty function, which run reads as a plain exec.
CommandDialogs::DialogRunner& runner() {
    static CommandDialogs::DialogRunner r;
    return r;
}

// Kept the same way as the runner; while it is empty, chooseFile opens Qt's own file dialogs.
CommandDialogs::FileChooser& chooser() {
    static CommandDialogs::FileChooser c;
    return c;
}

// A dialog with a form and OK / 取消 at the bottom.
struct Form {
    // A member by value: the dialog and the widgets it owns end with the Form, so no field pointer
    // may be used after the asking method returns.
    QDialog dialog;
    QFormLayout* form;
    explicit Form(QWidget* parent, const QString& title) : dialog(parent) {
        dialog.setWindowTitle(title);
        auto* v = new QVBoxLayout(&dialog);
        form = new QFormLayout;
        // The form layout hangs in the dialog's layout before any row is added, so each widget
        // added later gets the dialog as its parent and is freed with it.
        v->addLayout(form);
        auto* box = new QDialogButtonBox(&dialog);
        // The object names are what a replaced runner can find the buttons by; the captions are
        // free to change, the names are not.
        box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
        box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        v->addWidget(box);
    }
    // Names the field, puts it in a row and returns it with its own type, so a caller can make and
    // keep a widget in one expression. The dialog takes the ownership.
    template <class W>
    W* add(const QString& label, const QString& name, W* w) {
        w->setObjectName(name);
        form->addRow(label, w);
        return w;
    }
    QSpinBox* spin(const QString& label, const QString& name, int lo, int hi, int value) {
        auto* s = add(label, name, new QSpinBox);
        // The range must come before the value. A new spin box runs from 0 to 99, so a line
        // spacing of 150 set first would be cut to 99.
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    }
    QDoubleSpinBox* dspin(const QString& label, const QString& name, double lo, double hi, double value) {
        auto* s = add(label, name, new QDoubleSpinBox);
        // Range before value here too. A value outside lo..hi is moved to the nearer end, and the
        // box keeps two decimals, so an initial 0 with a range from 1 shows, and answers, 1.
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    }
    QCheckBox* check(const QString& label, const QString& name, bool on) {
        auto* c = new QCheckBox(label);
        c->setObjectName(name);
        c->setChecked(on);
        // A check box carries its own label, so it takes the whole row instead of going through
        // add.
        form->addRow(c);
        return c;
    }
    // Blocks until the dialog is answered. Everything but Accepted counts as cancelled, the
    // window's close button included.
    bool ok() { return CommandDialogs::run(dialog) == QDialog::Accepted; }
};

// Common symbols of medical records: units, signs, Greek letters and numbers in circles.
const QString SymbolSet = QStringLiteral(
    "℃℉°′″‰%‱±×÷≈≠≤≥<>∞√∑∏∫∮∵∴∝∠⊥∥∽≌αβγδεζηθικλμνξπρστυφχψωΑΒΓΔΩ"
    "①②③④⑤⑥⑦⑧⑨⑩ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫ↑↓←→↖↗↘↙★☆○●◎◇◆□■△▲※§№㎎㎏㎜㎝㎞㎡㏄㎖㎗㎕μmol·");

}  // namespace

void CommandDialogs::setDialogRunner(DialogRunner r) { runner() = std::move(r); }

// The one way dialogs are shown here; a new dialog that called exec itself would escape a replaced
// runner.
int CommandDialogs::run(QDialog& dialog) { return runner() ? runner()(dialog) : dialog.exec(); }

void CommandDialogs::setFileChooser(FileChooser c) { chooser() = std::move(c); }

QString CommandDialogs::chooseFile(QWidget* parent, const QString& title, const QString& filter, bool save) {
    // An empty answer means that the user chose no file, as with Qt's own dialogs; callers test
    // for it.
    if (chooser()) return chooser()(parent, title, filter, save);
    return save ? QFileDialog::getSaveFileName(parent, title, {}, filter)
                : QFileDialog::getOpenFileName(parent, title, {}, filter);
}

std::optional<CommandDialogs::TableSize> CommandDialogs::askTableSize(QWidget* parent) {
    Form f(parent, QStringLiteral("插入表格"));
    // The boxes hold the answer within 1 to 500 rows and 1 to 63 columns, so a caller never gets a
    // table without cells from here.
    auto* rows = f.spin(QStringLiteral("行数:"), QStringLiteral("rows"), 1, 500, 2);
    auto* cols = f.spin(QStringLiteral("列数:"), QStringLiteral("columns"), 1, 63, 2);
    if (!f.ok()) return std::nullopt;
    return TableSize{rows->value(), cols->value()};
}

std::optional<QString> CommandDialogs::askNoteText(QWidget* parent, const QString& initial) {
    Form f(parent, QStringLiteral("编辑脚注"));
    auto* text = f.add(QStringLiteral("脚注:"), QStringLiteral("noteText"), new QPlainTextEdit);
    text->setPlainText(initial);
    // Puts the caret behind the existing text, so typing goes on from its end.
    text->moveCursor(QTextCursor::End);
    if (!f.ok()) return std::nullopt;
    return text->toPlainText();
}

std::optional<QString> CommandDialogs::askSymbol(QWidget* parent) {
    Form f(parent, QStringLiteral("插入符号"));
    constexpr int perRow = 16;
    auto* grid = f.add(QString(), QStringLiteral("symbols"), new QTableWidget);
    // Rounds up to whole rows of 16: 33 characters would need (33 + 15) / 16 = 3 rows.
    grid->setRowCount(int((SymbolSet.size() + perRow - 1) / perRow));
    grid->setColumnCount(perRow);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each cell takes one QChar, so a symbol added to the set must fit one UTF-16 unit; a
    // surrogate pair would be split over two cells. The table owns the items.
    for (int i = 0; i < SymbolSet.size(); ++i)
        grid->setItem(i / perRow, i % perRow, new QTableWidgetItem(QString(SymbolSet[i])));
    auto* chosen = f.add(QStringLiteral("符号:"), QStringLiteral("symbol"), new QLineEdit);
    // A click only fills the line below the table. The line can also be typed in, so the answer
    // may be longer than one character or missing from the table.
    QObject::connect(grid, &QTableWidget::itemClicked, chosen, [chosen](QTableWidgetItem* it) { chosen->setText(it->text()); });
    // A double click chooses and closes at once. The lambda may refer to f, as the dialog that
    // sends the signal is part of it.
    QObject::connect(grid, &QTableWidget::itemDoubleClicked, &f.dialog, [&f, chosen](QTableWidgetItem* it) {
        chosen->setText(it->text());
        f.dialog.accept();
    });
    // OK with an empty line counts as cancelled, so the caller never inserts an empty symbol.
    if (!f.ok() || chosen->text().isEmpty()) return std::nullopt;
    return chosen->text();
}

std::optional<TextStyle> CommandDialogs::askTextStyle(QWidget* parent, const TextStyle& initial, bool advanced) {
    Form f(parent, advanced ? QStringLiteral("字体（高级）") : QStringLiteral("字体（标准）"));
    auto* family = f.add(QStringLiteral("字体:"), QStringLiteral("family"), new QFontComboBox);
    family->setEditable(true);
    family->setEditText(initial.fontFamily);
    auto* size = f.dspin(QStringLiteral("字号:"), QStringLiteral("size"), 1, 1638, initial.pointSize);
    auto* bold = f.check(QStringLiteral("粗体"), QStringLiteral("bold"), initial.bold);
    auto* italic = f.check(QStringLiteral("斜体"), QStringLiteral("italic"), initial.italic);
    auto* underline = f.check(QStringLiteral("下划线"), QStringLiteral("underline"), initial.underline);
    auto* strike = f.check(QStringLiteral("删除线"), QStringLiteral("strikeOut"), initial.strikeOut);
    // These stay null in the standard dialog, so they may be read only under the same advanced
    // test that creates them.
    QCheckBox *over = nullptr, *caps = nullptr, *sup = nullptr, *sub = nullptr;
    QDoubleSpinBox* spacing = nullptr;
    if (advanced) {
        over = f.check(QStringLiteral("上划线"), QStringLiteral("overline"), initial.overline);
        caps = f.check(QStringLiteral("全部大写"), QStringLiteral("allCaps"), initial.allCaps);
        sup = f.check(QStringLiteral("上标"), QStringLiteral("superscript"), initial.position == TextStyle::Superscript);
        sub = f.check(QStringLiteral("下标"), QStringLiteral("subscript"), initial.position == TextStyle::Subscript);
        spacing = f.dspin(QStringLiteral("字符间距:"), QStringLiteral("spacing"), -10, 100, initial.charSpacing);
    }
    if (!f.ok()) return std::nullopt;
    // Starting from the initial style keeps what the dialog does not show: the colours in both
    // forms, and the overline, capitals, position and spacing in the standard one.
    TextStyle t = initial;
    // A family box left blank keeps the initial font instead of storing a style with no family.
    if (!family->currentText().trimmed().isEmpty()) t.fontFamily = family->currentText().trimmed();
    t.pointSize = size->value();
    t.bold = bold->isChecked();
    t.italic = italic->isChecked();
    t.underline = underline->isChecked();
    t.strikeOut = strike->isChecked();
    if (advanced) {
        t.overline = over->isChecked();
        t.allCaps = caps->isChecked();
        // Both boxes can be ticked, but a style has one position: superscript is tested first and
        // wins, and with neither ticked the text returns to the normal line.
        t.position = sup->isChecked() ? TextStyle::Superscript
                     : sub->isChecked() ? TextStyle::Subscript
                                        : TextStyle::NormalPosition;
        t.charSpacing = spacing->value();
    }
    return t;
}

std::optional<ParaStyle> CommandDialogs::askParagraph(QWidget* parent, const ParaStyle& initial, const QString& title) {
    Form f(parent, title.isEmpty() ? QStringLiteral("段落") : title);
    auto* align = f.add(QStringLiteral("对齐方式:"), QStringLiteral("alignment"), new QComboBox);
    // This list and the captions below go by the same index, so an entry added to one needs its
    // partner at the same place in the other.
    const QList<Qt::Alignment> aligns = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"), QStringLiteral("分散对齐")});
    // The mask drops any vertical flags, which would keep the value from matching. An alignment
    // that is not in the list gives -1, and max turns that into 0, left.
    align->setCurrentIndex(std::max(0, int(aligns.indexOf(initial.alignment & Qt::AlignHorizontal_Mask))));
    auto* left = f.dspin(QStringLiteral("左缩进(像素):"), QStringLiteral("leftIndent"), 0, 2000, initial.leftIndent);
    auto* right = f.dspin(QStringLiteral("右缩进(像素):"), QStringLiteral("rightIndent"), 0, 2000, initial.rightIndent);
    auto* first = f.dspin(QStringLiteral("首行缩进(像素):"), QStringLiteral("firstIndent"), -2000, 2000, initial.firstIndent);
    auto* before = f.dspin(QStringLiteral("段前间距:"), QStringLiteral("spaceBefore"), 0, 500, initial.spaceBefore);
    auto* after = f.dspin(QStringLiteral("段后间距:"), QStringLiteral("spaceAfter"), 0, 500, initial.spaceAfter);
    auto* line = f.spin(QStringLiteral("行距(%):"), QStringLiteral("lineSpacing"), 10, 1000, initial.lineSpacingPercent);
    auto* next = f.check(QStringLiteral("与下段同页"), QStringLiteral("keepWithNext"), initial.keepWithNext);
    auto* together = f.check(QStringLiteral("段中不分页"), QStringLiteral("keepTogether"), initial.keepTogether);
    auto* widows = f.check(QStringLiteral("孤行控制"), QStringLiteral("widowControl"), initial.widowControl);
    if (!f.ok()) return std::nullopt;
    ParaStyle p = initial;
    p.alignment = aligns.value(align->currentIndex(), Qt::AlignLeft);
    p.leftIndent = left->value();
    p.rightIndent = right->value();
    p.firstIndent = first->value();
    p.spaceBefore = before->value();
    p.spaceAfter = after->value();
    p.keepWithNext = next->isChecked();
    p.keepTogether = together->isChecked();
    p.widowControl = widows->isChecked();
    // An unchanged percentage leaves the line rule alone, so pressing OK for another field does
    // not turn a fixed line height into a proportional one.
    if (line->value() != initial.lineSpacingPercent) {  // a chosen spacing replaces a set line height
        p.lineSpacingPercent = line->value();
        p.lineRule = ParaStyle::Proportional;
    }
    return p;
}

std::optional<TableLook> CommandDialogs::askTableLook(QWidget* parent, const TableLook& initial) {
    Form f(parent, QStringLiteral("表格属性"));
    auto* border = f.dspin(QStringLiteral("边框宽度:"), QStringLiteral("border"), 0, 20, initial.border);
    auto* pad = f.dspin(QStringLiteral("单元格边距:"), QStringLiteral("cellPadding"), 0, 50, initial.cellPadding);
    if (!f.ok()) return std::nullopt;
    TableLook l = initial;
    l.border = border->value();
    l.cellPadding = pad->value();
    return l;
}

std::optional<Editing::ListKind> CommandDialogs::askList(QWidget* parent, Editing::ListKind initial) {
    Form f(parent, QStringLiteral("项目符号和编号"));
    auto* kinds = f.add(QStringLiteral("样式:"), QStringLiteral("kinds"), new QComboBox);
    kinds->addItems({QStringLiteral("无"), QStringLiteral("项目符号"), QStringLiteral("编号")});
    // The enum's value serves as the row number and is cast back below, so the captions must stay
    // in the order none, bullets, numbers.
    kinds->setCurrentIndex(int(initial));
    if (!f.ok()) return std::nullopt;
    return Editing::ListKind(kinds->currentIndex());
}

std::optional<int> CommandDialogs::askPasteFormat(QWidget* parent) {
    Form f(parent, QStringLiteral("选择性粘贴"));
    auto* formats = f.add(QStringLiteral("粘贴为:"), QStringLiteral("formats"), new QComboBox);
    formats->addItems({QStringLiteral("带格式文本"), QStringLiteral("无格式文本")});
    if (!f.ok()) return std::nullopt;
    return formats->currentIndex();
}

std::optional<QColor> CommandDialogs::askColor(QWidget* parent, const QString& title, const QColor& initial,
                                               bool allowNone) {
    // An invalid initial colour stands for none, and the picker needs a real one to start from, so
    // it opens on black.
    QColorDialog d(initial.isValid() ? initial : QColor(Qt::black), parent);
    d.setObjectName(QStringLiteral("color"));
    d.setWindowTitle(title);
    // Only Qt's own dialog has the button box that the extra button is put into; a native picker
    // would not show it.
    d.setOption(QColorDialog::DontUseNativeDialog);
    bool none = false;
    if (allowNone) {
        auto* b = new QPushButton(QStringLiteral("无颜色"), &d);
        b->setObjectName(QStringLiteral("noColor"));
        if (auto* box = d.findChild<QDialogButtonBox*>()) box->addButton(b, QDialogButtonBox::ActionRole);
        // A button with the action role does not close the dialog, so the handler accepts it. The
        // flag then tells this answer from the colour that happens to be current.
        QObject::connect(b, &QPushButton::clicked, &d, [&] {
            none = true;
            d.accept();
        });
    }
    if (run(d) != QDialog::Accepted) return std::nullopt;
    // Three answers stay apart: no value when cancelled, an invalid colour for none, and a valid
    // one when picked.
    return none ? QColor() : d.currentColor();
}

void CommandDialogs::findReplace(QWidget* parent, PageView& view, bool replace) {
    QDialog d(parent);
    d.setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    auto* form = new QFormLayout(&d);
    // Starts with the view's selection, so a word marked beforehand can be searched for at once.
    auto* what = new QLineEdit(view.selectedText());
    what->setObjectName(QStringLiteral("findText"));
    form->addRow(QStringLiteral("查找内容:"), what);
    auto* with = new QLineEdit;
    with->setObjectName(QStringLiteral("replaceText"));
    if (replace) form->addRow(QStringLiteral("替换为:"), with);
    auto* cs = new QCheckBox(QStringLiteral("区分大小写"));
    cs->setObjectName(QStringLiteral("caseSensitive"));
    auto* ww = new QCheckBox(QStringLiteral("全字匹配"));
    ww->setObjectName(QStringLiteral("wholeWords"));
    form->addRow(cs);
    form->addRow(ww);
    // Read anew at each click, so a box ticked between two searches counts from the next one.
    auto options = [&] {
        FindOptions o;
        o.caseSensitive = cs->isChecked();
        o.wholeWords = ww->isChecked();
        return o;
    };
    auto notFound = [&] {
        ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("找不到“%1”。").arg(what->text()));
    };
    // Makes a named button in a row of its own; the captured references hold because the dialog
    // runs and closes within this call.
    auto button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        form->addRow(b);
        return b;
    };
    QObject::connect(button(QStringLiteral("查找下一个"), QStringLiteral("findNext")), &QPushButton::clicked, &d, [&] {
        if (!Editing::find(view, what->text(), options())) notFound();
    });
    if (replace) {
        QObject::connect(button(QStringLiteral("替换"), QStringLiteral("replaceNext")), &QPushButton::clicked, &d, [&] {
            // A false answer alone is no failure: the message comes only when nothing is selected
            // in the view either.
            if (!Editing::replaceNext(view, what->text(), with->text(), options()) &&
                !view.textCursor().hasSelection())
                notFound();
        });
        QObject::connect(button(QStringLiteral("全部替换"), QStringLiteral("replaceAll")), &QPushButton::clicked, &d, [&] {
            // Reports the number of replacements, or the not-found message when it is 0.
            const int n = Editing::replaceAll(view, what->text(), with->text(), options());
            if (n == 0) notFound();
            else ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("已完成 %1 处替换。").arg(n));
        });
    }
    QObject::connect(button(QStringLiteral("关闭"), QStringLiteral("close")), &QPushButton::clicked, &d, &QDialog::reject);
    // The result is ignored: the work is done by the buttons while the dialog is open, and closing
    // it undoes nothing.
    run(d);
}

}  // namespace richtext
