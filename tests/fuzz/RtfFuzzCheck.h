#pragma once
// What must hold for any bytes read as RTF: reading never fails badly, and the document
// read, written as our RTF, reads back to the same document (the same RTF again, the same
// texts). Shared by the libFuzzer harness and the suite's run over the saved inputs.

#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

namespace rtffuzz {

inline QString partTexts(const richtext::Document& doc) {
    QString out;
    for (richtext::Part p : {richtext::Part::Header, richtext::Part::Body, richtext::Part::Footer})
        out += doc.part(p)->toPlainText() + QChar(0x1e);
    return out;
}

// Empty when the property holds, else what broke.
inline QString check(const QByteArray& input) {
    richtext::Document doc;
    richtext::Rtf::load(doc, input);  // any answer will do, as long as it is an answer
    const QByteArray once = richtext::Rtf::save(doc);
    richtext::Document again;
    const richtext::LoadResult r = richtext::Rtf::load(again, once);
    if (!r.ok) return QStringLiteral("our own RTF does not read back: ") + r.message;
    if (partTexts(again) != partTexts(doc)) return QStringLiteral("our own RTF reads back other texts");
    if (richtext::Rtf::save(again) != once) return QStringLiteral("our own RTF read back writes other RTF");
    return {};
}

}  // namespace rtffuzz
