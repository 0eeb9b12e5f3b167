#pragma once
// Texts that XML can hold. Record text may carry characters XML 1.0 cannot (control
// characters such as \v, \x01, \f, lone surrogates, U+FFFE): a document written with them
// does not parse back, so they are written as blanks.

#include <QString>

namespace XmlText {

// True when every character of `text` may stand in an XML document.
bool isLegal(const QString& text);
// `text` with every character XML cannot hold replaced by a blank.
QString legal(const QString& text);

}  // namespace XmlText
