#pragma once
// The last step from a stored body to the stored form: a body that begins "-8 " is the
// stored form itself, any other is one zlib stream, which must inflate whole and within
// the cap. A body cut short or swollen beyond the cap is refused, never opened in part
// (a stream that stops early passes only when the stored form it holds reads whole); a
// stream whose first bytes begin no stored form is refused before the rest is inflated.

#include <QByteArray>
#include <QString>

namespace richtext {
class Document;
}

class StoredBody {
public:
    enum class Result { Ok, NotZlib, Truncated, OverCap, NotDecoded, Damaged };

    // Turns `body` (decoded already where it was encoded) into the stored form; Damaged for
    // a stream that holds none.
    static Result ToStoredForm(QByteArray& body, qsizetype cap);

    // Whether a body as a table holds it would open: an encoded body ("eJz…") is decoded
    // by the codec first (NotDecoded when it cannot be), then ToStoredForm, then the stored
    // form must read whole (else Damaged). An empty body opens as an empty page. For bodies
    // from outside (exchange files) before they replace anything; a caller checking many
    // passes one scratch document for all.
    static Result Check(const QByteArray& body, qsizetype cap, richtext::Document* scratch = nullptr);

    // The cap on an inflated body: "ConfigEMR.ini" [Option] MaxInflatedMB, 64 by default.
    static qsizetype Cap();
    static QString OverCapMessage(qsizetype cap);
};
