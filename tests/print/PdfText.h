#pragma once
// Reading printed PDF files back in tests: the text of each page through poppler's
// pdftotext, compared glyph by glyph.

#include <QFont>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace pdftext {

inline bool available() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

// The text of each page, as poppler reads it.
inline QStringList pages(const QString& file, bool raw = true) {
    QProcess p;
    p.start("pdftotext", raw ? QStringList{"-raw", "-enc", "UTF-8", file, "-"}
                             : QStringList{"-enc", "UTF-8", file, "-"});
    p.waitForFinished(60000);
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!out.isEmpty() && out.last().trimmed().isEmpty()) out.removeLast();
    return out;
}

// Text without white space, as the glyphs of the record font. Poppler reads some CJK glyphs
// back as their Kangxi radical twins (the font maps both code points to one glyph), so
// texts are compared glyph by glyph.
inline QString glyphs(QString s) {
    static const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("宋体")));
    s.remove(QRegularExpression("\\s"));
    QString key = QStringLiteral(",");
    for (quint32 g : font.glyphIndexesForString(s)) key += QString::number(g) + QLatin1Char(',');
    return key;
}

}  // namespace pdftext
