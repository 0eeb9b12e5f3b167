#pragma once
// The news page's browser is a module of its own, "libEmrNews.so" beside the program, that
// the news window loads when it first opens: the web engine and the drawing stack it
// brings (a hundred megabytes and a slower start) stay out of the doctor workstation
// until then. What the window and the module agree on.

#include <QUrl>

class QWidget;

struct NewsBrowserHooks {
    // A link the user followed off the news site, which the browser did not open: the
    // window may offer it to the system's browser.
    void (*linkOffSite)(QWidget* browser, const QUrl& url) = nullptr;
};

// The module's entry: a browser, child of the parent, that keeps to the site of the address
// (its scheme, host and port), opens no local file, and has begun to load the address (an
// empty one: nothing). The hooks must outlive it.
using NewsBrowserCreate = QWidget* (*)(QWidget* parent, const QUrl& address, const NewsBrowserHooks* hooks);

inline constexpr char kNewsModule[] = "EmrNews";   // "lib" + this + ".so" in the program folder
inline constexpr char kNewsBrowserCreate[] = "EmrNewsCreateBrowser";
