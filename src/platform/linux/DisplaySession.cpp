#include "platform/DisplaySession.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstring>

namespace linkbar::platform {

namespace {

bool platformChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

} // namespace

bool prepareDisplay(int argc, char** argv)
{
    if (platformChosen(argc, argv))
        return true;
    // The side bar places itself at the top of the screen to dock there, which a Wayland window
    // cannot do: on a Wayland session it runs on XWayland, and without an X display it cannot
    // run at all.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    const bool waylandSession =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qgetenv("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0;
    if (waylandSession)
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

} // namespace linkbar::platform
