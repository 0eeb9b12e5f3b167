#pragma once
// Reads RTF into a document: a small tokenizer with a group stack; text and paragraph
// formats become styles of the document's sheet (found or appended), tables are gathered
// row by row and put in once complete; a table nested in a cell (\itap, \nestcell,
// \nestrow) is gathered at its own level and goes into its cell as one of its paragraphs.
// A footnote goes with its mark (\chftn) as the note's reference, numbered as the file
// numbers notes; what the document has no place for goes into the flow: endnotes as notes
// at the end of the body, the text of text boxes as paragraphs where they stand; a title
// page's own header and footer go to their parts; of several sections the first one's page,
// later ones' on the page breaks that begin them.

#include "platform/richtext/Document.h"
#include "platform/richtext/PageSetup.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TextStyle.h"
#include "platform/richtext/impl/PlainFormats.h"
#include "platform/richtext/impl/RtfLists.h"
#include "platform/richtext/impl/RtfPicture.h"
#include "platform/richtext/impl/RtfWords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

class QTextCursor;
class QTextTable;

namespace richtext {


class RtfReader {
public:
    explicit RtfReader(Document& doc, const PictureBudget& pictures = PictureBudget());
    ~RtfReader();
    // Fills the document's parts (which should have no page size meanwhile, so nothing is
    // laid out before the end); the page set-up read is in pageSetup(). A file cut short
    // or nested deeper than MaxGroupDepth answers not ok, with what could be read.
    LoadResult read(const QByteArray& rtf);
    const PageSetup& pageSetup() const { return m_setup; }
    // What the pictures cost, and how many were left out past the budget.
    const PictureBudget& pictures() const { return m_pictures; }
    // Where the body's own text ended, before the notes that follow it (its length without them).
    int bodyEnd() const { return m_bodyEnd; }

    static constexpr int MaxGroupDepth = 1000;
    static constexpr double MinPaperMm = 20;  // the smallest paper the stored form keeps
    static constexpr double MinBodyMm = 10;   // room the margins leave the body at least

