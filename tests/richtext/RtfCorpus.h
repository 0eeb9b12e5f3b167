#pragma once
// A corpus of RTF files as LibreOffice Writer writes them: documents written here (flat ODT
// and HTML) with pictures, lists, notes, text boxes, sections, shaded tables and CJK text,
// which LibreOffice turns into RTF; and one of those with its CJK text in the code pages of
// its fonts, as word processors on other systems write it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace corpus {

struct Source {
    QString name;       // the file's name, its extension the kind (".fodt", ".html")
    QByteArray content;
};

QList<Source> sources();

// `rtf` with each paragraph's \uN text (N past Latin) written as bytes of the code page its
// tag names ("[GBK]", "[Big5]", "[Shift-JIS]", "[UHC]") in a font of that character set,
// under a Western \ansicpg.
QByteArray inCodePages(const QByteArray& rtf);

}  // namespace corpus
