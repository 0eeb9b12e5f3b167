#pragma once
// File names built from data (a template's or typical case's name) must stay inside the
// folder they are put in.

#include <QString>

namespace os {

// The name without path separators, control characters and ".." sequences.
QString safeFileName(const QString& name);

}  // namespace os
