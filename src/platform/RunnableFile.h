#pragma once

#include <QString>

namespace linkbar::platform {

// Whether the desktop's opener would run the file rather than show it: programs and libraries,
// scripts of every kind, launchers (".desktop"), and the programs and installers of other
// systems that an emulator would start. Judged by the content type, name and content, as the
// opener itself judges; the execute bit says nothing (every file on a FAT or NTFS drive carries
// it). A file whose first bytes are those of a program, a script or a launcher counts whatever
// its name says (hasRunnableContent).
bool isRunnableFile(const QString& path);

// Whether the first few KiB of a regular file make it a program (ELF, Windows "MZ"), a script
// ("#!") or a desktop launcher (a "[Desktop Entry]" line), whatever it is called. A pipe or
// device is never waited on, and counts as not runnable.
bool hasRunnableContent(const QString& path);

} // namespace linkbar::platform
