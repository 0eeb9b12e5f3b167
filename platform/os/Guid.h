#pragma once

#include <QString>

namespace os {

// A new GUID as 32 upper-case hexadecimal characters, without braces and dashes.
QString newGuid();

}  // namespace os
