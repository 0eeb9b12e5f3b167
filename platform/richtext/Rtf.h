#pragma once
// RTF exchange of a document: save writes body, header, footer and the page set-up
// (paper, orientation, margins) with fonts, colours, character and paragraph formats,
// tables and pictures; load replaces the document's three parts, appending the text and
// paragraph styles it needs. Files of other word processors load with their text (in each
// font's code page), fonts, colours, paragraphs, tables with their shading, pictures,
// list numbers, page number and date fields, footnotes (written back as \footnote); what
// the document has no place for goes into the flow: endnotes at the end of the body, text
// boxes and frames where they stand, of several sections the first one's page; other fields keep their result,
// other drawing objects are left out; pictures past the budget of one read are boxes.

#include "platform/richtext/PictureBudget.h"
#include "platform/richtext/StoredForm.h"

#include <QByteArray>
#include <QString>

namespace richtext {

class Document;

class Rtf {
public:
    static QByteArray save(const Document& doc);
    static bool saveFile(const Document& doc, const QString& path, QString* error = nullptr);
    // Replaces the document (styles kept and added to; undo history cleared). Its pictures
    // together cost at most `pictures`; those past it are boxes, said in the notice.
    static LoadResult load(Document& doc, const QByteArray& rtf, const PictureBudget& pictures = PictureBudget());
    // The same, answering how long the body is without the endnotes read after it.
    static LoadResult load(Document& doc, const QByteArray& rtf, int* bodyLength,
                           const PictureBudget& pictures = PictureBudget());
    static LoadResult loadFile(Document& doc, const QString& path);
    static bool looksRtf(const QByteArray& bytes);  // begins with "{\rtf"
};

}  // namespace richtext
