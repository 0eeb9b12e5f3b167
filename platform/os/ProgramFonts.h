#pragma once
// The programs' own font set: "data/fonts.conf" beside the programs names every font the
// programs lay out and draw with, so a record breaks into the same pages on every machine
// whatever other fonts it holds. Set before the application object: fontconfig reads its
// configuration once, when the first font is looked up. The file is taken only as the
// installer wrote it (InstalledFile), through a private copy of the bytes checked.

#include <QString>

namespace os {

// The font file of the programs in `folder` (default: the running program's own folder).
QString programFontsFile(const QString& folder = QString());

// Points fontconfig at that file, over any the environment names (FONTCONFIG_FILE, also for
// the programs this one starts), and before the application object makes it fontconfig's
// configuration at once. False when it is missing: then the machine's own fonts are used.
bool useProgramFonts(const QString& folder = QString());

}  // namespace os
