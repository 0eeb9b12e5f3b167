/*
 * Turns the XML of a typical case into the content of an exchange file and back. Encode
 * compresses, then runs two codec steps taken from the document's library; Decode tells by the
 * first two bytes which steps to undo. The entry points found are left in the document, where each
 * call sets the ones it needs anew.
 */
#include "document/TypicalCaseFile.h"

#include "core/StoredBody.h"
#include "document/TDoc.h"
#include "platform/os/SafeFileName.h"
#include "platform/richtext/Compression.h"

#include <QDir>

TypicalCaseFile::Result TypicalCaseFile::Encode(TDoc& doc, const QByteArray& xml, QByteArray& file) {
    const QByteArray zipped = richtext::Compression::compress(xml, 6);
    if (zipped.isEmpty()) return Result::CompressFailed;
    if (!doc.CodecLibrary) return Result::NoCodec;
    doc.Encode = doc.CodecEntry(PLEXCODEC_ENCODE);
    doc.EncodeExChange = doc.CodecEntry(PLEXCODEC_ENCODE_EXCHANGE);
    QByteArray encoded;
    if (!doc.Encode || !doc.Encode(&zipped, &encoded)) return Result::EncodeFailed;
    file.clear();
    if (!doc.EncodeExChange || !doc.EncodeExChange(&encoded, &file) || file.isEmpty()) return Result::EncodeFailed;
    return Result::Ok;
}

TypicalCaseFile::Result TypicalCaseFile::Decode(TDoc& doc, const QByteArray& file, QByteArray& xml) {
    if (!doc.CodecLibrary) return Result::NoCodec;
    doc.Decode = doc.CodecEntry(PLEXCODEC_DECODE);
    doc.DecodeExChange = doc.CodecEntry(PLEXCODEC_DECODE_EXCHANGE);
    // Files of three bytes or fewer get no prefix, so they end as NotTypicalCase.
    const QByteArray prefix = file.size() > 3 ? file.left(2) : QByteArray();
    if (prefix == "eJ") {
        QByteArray exchanged, decoded;
        if (doc.DecodeExChange) doc.DecodeExChange(&file, &exchanged);
        if (doc.Decode) doc.Decode(&exchanged, &decoded);
        // Decoded bytes that already start this way are taken as they are; others still have to be
        // inflated.
        if (decoded.size() > 3 && decoded.startsWith("-8")) {
            xml = decoded;
            return Result::Ok;
        }
        // Whole and within the cap, as a stored body.
        const richtext::Compression::Inflated inflated =
            richtext::Compression::inflateStream(decoded, StoredBody::Cap());
        if (inflated.status != richtext::Compression::Inflated::Whole) return Result::InflateFailed;
        xml = inflated.data;
        return Result::Ok;
    }
    if (prefix == "PD") {
        xml.clear();
        if (doc.Decode) doc.Decode(&file, &xml);
        return Result::Ok;
    }
    return Result::NotTypicalCase;
}

QString TypicalCaseFile::FilePath(const QString& folder, const QString& name) {
    // Only the name is made fit for a file name; the folder is used as given.
    return QDir(folder).filePath(os::safeFileName(name) + QStringLiteral(".xml"));
}
