#pragma once
// Scratch files (the working copy of the data groups, a picture being edited, the group's
// rights document) belong to the user who makes them: a shared installation's folder would
// let every desk user read them and plant what the next one reads back. They live in a
// folder of the user's own cache, one per installation, which nobody else may enter.

#include <QString>

namespace os {

// The path of a scratch file of that name; its folder is made (owner only) when missing.
// Empty when no private folder can be had.
QString scratchFile(const QString& name);

}  // namespace os