    struct Run {
        int styleNo = 0;
        QString text;
        QByteArray picture;  // encoded picture instead of text
        double pictureW = 0, pictureH = 0;
        QString pictureName;
        int field = 0;       // a field instead of text (fmt::FieldKindValue)
        bool number = false; // the paragraph's number as the file writes it (\listtext)
        // A note's mark instead of text: a footnote's reference with the note (noteBody),
        // or the note's own number in it.
        bool note = false;
        QString noteMark;
        QByteArray noteBody;
        // A floating text box's anchor instead of text: the box's place (fmt::BoxPlaceIndex),
        // its paragraphs in noteBody.
        QList<int> boxPlace;
    };
    struct Row;
    using Sides = std::array<int, 4>;  // left, top, right, bottom
    struct Paragraph {
        ParaStyle style;
        QList<Run> runs;
        bool pageBreak = false;     // a page break after it (\\page)
        bool breakBefore = false;   // it begins a page (\\pagebb)
        bool rule = false;          // an empty paragraph with a bottom border: a line
        bool styleTaken = false;    // its paragraph format is that of its first text
        bool listText = false;      // its number was written (\listtext, \pntext)
        // A note's own number before the paragraph's format (LibreOffice's \chftn\pard\plain):
        // it takes the look of the text after it, in its place above or below the line.
        bool markLook = false;
        int markPosition = 0;
        int markStyle = 0;          // the text style its end takes (an empty one is as high)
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
        QList<QColor> shades;  // per cell: its background (invalid: none)
        int rowBorders = 0;    // sides the row's own borders (\trbrdr…) show
        Sides rowPadding = {-1, -1, -1, -1};  // the row's (\trpadd…), likewise
        Sides rowPaddingUnit = {3, 3, 3, 3};  // \trpaddf…: 0 means "ignore"
        int gap = -1;         // half the space between cells (\trgaph), -1: not given
        int borderWidth = 0;  // the widest side of its cells in twips (0: not given)
        int left = 0;         // the row's left edge from the margin in twips (\trleft)
        bool autofit = false; // columns as wide as their contents make them (\trautofit1)
    };
    struct Row {
        QList<Cell> cells;
        RowDef def;
    };

private:
    // Where what is read goes. Shape: words of a drawing object are read, its text is not;
    // ShapePicture: the value of a shape's picture property (\sp pib).
    enum Dest { Normal, Skip, FontTable, ColorTable, Header, Footer, FirstHeader, FirstFooter, Picture, ListTable, LevelText, FieldInstruction,
                Shape, ShapeName, ShapePicture };
    // Which kind of character the font words that follow set (\loch, \hich, \dbch).
    enum CharSet { LowAnsi, HighAnsi, DoubleByte, RightToLeft };
    struct State {
        Dest dest = Normal;
        Dest part = Normal;  // the part text goes to: body, a header or a footer
        int font = 0, halfPoints = 24;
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
        int ls = 0, ilvl = 0;       // the paragraph's list and level
        bool hidden = false;        // \v: not shown
        bool listText = false;      // inside \listtext or \pntext
        bool fieldComputed = false; // a field we compute ourselves: its stored result is not read
        bool fieldLocked = false;   // \fldlock: the field is not updated, its result is what it shows
        bool inPicture = false;     // inside a \pict group
        bool listOverride = false;  // in the list table: inside \listoverride
    };
    // A control word, as its number and as written.
    void control(RtfWords::Word id, std::string_view word, bool hasParam, int param);
    void listControl(RtfWords::Word id, bool hasParam, int param);
    void shapeControl(RtfWords::Word id, bool hasParam, int param);
    // Words of tables inside a note or text box, which holds paragraphs only; false for others.
    bool tableWordInSide(RtfWords::Word id);
    // A note or box has no sections: a break in it ends its paragraph, section words do nothing.
    bool sectionWordInSide(RtfWords::Word id);
    bool floatsHere() const;
    void text(const QString& s);
    // Characters gathered from \u words, read by text() before anything else is read.
    void flushText();
    // Before a run of the paragraph: a paragraph of another part or a page break before it ends.
    void beginRun();
    // A run of an object (field, note mark, box anchor) in the character look read, its
    // paragraph's format taken (`plainParagraph`: a plain paragraph's) if not yet.
    Run& putObjectRun(bool plainParagraph = false);
    void putField(int kind);
    void putPicture();
    void endParagraph(bool cellEnd);
    // The paragraph as ended: its format and its list number.
    void finishParagraph(Paragraph& p);
    // Into the note or text box being read, the open cell, or the output.
    void deliver(Paragraph p, int depth);
    // A note or text box begins: its paragraphs are gathered apart from the one around it.
    enum SideKind { Note, Box };
    void beginSide(SideKind kind);
    void endSide();
    bool inSide() const { return !m_sides.isEmpty(); }
    void putNotes();
    void putNoteMark(const QString& mark);
    // A footnote's paragraphs as its reference carries them.
    QByteArray noteBody(const QList<Paragraph>& paragraphs);
    void fieldInstructionRead();
    void pageBreakDue();
    bool endnoteAhead() const;
    QString noteNumber(bool endnote);
    QString decode(const QByteArray& bytes);
    // The gathered tables are complete: into the output at the paragraph's place.
    void flushTable();
    QTextTable* putTable(QTextCursor& c, const std::vector<Row>& rows);
    void putRun(QTextCursor& c, const Run& r);
    static TableLook tableLook(const std::vector<Row>& rows, bool givesPadding);
    // Whether any cell or row of the table shows a border.
    static bool showsBorders(const std::vector<Row>& rows);
    QColor cellShade(int back, int fore, int shading) const;
    // The padding of a cell's sides in pixels: the cell's own, else its row's, else left and
    // right half the gap between cells; a side none of them gives is -1.
    static std::array<double, 4> cellPadding(const RowDef& def, int cell);
    // How far left of \trleft and the cell edges LibreOffice stands a row, in twips: its
    // row's left padding (\trpaddl, else \trgaph), a cell's own padding aside.
    static int rowShift(const RowDef& def);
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
    int textWidthTwips() const;
    // The page of the section being read: the document's with what the section gives.
    PageSetup sectionSetup() const;
    // A section beginning on a new page with a set-up unlike the pages before it gives it
    // to the page break that begins it.
    void beginSectionPage();
    void markSectionBreak(QTextCursor& c);
    // What is read so far goes in: open notes, paragraphs and tables; then the page set-up.
    void finish();

