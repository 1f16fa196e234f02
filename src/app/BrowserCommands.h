#pragma once

namespace linkbar::app {

// The command line's browser options, carried out without a window.
//   --list-browsers  prints one line per browser profile found: browser, profile name, number
//                    of links and folder, separated by tabs (status 0; 1 when none is found);
//   --import SOURCE  imports a browser's bookmarks (a browser key, a profile folder) or a
//                    bookmark file into the book: through the running side bar when one holds
//                    the data folder, else into the data files themselves. Prints the summary
//                    (status 0), or the reason when nothing could be read or saved (status 1).
int listBrowsers(int argc, char** argv);
int importSource(int argc, char** argv, const char* source);

} // namespace linkbar::app
