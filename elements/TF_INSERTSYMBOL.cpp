/*
 * Shows the symbol grids and leaves the chosen cell's text in SelectedSymbol for the caller to
 * read once the dialog has closed. FillPages fills the grids from the stored set or from the
 * built-in tables, and AppendPageText writes the same text format that FillPages and FillRow take
 * apart. A selection passes through asGbk before it is kept. One flag, set through setMaintaining,
 * decides whether cells can be edited, which buttons are visible and what a double click does.
 */
#include "elements/TF_INSERTSYMBOL.h"

#include "core/TDMod.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Ends one grid row in the stored text. A row is written as its 11 cell texts, each followed by
// CellEnd, and then this mark. FillPages finds rows by this mark alone, so writer and reader must
// change together, and a set already stored depends on it too.
const QString RowEnd = QStringLiteral("@Emr@");
const QString CellEnd = QStringLiteral("\r\n");

// Page captions and their tables, in page order.
const char* const PageTitles[TF_INSERTSYMBOL::Pages] = {"标点符号", "特殊符号", "数学符号", "单位符号", "数字序号"};
// Exactly one space stands between two signs, also where two literals join. BuiltInSymbols splits
// at each space, so a doubled one would add an empty cell and shift the signs after it.
const char* const PageSymbols[TF_INSERTSYMBOL::Pages] = {
    "， 、 。 ． ； ： ？ ！ ︰ … ‥ ′ ‵ 々 ～ ‖ ˇ ˉ ﹐ ﹑ ﹒ · ﹔ ﹕ ﹖ ﹗ ｜ - ︱ - ︳ ︴ ﹏ （ ） ︵ ︶ ｛ ｝ ︷ ︸ 〔 〕 ︹ "
    "︺ 【 】 ︻ ︼ 《 》 ︽ ︾ 〈 〉 ︿ ﹀ 「 」 ﹁ ﹂ 『 』 ﹃ ﹄ ﹙ ﹚ ﹛ ﹜ ﹝ ﹞ ' ' , 〝 〞 ˋ ˊ",
    "＃ ＠ ＆ ＊ ※ § 〃 № 〓 ○ ● △ ▲ ◎ ☆ ★ ◇ ◆ □ ■ ▽ ▼ ㊣ ℅ ˉ ￣ ＿ ﹉ ﹊ ﹍ ﹎ ﹋ ﹌ ﹟ ﹠ ﹡ ♀ ♂ ⊕ ⊙ ↑ ↓ ← → ↖ "
    "↗ ↙ ↘ ∥ ∣ ／ ＼ ∕ ﹨",
    "≈ ≡ ≠ ＝ ≤ ≥ ＜ ＞ ≮ ≯ ∷ ± ＋ － × ÷ ／ ∫ ∮ ∝ ∞ ∧ ∨ ∑ ∏ ∪ ∩ ∈ ∵ ∴ ⊥ ∥ ∠ ⌒ ⊙ ≌ ∽ √ ≦ ≧ ≒ ≡ ﹢ ﹣ ﹤ ﹥ ﹦ "
    "～ ∟ ⊿ ㏒ ㏑",
    "° ′ ″ ＄ ￥ 〒 ￠ ￡ ％ ＠ ℃ ℉ ﹩ ﹪ ‰ ﹫ ㏕ ㎜ ㎝ ㎞ ㏎ ㎡ ㎎ ㎏ ㏄ ° ○ ¤",
    "ⅰ ⅱ ⅲ ⅳ ⅴ ⅵ ⅶ ⅷ ⅸ ⅹ Ⅰ Ⅱ Ⅲ Ⅳ Ⅴ Ⅵ Ⅶ Ⅷ Ⅸ Ⅹ Ⅺ Ⅻ ① ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ ㈠ ㈡ ㈢ ㈣ ㈤ ㈥ ㈦ ㈧ ㈨ ㈩",
};

// The text as the system code page holds it: a character GBK has no code for becomes "?".
QString asGbk(const QString& text) {
    QString out;
    // Goes by code point, so a character stored as a surrogate pair gives one "?" and not two.
    for (const uint code : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        // New converters for each character keep an error in one from marking the next. Comparing
        // the decoded text as well catches a character that was encoded as a different one without
        // an error.
        QStringEncoder encode("GBK");
        const QByteArray bytes = encode(one);
        QStringDecoder decode("GBK");
        const QString back = decode(bytes);
        out += encode.hasError() || decode.hasError() || back != one ? QStringLiteral("?") : one;
    }
    return out;
}

