#pragma once

#include <QIcon>
#include <QPixmap>

namespace linkbar::ui {

// The program's picture: a green tile with an "@" over a chain link. Needs a QGuiApplication.

// 32 × 32 pixels, drawn with as many screen pixels as the densest screen has in that room
// (64 × 64 at 200 %): sharp, not blown up.
QPixmap programIcon();

// The picture at `size` × `size` screen pixels, for the desktop's icon theme.
QPixmap programIconAt(int size);

// The same picture in the sizes (in screen pixels) that window decorations and task lists ask
// for, up to those of a screen at 200 % and more; the window and application icon.
QIcon programIconSet();

} // namespace linkbar::ui
