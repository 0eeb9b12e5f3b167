#pragma once
// The codec library of encoded bodies ("Plexcodec" beside the program), loaded once and
// shared by every user: a second library object on a file already loaded does not count
// a load of its own and unloads the file when it goes.

#include <QByteArray>
#include <memory>

namespace os {
class OutsideLibrary;
}

class TemplateCodec {
public:
    // The loaded library, null when it is missing (callers report that when a body needs it).
    static std::shared_ptr<os::OutsideLibrary> Shared();
    // Undoes the codec's encoding of a body ("eJz…") in place; false when the library is
    // missing or the body does not decode.
    static bool Decode(QByteArray& body);
};
