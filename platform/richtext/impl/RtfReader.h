#pragma once
// Reads RTF into a document: a small tokenizer with a group stack; text and paragraph
// formats become styles of the document's sheet (found or appended), tables are gathered
// row by row and put in once complete.

#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TextStyle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringDecoder>

class QTextCursor;

namespace richtext {

class Document;

class RtfReader {
public:
    explicit RtfReader(Document& doc);
    ~RtfReader();
    LoadResult read(const QByteArray& rtf);

    struct Run {
        int styleNo = 0;
        QString text;
        QByteArray picture;  // encoded picture instead of text
        double pictureW = 0, pictureH = 0;
    };
    struct Paragraph {
        ParaStyle style;
        QList<Run> runs;
        bool pageBreak = false;
    };
    struct Cell {
        QList<Paragraph> paragraphs;
    };
    struct RowDef {
        QList<int> edges;  // right edges in twips
        QList<int> merge;  // 1 first of a horizontal merge, 2 merged, 4 first vertical, 8 merged vertical
    };
    struct Row {
        QList<Cell> cells;
        RowDef def;
    };

private:
    enum Dest { Normal, Skip, FontTable, ColorTable, Header, Footer, Picture };
    struct State {
        Dest dest = Normal;
        int font = 0, halfPoints = 22;
        bool bold = false, italic = false, underline = false, strike = false, caps = false;
        int position = 0;  // 1 super, 2 sub
        int color = 0, background = 0;
        int uc = 1;
        double expand = 0;
        bool inTable = false;
        bool doubleByte = false;
        ParaStyle para;
        bool picPng = true;
        int picGoalW = 0, picGoalH = 0;
    };
    void control(const QByteArray& word, bool hasParam, int param);
    void text(const QString& s);
    void endParagraph(bool cellEnd);
    void flushTable();
    void emitParagraph(const Paragraph& p, QTextCursor& c);
    int currentStyle() const;
    QTextCursor& cursorFor(Dest d);
    int part(Dest d) const;
    Dest outputDest() const;

    Document& m_doc;
    QList<State> m_stack;
    State m_st;
    QHash<int, QString> m_fonts;
    int m_fontNo = -1;
    QByteArray m_fontName;
    QList<QColor> m_colors;
    QColor m_colorBuild;
    bool m_colorSet = false;
    QByteArray m_hex;  // picture data
    QStringDecoder m_decoder;
    QByteArray m_pendingBytes;  // \'hh bytes waiting for the decoder
    int m_skipChars = 0;
    Paragraph m_para;
    Cell m_cell;
    QList<Row> m_rows;
    QList<Cell> m_openCells;
    RowDef m_rowDef;
    int m_pendingMerge = 0;
    QTextCursor* m_cursors[3];
    bool m_fresh[3] = {true, true, true};
    Dest m_paraDest = Normal;
};

}  // namespace richtext
