#pragma once
// Reads RTF into a document: a small tokenizer with a group stack; text and paragraph
// formats become styles of the document's sheet (found or appended), tables are gathered
// row by row and put in once complete; a table nested in a cell (\itap, \nestcell,
// \nestrow) is gathered at its own level and goes into its cell as one of its paragraphs.

#include "platform/richtext/Document.h"
#include "platform/richtext/PageSetup.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TextStyle.h"
#include "platform/richtext/impl/PlainFormats.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <array>
#include <string_view>
#include <vector>

class QTextCursor;
class QTextTable;

namespace richtext {


class RtfReader {
public:
    explicit RtfReader(Document& doc);
    ~RtfReader();
    // Fills the document's parts (which should have no page size meanwhile, so nothing is
    // laid out before the end); the page set-up read is in pageSetup(). A file cut short
    // or nested deeper than MaxGroupDepth answers not ok, with what could be read.
    LoadResult read(const QByteArray& rtf);
    const PageSetup& pageSetup() const { return m_setup; }

    static constexpr int MaxGroupDepth = 1000;
    static constexpr double MinPaperMm = 20;  // the smallest paper the stored form keeps
    static constexpr double MinBodyMm = 10;   // room the margins leave the body at least

    struct Run {
        int styleNo = 0;
        QString text;
        QByteArray picture;  // encoded picture instead of text
        double pictureW = 0, pictureH = 0;
    };
    struct Row;
    using Sides = std::array<int, 4>;  // left, top, right, bottom
    struct Paragraph {
        ParaStyle style;
        QList<Run> runs;
        bool pageBreak = false;     // a page break after it (\\page)
        bool breakBefore = false;   // it begins a page (\\pagebb)
        bool rule = false;          // an empty paragraph with a bottom border: a line
        std::vector<Row> table;  // not empty: a nested table stands here instead of text
    };
    struct Cell {
        QList<Paragraph> paragraphs;
    };
    struct RowDef {
        QList<int> edges;  // right edges in twips
        QList<int> merge;  // 1 first of a horizontal merge, 2 merged, 4 first vertical, 8 merged vertical
        QList<int> borders;  // per cell: visible sides | 16 for each side given (<< 4)
        // Per cell: the padding of its left, top, right and bottom in twips (-1: not given).
        QList<Sides> paddings;
        Sides rowPadding = {-1, -1, -1, -1};  // the row's (\trpadd…), likewise
        Sides rowPaddingUnit = {3, 3, 3, 3};  // \trpaddf…: 0 means "ignore"
        int gap = -1;         // half the space between cells (\trgaph), -1: not given
        int borderWidth = 0;  // the widest side of its cells in twips (0: not given)
    };
    struct Row {
        QList<Cell> cells;
        RowDef def;
    };

private:
    enum Dest { Normal, Skip, FontTable, ColorTable, Header, Footer, Picture };
    // Which kind of character the font words that follow set (\loch, \hich, \dbch).
    enum CharSet { LowAnsi, HighAnsi, DoubleByte, RightToLeft };
    struct State {
        Dest dest = Normal;
        Dest part = Normal;  // the part text goes to: body, header or footer
        int font = 0, halfPoints = 22;
        int eastAsianFont = -1;  // \af after \dbch: the font of Chinese text
        CharSet charSet = LowAnsi;
        bool bold = false, italic = false, underline = false, strike = false, caps = false;
        int position = 0;  // 1 super, 2 sub
        int color = 0, background = 0;
        int uc = 1;
        double expand = 0;
        bool inTable = false;
        int itap = -1;          // table nesting of the paragraph; -1: by \intbl
        bool nestProps = false; // inside {\*\nesttableprops}: row definitions of a nested table
        bool pageBefore = false, bottomRule = false;  // the paragraph's \pagebb and \brdrb
        ParaStyle para;
        bool picPng = true;
        int picGoalW = 0, picGoalH = 0;
    };
    void control(std::string_view word, bool hasParam, int param);
    void text(const QString& s);
    void endParagraph(bool cellEnd);
    // The gathered tables are complete: into the output at the paragraph's place.
    void flushTable();
    QTextTable* putTable(QTextCursor& c, const std::vector<Row>& rows);
    static TableLook tableLook(const std::vector<Row>& rows, bool givesPadding);
    static QList<double> columnPercents(const QList<int>& grid, int columns);
    // The padding of a cell's sides in pixels: the cell's own, else its row's, else left and
    // right half the gap between cells; a side none of them gives is -1.
    static std::array<double, 4> cellPadding(const RowDef& def, int cell);
    // Whether any cell of the table is given a padding (else the table takes our own).
    static bool givesPadding(const std::vector<Row>& rows);
    // Table level of the current paragraph (0: none) and of the row definition being read.
    int depth() const;
    int rowLevel() const;
    struct Level;
    Level& level(int depth);
    // Levels deeper than `depth` are complete tables: each goes into the cell above it.
    void closeDeeper(int depth);
    void endRow(int depth);
    void emitParagraph(const Paragraph& p, QTextCursor& c);
    int currentStyle(int font) const;
    QTextCursor& cursorFor(Dest d);
    int part(Dest d) const;
    Dest outputDest() const;
    void finishPageSetup();

    Document& m_doc;
    QList<State> m_stack;
    State m_st;
    QHash<int, QString> m_fonts;
    PlainFormats m_plain;
    int m_fontNo = -1;
    int m_fontCharset = 0;
    QByteArray m_fontName;
    QList<QColor> m_colors;
    QColor m_colorBuild;
    bool m_colorSet = false;
    QByteArray m_hex;  // picture data
    QStringDecoder m_decoder;
    QByteArray m_pendingBytes;  // \'hh bytes waiting for the decoder
    int m_skipChars = 0;
    Paragraph m_para;
    struct Level {
        Cell cell;
        QList<Cell> openCells;
        std::vector<Row> rows;
        RowDef rowDef;
        int pendingMerge = 0;
        int pendingBorders = 0;
        Sides pendingPadding = {-1, -1, -1, -1};
        Sides paddingUnit = {3, 3, 3, 3};  // \clpadf…: 0 means "ignore"
        int borderSide = 0;  // side of the \clbrdr word being read
    };
    QList<Level> m_levels;  // index 0: the top-level table
    QTextCursor* m_cursors[3];
    PageSetup m_setup;
    // Section margins stand over the document's: -1 until a section gives one.
    double m_sectionMargins[4] = {-1, -1, -1, -1};  // left, right, top, bottom
    double m_sectionPaper[2] = {-1, -1};
    int m_defaultEastAsianFont = -1;
    bool m_fresh[3] = {true, true, true};
    Dest m_paraDest = Normal;
};

}  // namespace richtext
