#include "platform/WindowServer.h"

namespace linkbar::platform {

std::optional<QPoint> serverWindowPosition(const QWindow* /*window*/)
{
    // Windows tells the toolkit of every move of a window: its own idea is the system's.
    return std::nullopt;
}

bool keepsWindowPositions(const QWindow* /*window*/)
{
    return false;
}

bool activateForUser(const QWindow* /*window*/)
{
    return false;
}

} // namespace linkbar::platform