    Document& m_doc;
    QList<State> m_stack;
    State m_st;
    QHash<int, QString> m_fonts;
    // Looks lately found in the sheet and their numbers (-1: none yet), for currentStyle().
    mutable std::array<std::pair<TextStyle, int>, 4> m_recentStyles{{{{}, -1}, {{}, -1}, {{}, -1}, {{}, -1}}};
    mutable int m_nextRecent = 0;
    QHash<int, QByteArray> m_fontCodecs;  // fonts whose character set or code page is not the file's
    QSet<int> m_symbolFonts;
    std::map<QByteArray, QStringDecoder> m_decoders;
    PlainFormats m_plain;
    int m_fontNo = -1;
    int m_fontCharset = 0;
    int m_fontCodePage = 0;
    int m_defaultFont = 0;
    QByteArray m_fontName;
    QList<QColor> m_colors;
    QColor m_colorBuild;
    bool m_colorSet = false;
    RtfPicture m_pict;
    PictureBudget m_pictures;
    QSizeF m_shapeTwips;      // the size of the shape being read
    int m_shapeBox[4] = {0, 0, 0, 0};  // \shpleft, \shptop, \shpright, \shpbottom
    QString m_shapeName;      // the property (\sn) whose value follows
    // How the shape being read stands: its \shpwr wrapping (-1: not given) and the origins of
    // its place across and down (fmt::BoxOrigin).
    int m_shapeWrap = -1, m_shapeFromX = 0, m_shapeFromY = 2;
    int m_shapeInset[4] = {144, 72, 144, 72};  // room around its text: dxTextLeft, dyTextTop… in twips
    // A shape's number value (\sv) after the word being read.
    int shapeValue() const;
    RtfLists m_lists;
    QString m_levelText;
    QString m_fieldInstruction;
    // A drop-down form field's chosen entry and default (-1: none), its entries in the
    // instruction after FormEntryMark each.
    int m_formResult = -1, m_formDefault = -1;
    static constexpr QChar FormEntryMark = QChar(0x1f);
    QStringDecoder m_decoder;
    QByteArray m_pendingBytes;  // \'hh bytes waiting for the decoder
    QString m_pendingText;      // \u characters waiting for text()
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
        bool rowBorder = false;  // a \trbrdr word is being read
        int shadeBack = 0, shadeFore = 0, shading = 0;  // \clcbpat, \clcfpat, \clshdng
    };
    QList<Level> m_levels;  // index 0: the top-level table
    QTextCursor* m_cursors[PartCount];
    int m_bodyEnd = -1;
    PageSetup m_setup;
    // Section margins stand over the document's: -1 until a section gives one (\sectd
    // returns to the document's).
    double m_sectionMargins[4] = {-1, -1, -1, -1};  // left, right, top, bottom
    double m_sectionPaper[2] = {-1, -1};
    double m_sectionBands[2] = {-1, -1};  // header, footer distances
    bool m_sectionLandscape = false;
    PageSetup m_firstSection;      // the first section's page, once it ended
    PageSetup m_lastSectionPage;   // the page of the last section that began a page
    std::optional<PageSetup> m_pendingSectionPage;  // for the page break about to be put
    int m_defaultEastAsianFont = -1;
    bool m_fresh[PartCount] = {true, true, true, true, true};
    bool m_afterTable[PartCount] = {};  // the part's fresh paragraph follows a table
    // \htmautsp: the room between two paragraphs is the larger of the one's space after and the
    // other's space before, as LibreOffice lays such a file out; the space after of the part's
    // last paragraph (-1: none just before).
    bool m_spacingMax = false;
    double m_lastAfter[PartCount] = {-1, -1, -1, -1, -1};
    Dest m_paraDest = Normal;
    const QByteArray* m_in = nullptr;
    qsizetype m_pos = 0;  // where in m_in the word being read ends

    struct Side {
        SideKind kind;
        qsizetype groupDepth;  // m_stack's size inside the group that holds it
        Paragraph outer;       // the paragraph it stands in
        Dest outerDest;
        QList<Paragraph> outerAfter;
        QList<Paragraph> paragraphs;
        bool endnote = false;
        QString number;
        QList<int> place;  // a box floating at its place (fmt::BoxPlaceIndex); empty: in the flow
        // Its text broke a section or left its last paragraph open: the paragraph it floats in
        // loses its own look, as LibreOffice reads it.
        bool spoilsOuter = false;
    };
    QList<Side> m_sides;
    QList<Paragraph> m_after;  // text boxes of the open paragraph: they follow it
    QList<Paragraph> m_endnotes;
    int m_footnoteCount = 0, m_endnoteCount = 0;
    int m_footnoteFormat = 0, m_endnoteFormat = 0;  // \levelnfc values; Chicago: -1
    QString m_markNumber;    // the number of the mark before a note, for that note
    bool m_markEndnote = false;

    int m_section = 0;             // sections ended (\sect)
    bool m_sectionBreaks = true;   // the section begins on a new page (\sbkpage)
    bool m_sectionPending = false; // a section has begun: a page break before what follows, if it breaks
    bool m_partRead[PartCount] = {};  // a header or footer was read: later ones are not
};

}  // namespace richtext
