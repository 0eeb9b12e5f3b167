#pragma once
// Reading printed PDF files back in tests: the text of each page (and its words' places)
// through poppler's pdftotext, and the first sheet as a picture through pdftoppm.

#include <algorithm>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace pdftext {

// Page count as the PDF itself says: its page objects.
inline int pageObjects(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
               pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

// The paper of the first page in points (1/72 inch), from its media box.
inline QSizeF firstMediaBox(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const auto m = box.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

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

struct Word {
    QString text;
    double left = 0, top = 0;  // points from the page's top-left
};

// The words of each page with their places, as poppler sets them out (pdftotext -bbox).
inline QList<QList<Word>> words(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-enc", "UTF-8", file, "-"});
    p.waitForFinished(60000);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>|<page "));
    QList<QList<Word>> out;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(3).isEmpty() && m.captured(1).isEmpty()) out.append(QList<Word>());
        else if (!out.isEmpty()) out.last().append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// The pictures a PDF file holds, as poppler lists them.
inline int pictures(const QString& file) {
    QProcess p;
    p.start("pdfimages", {"-list", file});
    p.waitForFinished(60000);
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return std::max(0, int(lines.size()) - 2);  // below two lines of headings
}

// Text without white space: poppler puts blanks and line ends where it sees gaps.
inline QString squeezed(QString s) {
    static const QRegularExpression space(QStringLiteral("\\s"));
    s.remove(space);
    return s;
}

constexpr double SheetDpi = 48;

// The first sheet of a PDF file as a picture, at `dpi` (96: a pixel for each page pixel).
inline QImage firstSheet(const QString& file, double dpi = SheetDpi) {
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", file,
                         file + QStringLiteral(".sheet")});
    p.waitForFinished(60000);
    return QImage(file + QStringLiteral(".sheet.png"));
}

// Rows of a sheet holding dark pixels between two heights in page pixels (96 per inch).
inline int inkRows(const QImage& sheet, double fromPx, double toPx) {
    const double scale = SheetDpi / 96.0;
    int rows = 0;
    for (int y = std::max(0, int(fromPx * scale)); y < std::min(sheet.height(), int(toPx * scale)); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            if (qGray(sheet.pixel(x, y)) < 160) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

}  // namespace pdftext
