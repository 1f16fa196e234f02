#include "platform/ServerWindowPosition.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace linkbar::platform {

std::optional<QPoint> serverWindowPosition(const QWindow* window)
{
    // Only an X11 display has one; Wayland and the offscreen platform give nothing.
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb") ||
        window == nullptr || window->handle() == nullptr)
        return std::nullopt;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return std::nullopt;
    // The window's own origin, translated to the root window: through any frame a manager has
    // put around it.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, screens.data->root, 0, 0), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    return at;
}

} // namespace linkbar::platform
