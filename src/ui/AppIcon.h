#pragma once

#include <QIcon>
#include <QPixmap>

namespace linkbar::ui {

// The program's picture: a green tile with an "@" over a chain link. Needs a QGuiApplication.

// 32 × 32 pixels, drawn one to one (not scaled for the display).
QPixmap programIcon();

// The picture at `size` × `size` pixels, for the desktop's icon theme.
QPixmap programIconAt(int size);

// The same picture in the sizes window decorations and task lists ask for; the window and
// application icon.
QIcon programIconSet();

} // namespace linkbar::ui
