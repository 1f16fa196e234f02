#pragma once

#include <QPoint>
#include <optional>

class QWindow;

namespace linkbar::platform {

// Where the window system itself has a native top-level window: its top left corner on the
// screen in the toolkit's (logical) pixels, asked of the server and waited for. Nothing where the
// window system keeps no such position apart from the toolkit's own idea (or the window has no
// native window yet), and nothing while the window is not on the screen: a window manager taking
// a new window over puts it into a frame of its own first and moves the frame into place after,
// and until it shows the window, the place the server gives is the new frame's, not the window's.
//
// On X11 the toolkit learns a window's position from the notices the window manager sends, and
// can miss where a manager moved the window's frame without telling it: this is the check.
std::optional<QPoint> serverWindowPosition(const QWindow* window);

// Whether the window system keeps a position of its own for the window, apart from the
// toolkit's idea, that serverWindowPosition() asks for once the window is shown.
bool keepsWindowPositions(const QWindow* window);

// Gives a shown top-level window the keyboard now, on behalf of the user, as a task bar does
// when its button is clicked: a request from a later start of the program carries no user
// action of its own that a window manager would accept. Answers false where there is no such
// means; the toolkit's own activation is then the way.
bool activateForUser(const QWindow* window);

} // namespace linkbar::platform
