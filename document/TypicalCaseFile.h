#pragma once
// The typical-case exchange file: the data-group XML text compressed as one zlib stream,
// passed through the codec's Encode and then EncodeExChange, and nothing else. An import
// tells a file by its first two bytes: "eJ" is the program's own form, "PD" the codec's
// encoding of a plain XML text.

#include <QByteArray>
#include <QString>

class TDoc;

class TypicalCaseFile {
public:
    enum class Result { Ok, NoCodec, CompressFailed, EncodeFailed, NotTypicalCase, InflateFailed };

    // The file's bytes for an XML text, through the document's codec library.
    static Result Encode(TDoc& doc, const QByteArray& xml, QByteArray& file);
    // The XML text of a file's bytes.
    static Result Decode(TDoc& doc, const QByteArray& file, QByteArray& xml);

    // The file of a typical case in `folder`: the name, stripped of path separators, ".."
    // and control characters so that it stays inside the folder, followed by ".xml".
    static QString FilePath(const QString& folder, const QString& name);
};
