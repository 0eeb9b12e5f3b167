#pragma once
// The folder for what another user of the machine must neither read nor make first (sockets,
// locks): the private runtime folder ($XDG_RUNTIME_DIR) when it is one, else a folder of our
// own in the user's cache folder; never a name in the shared temporary folder, which anyone
// could take before us.

#include <QString>

namespace os {

// Empty when neither can be had: what needs the folder is off then.
QString privateRuntimeFolder();

}  // namespace os
