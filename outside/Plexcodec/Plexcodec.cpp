#include "outside/Plexcodec/Plexcodec.h"

// The encoded form is base64 text. A zlib stream (first byte 0x78) is written as "eJz"
// followed by the base64 of the bytes after that first byte: base64 text can begin "eJ"
// only when the first byte is 0x78, so the two forms never collide and Decode can tell
// them apart. XML ("<…") encodes to "PD…" by plain base64.

namespace {

const QByteArray kZlibMark("eJz");
const QByteArray kExchangeMark("eJ");
constexpr char kZlibFirstByte = 0x78;

bool decodeBase64(const QByteArray& text, QByteArray* out) {
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return false;
    *out = *result;
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool Encode(const QByteArray* input, QByteArray* output) {
    if (!input || !output) return false;
    if (!input->isEmpty() && input->at(0) == kZlibFirstByte) {
        *output = kZlibMark + input->mid(1).toBase64();
    } else {
        *output = input->toBase64();
    }
    return true;
}

__attribute__((visibility("default"))) bool Decode(const QByteArray* input, QByteArray* output) {
    if (!input || !output) return false;
    if (input->startsWith(kZlibMark)) {
        QByteArray rest;
        if (!decodeBase64(input->mid(kZlibMark.size()), &rest)) return false;
        *output = QByteArray(1, kZlibFirstByte) + rest;
        return true;
    }
    return decodeBase64(*input, output);
}

__attribute__((visibility("default"))) bool EncodeExChange(const QByteArray* input, QByteArray* output) {
    if (!input || !output) return false;
    *output = kExchangeMark + input->toBase64();
    return true;
}

__attribute__((visibility("default"))) bool DecodeExChange(const QByteArray* input, QByteArray* output) {
    if (!input || !output || !input->startsWith(kExchangeMark)) return false;
    return decodeBase64(input->mid(kExchangeMark.size()), output);
}

}  // extern "C"
