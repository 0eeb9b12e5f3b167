#pragma once
// The version mark of a program file, in place of a version resource: the text "a.b.c.d"
// kept in the section ".emr_version" of the program (an ELF file). The build writes it into
// every program; it is read from the file without running the program.

#include <QString>

// Placed once in a program, by the build (see emr_version_mark in cmake/EmrTargets.cmake).
#define EMR_VERSION_MARK(text) \
    extern "C" __attribute__((used, section(".emr_version"))) const char emr_version_mark[] = text

namespace os {

// The section that holds the mark.
inline constexpr char kVersionMarkSection[] = ".emr_version";

// The mark of the program file as four unsigned decimal numbers joined by "." without
// leading zeros; empty when the file cannot be read, is no ELF file or has no valid mark.
QString readVersionMark(const QString& path);

}  // namespace os
