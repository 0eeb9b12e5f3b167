#pragma once
// The running program: its folder and the version it was built with.

#include <QString>

namespace os {

// Folder of the running program, with a trailing separator. Tests may point it elsewhere.
QString programFolder();
void setProgramFolderForTesting(const QString& folder);

// Path of a file in the program folder.
QString programFile(const QString& name);

// The four numbers of the program version joined by ".", set at build time.
QString programVersion();

}  // namespace os
