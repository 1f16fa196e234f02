#pragma once

namespace linkbar::ui {

// Every size the windows give (the side bar's 152 pixels, the docking distance, the fonts'
// pixel heights) is a size on a 96-dpi screen. The window system scales them by the desktop's
// factor: on a screen set to 200 % (Xft.dpi: 192) the side bar is 304 screen pixels wide.
// QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, QT_SCALE_FACTOR_ROUNDING_POLICY and
// QT_ENABLE_HIGHDPI_SCALING still choose another scale. Call before the QApplication exists.
void followDesktopScale();

} // namespace linkbar::ui
