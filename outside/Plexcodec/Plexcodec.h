#pragma once
// Entry points of the template codec library. Each reads its whole input and writes its
// result into the output, which it replaces. The library is loaded at run time, so callers
// look the entry points up by these names.
//
//   Encode         a zlib stream gives text beginning "eJz"; an XML text gives "PD…"
//   Decode         undoes Encode byte for byte
//   EncodeExChange the exchange form of an encoded text; begins "eJ"
//   DecodeExChange undoes EncodeExChange byte for byte

#include <QByteArray>

extern "C" {
typedef bool (*PlexcodecEntry)(const QByteArray* input, QByteArray* output);
}

#define PLEXCODEC_ENCODE "Encode"
#define PLEXCODEC_DECODE "Decode"
#define PLEXCODEC_ENCODE_EXCHANGE "EncodeExChange"
#define PLEXCODEC_DECODE_EXCHANGE "DecodeExChange"
