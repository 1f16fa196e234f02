#pragma once

namespace linkbar::platform {

// Picks the display connection before the QApplication exists. Answers false when there is no
// display the side bar can use (no X display, or XWayland on a Wayland session), so that the
// program can say so instead of aborting.
bool prepareDisplay(int argc, char** argv);

} // namespace linkbar::platform
