#pragma once
// One font as a PDF file embeds it (PdfTextWriter shows text in it): each glyph the text
// shows gets a code, 1, 2, … in the order first shown (0 is the empty .notdef), with its
// width and the text it stands for. At the end the font goes into the file as a Type 0 font
// over a TrueType subset of those glyphs (TrueTypeFile), with their widths and a ToUnicode
// map of their texts, so the file's text is the document's.

#include "platform/print/TrueTypeFile.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <utility>
#include <vector>

class QFontEngine;

namespace printing {

class PdfFont {
public:
    // `object` is the Type 0 font's object number, the one the pages name.
    PdfFont(QFontEngine* engine, int object);
    ~PdfFont();
    PdfFont(const PdfFont&) = delete;
    PdfFont& operator=(const PdfFont&) = delete;

    int object() const { return m_object; }
    // The code of a glyph, given at its first use.
    int code(quint32 glyph);
    // A code's width in thousandths of the font size, as the file says it.
    double width(int code) const { return m_widths[size_t(code)]; }
    bool hasText(int code) const { return !m_texts[size_t(code)].isEmpty(); }
    // The text a code shows; the first text given for it stays.
    void setText(int code, const QString& text);

    // The font's objects: the Type 0 font under its own number, the others numbered from
    // `next` on (which moves past them).
    std::vector<std::pair<int, QByteArray>> objects(int& next) const;

    // A ToUnicode map of codes to texts.
    static QByteArray toUnicodeMap(const QMap<int, QString>& texts);

private:
    QFontEngine* m_engine;
    int m_object;
    int m_unitsPerEm;
    QHash<quint32, int> m_codes;
    std::vector<double> m_widths{0.0};
    std::vector<QString> m_texts{QString()};  // by code
    TrueTypeFile m_file;
};

}  // namespace printing
