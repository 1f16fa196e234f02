#pragma once

namespace linkbar::ui {

// The bottom strip's caption while dragging it sizes the side bar.
inline const char kDragCaption[] = "拖动调整高度";

} // namespace linkbar::ui