QTableWidget* newGrid(int tag, QWidget* parent) {
    auto* grid = new QTableWidget(TF_INSERTSYMBOL::Rows, TF_INSERTSYMBOL::Columns, parent);
    grid->setObjectName(QStringLiteral("String%1").arg(tag));
    grid->setProperty("tag", tag);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(40);
    grid->verticalHeader()->setDefaultSectionSize(30);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(19);
    grid->setFont(font);
    grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: #87CEEB; color: black; }"));
    return grid;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // The grid takes ownership of the item and deletes the one it replaces, so a cell can be
    // filled again at will.
    grid->setItem(row, column, item);
}

}  // namespace

TF_INSERTSYMBOL::TF_INSERTSYMBOL(QWidget* owner, const QString& maintainerCard, Form form)
    : QDialog(owner), form_(form) {
    setObjectName(QStringLiteral("F_INSERTSYMBOL"));
    setWindowTitle(QStringLiteral("插入特殊符号"));
    suiPageControl1 = new QTabWidget(this);
    suiPageControl1->setObjectName(QStringLiteral("suiPageControl1"));
    for (int p = 0; p < Pages; ++p) {
        String[p] = newGrid(p + 1, suiPageControl1);
        suiPageControl1->addTab(String[p], QString::fromUtf8(PageTitles[p]));
        // Two signals feed the choice: cellClicked covers a click on the cell that is already
        // current, currentCellChanged covers moves with the keyboard. A click on a new cell raises
        // both, which sets the same text twice.
        connect(String[p], &QTableWidget::cellClicked, this, &TF_INSERTSYMBOL::String1SelectCell);
        connect(String[p], &QTableWidget::currentCellChanged, this,
                [this](int row, int column) { String1SelectCell(row, column); });
        connect(String[p], &QTableWidget::cellDoubleClicked, this, [this] { String1DblClick(); });
    }
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one.
        b->setAutoDefault(false);
        return b;
    };
    bu_ok = button("bu_ok", QStringLiteral("确定"));
    bu_cancle = button("bu_cancle", QStringLiteral("取消"));
    but_Symbol = button("but_Symbol", QStringLiteral("维护特殊符号"));
    but_Save = button("but_Save", QStringLiteral("保存"));
    but_Cancel = button("but_Cancel", QStringLiteral("取消"));
    Label1 = new QLabel(QStringLiteral("温馨提示：按 F2 键可进入编辑状态！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    connect(bu_ok, &QPushButton::clicked, this, &TF_INSERTSYMBOL::bu_okClick);
    connect(bu_cancle, &QPushButton::clicked, this, &TF_INSERTSYMBOL::bu_cancleClick);
    connect(but_Symbol, &QPushButton::clicked, this, &TF_INSERTSYMBOL::but_SymbolClick);
    connect(but_Save, &QPushButton::clicked, this, &TF_INSERTSYMBOL::but_SaveClick);
    connect(but_Cancel, &QPushButton::clicked, this, &TF_INSERTSYMBOL::but_CancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(but_Symbol);
    buttons->addWidget(Label1);
    buttons->addStretch();
    for (QPushButton* b : {bu_ok, but_Save, bu_cancle, but_Cancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(suiPageControl1);
    layout->addLayout(buttons);
    // 11 columns of 40 pixels and 8 rows of 30, plus room for what surrounds the cells: 480 by
    // 350.
    resize(40 * Columns + 40, 30 * Rows + 110);

    const QString card = DMod ? DMod->person.GZKH : QString();
    // Without DMod the card is empty; asking for a non-empty maintainerCard keeps two empty cards
    // from matching. This must be set before setMaintaining, which reads it.
    CanMaintain = form_ == Current && !maintainerCard.isEmpty() && card == maintainerCard;
    setMaintaining(false);
    FillPages();
    suiPageControl1->setCurrentIndex(0);
}

QStringList TF_INSERTSYMBOL::BuiltInSymbols(int page) {
    if (page < 0 || page >= Pages) return {};
    return QString::fromUtf8(PageSymbols[page]).split(QLatin1Char(' '));
}

void TF_INSERTSYMBOL::FillPageFromTable(QTableWidget* grid, const QStringList& symbols) {
    grid->clearContents();
    // Fills row by row: index 25 goes to row 2, column 3. value() gives an empty string past the
    // end of the list, so a short table leaves blank cells.
    for (int i = 0; i < Rows * Columns; ++i) setCell(grid, i / Columns, i % Columns, symbols.value(i));
}

void TF_INSERTSYMBOL::FillRow(QTableWidget* grid, int row, const QString& record) {
    // Blanks the whole row first, so cells the record has no text for end up empty.
    for (int c = 0; c < Columns; ++c) setCell(grid, row, c, QString());
    // The pair "\r\n" comes first in the pattern so that it counts as one break. "a\r\n\r\n"
    // splits into "a" and two empty texts; the last is dropped, and the cells become "a" and a
    // single space.
    QStringList lines = record.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Each cell ends with a line break, so the text after the last one is no cell.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (int c = 0; c < Columns && c < lines.size(); ++c)
        setCell(grid, row, c, lines[c].isEmpty() ? QStringLiteral(" ") : lines[c]);
}

void TF_INSERTSYMBOL::FillPages() {
    for (QTableWidget* grid : String) grid->clearContents();
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    const bool stored = form_ == Current && DMod && DMod->db && DMod->db->LoadSymbols(stream);
    if (!stored) {
        for (int p = 0; p < Pages; ++p) FillPageFromTable(String[p], BuiltInSymbols(p));
        return;
    }
    QString text = QStringDecoder(QStringConverter::Utf16LE)(stream.data());
    // Page and row are not stored but follow from the record's position: the tenth record lands on
    // page 1, row 1, both counted from 0. Records past the 40th are ignored, and rows without a
    // record stay cleared.
    int page = 0, row = 0;
    for (int end = text.indexOf(RowEnd); end >= 0 && page < Pages; end = text.indexOf(RowEnd)) {
        FillRow(String[page], row, text.left(end));
        text.remove(0, end + RowEnd.size());
        if (++row == Rows) {
            row = 0;
            ++page;
        }
    }
}

QString TF_INSERTSYMBOL::AppendPageText(const QTableWidget* grid) {
    QString text;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            // A cell without an item is written as an empty one, so the cells after it keep their
            // columns.
            text += (item ? item->text() : QString()) + CellEnd;
        }
        text += RowEnd;
    }
    return text;
}

void TF_INSERTSYMBOL::String1SelectCell(int row, int column) {
    // sender() tells which grid raised the signal, so one handler serves them all. Called outside
    // a signal it returns and leaves SelectedSymbol as it was.
    auto* grid = qobject_cast<QTableWidget*>(sender());
    if (!grid || row < 0 || column < 0) return;
    const QTableWidgetItem* item = grid->item(row, column);
    SelectedSymbol = asGbk(item ? item->text() : QString());
}

void TF_INSERTSYMBOL::String1DblClick() {
    if (!maintaining_) accept();  // while the set is edited a double click edits the cell
}

void TF_INSERTSYMBOL::bu_okClick() { accept(); }

void TF_INSERTSYMBOL::bu_cancleClick() {
    SelectedSymbol.clear();
    reject();
}

void TF_INSERTSYMBOL::setMaintaining(bool on) {
    maintaining_ = on;
    for (QTableWidget* grid : String)
        grid->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                       QAbstractItemView::DoubleClicked
                                 : QAbstractItemView::NoEditTriggers);
    but_Save->setVisible(on);
    but_Cancel->setVisible(on);
    Label1->setVisible(on);
    bu_ok->setVisible(!on);
    bu_cancle->setVisible(!on);
    but_Symbol->setVisible(!on && CanMaintain);
}

void TF_INSERTSYMBOL::but_SymbolClick() {
    if (CanMaintain) setMaintaining(true);
}

void TF_INSERTSYMBOL::but_SaveClick() {
    QString text;
    // The pages must be joined in array order, because FillPages works out page and row from the
    // order of the records.
    for (const QTableWidget* grid : String) text += AppendPageText(grid);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write(QStringEncoder(QStringConverter::Utf16LE)(text));
    // A failed store is not reported; the next opening shows what is stored.
    if (DMod && DMod->db) DMod->db->SaveSymbols(stream);
    setMaintaining(false);
}

void TF_INSERTSYMBOL::but_CancelClick() {
    // Filling the grids again drops whatever was typed into the cells since the last save.
    FillPages();
    setMaintaining(false);
}
