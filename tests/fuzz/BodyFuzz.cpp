// The body decoder: a stored body as its column holds it ("eJz" encoded, "-8 " the stored
// form, else one zlib stream) through the codec, the bounded inflater and the stored-form
// reader. Nothing crashes or leaks, nothing beyond the cap is made, and a body that reads
// whole stores and reads again to the same bytes.

#include "core/StoredBody.h"
#include "outside/Plexcodec/Plexcodec.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QLoggingCategory>

extern "C" bool Decode(const QByteArray* input, QByteArray* output);

using namespace richtext;

namespace {

// Small, so what a few kilobytes inflate to stays quick to lay out under the sanitizers.
constexpr qsizetype Cap = 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        return true;
    }();
    (void)quiet;
    QByteArray body = fuzz::bytes(data, size);
    if (body.size() > 3 && body.startsWith("eJz")) {
        QByteArray decoded;
        if (!Decode(&body, &decoded)) return 0;
        body = decoded;
    }
    const StoredBody::Result r = StoredBody::ToStoredForm(body, Cap);
    fuzz::check(r != StoredBody::Result::Ok || body.size() <= Cap || StoredForm::looksStored(body),
                "nothing beyond the cap is inflated");
    if (r != StoredBody::Result::Ok) return 0;
    Document doc;
    if (!StoredForm::load(doc, body).ok) return 0;

    const QByteArray saved = StoredForm::save(doc);
    QByteArray stored = Compression::compress(saved);
    const StoredBody::Result back = StoredBody::ToStoredForm(stored, Cap);
    if (saved.size() > Cap) return 0;
    fuzz::check(back == StoredBody::Result::Ok, "a stored body inflates whole");
    Document again;
    fuzz::check(StoredForm::load(again, stored).ok, "a stored body reads whole");
    fuzz::check(StoredForm::save(again) == saved, "store and read changes the bytes");
    return 0;
}
