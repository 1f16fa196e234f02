#pragma once

#include <optional>

namespace linkbar::app {

// The program's command line. With no arguments the side bar starts. Otherwise the command
// line is carried out here, without a window and without needing a display:
//   --export-html FILE  writes the book, read from the data files, as a bookmark file browsers
//                       import (status 0; 1 when the files cannot be read, FILE is there and is
//                       not a regular file or cannot be written, or the files were not read
//                       whole, in which case FILE holds what was read);
//   --list-browsers, --import SOURCE  see BrowserCommands.h;
//   --help, --version   print and end (status 0);
//   anything else       prints the usage to the error output (status 2).
// Answers the exit status, or nothing when the side bar is to start.
std::optional<int> runCommandLine(int argc, char** argv);

} // namespace linkbar::app
