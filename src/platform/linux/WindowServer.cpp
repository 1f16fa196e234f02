#include "platform/WindowServer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace linkbar::platform {

namespace {

// The X connection Qt draws on, or nullptr on another window system.
xcb_connection_t* x11Connection(const QWindow* window)
{
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb") ||
        window == nullptr || window->handle() == nullptr)
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (reply == nullptr)
        return xcb_atom_t(XCB_ATOM_NONE);
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

// The window a property of the root window names, or none.
xcb_window_t rootWindowProperty(xcb_connection_t* connection, xcb_window_t root, const char* name)
{
    const xcb_atom_t property = atom(connection, name);
    if (property == xcb_atom_t(XCB_ATOM_NONE))
        return xcb_window_t(XCB_WINDOW_NONE);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    if (reply == nullptr)
        return xcb_window_t(XCB_WINDOW_NONE);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (xcb_get_property_value_length(reply) >= int(sizeof found))
        std::memcpy(&found, xcb_get_property_value(reply), sizeof found);
    std::free(reply);
    return found;
}

} // namespace

std::optional<QPoint> serverWindowPosition(const QWindow* window)
{
    // Only an X11 display has one; Wayland and the offscreen platform give nothing.
    xcb_connection_t* connection = x11Connection(window);
    const xcb_window_t root = connection ? rootWindow(connection) : xcb_window_t(XCB_WINDOW_NONE);
    if (root == xcb_window_t(XCB_WINDOW_NONE))
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Not on the screen yet (or any more): a manager may still be putting it into place.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (attributes == nullptr)
        return std::nullopt;
    const bool shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!shown)
        return std::nullopt;
    // The window's own origin, translated to the root window: through any frame a manager has
    // put around it.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    // Screen pixels to the toolkit's, reckoned as the toolkit does: from the origin of the
    // window's screen, which both share.
    const QScreen* screen = window->screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return (at - origin) / window->devicePixelRatio() + origin;
}

bool keepsWindowPositions(const QWindow* window)
{
    return x11Connection(window) != nullptr;
}

bool activateForUser(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection(window);
    const xcb_window_t root = connection ? rootWindow(connection) : xcb_window_t(XCB_WINDOW_NONE);
    if (root == xcb_window_t(XCB_WINDOW_NONE))
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const bool managed = rootWindowProperty(connection, root, "_NET_SUPPORTING_WM_CHECK") !=
                         xcb_window_t(XCB_WINDOW_NONE);
    // A manager that counts the window active already would do nothing more; where the keyboard
    // went elsewhere behind its back, the window takes it back, as the manager has it.
    const bool activeForTheManager =
        managed && rootWindowProperty(connection, root, "_NET_ACTIVE_WINDOW") == id;
    if (managed && !activeForTheManager) {
        // Asked of the manager the way a task bar asks (source 2), at the current time: a
        // manager that guards against windows taking the focus lets this one through.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atom(connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // The focus is the program's to set, at the current time (a time the toolkit saw
        // earlier loses against any later change of the focus).
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    }
    xcb_flush(connection);
    return true;
}

} // namespace linkbar::platform
