/*
 * Builds a program record by reading its file's version mark.
 */
#include "update/TExeDate.h"

#include "update/TUpdateInterface.h"

TExeDate::TExeDate(const QString& path) : Path(path), Version(TUpdateInterface::ExeFileVersion(path)) {}
