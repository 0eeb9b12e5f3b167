#include "core/TemplateCodec.h"

#include "outside/Plexcodec/Plexcodec.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/ProgramInfo.h"

std::shared_ptr<os::OutsideLibrary> TemplateCodec::Shared() {
    static std::weak_ptr<os::OutsideLibrary> shared;
    // The program folder of a test may change between uses: a handle on another folder's
    // file is not this one.
    if (auto open = shared.lock(); open && open->path() == os::programFile(QStringLiteral("libPlexcodec.so")))
        return open;
    auto lib = std::make_shared<os::OutsideLibrary>(QStringLiteral("Plexcodec"));
    if (!lib->load()) return nullptr;
    shared = lib;
    return lib;
}

bool TemplateCodec::Decode(QByteArray& body) {
    const std::shared_ptr<os::OutsideLibrary> lib = Shared();
    const auto decode = lib ? reinterpret_cast<PlexcodecEntry>(lib->resolve(PLEXCODEC_DECODE)) : nullptr;
    QByteArray out;
    if (!decode || !decode(&body, &out)) return false;
    body = out;
    return true;
}
