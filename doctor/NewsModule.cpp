// The news module's entry (see NewsBrowserModule.h).

#include "doctor/NewsBrowser.h"
#include "doctor/NewsBrowserModule.h"

// C linkage keeps the exported name unmangled, so it can be looked up as kNewsBrowserCreate. Null
// hooks become empty ones, and links off the site are then not offered.
extern "C" Q_DECL_EXPORT QWidget* EmrNewsCreateBrowser(QWidget* parent, const QUrl& address, const NewsBrowserHooks* hooks) {
    // A lookup by name cannot check the signature, so a mismatch with the agreed type stops the
    // build here.
    static_assert(std::is_same_v<decltype(&EmrNewsCreateBrowser), NewsBrowserCreate>);
    return new NewsBrowser(parent, address, hooks ? *hooks : NewsBrowserHooks{});
}
