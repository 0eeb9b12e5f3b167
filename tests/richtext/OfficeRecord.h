#pragma once
// A ward record as another word processor writes it in RTF (the control words, fonts,
// paragraph and table properties LibreOffice Writer puts in its files): progress notes of
// mixed Chinese and Latin text, a table of results after every third note, a header and a
// footer, on A4. Sixty notes fill 47 pages in LibreOffice Writer.

#include <QByteArray>
#include <QString>

namespace sample {

QByteArray officeRecordRtf(int notes);

// The sentences the record's notes are made of, in turn (any i).
QString recordSentence(int i);

}  // namespace sample
