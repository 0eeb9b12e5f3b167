#pragma once
// RTF of other word processors read whole: a file is read, laid out and printed to PDF,
// and what was read comes back with the same texts and pictures through the stored form
// and through our own RTF.

#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <gtest/gtest.h>

namespace rtfimport {

struct Picture {
    QSize pixels;   // the picture's own
    QSize shown;    // as laid out, in whole pixels
    QRgb middle;    // its colour in the middle
    bool operator==(const Picture&) const = default;
};

inline void PrintTo(const Picture& p, std::ostream* os) {
    *os << p.pixels.width() << "x" << p.pixels.height() << " shown " << p.shown.width() << "x" << p.shown.height()
        << " #" << std::hex << (p.middle & 0xffffff) << std::dec;
}

// Body, headers and footers as text, each ended by a mark.
inline QString texts(const richtext::Document& doc) {
    QString out;
    for (richtext::Part p : richtext::AllParts)
        out += doc.part(p)->toPlainText() + QStringLiteral("¶");
    return out;
}

inline QList<Picture> pictures(const richtext::Document& doc) {
    QList<Picture> out;
    doc.walkAllItems([&](const richtext::Item& it) {
        if (it.kind != richtext::ItemKind::Picture) return;
        const QImage image = doc.picture(it);
        QTextCursor c(doc.part(it.part));
        c.setPosition(it.start + 1);
        const QTextImageFormat f = c.charFormat().toImageFormat();
        out << Picture{image.size(), QSize(qRound(f.width()), qRound(f.height())),
                       image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2)};
    });
    return out;
}

struct Printed {
    QStringList pages;  // the text of each page
    int pictures = 0;
};

// Prints to a PDF file of the scratch folder.
inline Printed print(const richtext::Document& doc) {
    static int n = 0;
    const QString pdf = fixtures::scratchDir() + QStringLiteral("/import%1.pdf").arg(++n);
    printing::PrintRequest request;
    request.pdfFile = pdf;
    const printing::PrintResult r = printing::DocumentPrinter(doc).print(request);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return {pdftext::pages(pdf), pdftext::pictures(pdf)};
}

// Reads `rtf` into `doc` (whole, laid out), prints it, and checks that the stored form
// and our RTF give back its texts and pictures. Answers what was printed. A file that is
// cut short or nested too deep (`whole` false) is refused, and what was read of it holds
// to the same.
inline Printed readWhole(richtext::Document& doc, const QByteArray& rtf, bool whole = true) {
    const richtext::LoadResult r = richtext::Rtf::load(doc, rtf);
    EXPECT_EQ(r.ok, whole) << r.message.toStdString();
    EXPECT_GE(doc.pageCount(), 1);
    const Printed printed = print(doc);
    EXPECT_EQ(int(printed.pages.size()), doc.pageCount());
    EXPECT_EQ(printed.pictures, int(pictures(doc).size()));

    richtext::Document stored;
    EXPECT_TRUE(richtext::StoredForm::load(stored, richtext::StoredForm::save(doc)).ok);
    EXPECT_EQ(texts(stored), texts(doc)) << "through the stored form";
    EXPECT_EQ(pictures(stored), pictures(doc)) << "through the stored form";
    EXPECT_EQ(stored.pageSetup(), doc.pageSetup()) << "through the stored form";

    richtext::Document again;
    EXPECT_TRUE(richtext::Rtf::load(again, richtext::Rtf::save(doc)).ok);
    EXPECT_EQ(texts(again), texts(doc)) << "through our RTF";
    EXPECT_EQ(pictures(again), pictures(doc)) << "through our RTF";
    EXPECT_EQ(richtext::Rtf::save(again), richtext::Rtf::save(doc)) << "our RTF read back writes other RTF";
    return printed;
}

inline QString body(const richtext::Document& doc) { return doc.part(richtext::Part::Body)->toPlainText(); }

// How each of wordPlaces' documents came: read, then brought back.
inline constexpr const char* Ways[] = {"read", "stored form", "our RTF"};

// Where the word `text` stands on the first page of the print of `rtf` as read, through the
// stored form and through our RTF (pdftotext's word box, in points); a word of no text where
// the page lacks it.
inline std::array<pdftext::Word, 3> wordPlaces(const QByteArray& rtf, const QString& text) {
    static int n = 0;
    std::array<richtext::Document, 3> docs;
    std::array<pdftext::Word, 3> out;
    EXPECT_TRUE(richtext::Rtf::load(docs[0], rtf).ok);
    EXPECT_TRUE(richtext::StoredForm::load(docs[1], richtext::StoredForm::save(docs[0])).ok);
    EXPECT_TRUE(richtext::Rtf::load(docs[2], richtext::Rtf::save(docs[0])).ok);
    for (int i = 0; i < 3; ++i) {
        const QString pdf = fixtures::scratchDir() + QStringLiteral("/placed%1.pdf").arg(++n);
        printing::PrintRequest request;
        request.pdfFile = pdf;
        EXPECT_TRUE(printing::DocumentPrinter(docs[i]).print(request).ok) << Ways[i];
        const QList<QList<pdftext::Word>> pages = pdftext::words(pdf);
        if (pages.isEmpty()) continue;
        const auto it =
            std::find_if(pages[0].begin(), pages[0].end(), [&](const pdftext::Word& w) { return w.text == text; });
        if (it != pages[0].end()) out[i] = *it;
    }
    return out;
}

}  // namespace rtfimport
