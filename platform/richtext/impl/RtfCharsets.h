#pragma once
// What the bytes of an RTF file's text are: the code page of \ansicpg or of a font's
// \cpg, the character set of a font's \fcharset, and the symbol fonts' own characters.

#include <QByteArray>
#include <QString>

namespace richtext {

class RtfCharsets {
public:
    // The codec name of a Windows code page (936 "GBK", 1252 "Windows-1252", ...).
    static QByteArray codecForCodePage(int codePage);
    // The codec name of a font's \fcharset; empty for ANSI (0), the default (1), the
    // symbol set (2) and sets without a codec here: the file's \ansicpg decodes those.
    static QByteArray codecForCharset(int charset);
    static constexpr int SymbolCharset = 2;

    // Bytes of a symbol font (Symbol, Wingdings, ...) as the characters they show.
    static QString symbolText(const QByteArray& bytes, const QString& fontName);
    // Characters of the symbol fonts' private range (U+F020..U+F0FF, as a \u of a symbol
    // font's character is written) as the characters they show in `fontName` (Symbol's
    // where it is no symbol font); other text as it is.
    static QString withoutSymbolRange(const QString& text, const QString& fontName);
};

}  // namespace richtext
