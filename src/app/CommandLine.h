#pragma once

#include <QString>
#include <optional>

namespace linkbar::app {

// The program's command line. With no arguments the side bar starts. Otherwise the command
// line is carried out here, without a window and without needing a display:
//   --export-html FILE  writes the book, read from the data files, as a bookmark file browsers
//                       import (status 0; 1 when the files cannot be read, FILE is there and is
//                       not a regular file or cannot be written, or the files were not read
//                       whole, in which case FILE holds what was read);
//   --list-browsers, --import SOURCE  see BrowserCommands.h;
//   --show, --search [TEXT]  start the side bar with a request (see barRequest);
//   --help, --version   print and end (status 0);
//   anything else       prints the usage to the error output (status 2).
// Answers the exit status, or nothing when the side bar is to start.
std::optional<int> runCommandLine(int argc, char** argv);

// What a start asks of the side bar of its data folder, the running one or the one it starts:
// nothing more than to be shown (no option, or --show), or to open its filter holding TEXT
// (--search, with TEXT or without). `command` tells a start from the command for a key: a
// command hands its request over and never asks in a box.
struct BarRequest
{
    bool command = false;
    bool search = false;
    QString text;
};
// The request of a command line that runCommandLine left to the side bar.
BarRequest barRequest(int argc, char** argv);

} // namespace linkbar::app
