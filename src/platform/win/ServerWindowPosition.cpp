#include "platform/ServerWindowPosition.h"

namespace linkbar::platform {

std::optional<QPoint> serverWindowPosition(const QWindow* /*window*/)
{
    // Windows tells the toolkit of every move of a window: its own idea is the system's.
    return std::nullopt;
}

} // namespace linkbar::platform
