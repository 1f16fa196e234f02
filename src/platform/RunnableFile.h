#pragma once

#include <QString>

namespace linkbar::platform {

// Whether the desktop's opener would run the file rather than show it: programs and libraries,
// scripts of every kind, launchers (".desktop"), and the programs and installers of other
// systems that an emulator would start. Judged by the content type, name and content, as the
// opener itself judges; the execute bit says nothing (every file on a FAT or NTFS drive carries
// it).
bool isRunnableFile(const QString& path);

} // namespace linkbar::platform
