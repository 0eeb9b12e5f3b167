#pragma once
// The stored form of a document: our own format, uncompressed it begins with the three
// bytes "-8 ". It holds page set-up, text and paragraph styles, and body, header and
// footer (and a title page's own header and footer) with every item, tag, hint, table (merges, nesting), picture, check box and
// footnote, so save -> load -> save gives the same bytes. Callers compress it (see Compression.h).
//
// Damaged input loads as far as it can be read; the result says so and nothing crashes.

#include "platform/richtext/Item.h"

#include <QByteArray>
#include <QString>

class QTextCursor;

namespace richtext {

class Document;

struct LoadResult {
    bool ok = true;
    QString message;  // Chinese, for the user, when !ok
    QString notice;   // Chinese, for the user, when ok but something was left out
    explicit operator bool() const { return ok; }
};

class StoredForm {
public:
    static QByteArray save(const Document& doc);
    // The selection of a cursor on one of the parts, as a stored document of its own.
    static QByteArray saveSelection(const Document& doc, const QTextCursor& selection);

    // Replaces the whole document (styles, page set-up, three parts); undo history cleared,
    // modified flags cleared. A document holding a run of over 1000 characters without a
    // break opportunity is set to wrap anywhere, so it lays out in linear time.
    static LoadResult load(Document& doc, const QByteArray& bytes);
    // Whether the bytes read whole, as load() answers, without laying anything out: read
    // into `scratch`, which is left holding them unpaged, for nothing but further checks.
    static LoadResult check(Document& scratch, const QByteArray& bytes);
    // Inserts the body of a stored document at a cursor of one of doc's parts as one undo
    // step; its styles are matched to doc's or appended. Header and footer are not taken.
    static LoadResult insert(Document& doc, QTextCursor& at, const QByteArray& bytes);
    // Appends the body of a stored document at the end of a part (one undo step).
    static LoadResult append(Document& doc, Part part, const QByteArray& bytes);

    static bool looksStored(const QByteArray& bytes);  // begins with "-8 "
    // Whether the first four bytes of something can begin a stored form this reader reads:
    // the prefix and a version it knows.
    static bool mayBegin(const QByteArray& head);
};

}  // namespace richtext
