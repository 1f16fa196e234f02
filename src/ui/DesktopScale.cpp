#include "ui/DesktopScale.h"

#include <QGuiApplication>

namespace linkbar::ui {

void followDesktopScale()
{
    // The desktop's factor as it is, 1.25 and 1.5 included: rounded to a whole factor, a desktop
    // at 150 % would get a bar of twice the size, or of the size for 100 %, and text of a size
    // other programs do not show. Sizes and positions are whole logical pixels, so a factor of
    // at least 1 takes every one of them to the screen and back unchanged.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

} // namespace linkbar::ui
