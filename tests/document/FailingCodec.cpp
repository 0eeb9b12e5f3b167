// A codec library whose Encode always fails, for the export's failure path.
#include "outside/Plexcodec/Plexcodec.h"

extern "C" {

__attribute__((visibility("default"))) bool Encode(const QByteArray*, QByteArray*) { return false; }
__attribute__((visibility("default"))) bool Decode(const QByteArray*, QByteArray*) { return false; }
__attribute__((visibility("default"))) bool EncodeExChange(const QByteArray*, QByteArray*) { return false; }
__attribute__((visibility("default"))) bool DecodeExChange(const QByteArray*, QByteArray*) { return false; }

}  // extern "C"
