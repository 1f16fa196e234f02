#pragma once

#include <QFont>

namespace linkbar::ui {

// "宋体" does not exist outside Chinese Windows: map it to a CJK font that is installed.
// Call once after the QApplication exists.
void installFontSubstitutions();

// "宋体" with the given character height in pixels, scaled with the desktop like every size.
QFont songTi(int pixelHeight);

} // namespace linkbar::ui
